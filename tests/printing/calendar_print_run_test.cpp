// The month calendar print from a small workplace to recorded pages: the
// per-employee calendars, the shared book lines, copies and paper.
#include "core/printing/calendar_print_run.h"

#include "support/fixture.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

class CalendarPrintRunTest : public ::testing::Test {
protected:
    CalendarPrintRunTest()
    {
        wp_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (1, '山田', 'やま', 0), (2, '佐藤', 'さと', 0);"
                "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
                "('2026-03-10', 1, 1, '山田', '09:00', '17:00'),"
                "('2026-03-10', 1, 2, '佐藤', '12:00', '20:00'),"
                "('2026-03-11', 1, 0, NULL, '10:00', '14:00');"
                "INSERT INTO 予約表 (日付, 開始時刻, 終了時刻, ご予約名, 最大人数) VALUES "
                "('2026-03-10', '18:00', '20:00', '佐藤花子', '4');"_s);
        options_.month = QDate(2026, 3, 15);
        options_.reservations = true;
    }
    QList<ActiveEmployee> Employees() const { return *ReadActiveEmployees(wp_.db()); }
    CalendarPageHeader Header() const
    {
        CalendarPageHeader h;
        h.month = options_.month;
        h.printedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
        return h;
    }

    test::TempWorkplace wp_;
    CalendarPrintOptions options_;
};

TEST_F(CalendarPrintRunTest, EachEmployeeStartsTheirCellsAtLineOne)
{
    const auto plan = CollectEmployeeCalendars(wp_.db(), options_, Employees());
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->sheets.size(), 2);
    const int cell = CalendarCellOf(plan->month, QDate(2026, 3, 10));
    EXPECT_EQ(plan->sheets[0].cells.shifts.At(cell, 1), u" 09:00 - 17:00  やま"_s);
    EXPECT_EQ(plan->sheets[1].cells.shifts.At(cell, 1), u" 12:00 - 20:00  さと"_s);
    for (const CalendarSheet& sheet : plan->sheets) {
        EXPECT_EQ(sheet.cells.reservations.At(cell, 1), u" 18:00  佐藤花子4名様"_s);
        EXPECT_EQ(sheet.cells.maxShiftLines, 2);  // one line and the spare line
    }
}

TEST_F(CalendarPrintRunTest, UndecidedShiftsOfTheMonth)
{
    options_.undecidedOnly = true;
    const auto plan = CollectMonthCalendar(wp_.db(), options_, std::nullopt);
    ASSERT_TRUE(plan);
    const CalendarCells& cells = plan->sheets.first().cells;
    EXPECT_EQ(cells.shifts.At(CalendarCellOf(plan->month, QDate(2026, 3, 11)), 1), u" 10:00 - 14:00"_s);
    EXPECT_EQ(cells.shifts.LineCount(CalendarCellOf(plan->month, QDate(2026, 3, 10))), 1);
}

TEST_F(CalendarPrintRunTest, OffDutyOfOneEmployee)
{
    options_.peopleOff = true;
    const auto plan = CollectMonthCalendar(wp_.db(), options_, Employees().at(1));
    ASSERT_TRUE(plan);
    const CalendarCells& cells = plan->sheets.first().cells;
    EXPECT_EQ(cells.shifts.LineCount(CalendarCellOf(plan->month, QDate(2026, 3, 10))), 1);
    EXPECT_EQ(cells.shifts.At(CalendarCellOf(plan->month, QDate(2026, 3, 11)), 1), u" 佐藤\r\n"_s);
}

TEST_F(CalendarPrintRunTest, CopiesGiveThatManyA4LandscapePagesAndNoBlankOne)
{
    const auto plan = CollectMonthCalendar(wp_.db(), options_, std::nullopt);
    ASSERT_TRUE(plan);
    RecordingCanvas canvas;
    EXPECT_EQ(DrawCalendarPlan(canvas, *plan, Header(), false, true, 3), 3);
    ASSERT_TRUE(canvas.EndDoc());
    EXPECT_EQ(canvas.PagesPrinted(), 3);
    for (const PageSetup& page : canvas.Pages()) {
        EXPECT_EQ(page.orientation, QPageLayout::Landscape);
        EXPECT_EQ(page.size.id(), QPageSize::A4);
    }
}

TEST_F(CalendarPrintRunTest, NoEmployeesDrawsNothing)
{
    const auto plan = CollectEmployeeCalendars(wp_.db(), options_, {});
    ASSERT_TRUE(plan);
    RecordingCanvas canvas;
    EXPECT_EQ(DrawCalendarPlan(canvas, *plan, Header(), false, true), 0);
    ASSERT_TRUE(canvas.EndDoc());
    EXPECT_EQ(canvas.PagesPrinted(), 0);
}

TEST_F(CalendarPrintRunTest, EmptyMonthIsSeen)
{
    EXPECT_TRUE(*MonthHasShifts(wp_.db(), options_, std::nullopt));
    options_.dutyId = 2;
    EXPECT_FALSE(*MonthHasShifts(wp_.db(), options_, std::nullopt));
}

}  // namespace
}  // namespace divez
