/*
 * Checks the rule that two shifts of one employee on one day clash when too few hours lie between
 * them. ClashEndHour and ClashStartHour turn times into whole hours counted from the start of the
 * business day's date, with 24 added after midnight; ShiftsClash judges one pair, and
 * FindShiftClashes applies the rule to neighbouring rows of a list. ClashDateText is checked for
 * its display format.
 */
#include "core/shifts/shift_clash.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

// Times of two shifts in order, with the whole hours expected for the first one's end and the
// second one's start. Hours above 23 lie after midnight: e02:00 is 2 + 24 = 26.
struct ClashCase {
    const char* label;
    const char* earlierStart;
    const char* earlierEnd;
    const char* laterStart;
    int endHour;
    int startHour;
    bool clash;
};

void PrintTo(const ClashCase& c, std::ostream* os) { *os << c.label; }

class ClashRuleTest : public ::testing::TestWithParam<ClashCase> {};

TEST_P(ClashRuleTest, ComparesWholeHours)
{
    const ClashCase& c = GetParam();
    const ClashShift p{QDate(2024, 4, 5), 1, QStringLiteral("A"), QString::fromLatin1(c.earlierStart),
                       QString::fromLatin1(c.earlierEnd)};
    // The later shift's end is the same in every case, as the expected results follow from its
    // start and the earlier shift's end.
    const ClashShift q{QDate(2024, 4, 5), 1, QStringLiteral("A"), QString::fromLatin1(c.laterStart),
                       QStringLiteral("23:00")};
    EXPECT_EQ(ClashEndHour(p.start, p.end), c.endHour);
    EXPECT_EQ(ClashStartHour(q.start), c.startHour);
    EXPECT_EQ(ShiftsClash(p, q), c.clash);
}

// Minutes are dropped before subtracting, so 13:30 to 23:00 is 23 - 13 = 10 and does not clash. An
// overlap gives a negative gap, 11 - 12 = -1, and still clashes. In BothAfterMidnight the end
// 05:00 carries no mark but follows a marked start, so it becomes 29.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ClashRuleTest,
    ::testing::Values(ClashCase{"FourHourGap", "09:00", "13:00", "17:00", 13, 17, true},
                      ClashCase{"NineAndAHalfHoursCountAsTen", "09:00", "13:30", "23:00", 13, 23, false},
                      ClashCase{"OverlapClashes", "09:00", "12:00", "11:00", 12, 11, true},
                      ClashCase{"LaterAfterMidnight", "22:00", "23:00", "e02:00", 23, 26, true},
                      ClashCase{"BothAfterMidnight", "e01:00", "05:00", "e08:00", 29, 32, true},
                      // An unmarked shift that ends before it starts runs past
                      // midnight: 20:00-02:00 then 05:00 is a three-hour gap.
                      ClashCase{"OvernightEndCountsAfterMidnight", "20:00", "02:00", "e05:00", 26, 29, true},
                      ClashCase{"TenHoursApart", "06:00", "10:00", "20:00", 10, 20, false}),
    [](const auto& info) { return std::string(info.param.label); });

ClashShift Shift(int day, int employee, const char* start, const char* end)
{
    return {QDate(2024, 4, day), employee, QStringLiteral("N%1").arg(employee), QString::fromLatin1(start),
            QString::fromLatin1(end)};
}

TEST(FindShiftClashes, ComparesEveryConsecutivePairOfOneEmployeeAndDay)
{
    const QList<ClashShift> rows{
        Shift(1, 1, "06:00", "08:00"), Shift(1, 1, "20:00", "21:00"), Shift(1, 1, "22:00", "23:00"),
        Shift(1, 2, "09:00", "10:00"),  // another employee: never compared with employee 1
        Shift(2, 2, "11:00", "12:00"),  // another day: never compared with the day before
    };
    const QList<ShiftClash> clashes = FindShiftClashes(rows);
    // From 08:00 to 20:00 is twelve hours and passes; from 21:00 to 22:00 is one hour and clashes.
    ASSERT_EQ(clashes.size(), 1);
    EXPECT_EQ(clashes.at(0).earlier.start, QStringLiteral("20:00"));
    EXPECT_EQ(clashes.at(0).later.start, QStringLiteral("22:00"));
}

TEST(FindShiftClashes, SecondAndThirdShiftsAreComparedToo)
{
    const QList<ClashShift> rows{Shift(1, 1, "05:00", "06:00"), Shift(1, 1, "17:00", "18:00"),
                                 Shift(1, 1, "19:00", "20:00")};
    // The first gap, 06:00 to 17:00, is eleven hours, so the single clash can only come from the
    // second and third shifts.
    EXPECT_EQ(FindShiftClashes(rows).size(), 1);
}

TEST(ClashDateText, ShowsTheJapaneseWeekday)
{
    EXPECT_EQ(ClashDateText(QDate(2024, 4, 5)), QStringLiteral("2024/04/05 (金)"));
}

}  // namespace
}  // namespace divez
