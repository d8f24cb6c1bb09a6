#include "ui/japanese_language.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Installs the language for one case and takes it away again, so other
// cases see the process as it was.
class JapaneseLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const Result<> installed = InstallJapaneseLanguage();
        ASSERT_TRUE(installed.ok) << installed.error.toStdString();
    }
    void TearDown() override
    {
        delete QCoreApplication::instance()->findChild<QTranslator*>(u"divez-qt-japanese"_s);
        QLocale::setDefault(previous_);
    }

private:
    QLocale previous_;
};

TEST_F(JapaneseLanguageTest, StandardButtonsSpeakJapanese)
{
    QMessageBox box(QMessageBox::Question, u"Question"_s, u"よろしいですか？"_s,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(u"はい"_s))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(u"いいえ"_s));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().contains(u"キャンセル"_s));
}

TEST_F(JapaneseLanguageTest, DatesAndCalendarsAreJapaneseWhateverTheDesktopSays)
{
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    EXPECT_EQ(QLocale().dayName(1), u"月曜日"_s);
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().language(), QLocale::Japanese);
}

TEST_F(JapaneseLanguageTest, InstallingTwiceKeepsOneTranslator)
{
    ASSERT_TRUE(InstallJapaneseLanguage().ok);
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator*>(u"divez-qt-japanese"_s).size(), 1);
}

}  // namespace
}  // namespace divez
