/*
 * Checks which shifts of a day count as a pair, how the kept rows become list lines, and where
 * their bars and hour labels go. KeptPairRows decides for one day, and CollectPairLines applies
 * the same choice to rows of several days and marks the first line of each. PairBarOf and
 * PairHourLabels share one time axis, which starts at the base hour. The tables hold the edge
 * cases: touching times, shifts past midnight and starts marked with e.
 */
#include "core/shifts/shift_pairs.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

ShiftRow Row(const QDate& date, const char* name, const char* start, const char* end, int employee = 0)
{
    ShiftRow r;
    r.date = date;
    if (name)
        r.name = QString::fromUtf8(name);
    r.employeeId = employee;
    r.start = QString::fromLatin1(start);
    r.end = QString::fromLatin1(end);
    return r;
}

struct OverlapCase {
    // Two shifts of one day, given to two different names. The times are as stored: a leading e
    // marks a start in the night after the day.
    const char* label;
    const char* firstStart;
    const char* firstEnd;
    const char* secondStart;
    const char* secondEnd;
    int baseHour;
    bool listed;
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.label; }

class PairDayTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(PairDayTest, TwoPeopleAtTheSameTime)
{
    const OverlapCase& c = GetParam();
    const QDate d(2024, 4, 1);
    // Both rows keep employee 0, so here only the names tell the two people apart. A day of two
    // rows is kept whole or not at all, hence 2 or 0.
    const QList<ShiftRow> day{Row(d, "佐藤", c.firstStart, c.firstEnd), Row(d, "鈴木", c.secondStart, c.secondEnd)};
    EXPECT_EQ(KeptPairRows(day, c.baseHour).size(), c.listed ? 2 : 0);
}

