// A calendar whose schedule book or reservation book cannot be read: that
// pass is left out and the shifts (and the other book) still print; the plan
// says why in Japanese, once, for the dialog to show after the print.
#include "core/printing/calendar_print_run.h"

#include "data/storage_failure.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

class CalendarBookSkipTest : public ::testing::Test {
protected:
    CalendarBookSkipTest()
    {
        wp_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (1, '山田', 'やま', 0);"
                "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
                "('2026-03-10', 1, 1, '山田', '09:00', '17:00');"
                "INSERT INTO 予定表 (日付, 開始時刻, 内容) VALUES ('2026-03-10', '09:30', '会議');"
                "ALTER TABLE 予約表 RENAME TO 予約表_退避;"_s);
        options_.month = QDate(2026, 3, 15);
        options_.schedule = true;
        options_.reservations = true;
    }

    test::TempWorkplace wp_;
    CalendarPrintOptions options_;
};

TEST_F(CalendarBookSkipTest, TheMonthPrintsWithoutTheUnreadableBookAndSaysWhy)
{
    const auto plan = CollectMonthCalendar(wp_.db(), options_, std::nullopt);
    ASSERT_TRUE(plan) << plan.error.toStdString();
    const int cell = CalendarCellOf(plan->month, QDate(2026, 3, 10));
    const CalendarCells& cells = plan->sheets.first().cells;
    EXPECT_EQ(cells.shifts.LineCount(cell), 2);
    EXPECT_GE(cells.schedule.LineCount(cell), 2);  // the day line and 会議
    EXPECT_EQ(StorageCauseIn(plan->skipped), StorageCause::MissingTable) << plan->skipped.toStdString();
    EXPECT_TRUE(plan->skipped.contains(u"「予約表」テーブル"_s)) << plan->skipped.toStdString();
    EXPECT_FALSE(plan->skipped.contains(u"no such table"_s));
}

TEST_F(CalendarBookSkipTest, EachEmployeesCalendarPrintsToo)
{
    const auto plan = CollectEmployeeCalendars(wp_.db(), options_, *ReadActiveEmployees(wp_.db()));
    ASSERT_TRUE(plan) << plan.error.toStdString();
    ASSERT_EQ(plan->sheets.size(), 1);
    EXPECT_TRUE(plan->skipped.contains(u"「予約表」テーブル"_s)) << plan->skipped.toStdString();
}

TEST_F(CalendarBookSkipTest, ASoundFileSkipsNothing)
{
    wp_.Run(u"ALTER TABLE 予約表_退避 RENAME TO 予約表"_s);
    const auto plan = CollectMonthCalendar(wp_.db(), options_, std::nullopt);
    ASSERT_TRUE(plan) << plan.error.toStdString();
    EXPECT_TRUE(plan->skipped.isEmpty()) << plan->skipped.toStdString();
}

}  // namespace
}  // namespace divez
