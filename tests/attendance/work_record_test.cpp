// The work-record comparison: which rows are listed against which planned
// shift, in which order, and how they fall on pages.
#include "core/attendance/work_record.h"
#include "data/database.h"
#include "support/day_layouts.h"
#include "support/fixture.h"
#include "support/statement_watch.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Day that rows made by Row get when no date is passed. The single-day cases rely on one date
// shared by attendance and shifts, while the period and stored-row cases count days from it with
// addDays, so day 0 is 1 April 2025 throughout.
const QDate kDay(2025, 4, 1);

// Builds a row for either side of a comparison, since attendance and planned shifts share one row
// type. The cases give attendance small ids and shifts ids from 50 up, so the two sides are easy
// to tell apart in the texts made by Listed.
WorkRecordRow Row(qint64 id, int employee, const QString& start, const QString& end, const QDate& date = kDay)
{
    // Employee 0 stands for a row without an employee and gets a null name; other numbers are
    // worked into the name, so 7 gives 社員7.
    return WorkRecordRow{id, date, employee, employee == 0 ? QString() : u"社員%1"_s.arg(employee), start, end};
}

// "kind:id" per listed entry, with "<planned id" for a compared row.
QStringList Listed(const QList<WorkRecordEntry>& entries)
{
    // Flattening entries into short texts lets one equality check cover kind, pairing and order
    // together, and a failed check prints both lists in readable form.
    QStringList out;
    for (const WorkRecordEntry& e : entries) {
        // The kind goes out as its enum number, which the expected texts rely on: 1 is attendance
        // compared with a shift, 2 is attendance with no shift, 3 is a shift with no attendance.
        // Renumbering the enum changes the texts of every case that uses Listed. For kind 3 the id
        // is that of the shift, as in 3:50.
        QString s = QString::number(int(e.kind)) + u":"_s + QString::number(e.row.id);
        // A compared row names its shift too, so 1:2<51 reads as attendance row 2 set against
        // shift 51.
        if (e.planned)
            s += u"<"_s + QString::number(e.planned->id);
        out << s;
    }
    return out;
}

// ---- Threshold texts ---------------------------------------------------------------

struct ThresholdCase {
    const char* label;
    const char* text;
    int minutes;
};
// GoogleTest finds this by argument-dependent lookup and prints the label in place of the struct's
// raw bytes, so it has to stay in the namespace of ThresholdCase.
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.label; }

class ThresholdText : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(ThresholdText, ReadsAsWholeMinutes)
{
    EXPECT_EQ(WorkRecordThresholdMinutes(QString::fromUtf8(GetParam().text)), GetParam().minutes);
}

// The recognised choices are written with full-width digits. Any other text, be it 45分, the
// half-width 15分 or an empty one, gives 0, the same threshold as the choice that lists everything.
// A changed choice text would therefore widen the list instead of raising an error.
INSTANTIATE_TEST_SUITE_P(Choices, ThresholdText,
                         ::testing::Values(ThresholdCase{"All", "すべての勤務実績", 0},
                                           ThresholdCase{"Quarter", "１５分", 15},
                                           ThresholdCase{"Half", "３０分", 30},
                                           ThresholdCase{"Hour", "１時間", 60},
                                           ThresholdCase{"HourHalf", "１時間３０分", 90},
                                           ThresholdCase{"TwoHours", "２時間", 120},
                                           ThresholdCase{"TwoHalf", "２時間３０分", 150},
                                           ThresholdCase{"Three", "３時間", 180},
                                           ThresholdCase{"TypedOther", "45分", 0},
                                           ThresholdCase{"HalfWidthDigits", "15分", 0},
                                           ThresholdCase{"Empty", "", 0}),
                         [](const auto& info) { return std::string(info.param.label); });

// The first choice has a caption of its own without any mention of a difference, while a timed
// choice is put into the sentence as written. Passing true changes only what the actual times are
// said to be compared with: 勤務予定時間 in place of シフト勤務予定.
TEST(ThresholdCaption, StatesTheChoice)
{
    EXPECT_EQ(WorkRecordThresholdCaption(u"すべての勤務実績"_s), u"【 すべての勤務実績を表示 】"_s);
    EXPECT_EQ(WorkRecordThresholdCaption(u"１時間"_s),
              u"【 シフト勤務予定と勤務実績との差が １時間以上の勤務実績を表示 】"_s);
    EXPECT_EQ(WorkRecordThresholdCaption(u"１時間"_s, true),
              u"【 勤務予定時間と勤務実績との差が １時間以上の勤務実績を表示 】"_s);
}

// ---- One attendance row against one shift ---------------------------------------------

struct PairCase {
    const char* label;
    const char* actualStart;
    const char* actualEnd;
    const char* plannedStart;
    const char* plannedEnd;
    // Smallest difference in minutes, at the start or at the end, that lists the row; 0 lists it
    // even when both times agree.
    int thresholdMinutes;
    // Hour at which the business day begins. With 5, a time such as 01:00 belongs to the morning
    // after, so it counts as 25:00.
    int baseHour;
    bool listed;
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.label; }

class PairThreshold : public ::testing::TestWithParam<PairCase> {};

// One attendance row and one shift of the same employee on the same day, so matching plays no part
// and only the threshold decides. The result is either the single compared entry 1:1<50 or an
// empty list.
TEST_P(PairThreshold, ListsWhenStartOrEndReachesTheThreshold)
{
    const PairCase& c = GetParam();
    const auto entries =
        CompareWorkRecordDay({Row(1, 7, QString::fromUtf8(c.actualStart), QString::fromUtf8(c.actualEnd))},
                             {Row(50, 7, QString::fromUtf8(c.plannedStart), QString::fromUtf8(c.plannedEnd))},
                             c.thresholdMinutes, c.baseHour);
    EXPECT_EQ(Listed(entries), c.listed ? QStringList{u"1:1<50"_s} : QStringList{});
}

