// What the month calendar print reads: which shifts each scope gives, the
// count of the empty-month question, and the book entries in their order.
#include "core/printing/calendar_print_store.h"

#include "support/fixture.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Seeds a temporary database with shifts, schedule entries and reservations, then reads them back
// through the calendar print's queries. Each test gets its own freshly filled workplace from the
// constructor, so the expected ids, counts and orders all follow from those few rows. The
// parameterised cases vary only the scope handed to the shift query; the plain tests check field
// values, counts and the order of book entries.
class CalendarPrintStoreTest : public ::testing::Test {
protected:
    CalendarPrintStoreTest()
    {
        // The rows are picked to differ: employee 2 is retired and has no nickname, one shift has
        // employee id 0, employee 3's shift carries no name, and id 9 has no row among the
        // employees. The February shift lies outside from_ and to_.
        wp_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES "
                "(1, '山田', 'やま', 0), (2, '佐藤', NULL, -1), (3, '鈴木', 'すず', 0);"
                "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
                "('2026-03-05', 1, 1, '山田', '09:00', '17:00'),"
                "('2026-03-05', 2, 2, '佐藤', '10:00', '18:00'),"
                "('2026-03-05', 1, 0, NULL, 'e01:00', '05:00'),"
                "('2026-03-06', 1, 3, NULL, '08:00', '12:00'),"
                "('2026-03-06', 1, 9, '幽霊', '08:00', '12:00'),"
                "('2026-02-28', 1, 1, '山田', 'e02:00', '06:00');"
                "INSERT INTO 予定表 (日付, 開始時刻, 終了時刻, 内容) VALUES "
                "('2026-03-02', '12:00', '13:00', '昼会'), ('2026-03-02', NULL, NULL, '終日'),"
                "('2026-03-02', 'e01:00', '02:00', '夜間');"
                "INSERT INTO 予約表 (日付, 開始時刻, 終了時刻, ご予約名, 最大人数) VALUES "
                "('2026-03-03', '18:00', '20:00', '佐藤花子', '12'), ('2026-03-03', NULL, NULL, '山田', NULL);"_s);
    }
    test::TempWorkplace wp_;
    const QDate from_{2026, 3, 1};
    const QDate to_{2026, 3, 31};
};

struct ScopeCase {
    const char* name;
    CalendarShiftScope scope;
    QList<int> employeeIds;
};

// The fixture is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShiftScopeTest : public CalendarPrintStoreTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(ShiftScopeTest, Rows)
{
    const auto rows = ReadCalendarShifts(wp_.db(), from_, to_, GetParam().scope);
    ASSERT_TRUE(rows) << rows.error.toStdString();
    QList<int> ids;
    for (const CalendarShiftRow& r : *rows)
        ids << r.employeeId;
    // The lists are compared as wholes, so order and repeated ids count too.
    EXPECT_EQ(ids, GetParam().employeeIds);
}

// The default scope drops ids 0 and 9. Employee 3 appears under the default scope but gives no row
// once the last flag is true, because that shift has no name.
INSTANTIATE_TEST_SUITE_P(
    Scopes, ShiftScopeTest,
    ::testing::Values(ScopeCase{"AssignedOfTheLedgerRetiredToo", {}, {1, 2, 3}},
                      ScopeCase{"Undecided", {0, true, std::nullopt, false}, {0}},
                      ScopeCase{"OneDuty", {1, false, std::nullopt, false}, {1, 3}},
                      ScopeCase{"OneEmployeeWithoutItsNameOnTheShift", {0, false, 3, true}, {}},
                      ScopeCase{"OneEmployee", {0, false, 1, true}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalendarPrintStoreTest, NicknameAndTimesOfARow)
{
    // Both ends of the range count: four days after 1 March is 5 March, the day of the one
    // matching shift.
    const auto rows = ReadCalendarShifts(wp_.db(), from_, from_.addDays(4), {0, false, 1, true});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->first().nickname, std::optional<QString>(u"やま"_s));
    EXPECT_EQ(rows->first().start, u"09:00"_s);
    EXPECT_EQ(rows->first().end, std::optional<QString>(u"17:00"_s));
    const auto previous = ReadCalendarShifts(wp_.db(), QDate(2026, 2, 28), QDate(2026, 2, 28), {});
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->size(), 1);
}

TEST_F(CalendarPrintStoreTest, CountForTheEmptyMonthQuestion)
{
    // Here ids 0 and 9 are counted too: five March shifts, where the default scope lists three.
    EXPECT_EQ(*CountCalendarShifts(wp_.db(), from_, to_, 0, std::nullopt), 5);
    EXPECT_EQ(*CountCalendarShifts(wp_.db(), from_, to_, 2, std::nullopt), 1);
    // Employee 3 is counted although the shift has no name.
    EXPECT_EQ(*CountCalendarShifts(wp_.db(), from_, to_, 0, 3), 1);
    EXPECT_EQ(*CountCalendarShifts(wp_.db(), QDate(2026, 4, 1), QDate(2026, 4, 30), 0, std::nullopt), 0);
}

TEST_F(CalendarPrintStoreTest, BookEntriesWithoutAStartComeFirst)
{
    const auto schedule = ReadScheduleBookRows(wp_.db(), from_, to_);
    ASSERT_TRUE(schedule);
    ASSERT_EQ(schedule->size(), 3);
    EXPECT_FALSE(schedule->at(0).start.has_value());
    EXPECT_EQ(schedule->at(1).start, std::optional<QString>(u"12:00"_s));
    // The entries without a start were inserted second yet come first; "e01:00" comes after
    // "12:00".
    EXPECT_EQ(schedule->at(2).start, std::optional<QString>(u"e01:00"_s));
    const auto reservations = ReadReservationBookRows(wp_.db(), from_, to_);
    ASSERT_TRUE(reservations);
    ASSERT_EQ(reservations->size(), 2);
    EXPECT_FALSE(reservations->at(0).start.has_value());
    EXPECT_FALSE(reservations->at(0).partySize.has_value());
    EXPECT_EQ(reservations->at(1).name, std::optional<QString>(u"佐藤花子"_s));
    EXPECT_EQ(reservations->at(1).partySize, std::optional<QString>(u"12"_s));
}

}  // namespace
}  // namespace divez