// Counted in hours from the day's midnight, 22:00-03:00 is 22 to 27 and e01:00-05:00 is 25 to 29,
// so they overlap. Ending at 01:00 gives 25, which only touches the marked start and does not
// count. At base 5 an unmarked 03:00 also belongs to the following night: 27 to 28 overlaps e03:30
// at 27.5.
INSTANTIATE_TEST_SUITE_P(
    Days, PairDayTest,
    ::testing::Values(OverlapCase{"Overlapping", "09:00", "17:00", "13:00", "22:00", 0, true},
                      OverlapCase{"EndMeetsStart", "09:00", "13:00", "13:00", "18:00", 0, false},
                      // On the business-day axis a night shift 22:00-02:00
                      // overlaps one that starts at 23:00 or after midnight.
                      OverlapCase{"NightShiftOverlapsLaterStart", "22:00", "02:00", "23:00", "03:00", 5, true},
                      OverlapCase{"NightShiftOverlapsMarkedStart", "22:00", "02:00", "e01:00", "04:00", 5, true},
                      OverlapCase{"MarkedStartAfterNightShift", "22:00", "01:00", "e01:00", "04:00", 5, false},
                      // A marked start lies in the night after the day
                      // whatever the base hour is now, also at base 0.
                      OverlapCase{"EarlyMorningAndMarkedStart", "00:30", "02:00", "e01:00", "03:00", 0, false},
                      OverlapCase{"NightShiftAndMarkedStartBaseZero", "22:00", "03:00", "e01:00", "05:00", 0, true},
                      OverlapCase{"NightShiftEndsAtMarkedStart", "22:00", "01:00", "e01:00", "05:00", 0, false},
                      OverlapCase{"TwoMarkedStarts", "e01:00", "03:00", "e02:00", "04:00", 0, true},
                      OverlapCase{"DayShiftAndMarkedStart", "09:00", "17:00", "e01:00", "05:00", 0, false},
                      OverlapCase{"UnmarkedEarlyStartBaseFive", "03:00", "04:00", "e03:30", "05:00", 5, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(KeptPairRows, SamePersonTwiceIsNotAPair)
{
    const QDate d(2024, 4, 1);
    EXPECT_TRUE(KeptPairRows({Row(d, "佐藤", "09:00", "17:00"), Row(d, "佐藤", "10:00", "12:00")}, 0).isEmpty());
}

TEST(KeptPairRows, ThreeRowsAreAllKept)
{
    const QDate d(2024, 4, 1);
    // No two of these shifts overlap and one person has two of them, yet the day is kept: the
    // overlap test matters only for a day of two rows.
    const QList<ShiftRow> day{Row(d, "佐藤", "06:00", "07:00"), Row(d, "佐藤", "10:00", "11:00"),
                              Row(d, "鈴木", "20:00", "21:00")};
    EXPECT_EQ(KeptPairRows(day, 0).size(), 3);
}

TEST(CollectPairLines, DateOnTheFirstLineOfEachGroup)
{
    const QDate d1(2024, 4, 1), d2(2024, 4, 2), d3(2024, 4, 3);
    // The first day overlaps and gives two lines, the second only touches at 13:00 and gives none,
    // and the third has three rows and gives three. That makes five lines, with the third day
    // opening at index 2.
    const QList<ShiftRow> rows{Row(d1, "佐藤", "09:00", "17:00"), Row(d1, "鈴木", "13:00", "22:00"),
                               Row(d2, "佐藤", "09:00", "13:00"), Row(d2, "鈴木", "13:00", "18:00"),
                               Row(d3, "佐藤", "09:00", "12:00"), Row(d3, "鈴木", "10:00", "12:00"),
                               Row(d3, "鈴木", "15:00", "16:00")};
    const QList<PairLine> lines = CollectPairLines(rows, 0);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.at(0).opensDay);
    EXPECT_FALSE(lines.at(1).opensDay);
    EXPECT_TRUE(lines.at(2).opensDay);
    EXPECT_EQ(lines.at(2).row.date, d3);
    // Every line knows its day, the third of a group too.
    EXPECT_EQ(DayOfPairLine(lines.at(4)), d3);
}

struct BarCase {
    const char* label;
    const char* start;
    const char* end;
    int baseHour;
    // The bar's offsets s and e are counted from the chart's left edge at 82.
    int left;   // 82 + s
    int right;  // 82 + e
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.label; }

class PairBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(PairBarTest, PlacesTheBar)
{
    const BarCase& c = GetParam();
    const PairBar bar = PairBarOf(QString::fromLatin1(c.start), QString::fromLatin1(c.end), c.baseHour);
    EXPECT_EQ(82 + bar.s, c.left);
    EXPECT_EQ(82 + bar.e, c.right);
}

// An hour is 4.5 wide and halves round to the even number: at base 0, 09:00 gives 40.5, so 40 and
// 122. 20:00-08:00 would end at 144 but is cut at 113, which is 195. Equal start and end count as
// ten minutes: 0.75 rounds to 1, so the bar stays visible.
INSTANTIATE_TEST_SUITE_P(
    Bars, PairBarTest,
    ::testing::Values(BarCase{"DayShiftBaseZero", "09:00", "17:00", 0, 122, 158},
                      BarCase{"DayShiftBaseFive", "09:00", "17:00", 5, 100, 136},
                      BarCase{"NightShiftHalvesToEven", "22:00", "02:00", 5, 158, 176},
                      BarCase{"MarkedStart", "e01:00", "06:00", 5, 172, 194},
                      BarCase{"CutAtTheFrame", "20:00", "08:00", 0, 172, 195},
                      BarCase{"EmptyShiftGetsTenMinutes", "00:00", "00:00", 0, 82, 83}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PairHourLabels, StartAtTheBaseHour)
{
    const QStringList five = PairHourLabels(5);
    ASSERT_EQ(five.size(), 25);
    EXPECT_EQ(five.first(), QStringLiteral(" 5 "));
    // Label i stands for base + i, less 24 once that exceeds 24: 5 + 19 prints as 24, 5 + 20 as 1.
    // Midnight at the end of the day is thus 24 and not 0, also for base 0. There are 25 labels
    // because both ends of the axis get one.
    EXPECT_EQ(five.at(19), QStringLiteral(" 24"));
    EXPECT_EQ(five.at(20), QStringLiteral(" 1 "));
    EXPECT_EQ(five.last(), QStringLiteral(" 5 "));
    EXPECT_EQ(PairHourLabels(0).last(), QStringLiteral(" 24"));
}

}  // namespace
}  // namespace divez