// The limit itself counts as reached: 09:15 against 09:00 is listed at 15, 09:10 is not. Across
// midnight e01:00 counts as 25:00, so 23:30 lies 90 minutes before it, listed at 90 and left out
// at 120. An end of 01:00 after an 18:00 start is likewise 25:00, two hours past 23:00. A start
// that cannot be read, such as 9時, is listed even at 180, whereas 9:00 reads the same as 09:00.
INSTANTIATE_TEST_SUITE_P(
    Examples, PairThreshold,
    ::testing::Values(
        PairCase{"QuarterEqualIsListed", "09:15", "17:00", "09:00", "17:00", 15, 5, true},
        PairCase{"TenMinutesUnderQuarter", "09:10", "17:00", "09:00", "17:00", 15, 5, false},
        PairCase{"EndDiffersByQuarter", "09:00", "17:15", "09:00", "17:00", 15, 5, true},
        PairCase{"EndFourteenMinutes", "09:00", "17:14", "09:00", "17:00", 15, 5, false},
        PairCase{"AllListsEqualTimes", "09:00", "17:00", "09:00", "17:00", 0, 5, true},
        PairCase{"HourThresholdFiftyNine", "09:59", "17:00", "09:00", "17:00", 60, 5, false},
        PairCase{"HourThresholdSixty", "10:00", "17:00", "09:00", "17:00", 60, 5, true},
        PairCase{"ThreeHours", "12:00", "17:00", "09:00", "17:00", 180, 5, true},
        // After midnight: marked starts lie on the next morning of the business day.
        PairCase{"LateStartAgainstMarkedPlan", "23:30", "06:00", "e01:00", "06:00", 120, 5, false},
        PairCase{"LateStartAgainstMarkedPlanNinety", "23:30", "06:00", "e01:00", "06:00", 90, 5, true},
        PairCase{"MarkedStartAgainstLatePlan", "e00:10", "06:00", "23:50", "06:00", 30, 5, false},
        PairCase{"MarkedStartAgainstLatePlanTwenty", "e00:10", "06:00", "23:50", "06:00", 20, 5, true},
        PairCase{"BothMarked", "e01:20", "06:00", "e01:00", "06:00", 30, 5, false},
        PairCase{"EndAfterMidnight", "18:00", "01:00", "18:00", "23:00", 180, 5, false},
        PairCase{"EndAfterMidnightTwoHours", "18:00", "01:00", "18:00", "23:00", 120, 5, true},
        PairCase{"EndThirtyPastMidnight", "22:00", "00:30", "22:00", "23:30", 60, 0, true},
        PairCase{"UnmarkedEarlyStartCountsAsNextMorning", "01:00", "06:00", "e01:00", "06:00", 15, 5, false},
        PairCase{"BaseHourZeroMidnightStart", "00:00", "08:00", "00:15", "08:00", 15, 0, true},
        // Still at work: an empty end always reaches the threshold.
        PairCase{"OpenRowIsListed", "09:00", "", "09:00", "17:00", 180, 5, true},
        PairCase{"UnreadableStart", "9時", "17:00", "09:00", "17:00", 180, 5, true},
        PairCase{"OneDigitHour", "9:00", "17:00", "09:00", "17:00", 15, 5, false}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Matching and order ------------------------------------------------------------

TEST(WorkRecordDay, NoShiftIsListedAtEveryThreshold)
{
    // The threshold is the largest choice, 180, to show that it has no say here: without a shift
    // there is no difference to measure, so the row is listed as kind 2.
    const auto entries = CompareWorkRecordDay({Row(1, 7, u"09:00"_s, u"17:00"_s)}, {}, 180, 5);
    EXPECT_EQ(Listed(entries), QStringList{u"2:1"_s});
}

TEST(WorkRecordDay, PlannedWithoutAttendanceIsListedAndUndecidedNever)
{
    // Shift 50 has an employee but no attendance and is listed as kind 3. Shift 51 has employee 0,
    // meaning nobody is assigned yet, and such a shift is left out at this threshold of 180 as
    // well.
    const auto entries = CompareWorkRecordDay(
        {}, {Row(50, 7, u"09:00"_s, u"17:00"_s), Row(51, 0, u"08:00"_s, u"12:00"_s)}, 180, 5);
    EXPECT_EQ(Listed(entries), QStringList{u"3:50"_s});
}

TEST(WorkRecordDay, TwoShiftsTwoRowsMatchInOrder)
{
    // Both sides are handed over latest first. Pairing by position in the input would still match
    // 2 with 51, so it is the order of the result, 1 before 2, that shows the rows are sorted by
    // start.
    const auto entries = CompareWorkRecordDay(
        {Row(2, 7, u"17:00"_s, u"21:00"_s), Row(1, 7, u"09:00"_s, u"12:00"_s)},
        {Row(51, 7, u"17:00"_s, u"21:00"_s), Row(50, 7, u"09:00"_s, u"12:00"_s)}, 0, 5);
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as
    // another macro argument. A list with a single element needs none.
    EXPECT_EQ(Listed(entries), (QStringList{u"1:1<50"_s, u"1:2<51"_s}));
}

TEST(WorkRecordDay, TwoShiftsOneRowListsNoPlannedOnly)
{
    // An employee with at least one attendance row that day gets no planned-only entry, even for a
    // shift no row was set against. Row 1 meets shift 50, and shift 51 at 17:00 goes unlisted
    // although the threshold is 0.
    const auto entries = CompareWorkRecordDay(
        {Row(1, 7, u"09:00"_s, u"12:00"_s)},
        {Row(50, 7, u"09:00"_s, u"12:00"_s), Row(51, 7, u"17:00"_s, u"21:00"_s)}, 0, 5);
    EXPECT_EQ(Listed(entries), QStringList{u"1:1<50"_s});
}

TEST(WorkRecordDay, TwoShiftsNoAttendanceListsBoth)
{
    // With no attendance at all, each shift of the employee is listed on its own, ordered by
    // start: 50 at 09:00 before 51 at 17:00, the reverse of the input.
    const auto entries = CompareWorkRecordDay(
        {}, {Row(51, 7, u"17:00"_s, u"21:00"_s), Row(50, 7, u"09:00"_s, u"12:00"_s)}, 0, 5);
    EXPECT_EQ(Listed(entries), (QStringList{u"3:50"_s, u"3:51"_s}));
}

TEST(WorkRecordDay, InterleavedEmployeesEachMeetTheirOwnNthShift)
{
    // Start order A, B, A, B; every row is on time against its own n-th
    // shift, so nothing differs by an hour.
    const QList<WorkRecordRow> attendance{Row(1, 1, u"08:00"_s, u"11:00"_s), Row(2, 2, u"09:00"_s, u"12:00"_s),
                                          Row(3, 1, u"13:00"_s, u"16:00"_s), Row(4, 2, u"14:00"_s, u"17:00"_s)};
    const QList<WorkRecordRow> shifts{Row(50, 1, u"08:00"_s, u"11:00"_s), Row(51, 2, u"09:00"_s, u"12:00"_s),
                                      Row(52, 1, u"13:00"_s, u"16:00"_s), Row(53, 2, u"14:00"_s, u"17:00"_s)};
    // The n-th place is counted for each employee separately. Counting over the whole day, or
    // keeping one shared counter, would set row 3 of employee 1 against a shift hours away, and an
    // entry would show up at 60 minutes.
    EXPECT_TRUE(CompareWorkRecordDay(attendance, shifts, 60, 5).isEmpty());
    EXPECT_EQ(Listed(CompareWorkRecordDay(attendance, shifts, 0, 5)),
              (QStringList{u"1:1<50"_s, u"1:2<51"_s, u"1:3<52"_s, u"1:4<53"_s}));
}

TEST(WorkRecordDay, ThirdShiftIsMatchedByTheThirdRow)
{
    // Three of each, because a pairing that knew just a first and a last shift would pass with
    // two. Row 2 set against shift 50 or 52 would differ by six hours and be listed at 15 minutes.
    const QList<WorkRecordRow> attendance{Row(1, 7, u"06:00"_s, u"08:00"_s), Row(2, 7, u"12:00"_s, u"14:00"_s),
                                          Row(3, 7, u"18:00"_s, u"20:00"_s)};
    const QList<WorkRecordRow> shifts{Row(50, 7, u"06:00"_s, u"08:00"_s), Row(51, 7, u"12:00"_s, u"14:00"_s),
                                      Row(52, 7, u"18:00"_s, u"20:00"_s)};
    EXPECT_TRUE(CompareWorkRecordDay(attendance, shifts, 15, 5).isEmpty());
    EXPECT_EQ(Listed(CompareWorkRecordDay(attendance, shifts, 0, 5)),
              (QStringList{u"1:1<50"_s, u"1:2<51"_s, u"1:3<52"_s}));
}

TEST(WorkRecordDay, RowsBeyondTheLastShiftMeetTheLastShift)
{
    // Three rows but two shifts: row 3 has no third shift to meet, so it falls back to the last
    // one, 51, and does not become a row without a shift.
    const QList<WorkRecordRow> attendance{Row(1, 7, u"09:00"_s, u"12:00"_s), Row(2, 7, u"17:00"_s, u"21:00"_s),
                                          Row(3, 7, u"22:00"_s, u"23:00"_s)};
    const QList<WorkRecordRow> shifts{Row(50, 7, u"09:00"_s, u"12:00"_s), Row(51, 7, u"17:00"_s, u"21:00"_s)};
    EXPECT_EQ(Listed(CompareWorkRecordDay(attendance, shifts, 0, 5)),
              (QStringList{u"1:1<50"_s, u"1:2<51"_s, u"1:3<51"_s}));
    // At 60 minutes the two punctual rows drop out. Row 3 runs from 22:00 to 23:00 against 17:00
    // to 21:00, five hours off at the start and two at the end, so it stays.
    EXPECT_EQ(Listed(CompareWorkRecordDay(attendance, shifts, 60, 5)), QStringList{u"1:3<51"_s});
}

TEST(WorkRecordDay, OneShiftTwoRowsBothMeetIt)
{
    // The fallback to the last shift with just one shift on the day: both halves of a split day
    // are set against the same 09:00 to 17:00, and shift 50 appears in two entries.
    const auto entries = CompareWorkRecordDay(
        {Row(1, 7, u"09:00"_s, u"12:00"_s), Row(2, 7, u"13:00"_s, u"17:00"_s)},
        {Row(50, 7, u"09:00"_s, u"17:00"_s)}, 0, 5);
    EXPECT_EQ(Listed(entries), (QStringList{u"1:1<50"_s, u"1:2<50"_s}));
}

TEST(WorkRecordDay, OrderIsBusinessDayStartThenKey)
{
    // Marked starts come after every evening start; equal starts by key.
    const QList<WorkRecordRow> attendance{Row(9, 3, u"e01:00"_s, u"06:00"_s), Row(4, 2, u"22:00"_s, u"23:00"_s),
                                          Row(8, 1, u"22:00"_s, u"23:00"_s)};
    // None of these employees has attendance, so the attendance rows come out as kind 2 and the
    // shifts as kind 3.
    const QList<WorkRecordRow> shifts{Row(60, 5, u"e00:30"_s, u"03:00"_s), Row(55, 6, u"23:00"_s, u"23:30"_s),
                                      Row(54, 4, u"23:00"_s, u"23:30"_s)};
    // Attendance entries come first and planned-only ones after them, each group sorted by itself:
    // shift 54 at 23:00 follows row 9 at e01:00 although it starts earlier. Within the groups, 4
    // goes before 8 and 54 before 55 by key at equal starts, and the employee numbers, which run
    // the other way, play no part.
    EXPECT_EQ(Listed(CompareWorkRecordDay(attendance, shifts, 0, 5)),
              (QStringList{u"2:4"_s, u"2:8"_s, u"2:9"_s, u"3:54"_s, u"3:55"_s, u"3:60"_s}));
}

TEST(WorkRecordDay, AttendanceWithoutEmployeeHasNoPlannedShift)
{
    // Employee 0 on both sides is no match, though the numbers and times are equal. The row is
    // listed as having no shift, and the shift, being unassigned, is not listed.
    const auto entries =
        CompareWorkRecordDay({Row(1, 0, u"09:00"_s, u"17:00"_s)}, {Row(50, 0, u"09:00"_s, u"17:00"_s)}, 0, 5);
    EXPECT_EQ(Listed(entries), QStringList{u"2:1"_s});
}

// A day of several employees, each with rows and shifts in any number,
// gives the same entries whatever numbers its employees have: the usual
// small ones, large ones, and numbers below zero.
TEST(WorkRecordDay, SameEntriesWhateverTheEmployeeNumbers)
{
    struct Plain {
        qint64 id;
        int employee;  // 0: none
        const char* start;
        const char* end;
    };
    // The mix is meant to hit the rules together: employee 1 has three rows for two shifts,
    // employee 2 two of each with the second row still open, employee 3 only attendance, employees
    // 5 and 6 only shifts, and row 5 and shift 54 have no employee.
    const Plain attendance[] = {{1, 1, "09:00", "17:00"}, {2, 2, "09:40", "17:00"}, {3, 1, "18:00", "21:00"},
                                {4, 3, "10:00", "15:00"}, {5, 0, "09:00", "17:00"}, {6, 1, "22:00", "23:00"},
                                {7, 4, "e01:00", "06:00"}, {8, 2, "13:00", ""}};
    const Plain shifts[] = {{50, 1, "09:00", "17:00"}, {51, 2, "09:00", "17:00"}, {52, 1, "18:00", "20:00"},
                            {53, 5, "10:00", "15:00"}, {54, 0, "09:00", "17:00"}, {55, 6, "08:00", "12:00"},
                            {56, 4, "e00:30", "06:00"}, {57, 2, "12:00", "18:00"}, {58, 6, "13:00", "16:00"}};
    // Builds the rows with each employee number passed through the given mapping. 0 is kept out of
    // the mapping because it means no employee; turned into 100000, it would become a real one and
    // row 5 would be matched with shift 54. The name is the same for all, so it cannot hint at the
    // number.
    const auto rows = [](const auto& plain, int (*number)(int)) {
        QList<WorkRecordRow> out;
        for (const Plain& p : plain)
            out << WorkRecordRow{p.id, kDay, p.employee == 0 ? 0 : number(p.employee), u"社員"_s,
                                 QString::fromLatin1(p.start), QString::fromLatin1(p.end)};
        return out;
    };
    // Lambdas without captures convert to plain function pointers, which lets them share an array.
    // The first leaves the numbers alone and is the yardstick; the others shift them all far up,
    // turn them negative, which also reverses their order, or move only employee 6 to 70000 so
    // that small and large numbers meet in one day.
    int (*const numbers[])(int) = {[](int e) { return e; }, [](int e) { return 100000 + e; },
                                   [](int e) { return -e; }, [](int e) { return e == 6 ? 70000 : e; }};
    for (const int threshold : {0, 30, 60}) {
        const QStringList usual = Listed(CompareWorkRecordDay(rows(attendance, numbers[0]), rows(shifts, numbers[0]),
                                                              threshold, 5));
        // Guards the comparisons below, which would also hold if every mapping gave an empty list.
        EXPECT_EQ(usual.size() > 0, true);
        for (int i = 1; i < int(std::size(numbers)); ++i)
            EXPECT_EQ(Listed(CompareWorkRecordDay(rows(attendance, numbers[i]), rows(shifts, numbers[i]), threshold, 5)),
                      usual)
                << threshold << " " << i;
    }
    // Pins the yardstick itself. By start, employee 1 has rows 1, 3 and 6 and shifts 50 and 52, so
    // the third row falls back to 52. Row 8 is the second of employee 2 and meets 57. The
    // planned-only shifts close the list by start: 55 at 08:00, 53 at 10:00, 58 at 13:00.
    EXPECT_EQ(Listed(CompareWorkRecordDay(rows(attendance, numbers[0]), rows(shifts, numbers[0]), 0, 5)),
              (QStringList{u"1:1<50"_s, u"2:5"_s, u"1:2<51"_s, u"2:4"_s, u"1:8<57"_s, u"1:3<52"_s, u"1:6<52"_s,
                           u"1:7<56"_s, u"3:55"_s, u"3:53"_s, u"3:58"_s}));
}

TEST(WorkRecordPeriod, DayByDayAndNothingOutsideOrReversed)
{
    // The later day comes first in the input, and row 3 lies on day 5, beyond the period ending on
    // day 2.
    const QList<WorkRecordRow> attendance{Row(2, 7, u"09:00"_s, u"17:00"_s, kDay.addDays(1)),
                                          Row(1, 7, u"09:00"_s, u"17:00"_s, kDay),
                                          Row(3, 7, u"09:00"_s, u"17:00"_s, kDay.addDays(5))};
    const QList<WorkRecordRow> shifts{Row(50, 8, u"09:00"_s, u"17:00"_s, kDay.addDays(1))};
    // Days are finished one after another, each with its attendance before its planned-only
    // shifts: row 1 on day 0, then row 2 and shift 50 on day 1. Employee 8 has no attendance, so
    // row 2 of employee 7 does not hide that shift.
    EXPECT_EQ(Listed(CompareWorkRecordPeriod(attendance, shifts, kDay, kDay.addDays(2), 0, 5)),
              (QStringList{u"2:1"_s, u"2:2"_s, u"3:50"_s}));
    // A period whose end lies before its start is an empty one, and no error.
    EXPECT_TRUE(CompareWorkRecordPeriod(attendance, shifts, kDay.addDays(2), kDay, 0, 5).isEmpty());
}

// ---- Pages -------------------------------------------------------------------------

QList<WorkRecordEntry> Entries(int n)
{
    // Makes n entries with ids 1 to n, so an entry's id is its position plus one; the page cases
    // use that to tell where a page begins.
    QList<WorkRecordEntry> out;
    for (int i = 0; i < n; ++i)
        out.append(WorkRecordEntry{WorkRecordKind::NoShift, Row(i + 1, 1, u"09:00"_s, u"17:00"_s), std::nullopt});
    return out;
}

struct PageCase {
    const char* label;
    // Number of entries in the whole list, of which the page shows the part from pageStart on.
    int found;
    int pageStart;
    int pageSize;
    int rowsShown;
    bool hasNext;
    // Text of the button to the next page. While more rows follow it counts all that remain, not
    // just the next page; on the last page it holds the full count.
    const char* caption;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.label; }

class WorkRecordPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(WorkRecordPages, ShowTheWindowAndCountTheRest)
{
    const PageCase& c = GetParam();
    const WorkRecordPage p = WorkRecordPageOf(Entries(c.found), c.pageStart, c.pageSize);
    EXPECT_EQ(p.rows.size(), c.rowsShown);
    EXPECT_EQ(p.hasNext, c.hasNext);
    EXPECT_EQ(p.nextCaption, QString::fromUtf8(c.caption));
    // The count text states the size of the whole list, whichever page is shown.
    EXPECT_EQ(p.countText, QString::number(c.found) + u" 件"_s);
    if (!p.rows.isEmpty()) {
        // Ids start at 1, so a page starting at position 20 has to open with id 21. An empty page
        // has no first row, hence the check before it.
        EXPECT_EQ(p.rows.first().row.id, c.pageStart + 1);
    }
}

// With 45 entries and pages of 20, the first page leaves 45 - 20 = 25 and the second 45 - 40 = 5;
// the third shows the last 5, has no next page and its caption goes back to 45. Exactly 20 entries
// fill one page and leave no empty second one, while 16 on pages of 15 leave a second page with a
// single row.
INSTANTIATE_TEST_SUITE_P(
    Examples, WorkRecordPages,
    ::testing::Values(PageCase{"FortyFiveFirst", 45, 0, 20, 20, true, "次の 25 件(&N)"},
                      PageCase{"FortyFiveSecond", 45, 20, 20, 20, true, "次の 5 件(&N)"},
                      PageCase{"FortyFiveThird", 45, 40, 20, 5, false, "次の 45 件(&N)"},
                      PageCase{"ExactlyTwenty", 20, 0, 20, 20, false, "次の 20 件(&N)"},
                      PageCase{"Nothing", 0, 0, 20, 0, false, "次の 0 件(&N)"},
                      PageCase{"NarrowFifteen", 15, 0, 15, 15, false, "次の 15 件(&N)"},
                      PageCase{"NarrowSixteen", 16, 0, 15, 15, true, "次の 1 件(&N)"},
                      PageCase{"NarrowSixteenSecond", 16, 15, 15, 1, false, "次の 16 件(&N)"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Texts -------------------------------------------------------------------------

TEST(WorkRecordTexts, DatesStartsAndCaptions)
{
    // 1 April 2024 was a Monday. The trailing blank is part of the wide form; the narrow form
    // leaves out the weekday as well as the blank.
    EXPECT_EQ(WorkRecordListDate(QDate(2024, 4, 1)), u"04/01 (月) "_s);
    EXPECT_EQ(WorkRecordNarrowDate(QDate(2024, 4, 1)), u"04/01"_s);
    // The mark that puts a start on the next morning serves sorting and comparing and is dropped
    // for display.
    EXPECT_EQ(WorkRecordShownStart(u"e01:30"_s), u"01:30"_s);
    const QString caption = WorkRecordHourCaption(12);
    // Two blanks, then 33 hour labels of four characters each, 134 in all. From 12 the last label
    // is hour 12 + 32 = 44, shown as 44 - 24 = 20. Midnight reads 24, and the count goes on from
    // 1.
    EXPECT_EQ(caption.size(), 2 + 33 * 4);
    EXPECT_TRUE(caption.startsWith(u"   12  13 "_s));
    EXPECT_TRUE(caption.contains(u" 24   1   2 "_s));
    EXPECT_TRUE(caption.endsWith(u" 20 "_s));
    // Three blanks, then eight characters a label: "  8:00  ", " 11:00  ", ...
    EXPECT_EQ(NarrowWorkRecordHourCaption(8).size(), 3 + 12 * 8);
    EXPECT_TRUE(NarrowWorkRecordHourCaption(8).startsWith(u"     8:00   11:00   14:00  "_s));
    // Labels stand three hours apart, so twelve of them starting at 8 end at hour 8 + 33 = 41,
    // shown as 17:00.
    EXPECT_TRUE(NarrowWorkRecordHourCaption(8).endsWith(u"   2:00    5:00    8:00   11:00   14:00   17:00  "_s));
    EXPECT_TRUE(NarrowWorkRecordHourCaption(0).contains(u" 24:00  "_s));
}

// ---- From the workplace file -------------------------------------------------------

TEST(WorkRecordRun, ReadsBothTablesOfThePeriodAndScope)
{
    test::TempWorkplace w;
    // Day 1 has one late and one punctual row, day 2 only shifts, one of them unassigned, day 3 a
    // row with no end yet. Shift 15 in May lies past the end of the queried period.
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '青木', 0), (2, '井上', 0);"
          "INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
          "(1, '2025-04-01', 1, '青木', '09:20', '17:00'), (2, '2025-04-01', 2, '井上', '09:00', '17:00'),"
          "(3, '2025-04-03', 1, '青木', '09:00', '');"
          "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
          "(10, '2025-04-01', 0, 1, '青木', '09:00', '17:00'), (11, '2025-04-01', 0, 2, '井上', '09:00', '17:00'),"
          "(12, '2025-04-02', 0, 2, '井上', '10:00', '15:00'), (13, '2025-04-02', 0, 0, NULL, '10:00', '15:00'),"
          "(14, '2025-04-03', 0, 1, '青木', '09:00', '17:00'), (15, '2025-05-01', 0, 1, '青木', '09:00', '17:00');"_s);
    QList<WorkRecordEntry> entries;
    // In order: first day, last day (both included), the employee or nullopt for all, the
    // threshold in minutes and the base hour.
    WorkRecordQuery q{QDate(2025, 4, 1), QDate(2025, 4, 30), std::nullopt, 15, 5};
    ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, entries).ok);
    // Row 1 is 20 minutes late and reaches the 15; row 2 is on time and drops out. Shift 12 has no
    // attendance, shift 13 has no employee and is skipped, and row 3 is listed because its end is
    // empty.
    EXPECT_EQ(Listed(entries), (QStringList{u"1:1<10"_s, u"3:12"_s, u"1:3<14"_s}));
    q.employeeId = 2;
    ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, entries).ok);
    // The same list is passed in again and holds only the new result, so a run replaces what the
    // caller's list had and does not add to it. The scope applies to both tables: nothing of
    // employee 1 is left.
    EXPECT_EQ(Listed(entries), QStringList{u"3:12"_s});
}

