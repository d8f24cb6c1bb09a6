// The day cells of the printed month calendar: where days lie, the texts of
// each kind of line, how the line counts grow, and the people off.
#include "core/printing/calendar_print_cells.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

struct MonthCase {
    const char* name;
    QDate day;
    bool monday;
    int firstColumn;
    int weekRows;
};

class CalendarMonthTest : public ::testing::TestWithParam<MonthCase> {};

TEST_P(CalendarMonthTest, FirstColumnAndWeekRows)
{
    const MonthCase& c = GetParam();
    const CalendarMonth m = CalendarMonthOf(c.day, c.monday);
    EXPECT_EQ(m.firstColumn, c.firstColumn);
    EXPECT_EQ(m.weekRows, c.weekRows);
    EXPECT_EQ(m.first.day(), 1);
    EXPECT_EQ(m.last, m.first.addMonths(1).addDays(-1));
    EXPECT_EQ(CalendarCellOf(m, m.first), c.firstColumn + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Months, CalendarMonthTest,
    ::testing::Values(MonthCase{"Feb2015FromSunday", QDate(2015, 2, 14), false, 0, 4},
                      MonthCase{"Aug2026SaturdayFromSunday", QDate(2026, 8, 31), false, 6, 6},
                      MonthCase{"Aug2026SaturdayFromMonday", QDate(2026, 8, 1), true, 5, 6},
                      MonthCase{"Nov2026SundayFromMonday", QDate(2026, 11, 30), true, 6, 6},
                      MonthCase{"Dec2026TuesdayFromSunday", QDate(2026, 12, 17), false, 2, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarMonth, DecemberEndsOnTheThirtyFirstOfTheSameYear)
{
    const CalendarMonth m = CalendarMonthOf(QDate(2026, 12, 5), false);
    EXPECT_EQ(m.last, QDate(2026, 12, 31));
    EXPECT_EQ(CalendarCellOf(m, QDate(2027, 1, 1)), 0);
    EXPECT_EQ(CalendarCellOf(CalendarMonthOf(QDate(2026, 11, 1), true), QDate(2026, 11, 30)), 36);
}

TEST(CalendarDayLine, PlainDayAndHolidays)
{
    EXPECT_EQ(CalendarDayLine(QDate(2026, 12, 17)), u"  17 日"_s);
    EXPECT_EQ(CalendarDayLine(QDate(2026, 5, 3)), u"  3 日　憲法記念日\r\n"_s);
    // 2026-05-06 is the Wednesday after Constitution Day on a Sunday.
    EXPECT_EQ(CalendarDayLine(QDate(2026, 5, 6)), u"  6 日　振替休日\r\n"_s);
}

struct LineCase {
    const char* name;
    QString text;
    QString expected;
};

class LineTextTest : public ::testing::TestWithParam<LineCase> {};
TEST_P(LineTextTest, Text) { EXPECT_EQ(GetParam().text, GetParam().expected); }

CalendarShiftRow Shift(const QDate& date, const QString& start, const std::optional<QString>& end, int id,
                       const std::optional<QString>& nickname = std::nullopt)
{
    return CalendarShiftRow{date, start, end, id, nickname};
}

const QDate kDay(2026, 3, 5);

INSTANTIATE_TEST_SUITE_P(
    Texts, LineTextTest,
    ::testing::Values(
        LineCase{"ShiftWithNickname", CalendarShiftLine(Shift(kDay, u"09:00"_s, u"17:30"_s, 3, u"ハナ"_s), true),
                 u" 09:00 - 17:30  ハナ"_s},
        LineCase{"UndecidedAfterMidnight", CalendarShiftLine(Shift(kDay, u"e01:00"_s, u"05:00"_s, 0), true),
                 u" 01:00 - 05:00"_s},
        LineCase{"NoNicknameKeepsSpaces", CalendarShiftLine(Shift(kDay, u"09:00"_s, u"17:30"_s, 3), true),
                 u" 09:00 - 17:30  "_s},
        LineCase{"NicknameDropped", CalendarShiftLine(Shift(kDay, u"09:00"_s, u"17:30"_s, 3, u"ハナ"_s), false),
                 u" 09:00 - 17:30"_s},
        LineCase{"ScheduleTimed", ScheduleBookLine({kDay, u"09:30"_s, u"定例会議"_s}), u" 09:30  定例会議"_s},
        LineCase{"ScheduleMarkedWhole", ScheduleBookLine({kDay, u"e02:00"_s, u"一二三四五六七八九十"_s}),
                 u" 02:00  一二三四五六七八九十"_s},
        LineCase{"ScheduleUntimedWhole", ScheduleBookLine({kDay, std::nullopt, u"一二三四五六七八九十十一十二"_s}),
                 u" 一二三四五六七八九十十一十二"_s},
        LineCase{"ScheduleEmptyStart", ScheduleBookLine({kDay, u""_s, u"棚卸し"_s}), u"   棚卸し"_s},
        LineCase{"ReservationParty", ReservationBookLine({kDay, u"18:00"_s, u"佐藤花子"_s, u"12"_s}),
                 u" 18:00  佐藤花子12名様"_s},
        LineCase{"ReservationNoParty", ReservationBookLine({kDay, u"18:00"_s, u"佐藤花子"_s, std::nullopt}),
                 u" 18:00  佐藤花子様"_s},
        LineCase{"ReservationMarkedNameWhole", ReservationBookLine({kDay, u"e01:00"_s, u"山田太郎商店"_s, u"4"_s}),
                 u" 01:00  山田太郎商店4名様"_s},
        LineCase{"ReservationUntimed", ReservationBookLine({kDay, std::nullopt, u"山田"_s, std::nullopt}),
                 u" 山田様"_s},
        LineCase{"PeopleOff", PeopleOffLine(u"山田　太郎"_s), u" 山田　太郎\r\n"_s}),
    [](const auto& info) { return std::string(info.param.name); });

CalendarMonth March() { return CalendarMonthOf(QDate(2026, 3, 1), false); }  // Sunday: column 0

TEST(ShiftLines, BusiestCellCountsAlsoWhenItIsTheLast)
{
    CalendarCells cells;
    const CalendarMonth m = March();
    StartCalendarCells(cells, m);
    CollectShiftLines(cells, m, {},
                      {Shift({2026, 3, 5}, u"09:00"_s, u"17:00"_s, 1), Shift({2026, 3, 5}, u"10:00"_s, u"18:00"_s, 2),
                       Shift({2026, 3, 31}, u"09:00"_s, u"17:00"_s, 1)},
                      false, true);
    EXPECT_EQ(cells.maxShiftLines, 2);

    StartCalendarCells(cells, m);
    CollectShiftLines(cells, m, {},
                      {Shift({2026, 3, 5}, u"09:00"_s, u"17:00"_s, 1), Shift({2026, 3, 31}, u"08:00"_s, u"12:00"_s, 1),
                       Shift({2026, 3, 31}, u"12:00"_s, u"17:00"_s, 2), Shift({2026, 3, 31}, u"17:00"_s, u"22:00"_s, 3)},
                      false, true);
    EXPECT_EQ(cells.maxShiftLines, 3);
    EXPECT_EQ(cells.shifts.At(31, 3), u" 17:00 - 22:00  "_s);
}

TEST(ShiftLines, AfterMidnightShiftsFollowTheOption)
{
    const CalendarMonth m = March();
    const QList<CalendarShiftRow> previous{Shift({2026, 2, 28}, u"e02:30"_s, u"06:00"_s, 1),
                                           Shift({2026, 2, 28}, u"09:00"_s, u"17:00"_s, 2)};
    const QList<CalendarShiftRow> rows{Shift({2026, 3, 1}, u"09:00"_s, u"17:00"_s, 3),
                                       Shift({2026, 3, 10}, u"08:00"_s, u"12:00"_s, 1),
                                       Shift({2026, 3, 10}, u"e02:00"_s, u"06:00"_s, 2),
                                       Shift({2026, 3, 11}, u"09:00"_s, u"17:00"_s, 1),
                                       Shift({2026, 3, 31}, u"e01:00"_s, u"05:00"_s, 1)};
    CalendarCells off;
    StartCalendarCells(off, m);
    CollectShiftLines(off, m, previous, rows, false, false);
    EXPECT_EQ(off.shifts.At(10, 2), u" 02:00 - 06:00"_s);
    EXPECT_EQ(off.shifts.At(1, 1), u" 09:00 - 17:00"_s);
    EXPECT_EQ(off.shifts.At(31, 1), u" 01:00 - 05:00"_s);

    CalendarCells on;
    StartCalendarCells(on, m);
    CollectShiftLines(on, m, previous, rows, true, false);
    EXPECT_EQ(on.shifts.At(1, 1), u" 02:30 - 06:00"_s);
    EXPECT_EQ(on.shifts.At(1, 2), u" 09:00 - 17:00"_s);
    EXPECT_EQ(on.shifts.LineCount(10), 2);
    EXPECT_EQ(on.shifts.At(11, 1), u" 02:00 - 06:00"_s);
    EXPECT_EQ(on.shifts.At(11, 2), u" 09:00 - 17:00"_s);
    EXPECT_EQ(on.shifts.LineCount(31), 1);  // the day line only
}

TEST(ShiftLines, ABusyDayKeepsFiftyLinesAndCountsThemAll)
{
    const CalendarMonth m = March();
    QList<CalendarShiftRow> rows;
    for (int i = 0; i < 55; ++i)
        rows.append(Shift({2026, 3, 9}, u"09:00"_s, u"17:00"_s, i + 1));
    CalendarCells cells;
    StartCalendarCells(cells, m);
    CollectShiftLines(cells, m, {}, rows, false, true);
    EXPECT_EQ(cells.maxShiftLines, 55);
    EXPECT_EQ(cells.shifts.LineCount(9), 51);
    EXPECT_FALSE(cells.shifts.At(9, 50).isEmpty());
    EXPECT_TRUE(cells.shifts.At(9, 51).isEmpty());
}

TEST(ShiftLines, NoShiftGivesZeroAndTheSpareLineOne)
{
    CalendarCells cells;
    StartCalendarCells(cells, March());
    CollectShiftLines(cells, March(), {}, {}, false, true);
    EXPECT_EQ(cells.maxShiftLines, 0);
    AddSpareLine(cells);
    EXPECT_EQ(cells.maxShiftLines, 1);
}

TEST(BookLines, CollectedKindsKeepOneLinePlace)
{
    CalendarCells cells;
    StartCalendarCells(cells, March());
    CollectScheduleLines(cells, March(), {}, {}, false);
    EXPECT_EQ(cells.maxScheduleLines, 1);
    EXPECT_EQ(cells.maxReservationLines, 0);
}

TEST(BookLines, PreviousDayEntriesOpenDayOne)
{
    CalendarCells cells;
    const CalendarMonth m = March();
    StartCalendarCells(cells, m);
    CollectScheduleLines(cells, m, {{QDate(2026, 2, 28), u"e00:30"_s, u"夜間点検"_s}},
                         {{QDate(2026, 3, 1), u"08:00"_s, u"朝礼"_s},
                          {QDate(2026, 3, 1), u"12:00"_s, u"昼会"_s},
                          {QDate(2026, 3, 31), u"e02:00"_s, u"深夜作業"_s}},
                         true);
    EXPECT_EQ(cells.schedule.At(1, 1), u" 00:30  夜間点検"_s);
    EXPECT_EQ(cells.schedule.At(1, 3), u" 12:00  昼会"_s);
    EXPECT_EQ(cells.maxScheduleLines, 3);
    EXPECT_EQ(cells.schedule.LineCount(31), 0);
}

TEST(OffDutyLines, ListsWhoHasNoShiftByEmployeeId)
{
    const CalendarMonth m = March();
    const QList<OffDutyCandidate> people{{1, u"山田"_s}, {2, u"佐藤"_s}, {3, u"鈴木"_s}};
    CalendarCells cells;
    StartCalendarCells(cells, m);
    CollectOffDutyLines(cells, m, people, {},
                        {Shift({2026, 3, 5}, u"09:00"_s, u"17:00"_s, 2), Shift({2026, 3, 5}, u"18:00"_s, u"22:00"_s, 2)},
                        false);
    EXPECT_EQ(cells.shifts.At(5, 1), u" 山田\r\n"_s);
    EXPECT_EQ(cells.shifts.At(5, 2), u" 鈴木\r\n"_s);
    EXPECT_EQ(cells.shifts.LineCount(5), 3);
    EXPECT_EQ(cells.shifts.LineCount(6), 4);
    EXPECT_EQ(cells.maxShiftLines, 5);  // three people off, plus two
}

TEST(OffDutyLines, AfterMidnightShiftCountsOnTheCalendarDayWithTheOption)
{
    const CalendarMonth m = March();
    const QList<OffDutyCandidate> people{{1, u"山田"_s}};
    const QList<CalendarShiftRow> previous{Shift({2026, 2, 28}, u"e01:00"_s, u"05:00"_s, 1)};
    const QList<CalendarShiftRow> rows{Shift({2026, 3, 10}, u"e01:00"_s, u"05:00"_s, 1)};
    CalendarCells off;
    StartCalendarCells(off, m);
    CollectOffDutyLines(off, m, people, previous, rows, false);
    EXPECT_EQ(off.shifts.LineCount(10), 1);
    EXPECT_EQ(off.shifts.LineCount(11), 2);
    EXPECT_EQ(off.shifts.LineCount(1), 2);

    CalendarCells on;
    StartCalendarCells(on, m);
    CollectOffDutyLines(on, m, people, previous, rows, true);
    EXPECT_EQ(on.shifts.LineCount(10), 2);
    EXPECT_EQ(on.shifts.LineCount(11), 1);
    EXPECT_EQ(on.shifts.LineCount(1), 1);
}

TEST(OffDutyLines, TwoPeopleOfOneNameAreTwoPeople)
{
    const CalendarMonth m = March();
    const QList<OffDutyCandidate> people{{1, u"山田"_s}, {2, u"山田"_s}};
    CalendarCells cells;
    StartCalendarCells(cells, m);
    CollectOffDutyLines(cells, m, people, {}, {Shift({2026, 3, 5}, u"09:00"_s, u"17:00"_s, 2)}, false);
    EXPECT_EQ(cells.shifts.LineCount(5), 2);  // only employee 1 is off
}

struct ChoiceCase {
    const char* name;
    int weekRows;
    int total;
    CalendarRenderChoice expected;
};
class RenderChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};
TEST_P(RenderChoiceTest, Choice)
{
    EXPECT_EQ(ChooseCalendarRender(GetParam().weekRows, GetParam().total), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Choices, RenderChoiceTest,
                         ::testing::Values(ChoiceCase{"SixRowsNine", 6, 9, {false, 6}},
                                           ChoiceCase{"SixRowsTen", 6, 10, {true, 6}},
                                           ChoiceCase{"FiveRowsTen", 5, 10, {false, 5}},
                                           ChoiceCase{"FiveRowsEleven", 5, 11, {true, 5}},
                                           ChoiceCase{"FourRowsUseFive", 4, 3, {false, 5}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpareLine, OnlyBelowNine)
{
    CalendarCells cells;
    cells.maxShiftLines = 6;
    cells.maxScheduleLines = 2;
    AddSpareLine(cells);
    EXPECT_EQ(cells.LineTotal(), 9);
    AddSpareLine(cells);
    EXPECT_EQ(cells.LineTotal(), 9);
}

}  // namespace
}  // namespace divez
