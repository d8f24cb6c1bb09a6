// Another shop's workplace renamed over the file the time card opened (a
// copy tool, a restore): the next stamps are refused with the words for a
// replaced file, nothing lands in the other file, and a clock-out of a
// person clocked in is never told as a clock-in that is not there.
#include "stampora/time_card_window.h"

#include "support/fixture.h"
#include "ui/messages.h"
#include "workplace/settings.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

class TimeCardReplacedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        opened.Run(u"DELETE FROM 従業員情報; DELETE FROM 出勤簿;"
                   "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (2, '山田太郎', 0);"
                   "UPDATE 給料支払者 SET 会社名 = 'カフェ・サンプル';"_s);
        other.Run(u"DELETE FROM 従業員情報; DELETE FROM 出勤簿;"
                  "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (2, '他社社員', 0);"
                  "UPDATE 給料支払者 SET 会社名 = '別の店';"_s);
        kept = opened.path() + u".kept"_s;
        ASSERT_EQ(::link(QFile::encodeName(opened.path()).constData(), QFile::encodeName(kept).constData()), 0);
        ASSERT_TRUE(shared.Write(keys::cdbFileName, opened.path()));
        shared.Sync();
        previous = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            shown << r.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageHandler(previous);
        QFile::remove(kept);
    }
    void Replace()
    {
        otherDigest = test::FileDigest(other.path());
        ASSERT_EQ(::rename(QFile::encodeName(other.path()).constData(), QFile::encodeName(opened.path()).constData()),
                  0);
    }
    // Rows of the opened file, read through the name it is kept by.
    int KeptRows(const QString& where) const
    {
        const QVariant n = test::ScalarOfFile(kept, u"SELECT COUNT(*) FROM 出勤簿 WHERE "_s + where);
        return n.isValid() ? n.toInt() : -1;
    }
    void Press(TimeCardWindow& window, const char* button)
    {
        auto* id = window.findChild<QLineEdit*>(u"Text2"_s);
        auto* press = window.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(id && press);
        id->clear();
        QTest::keyClicks(id, u"2"_s);
        press->click();
    }

    test::FileWorkplace opened{true};
    test::FileWorkplace other{true};
    QString kept;
    QByteArray otherDigest;
    SettingsStore shared;
    QStringList shown;
    MessageHandler previous;
};

const QString kReplaced = u"開いていたファイルが、別のファイルに置き換えられています（置き換えたファイルには書き込んでいません）。"_s;

TEST_F(TimeCardReplacedFileTest, AClockInIsRefusedAndTheOtherFileGetsNothing)
{
    auto window = std::make_unique<TimeCardWindow>([] { return QDateTime(QDate(2026, 12, 26), QTime(9, 0)); });
    window->StartUp();
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    Replace();
    Press(*window, "Command2");
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.first().startsWith(u"出勤を記録できませんでした。\n"_s + kReplaced)) << shown.first().toStdString();
    EXPECT_EQ(test::FileDigest(opened.path()), otherDigest);
    EXPECT_EQ(KeptRows(u"1"_s), 0);
    window.reset();
}

TEST_F(TimeCardReplacedFileTest, AClockOutOfSomeoneClockedInIsRefusedAsAReplacedFileNotAsNoClockIn)
{
    auto window = std::make_unique<TimeCardWindow>([] { return QDateTime(QDate(2026, 12, 26), QTime(9, 0)); });
    window->StartUp();
    Press(*window, "Command2");
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    ASSERT_EQ(KeptRows(u"氏名ID = 2 AND COALESCE(退勤時刻, '') = ''"_s), 1);
    window.reset();
    // The window comes up again on the file (a new day's start), then the
    // file is replaced under it.
    window = std::make_unique<TimeCardWindow>([] { return QDateTime(QDate(2026, 12, 26), QTime(17, 0)); });
    window->StartUp();
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    Replace();
    Press(*window, "Command3");
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_FALSE(shown.first().contains(u"出勤はありませんでした"_s)) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().startsWith(u"退勤を記録できませんでした。\n"_s + kReplaced)) << shown.first().toStdString();
    EXPECT_EQ(test::FileDigest(opened.path()), otherDigest);
    EXPECT_EQ(KeptRows(u"氏名ID = 2 AND COALESCE(退勤時刻, '') = ''"_s), 1);
    window.reset();
}

}  // namespace
}  // namespace divez
