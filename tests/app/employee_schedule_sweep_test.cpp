// Closing the per-employee schedule in the fully linked program sweeps the
// blank shifts it shows or added, also one dated outside the period with the
// row date picker.
#include "app/app_driver.h"
#include "app/employee_schedule_driving.h"

#include "data/stored_date.h"
#include "shifts/employee_schedule_screen.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

TEST(EmployeeScheduleSweepAppTest, ABlankShiftDatedOutsideThePeriodIsSweptOnClosing)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    QDate outside;
    qint64 moved = 0;
    qint64 added = 0;
    test::OpenEmployeeSchedule(app, 800, [&](EmployeeScheduleScreen* s) {
        test::ShowThisMonthOf(s, QStringLiteral("山田"));
        ASSERT_GT(s->model()->rowCount(), 0);

        // The first shift is moved a year on; the period stays (いいえ).
        QTableView* grid = s->grid();
        const QModelIndex dateCell = s->model()->index(0, s->model()->ColumnOf(ShiftField::Date));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(dateCell).center());
        auto* rowDate = test::Find<QDateEdit>(s, QStringLiteral("DTPicker3"));
        ASSERT_TRUE(rowDate->isVisible());
        moved = s->model()->Row(0).id;
        outside = s->model()->Row(0).date.addYears(1);
        // A click on the year and the Up key: one year on.
        auto* text = rowDate->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(4, text->height() / 2));
        QTest::keyClick(rowDate, Qt::Key_Up);
        ASSERT_EQ(rowDate->date(), outside);
        ASSERT_EQ(s->PeriodTo(), test::ThisMonthEnd());

        // The shift added now takes the picker's date.
        test::Click(test::Find<QPushButton>(s, QStringLiteral("Command8")));
        added = s->model()->Row(s->model()->rowCount() - 1).id;
        ASSERT_NE(added, moved);
        const QString where = QStringLiteral(" FROM シフト表 WHERE ID = ") + QString::number(added);
        ASSERT_EQ(file.Scalar(QStringLiteral("SELECT 日付") + where).toString(), ToStoredDate(outside));
        ASSERT_EQ(file.Scalar(QStringLiteral("SELECT 出勤時刻") + where).toString(), QStringLiteral("00:00"));
        QTest::keyClick(s, Qt::Key_Escape);
        EXPECT_FALSE(s->isVisible());
    });
    ASSERT_NE(added, 0);
    EXPECT_EQ(file.Scalar(QStringLiteral("SELECT COUNT(*) FROM シフト表 WHERE ID = ") + QString::number(added)).toInt(),
              0);
    // The moved shift has its times: it stays, on its new date.
    EXPECT_EQ(file.Scalar(QStringLiteral("SELECT 日付 FROM シフト表 WHERE ID = ") + QString::number(moved)).toString(),
              ToStoredDate(outside));
}

}  // namespace
}  // namespace divez