// The rows read keep their stored texts as they are, however many different
// ones a column holds and in whatever order they come back: a null name
// stays null, an open row's end stays empty, and a time met again after
// twenty others is still itself.
TEST(WorkRecordRun, KeepsEveryStoredTextOfTheRowsRead)
{
    test::TempWorkplace w;
    QString sql = u"BEGIN; INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '青木', 0), (2, '井上', 0);"_s;
    const QStringList names{u"青木"_s, u"青木 一郎"_s, u"ｱｵｷ"_s};
    // The texts are kept as they are written, one per day, so that what is read back can be held
    // against them by position.
    QStringList starts;
    QStringList ends;
    for (int i = 0; i < 40; ++i) {
        const QDate day = QDate(2025, 4, 1).addDays(i);
        // Gives 06:00 to 06:45 and 07:00 to 07:45 in steps of five minutes, twenty different texts
        // before the first returns: days 0 and 20 both have 06:00. For i = 13 the hour is 6 + 13 /
        // 10 = 7 and the minutes are 3 * 5, so 07:15.
        starts << u"%1:%2"_s.arg(6 + i % 20 / 10, 2, 10, QLatin1Char('0')).arg(i % 10 * 5, 2, 10, QLatin1Char('0'));
        // Every seventh day, from i = 3 on, has an empty end. The others run from 10:00 to 14:45
        // by quarters: i = 5 gives hour digit 5 / 4 = 1 and minutes 1 * 15, so 11:15.
        ends << (i % 7 == 3 ? QString(u""_s) : u"1%1:%2"_s.arg(i % 20 / 4).arg(i % 4 * 15, 2, 10, QLatin1Char('0')));
        sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', 1, %3, '%4', '%5');"_s
                   .arg(i + 1)
                   .arg(day.toString(u"yyyy-MM-dd"_s))
                   .arg(i % 4 == 0 ? u"NULL"_s : u"'"_s + names.at(i % 3) + u"'"_s)
                   .arg(starts.last(), ends.last());
    }
    w.Run(sql + u"COMMIT;"_s);
    WorkRecordList list;
    // 1 April to 10 May is exactly the 40 days written. With one row a day, no shifts and a
    // threshold of 0, entry i is the row of day i.
    const WorkRecordQuery q{QDate(2025, 4, 1), QDate(2025, 5, 10), std::nullopt, 0, 5};
    ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, list).ok);
    ASSERT_EQ(list.size(), 40);
    for (int i = 0; i < 40; ++i) {
        // The kept list builds the entry when asked, so it is taken once here and looked at as a
        // value.
        const WorkRecordEntry e = list.at(i);
        EXPECT_EQ(e.kind, WorkRecordKind::NoShift) << i;
        EXPECT_EQ(e.row.id, i + 1) << i;
        EXPECT_EQ(e.row.date, QDate(2025, 4, 1).addDays(i)) << i;
        EXPECT_EQ(e.row.start, starts.at(i)) << i;
        EXPECT_EQ(e.row.end, ends.at(i)) << i;
        // A null and an empty QString compare equal, so a null name has to be asked for with
        // isNull; comparing with an empty text would not tell them apart.
        if (i % 4 == 0)
            EXPECT_TRUE(e.row.name.isNull()) << i;
        else
            EXPECT_EQ(e.row.name, names.at(i % 3)) << i;
    }
}

