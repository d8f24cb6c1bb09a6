// The shift maintenance tools in the linked program, opened from the main
// window's links and driven with clicks and keys: the holiday requests, the
// shift pair view and the clash check. Rows are added to the sample file on
// days far from its own shifts; every result is read back from the file or
// from the screen.
#include "app/app_driver.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

QMessageBox::StandardButton AnswerYes(const MessageRequest& r)
{
    return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
}

// ---- Holiday requests ------------------------------------------------------

TEST(HolidayRequestsAppTest, DeleteAllRemovesTheRequestsOfEveryDate)
{
    test::AppDriver app;
    app.workplace().Run(QStringLiteral(
        "DELETE FROM 休日;"
        "INSERT INTO 休日 (ID, 日付, 氏名ID, 氏名) VALUES (901, '2030-03-04', 1, NULL), (902, '2030-03-06', 1, NULL),"
        " (903, '2030-05-20', 1, NULL), (904, '2029-12-01', 1, NULL);"));
    app.answer = AnswerYes;
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label15")); }, [&](QWidget* screen) {
        ASSERT_EQ(screen->objectName(), QStringLiteral("frmShiftH"));
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), QDate(2030, 3, 1));
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), QDate(2030, 3, 31));
        ASSERT_EQ(Find<QTableView>(screen, QStringLiteral("DataGrid1"))->model()->rowCount(), 2);
        test::Click(Find<QPushButton>(screen, QStringLiteral("Command3")));
        EXPECT_EQ(Find<QTableView>(screen, QStringLiteral("DataGrid1"))->model()->rowCount(), 0);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(app.MessageTexts(), QStringList{QStringLiteral(" すべての休日希望日を削除します。よろしいですか？")});
    // The requests of the dates outside the shown period are gone as well.
    EXPECT_EQ(app.workplace().Scalar(QStringLiteral("SELECT COUNT(*) FROM 休日")).toInt(), 0);
}

}  // namespace
}  // namespace divez
