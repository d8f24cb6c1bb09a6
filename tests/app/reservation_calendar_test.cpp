// The reservation calendar opened from the main window's menu: stepping by
// week with the buttons and the step cells moves the month picker with the
// week, and 予約の追加 opens the entry dialog on the chosen day.
#include "app/app_driver.h"
#include "calendars/reservation_calendar.h"

#include <QAction>
#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

// The day the entry dialog opened by `trigger` shows in its first period picker.
QDate EntryDay(test::AppDriver& app, const std::function<void()>& trigger)
{
    QDate shown;
    const bool opened = app.WhenModal(trigger, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("DialogCalender2"));
        shown = Find<QDateEdit>(dialog, QStringLiteral("DTPicker1"))->date();
    });
    EXPECT_TRUE(opened);
    return shown;
}

TEST(ReservationCalendarApp, WeekStepsMoveTheMonthPickerAndTheChosenDay)
{
    test::AppDriver app;
    QAction* command = app.window().findChild<QAction*>(QStringLiteral("mnuApoint"));
    ASSERT_NE(command, nullptr);
    const QDate today = QDate::currentDate();
    const bool opened = app.WhenModal([&] { command->trigger(); }, [&](QWidget* screen) {
        EXPECT_EQ(screen->objectName(), QStringLiteral("frmCalendarC"));
        EXPECT_EQ(screen->windowTitle(), QStringLiteral("今月の予約表"));
        auto* picker = Find<QDateEdit>(screen, QStringLiteral("DTPicker1"));
        auto* grid = Find<QTableWidget>(screen, QStringLiteral("MSFlexGrid1"));
        auto* calendar = qobject_cast<ReservationCalendar*>(screen);
        ASSERT_NE(calendar, nullptr);
        test::Click(Find<QPushButton>(screen, QStringLiteral("Command7")));  // 表示切替
        EXPECT_EQ(screen->windowTitle(), QStringLiteral("今週の予約表"));
        // This week: the chosen day is today.
        QDate weekStart = calendar->ShownWeekStart();
        EXPECT_LE(weekStart, today);
        EXPECT_GT(weekStart.addDays(7), today);
        // Five weeks on with the button, then two back with the step cell:
        // the picker shows the month of each week's first day.
        for (int step = 1; step <= 7; ++step) {
            if (step <= 5) {
                test::Click(Find<QPushButton>(screen, QStringLiteral("Command2")));
                weekStart = weekStart.addDays(7);
            } else {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(grid->model()->index(4, 0)).center());  // 前週へ
                weekStart = weekStart.addDays(-7);
            }
            EXPECT_EQ(calendar->ShownWeekStart(), weekStart) << step;
            EXPECT_EQ(calendar->ChosenDate(), weekStart) << step;
            EXPECT_EQ(picker->date().year(), weekStart.year()) << step;
            EXPECT_EQ(picker->date().month(), weekStart.month()) << step;
        }
        // The chosen day went with the week to its first day.
        EXPECT_EQ(EntryDay(app, [&] { test::Click(Find<QPushButton>(screen, QStringLiteral("Command9"))); }),
                  weekStart);
    });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace divez