// Rows as a workplace may hold them, each read back with its texts as
// stored: a name shared by two employees, an employee's name that changes
// from one row to the next and back, null and empty texts between equal
// ones, rows without an employee, and employee numbers far apart.
struct StoredRowCase {
    const char* employee;  // SQL text of 氏名ID
    const char* name;      // SQL text of 氏名
    const char* start;
    const char* end;
    int employeeId;
    const char* shownName;  // nullptr: a null name
    const char* shownStart;
    const char* shownEnd;
};

// The position in this table sets both the key, i + 1, and the day, kDay plus i, so rows can be
// added or moved without renumbering. A NULL employee reads as number 0, while a null name or time
// stays null. Equal texts return after different ones on purpose, as with 青木 under employees 1 and
// 2, so a text remembered from a neighbouring row would show.
const StoredRowCase kStoredRows[] = {
    {"1", "'青木'", "'09:00'", "'17:00'", 1, "青木", "09:00", "17:00"},
    {"1", "'青木'", "'09:00'", "'17:00'", 1, "青木", "09:00", "17:00"},
    {"1", "'青木 一郎'", "'09:00'", "''", 1, "青木 一郎", "09:00", ""},
    {"1", "NULL", "NULL", "NULL", 1, nullptr, nullptr, nullptr},
    {"1", "'青木'", "'e01:00'", "'05:00'", 1, "青木", "e01:00", "05:00"},
    {"2", "'青木'", "'10:00'", "'18:00'", 2, "青木", "10:00", "18:00"},
    {"2", "'青木'", "'09:00'", "'17:00'", 2, "青木", "09:00", "17:00"},
    {"0", "NULL", "'09:00'", "'17:00'", 0, nullptr, "09:00", "17:00"},
    {"NULL", "'青木'", "'09:00'", "'17:00'", 0, "青木", "09:00", "17:00"},
    {"70000", "'遠藤'", "'09:00'", "'17:00'", 70000, "遠藤", "09:00", "17:00"},
    {"70000", "'遠藤 二郎'", "'09:00'", "'17:00'", 70000, "遠藤 二郎", "09:00", "17:00"},
    {"-3", "'負'", "'09:00'", "'17:00'", -3, "負", "09:00", "17:00"},
    {"3", "''", "''", "''", 3, "", "", ""},
    {"3", "'井上'", "'09:00'", "'17:00'", 3, "井上", "09:00", "17:00"},
    {"3", "''", "'09:00'", "'17:00'", 3, "", "09:00", "17:00"},
    {"1", "'青木'", "'09:00'", "'17:00'", 1, "青木", "09:00", "17:00"},
};

