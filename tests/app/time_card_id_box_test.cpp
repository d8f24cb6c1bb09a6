// The time card's 氏名ID box in the linked programs: a number typed through
// the input method in hiragana mode (full-width) chooses that person, and a
// typed name that is nobody's leaves no number behind.
#include "app/app_driver.h"

#include "stampora/time_card_window.h"
#include "support/key_typing.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

using test::Find;

class TimeCardIdBoxAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SettingsStore shared;
        ASSERT_TRUE(shared.Write(keys::cdbFileName, app.workplace().path()));
        shared.Sync();
        card = std::make_unique<TimeCardWindow>([] { return QDateTime(QDate::currentDate(), QTime(9, 2)); });
        card->show();
        card->StartUp();
        QApplication::setActiveWindow(card.get());
        idBox = Find<QLineEdit>(card.get(), QStringLiteral("Text2"));
        nameBox = Find<QComboBox>(card.get(), QStringLiteral("dbcName"));
        ASSERT_NE(idBox, nullptr);
        ASSERT_NE(nameBox, nullptr);
    }

    test::AppDriver app;
    std::unique_ptr<TimeCardWindow> card;
    QLineEdit* idBox = nullptr;
    QComboBox* nameBox = nullptr;
};

TEST_F(TimeCardIdBoxAppTest, AFullWidthNumberChoosesThatPerson)
{
    idBox->setFocus(Qt::MouseFocusReason);
    idBox->selectAll();
    test::ComposeAndCommit(QApplication::focusWidget(), QStringLiteral("３"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(idBox->text(), QStringLiteral("3"));
    EXPECT_EQ(nameBox->currentText(), QStringLiteral("鈴木　一郎"));
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TimeCardIdBoxAppTest, ANameOfNobodyLeavesNoNumber)
{
    // 山田 completes to 山田　太郎 (氏名ID 1); 太郎 typed on without the blank
    // is nobody's name.
    nameBox->setFocus(Qt::MouseFocusReason);
    test::TypeKeys(QApplication::focusWidget(), QStringLiteral("山田"));
    ASSERT_EQ(nameBox->currentText(), QStringLiteral("山田　太郎"));
    ASSERT_EQ(idBox->text(), QStringLiteral("1"));
    test::TypeKeys(QApplication::focusWidget(), QStringLiteral("太郎"));
    EXPECT_EQ(nameBox->currentText(), QStringLiteral("山田太郎"));
    EXPECT_EQ(idBox->text(), QString());
}

}  // namespace
}  // namespace divez