// Expects one entry a day in the order of the cases, which holds when the rows come from
// StoredRowsSql, no shifts exist and the threshold is 0. Being a void function, it can use ASSERT,
// which leaves this function alone and not the calling test.
void ExpectRowsAsStored(const WorkRecordList& list, const StoredRowCase* cases, int count)
{
    // Stops here on a wrong size, as the loop would otherwise ask the list for entries past its
    // end.
    ASSERT_EQ(list.size(), count);
    for (int i = 0; i < count; ++i) {
        const StoredRowCase& c = cases[i];
        const WorkRecordEntry e = list.at(i);
        EXPECT_EQ(e.row.id, i + 1) << i;
        EXPECT_EQ(e.row.date, kDay.addDays(i)) << i;
        EXPECT_EQ(e.row.employeeId, c.employeeId) << i;
        // A nullptr in the table means the column was NULL and must read as a null QString; an
        // empty text in the table is compared as a text.
        const auto same = [i](const QString& read, const char* shown) {
            if (!shown)
                EXPECT_TRUE(read.isNull()) << i << " " << read.toStdString();
            else
                EXPECT_EQ(read, QString::fromUtf8(shown)) << i;
        };
        same(e.row.name, c.shownName);
        same(e.row.start, c.shownStart);
        same(e.row.end, c.shownEnd);
    }
}

// The four employee, name and time columns come from the table as finished SQL, quotes included,
// so that NULL and bare numbers can be written too. Only the date is quoted here. One transaction
// spares a commit for each row.
QString StoredRowsSql(const StoredRowCase* cases, int count)
{
    QString sql = u"BEGIN;"_s;
    for (int i = 0; i < count; ++i)
        sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', %3, %4, %5, %6);"_s
                   .arg(i + 1)
                   .arg(kDay.addDays(i).toString(u"yyyy-MM-dd"_s))
                   .arg(QString::fromUtf8(cases[i].employee), QString::fromUtf8(cases[i].name),
                        QString::fromUtf8(cases[i].start), QString::fromUtf8(cases[i].end));
    return sql + u"COMMIT;"_s;
}

TEST(WorkRecordRun, EdgeRowsReadAsStored)
{
    test::TempWorkplace w;
    const int count = int(std::size(kStoredRows));
    w.Run(StoredRowsSql(kStoredRows, count));
    WorkRecordList list;
    // The last day is included, so count rows on consecutive days end at count - 1.
    const WorkRecordQuery q{kDay, kDay.addDays(count - 1), std::nullopt, 0, 5};
    bool everyDay = false;
    ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, list, &everyDay).ok);
    // Attendance counts for its day whatever it holds: the day of the row with NULL times and the
    // days of the rows without an employee are attended as well.
    EXPECT_TRUE(everyDay);
    ExpectRowsAsStored(list, kStoredRows, count);
}

// Whether every day of the period has attendance, with every employee and
// with one, over reads one after another on the same connection.
TEST(WorkRecordRun, TellsWhetherEveryDayOfThePeriodIsAttended)
{
    test::TempWorkplace w;
    w.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
          "(1, '2025-04-01', 1, '青木', '09:00', '17:00'), (2, '2025-04-02', 2, '井上', '09:00', '17:00'),"
          "(3, '2025-04-02', 1, '青木', '09:00', '17:00'), (4, '2025-04-04', 1, '青木', '09:00', '17:00'),"
          "(5, '2025-04-03', 2, '井上', '09:00', '17:00');"_s);
    // Day 4, 5 April, has no row, so adding it turns the first answer to false while the five rows
    // stay listed. Within one employee only that employee's rows count: employee 1 lacks 3 April
    // and fails over days 0 to 3, whereas employee 2 has both days from 1 to 2. A period without
    // any row is not attended.
    const struct {
        QDate from;
        QDate to;
        std::optional<int> employee;
        bool everyDay;
        qsizetype listed;
    } cases[] = {
        {kDay, kDay.addDays(3), std::nullopt, true, 5},
        {kDay, kDay.addDays(4), std::nullopt, false, 5},
        {kDay, kDay.addDays(3), 1, false, 3},
        {kDay.addDays(1), kDay.addDays(2), 2, true, 2},
        {kDay.addDays(5), kDay.addDays(6), std::nullopt, false, 0},
    };
    for (const auto& c : cases) {
        WorkRecordList list;
        // Starts as the opposite of what is expected, so the check fails if the run leaves it
        // untouched.
        bool everyDay = !c.everyDay;
        const WorkRecordQuery q{c.from, c.to, c.employee, 0, 5};
        ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, list, &everyDay).ok);
        EXPECT_EQ(everyDay, c.everyDay) << c.from.toString().toStdString() << " " << c.employee.value_or(0);
        EXPECT_EQ(list.size(), c.listed) << c.from.toString().toStdString() << " " << c.employee.value_or(0);
    }
}

// Rows kept in any order of their keys read as the same entries, whether
// the file meets them by their day (through its index) or by their keys
// (a file without the index): days, counts and order all alike.
TEST(WorkRecordRun, RowsInAnyOrderOfTheFileCompareAlike)
{
    test::FileWorkplace w;
    QString sql = u"BEGIN;"_s;
    for (int i = 0; i < 24; ++i) {
        // 7 and 24 have no common factor, so this passes through each key from 1 to 24 once: 1, 8,
        // 15, 22, 5 and so on.
        const int id = (i * 7) % 24 + 1;  // keys out of the order of the days
        // Three rows a day, with day 4 left out: i = 9 to 11 fall on day 3, i = 12 to 14 on day 5.
        // That gap is what makes the long period not fully attended.
        const QString day = kDay.addDays(i / 3 + (i / 3 >= 4 ? 1 : 0)).toString(u"yyyy-MM-dd"_s);
        const int employee = 1 + i % 3;
        sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', %3, '社員%3', '%4', '17:00');"_s
                   .arg(id)
                   .arg(day)
                   .arg(employee)
                   .arg(i % 4 == 0 ? u"09:40"_s : u"09:00"_s);
        // QString fills the lowest placeholder first, whatever its place in the text, so the third
        // arg goes to 氏名ID and the name and the fourth to 担当ID. Employee 3's shifts are given to
        // employee 2, who can thus have two equal shifts on a day, decided by key, while employee
        // 3 has attendance without a shift. Keys of 200 - id run against those of the attendance.
        if (i % 5 != 2)
            sql += u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', %4, %3, '社員%3', '09:00', '17:00');"_s
                       .arg(200 - id)
                       .arg(day)
                       .arg(employee == 3 ? 2 : employee)
                       .arg(i % 3);
    }
    w.Run(sql + u"COMMIT;"_s);
    // Returns the entries as texts, so results read before and after the indexes are dropped can
    // be compared with one another.
    const auto read = [&w](const WorkRecordQuery& q, bool& everyDay) {
        WorkRecordList list;
        EXPECT_TRUE(RunWorkRecordComparison(w.db(), q, list, &everyDay).ok);
        return Listed(list.Entries());
    };
    const WorkRecordQuery queries[] = {{kDay, kDay.addDays(8), std::nullopt, 30, 5},
                                       {kDay, kDay.addDays(3), std::nullopt, 0, 5},
                                       {kDay, kDay.addDays(8), 2, 0, 5}};
    QList<QStringList> byDay;
    QList<bool> everyDayByDay;
    // First pass, with the indexes in place. Its answers are the yardstick for the second pass, so
    // none of them may be empty.
    for (const WorkRecordQuery& q : queries) {
        bool everyDay = false;
        byDay << read(q, everyDay);
        everyDayByDay << everyDay;
        EXPECT_FALSE(byDay.last().isEmpty());
    }
    // Days 0 to 8 include the empty day 4, with all employees as well as with employee 2 alone;
    // days 0 to 3 are complete.
    EXPECT_EQ(everyDayByDay, (QList<bool>{false, true, false}));
    // Without these indexes the same queries have to find their rows by key, in an order far from
    // that of the days.
    w.Run(u"DROP INDEX 出勤簿_日付; DROP INDEX シフト表_日付; DROP INDEX シフト表_氏名ID;"_s);
    for (int i = 0; i < int(std::size(queries)); ++i) {
        bool everyDay = !everyDayByDay.at(i);
        EXPECT_EQ(read(queries[i], everyDay), byDay.at(i)) << i;
        EXPECT_EQ(everyDay, everyDayByDay.at(i)) << i;
    }
}

// How a period's rows may lie in a file, each written in the order of its
// keys: by their days, with days added to later, with the first day written
// last, among the rows of other years, or with another day's rows between
// them. Each compares as the same rows read by a plain statement and
// compared in memory.
struct FileLayoutCase {
    const char* name;
    // The order the rows of days 0 .. 13 (the period is days 2 .. 11) are
    // written in: each number is a day, written for every employee.
    std::vector<int> days;
    bool walkedByKeys;  // whether the period is walked in the file's order
};

void PrintTo(const FileLayoutCase& c, std::ostream* os) { *os << c.name; }

class WorkRecordFileLayout : public ::testing::TestWithParam<FileLayoutCase> {};

// The period's rows of one table by a plain statement.
QList<WorkRecordRow> PlainRows(const QSqlDatabase& db, const QString& table, const QDate& from, const QDate& to)
{
    // The statement has no ORDER BY; CompareWorkRecordPeriod orders the rows itself. Only the
    // dates can be bound, since SQL takes no placeholder for a table name.
    QSqlQuery q(db);
    q.prepare(u"SELECT ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻 FROM "_s + table + u" WHERE 日付 >= ? AND 日付 <= ?"_s);
    q.addBindValue(from.toString(u"yyyy-MM-dd"_s));
    q.addBindValue(to.toString(u"yyyy-MM-dd"_s));
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QList<WorkRecordRow> rows;
    while (q.next())
        rows << WorkRecordRow{q.value(0).toLongLong(), QDate::fromString(q.value(1).toString(), u"yyyy-MM-dd"_s),
                              q.value(2).toInt(), q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
    return rows;
}

TEST_P(WorkRecordFileLayout, ComparesAsThePlainRows)
{
    const FileLayoutCase& c = GetParam();
    test::FileWorkplace w;
    QString sql = u"BEGIN;"_s;
    int id = 1;
    // Keys follow the order of this list, so it decides how the days lie in the table. A day may
    // be named twice, as day 0 in one layout, and is then written again under new keys.
    for (const int day : c.days) {
        const QString date = kDay.addDays(day).toString(u"yyyy-MM-dd"_s);
        for (int employee = 1; employee <= 6; ++employee) {
            // Some attendance differs from its shift, some has none, some
            // shifts have no attendance.
            if ((day + employee) % 5 != 0)
                sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', %3, '社員%3', '%4', '17:00');"_s
                           .arg(id)
                           .arg(date)
                           .arg(employee)
                           .arg((day * employee) % 3 == 0 ? u"09:40"_s : u"09:00"_s);
            // Neither condition lines up with the other, which mixes the kinds. On day 2, employee
            // 6 has attendance at 09:40 and a shift, 40 minutes apart; employee 3 has neither, as
            // 2 + 3 = 5 fails both.
            if ((day + employee) % 4 != 1)
                sql += u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', 1, %3, '社員%3', '09:00', '17:00');"_s
                           .arg(id)
                           .arg(date)
                           .arg(employee);
            // Counted up even when nothing was written, so the two tables have gaps in their keys
            // at different places.
            ++id;
        }
    }
    w.Run(sql + u"COMMIT;"_s);
    const QDate from = kDay.addDays(2);
    const QDate to = kDay.addDays(11);
    for (const int threshold : {0, 30}) {
        const WorkRecordQuery q{from, to, std::nullopt, threshold, 5};
        WorkRecordList list;
        bool everyDay = false;
        // Whether a statement walks a table by its keys.
        bool walked = false;
        // The watch sees the statements the run sends. NOT INDEXED is SQLite's clause that forbids
        // the use of an index, so its presence tells that the rows are walked by key. The flag is
        // declared before the watch and outlives it.
        const test::StatementWatch watch(w.db(), [&walked](const QString& sql) {
            walked = walked || sql.contains(u"NOT INDEXED"_s);
        });
        ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, list, &everyDay).ok);
        EXPECT_EQ(walked, c.walkedByKeys) << threshold;
        // Holds in each layout: an employee is absent when day plus number divides by 5, which is
        // at most two of the six on a day.
        EXPECT_TRUE(everyDay) << threshold;
        const QList<WorkRecordEntry> expected =
            CompareWorkRecordPeriod(PlainRows(w.db(), u"出勤簿"_s, from, to), PlainRows(w.db(), u"シフト表"_s, from, to),
                                    from, to, threshold, 5);
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(Listed(list.Entries()), Listed(expected)) << threshold;
    }
}

// Days appended at the end or foreign days in between still allow the walk by key. In
// FirstDayWrittenLast and LastDayWrittenFirst the keys of day 2, where the period begins, lie
// above those of day 11, where it ends, and the walk is not taken. The entries must agree either
// way.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WorkRecordFileLayout,
    ::testing::Values(FileLayoutCase{"InDayOrder", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, true},
                      FileLayoutCase{"DaysAddedLater", {0, 1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13, 4, 7}, true},
                      FileLayoutCase{"FirstDayWrittenLast", {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 2}, false},
                      FileLayoutCase{"LastDayWrittenFirst", {11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}, false},
                      FileLayoutCase{"OtherDaysBetween", {0, 1, 2, 3, 4, 13, 5, 6, 7, 0, 8, 9, 10, 11, 12}, true},
                      FileLayoutCase{"AmongOtherYears", test::DaysAmongOtherYears(14, 40), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The period is read in one state of the file: a program that writes while
// the read is under way waits until both tables are read.
TEST(WorkRecordRun, OtherProgramsWriteAfterTheRead)
{
    test::FileWorkplace w;
    QString sql = u"BEGIN;"_s;
    for (int i = 0; i < 30; ++i)
        sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', 1, '青木', '09:00', '17:00');"_s
                   .arg(i + 1)
                   .arg(kDay.addDays(i).toString(u"yyyy-MM-dd"_s));
    w.Run(sql + u"COMMIT;"_s);
    sqlite3* other = nullptr;
    // A second connection to the same file plays the other program, which is why the workplace has
    // to be a real file with a path.
    ASSERT_EQ(sqlite3_open_v2(w.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // At each read of the shifts, after the attendance was read, another
    // program tries to write.
    int tries = 0;
    int refused = 0;
    WorkRecordList list;
    const WorkRecordQuery q{kDay, kDay.addDays(29), std::nullopt, 0, 5};
    bool ran = false;
    {
        // Runs inside the comparison, on the same thread. No busy timeout is set on the other
        // connection, so a locked file makes sqlite3_exec return SQLITE_BUSY at once; waiting here
        // would hold up the very read it waits for.
        const test::StatementWatch watch(w.db(), [&](const QString& sql) {
            if (!sql.contains(u"FROM シフト表"_s))
                return;
            ++tries;
            if (sqlite3_exec(other,
                             "INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                             "VALUES ('2025-04-02', 2, '井上', '09:00', '17:00')",
                             nullptr, nullptr, nullptr) == SQLITE_BUSY)
                ++refused;
        });
        ran = RunWorkRecordComparison(w.db(), q, list).ok;
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(list.size(), 30);
    // Without at least one try, the equality below would hold with both counts at 0.
    EXPECT_GT(tries, 0);
    EXPECT_EQ(refused, tries);
    // Once the read is done the write goes in, and the next read has it.
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                                  "VALUES ('2025-04-02', 2, '井上', '09:00', '17:00')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, list).ok);
    // The new row falls on 2 April, within the period, and belongs to an employee without a shift,
    // so it adds one entry at threshold 0.
    EXPECT_EQ(list.size(), 31);
}

// A comparison made a few days at a time lists what the whole period's
// comparison lists, whatever the size of its runs, on a file and a server;
// a list taken on the way keeps the entries it had.
TEST(WorkRecordRunInSteps, ListsWhatTheWholePeriodLists)
{
    test::TempWorkplace w;
    QString sql = u"BEGIN;"_s;
    int id = 1;
    for (int day = 0; day < 20; ++day) {
        const QString date = kDay.addDays(day).toString(u"yyyy-MM-dd"_s);
        for (int employee = 1; employee <= 4; ++employee, ++id) {
            // Day 6 is written without attendance but with shifts, so it still has rows to read
            // and to list.
            if (day != 6 && (day + employee) % 6 != 0)
                sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', %3, '社員%3', '%4', '17:00');"_s
                           .arg(id)
                           .arg(date)
                           .arg(employee)
                           .arg(day % 3 == 0 ? u"09:40"_s : u"09:00"_s);
            if ((day + employee) % 5 != 1)
                sql += u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', 1, %3, '社員%3', '09:00', '17:00');"_s
                           .arg(id)
                           .arg(date)
                           .arg(employee);
        }
    }
    w.Run(sql + u"COMMIT;"_s);
    for (const int threshold : {0, 30}) {
        const WorkRecordQuery q{kDay.addDays(1), kDay.addDays(17), std::nullopt, threshold, 5};
        WorkRecordList whole;
        bool everyDay = true;
        ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, whole, &everyDay).ok);
        EXPECT_FALSE(everyDay);  // day 6 has no attendance
        // From one row a step, through sizes that end somewhere amid the period, to kRest, which
        // takes all that is left in one go.
        for (const qsizetype rows : {qsizetype(1), qsizetype(20), qsizetype(100), WorkRecordRun::kRest}) {
            WorkRecordRun run(q);
            EXPECT_EQ(run.Days(), 17);
            ASSERT_TRUE(run.Step(w.db(), rows).ok);
            // Taken as a value between steps. The checks after the loop show that later steps do
            // not alter it.
            const WorkRecordList first = run.List();
            const qsizetype firstSize = first.size();
            const QStringList firstListed = Listed(first.Entries());
            int steps = 1;
            int done = run.DaysDone();
            // Days before day 6 all have attendance.
            EXPECT_EQ(run.EveryDayAttended(), run.DaysDone() < 5) << rows;
            while (!run.Done()) {
                ASSERT_TRUE(run.Step(w.db(), rows).ok);
                // Each step must finish at least one more day, which is also what ends this loop.
                EXPECT_GT(run.DaysDone(), done) << rows;
                done = run.DaysDone();
                ++steps;
            }
            EXPECT_EQ(run.DaysDone(), 17);
            EXPECT_EQ(Listed(run.List().Entries()), Listed(whole.Entries())) << rows << " " << threshold;
            EXPECT_EQ(run.EveryDayAttended(), everyDay);
            EXPECT_EQ(first.size(), firstSize);
            EXPECT_EQ(Listed(first.Entries()), firstListed);
            // Steps go through the days in order and only add at the end, so what the first one
            // listed is the beginning of the full list.
            EXPECT_EQ(Listed(first.Entries()), Listed(whole.Entries()).mid(0, firstSize));
            if (rows == 1) {
                // A step takes whole days and at least one, so asking for a single row gives one
                // day a step, 17 for days 1 to 17.
                EXPECT_EQ(steps, 17);
            } else if (rows == WorkRecordRun::kRest) {
                EXPECT_EQ(steps, 1);
            }
        }
    }
}

// Steps of a period whose first days hold nothing (a closed day, days
// before the file's first shift) and with a closed day amid it: each step
// takes about the rows it is asked for and no more than one day's rows
// beyond, whatever the days before held, and the steps list what one read
// of the whole period lists.
TEST(WorkRecordRunInSteps, EmptyDaysDoNotMakeAStepTakeTheRest)
{
    test::TempWorkplace w;
    QString sql = u"BEGIN;"_s;
    int id = 1;
    constexpr int kStaff = 10;
    // Days 5 to 59 except 30 hold ten attendance rows and ten shifts each, 20 rows a day over 54
    // days.
    for (int day = 5; day < 60; ++day) {
        if (day == 30)
            continue;
        const QString date = kDay.addDays(day).toString(u"yyyy-MM-dd"_s);
        for (int employee = 1; employee <= kStaff; ++employee, ++id) {
            sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', %3, '社員%3', '%4', '17:00');"_s
                       .arg(id)
                       .arg(date)
                       .arg(employee)
                       .arg((day + employee) % 4 == 0 ? u"09:40"_s : u"09:00"_s);
            sql += u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', 1, %3, '社員%3', '09:00', '17:00');"_s
                       .arg(id)
                       .arg(date)
                       .arg(employee);
        }
    }
    w.Run(sql + u"COMMIT;"_s);
    constexpr qsizetype kDayRows = 2 * kStaff;
    // From -10 there are 15 empty days before the first row, from 0 there are 5, and from 30 the
    // period opens on the closed day itself.
    for (const int startDay : {-10, 0, 30}) {
        const WorkRecordQuery q{kDay.addDays(startDay), kDay.addDays(59), std::nullopt, 0, 5};
        WorkRecordList whole;
        ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, whole).ok);
        ASSERT_GT(whole.size(), 0);
        for (const qsizetype rows : {qsizetype(40), qsizetype(100)}) {
            WorkRecordRun run(q);
            int steps = 0;
            qsizetype before = 0;
            while (!run.Done()) {
                ASSERT_TRUE(run.Step(w.db(), rows).ok);
                ++steps;
                // RowsRead counts over the whole run, so the difference is what this step took.
                // Steps end at whole days, which allows up to one day more than asked: at most 60
                // rows for 40.
                EXPECT_LE(run.RowsRead() - before, rows + kDayRows) << startDay << " " << rows << " step " << steps;
                before = run.RowsRead();
            }
            // After the loop this holds the total read. From day 30 there are 29 days with 580
            // rows, so with at most 120 rows a step at least 4 steps are needed.
            EXPECT_GE(steps, int(before / (rows + kDayRows))) << startDay << " " << rows;
            EXPECT_GT(steps, 3) << startDay << " " << rows;
            EXPECT_EQ(Listed(run.List().Entries()), Listed(whole.Entries())) << startDay << " " << rows;
        }
    }
}

// Keys beyond 32 bits and below zero read back as stored.
TEST(WorkRecordRun, KeysOfEveryLengthReadAsStored)
{
    test::TempWorkplace w;
    w.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
          "(5000000001, '2025-04-01', 1, '青木', '09:40', '17:00'), (-7, '2025-04-01', 2, '井上', '09:00', '17:00'),"
          "(2147483647, '2025-04-02', 1, '青木', '09:00', '17:00');"
          "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
          "(4000000000, '2025-04-01', 0, 1, '青木', '09:00', '17:00'), (2147483648, '2025-04-02', 0, 2, '井上', '09:00', '17:00');"_s);
    QList<WorkRecordEntry> entries;
    ASSERT_TRUE(RunWorkRecordComparison(w.db(), {kDay, kDay.addDays(1), std::nullopt, 0, 5}, entries).ok);
    // Day 1 is ordered by start, so -7 at 09:00 comes before the long key at 09:40, although key
    // order gives the same here. On day 2 employee 1 has only attendance and employee 2 only a
    // shift, which puts a negative key, keys above 32 bits and the two on either side of the
    // signed limit into one list.
    EXPECT_EQ(Listed(entries), (QStringList{u"2:-7"_s, u"1:5000000001<4000000000"_s, u"2:2147483647"_s,
                                            u"3:2147483648"_s}));
}

// A run that cannot read lists nothing and is done; an empty period is
// done before it starts.
TEST(WorkRecordRunInSteps, FailureEndsTheRunWithNothingListed)
{
    test::FileWorkplace w;
    w.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
          "(1, '2025-04-01', 1, '青木', '09:00', '17:00'), (2, '2025-04-02', 1, '青木', '09:00', '17:00');"_s);
    WorkRecordRun run({kDay, kDay.addDays(1), std::nullopt, 0, 5});
    // One row asked for finishes just the first of the two days, so the run is under way when the
    // table disappears.
    ASSERT_TRUE(run.Step(w.db(), 1).ok);
    EXPECT_EQ(run.List().size(), 1);
    EXPECT_FALSE(run.Done());
    w.Run(u"DROP TABLE シフト表;"_s);
    const DbResult failed = run.Step(w.db(), 1);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.isEmpty());
    // A failed run counts as done, so a loop that steps until Done comes to an end. The entry
    // already listed by the first step is dropped too, leaving no partial list to be taken for a
    // full one.
    EXPECT_TRUE(run.Done());
    EXPECT_EQ(run.List().size(), 0);
    WorkRecordRun empty({kDay.addDays(1), kDay, std::nullopt, 0, 5});
    EXPECT_TRUE(empty.Done());
    EXPECT_EQ(empty.Days(), 0);
    // Stepping a run with no days succeeds and does nothing.
    EXPECT_TRUE(empty.Step(w.db(), 1).ok);
    EXPECT_EQ(empty.List().size(), 0);
}

// The file's read leaves its connection as it found it for every other
// statement: what it uses to take the rows answers any other use with an
// error, and a read on a connection that lacks a table fails as a failure.
TEST(WorkRecordRun, FileReadLeavesNothingOthersCanMisuse)
{
    test::FileWorkplace w;
    w.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
          "(1, '2025-04-01', 1, '青木', '09:00', '17:00');"_s);
    const WorkRecordQuery q{kDay, kDay, std::nullopt, 0, 5};
    WorkRecordList list;
    // The first read puts the function tried below on the connection, and it stays there
    // afterwards.
    ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, list).ok);
    ASSERT_EQ(list.size(), 1);
    QSqlQuery other(w.db());
    // Calls that function from an ordinary statement with arguments shaped like a row. It has to
    // answer with its own error and add nothing to any list.
    EXPECT_FALSE(other.exec(u"SELECT divez_work_record_rows(1, '2025-04-01', 1, '青木', '09:00', '17:00')"_s));
    EXPECT_TRUE(other.lastError().databaseText().contains(u"taken only by their read"_s))
        << other.lastError().databaseText().toStdString();
    // Ends the failed statement before the connection is used for the next read.
    other.finish();
    ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, list).ok);
    EXPECT_EQ(list.size(), 1);
    w.Run(u"DROP TABLE シフト表;"_s);
    EXPECT_FALSE(RunWorkRecordComparison(w.db(), q, list).ok);
    // The list still held the row of the read before; a failure empties it.
    EXPECT_EQ(list.size(), 0);
}

// A file from before the columns had their types keeps numbers as numbers:
// a time stored as a number reads as that number's shortest text, and the
// text it makes is the same text when an employee's next row stores it as
// a text.
TEST(WorkRecordRun, NumbersInTimeColumnsReadAsTheirText)
{
    test::FileWorkplace w;
    // Columns declared without a type have no affinity in SQLite, so 9.5 stays a number instead of
    // turning into text on insert. Dropping the table drops its indexes with it.
    w.Run(u"DROP TABLE 出勤簿; CREATE TABLE 出勤簿 (ID INTEGER PRIMARY KEY, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻);"_s);
    // Number and text forms of the same time follow each other for one employee. 17.0 reads as 17,
    // without the fraction, and so equals the text stored in the next row. NULL beside a number
    // still reads as null.
    const StoredRowCase numbers[] = {
        {"1", "'青木'", "9.5", "17.0", 1, "青木", "9.5", "17"},
        {"1", "'青木'", "'9.5'", "'17'", 1, "青木", "9.5", "17"},
        {"1", "'青木'", "9", "17", 1, "青木", "9", "17"},
        {"1", "'青木'", "9.5", "NULL", 1, "青木", "9.5", nullptr},
        {"2", "'井上'", "0.25", "'17:00'", 2, "井上", "0.25", "17:00"},
    };
    const int count = int(std::size(numbers));
    w.Run(StoredRowsSql(numbers, count));
    WorkRecordList list;
    const WorkRecordQuery q{kDay, kDay.addDays(count - 1), std::nullopt, 0, 5};
    ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, list).ok);
    ExpectRowsAsStored(list, numbers, count);
}

// The kept list and the whole entries agree entry for entry, and a page of
// either is the same page.
TEST(WorkRecordRun, KeptListGivesTheSameEntriesAndPages)
{
    test::TempWorkplace w;
    QString sql = u"BEGIN; INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '青木', 0), (2, '井上', 0);"_s;
    // Two employees on each of 15 days, one row and one shift at most for each, so row i + 1 can
    // only meet shift 100 + i.
    for (int i = 0; i < 30; ++i) {
        const QString day = QDate(2025, 4, 1).addDays(i / 2).toString(u"yyyy-MM-dd"_s);
        const int employee = 1 + i % 2;
        const QString name = employee == 1 ? u"青木"_s : u"井上"_s;
        if (i % 5 != 4)
            sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', %3, '%4', '%5', '17:00');"_s
                       .arg(i + 1)
                       .arg(day)
                       .arg(employee)
                       .arg(name, i % 3 == 0 ? u"09:40"_s : u"09:00"_s);
        if (i % 7 != 6)
            sql += u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', 0, %3, '%4', '09:00', '17:00');"_s
                       .arg(100 + i)
                       .arg(day)
                       .arg(employee)
                       .arg(name);
    }
    w.Run(sql + u"COMMIT;"_s);
    const WorkRecordQuery q{QDate(2025, 4, 1), QDate(2025, 4, 30), std::nullopt, 30, 5};
    WorkRecordList list;
    QList<WorkRecordEntry> whole;
    ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, list).ok);
    ASSERT_TRUE(RunWorkRecordComparison(w.db(), q, whole).ok);
    const QList<WorkRecordEntry> fromList = list.Entries();
    ASSERT_EQ(fromList.size(), whole.size());
    // At 30 minutes 16 entries remain: 8 rows at 09:40, 2 punctual rows without a shift and 6
    // shifts without attendance. That fills the three pages below.
    EXPECT_GT(whole.size(), 10);
    EXPECT_EQ(Listed(fromList), Listed(whole));
    for (qsizetype i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(list.at(i).row.start, whole.at(i).row.start) << i;
        EXPECT_EQ(list.at(i).row.name, whole.at(i).row.name) << i;
        EXPECT_EQ(list.at(i).planned.has_value(), whole.at(i).planned.has_value()) << i;
    }
    for (const int start : {0, 5, 10}) {
        // The two overloads work from different holders of the entries, so captions and counts are
        // compared along with the rows.
        const WorkRecordPage a = WorkRecordPageOf(list, start, 5);
        const WorkRecordPage b = WorkRecordPageOf(whole, start, 5);
        EXPECT_EQ(Listed(a.rows), Listed(b.rows)) << start;
        EXPECT_EQ(a.nextCaption, b.nextCaption) << start;
        EXPECT_EQ(a.countText, b.countText) << start;
        EXPECT_EQ(a.hasNext, b.hasNext) << start;
    }
}

}  // namespace
}  // namespace divez
