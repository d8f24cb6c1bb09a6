/*
 * Checks how a shift's time is divided into normal, early-morning and late-night hours, when the
 * special-allowance flag is set, and how the three categories are ranked. Start and end texts go
 * through one helper that prepares a calculation and splits it under the given rules; the tests
 * then read the hours, the flag or the ranking from the result. Tables carry the plain cases,
 * while single tests cover windows with unusual bounds. The truncation to a unit is also checked
 * by itself.
 */
#include "core/shifts/hour_split.h"
#include "core/shifts/shift_hours.h"

#include "hour_rules_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace divez {
namespace {

using test::Mode;

constexpr double kEps = 1e-9;

HourCalculation Split(const char* start, const char* end, Mode mode,
                      const PayrollRules& rules = test::ExampleRules())
{
    // Preparing comes first because the split works on the prepared calculation and writes its
    // results into that same object. The mode decides the unit and grace rounding here, before any
    // rules are applied.
    HourCalculation calc = PrepareHourCalculation(
        ShiftHoursInputFromText(QString::fromUtf8(start), QString::fromUtf8(end), 0),
        test::OptionsFor(mode));
    SplitShiftHours(calc, rules);
    return calc;
}

// Expected values are in hours, not minutes. They need not add up to the exact length of the
// shift, since the Q modes drop minutes that don't fill a unit.
struct SplitCase {
    const char* label;
    const char* start;
    const char* end;
    Mode mode;
    double normal;
    double early;
    double night;
};

// GoogleTest finds this overload by the argument's type and prints the label on a failure, instead
// of the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.label; }

class SplitShiftHoursTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitShiftHoursTest, NormalEarlyNight)
{
    // The expected normal hours equal the truncated whole less the truncated early and night
    // parts. From 04:50 to 09:10 is 260 minutes: Q15 makes it 255, the 10 night minutes drop to 0
    // and early is 180, which leaves 75 minutes, or 1.25 hours. Q30 cuts the whole to 240 and
    // leaves 1.0. Grace15 keeps the 10 night minutes and 70 normal ones.
    const SplitCase c = GetParam();
    const HourCalculation calc = Split(c.start, c.end, c.mode);
    EXPECT_NEAR(calc.NormalHours(), c.normal, kEps);
    EXPECT_NEAR(calc.EarlyHours(), c.early, kEps);
    EXPECT_NEAR(calc.NightHours(), c.night, kEps);
}

// Early morning 05:00-08:00, late night 22:00-05:00 (rows marked Derived
// follow from the rules for the other units and grace rounding).
const SplitCase kSplitCases[] = {
    {"NoWindow", "09:00", "18:00", Mode::Q15, 9, 0, 0},
    {"SameDayEarly", "06:00", "15:00", Mode::Q15, 7, 2, 0},
    {"WhollyInsideEarly", "05:30", "07:30", Mode::Q15, 0, 2, 0},
    {"EveningAndNextDayEarly", "20:00", "06:00", Mode::Q15, 2, 1, 7},
    {"MarkedStartMorningPass", "e01:00", "05:00", Mode::Q15, 0, 0, 4},
    {"EndHour24", "22:00", "00:30", Mode::Q15, 0, 0, 2.5},
    {"CutLateMinutesCountAsNormal", "04:50", "09:10", Mode::Q15, 1.25, 3, 0},
    {"EndBeforeStartSameHour", "10:30", "10:15", Mode::Q15, 0, 0, 0},
    {"TwentyMinutesUnit30", "09:00", "17:20", Mode::Q30, 8.0, 0, 0},
    {"TwentyMinutesUnit15", "09:00", "17:20", Mode::Q15, 8.25, 0, 0},
    {"TwentyMinutesGrace", "09:00", "17:20", Mode::Grace15, 25.0 / 3.0, 0, 0},
    {"TwentyMinutesGrace30", "09:00", "17:20", Mode::Grace30, 25.0 / 3.0, 0, 0},
    {"DerivedNoWindowUnit30", "09:00", "18:00", Mode::Q30, 9, 0, 0},
    {"DerivedNoWindowGrace", "09:00", "18:00", Mode::Grace15, 9, 0, 0},
    {"DerivedEveningUnit30", "20:00", "06:00", Mode::Q30, 2, 1, 7},
    {"DerivedEveningGrace", "20:00", "06:00", Mode::Grace30, 2, 1, 7},
    {"DerivedEndHour24Unit30", "22:00", "00:30", Mode::Q30, 0, 0, 2.5},
    {"DerivedCutLateUnit30", "04:50", "09:10", Mode::Q30, 1.0, 3, 0},
    {"DerivedCutLateGrace", "04:50", "09:10", Mode::Grace15, 70.0 / 60.0, 3, 10.0 / 60.0},
    {"DerivedEarlyQuarterUnit30", "05:15", "09:00", Mode::Q30, 1.0, 2.5, 0},
    {"DerivedEarlyQuarterUnit15", "05:15", "09:00", Mode::Q15, 1.0, 2.75, 0},
    // Shifts of more than about 17 hours keep the premium hours of both days.
    {"LongShiftKeepsSameDayHours", "04:00", "01:00", Mode::Q15, 14, 3, 4},
    {"LongShiftKeepsSameDayEarly", "07:00", "01:30", Mode::Q15, 14, 1, 3.5},
    {"LongShiftUnit30", "04:00", "01:00", Mode::Q30, 14, 3, 4},
};

// The label becomes part of the test name, so it must be unique within the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Examples, SplitShiftHoursTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SplitShiftHours, EarlyWindowIsExactOnTheDayAndWholeHoursOnTheNext)
{
    // Half-hour bounds show the difference: the next day's window shrinks to whole hours, with
    // 05:30 going up to 6 (24 + 6 = 30) and 08:30 down to 8 (24 + 8 = 32).
    const PayrollRules rules = test::ExampleRules("05:30", "08:30");
    EXPECT_EQ(rules.EarlyStartHourPlus24, 30);
    EXPECT_EQ(rules.EarlyEndHourPlus24, 32);

    // The full 05:30-08:30 counts here, so the half hours before and after it make up the one
    // normal hour.
    HourCalculation sameDay = Split("05:00", "09:00", Mode::Q15, rules);
    EXPECT_NEAR(sameDay.EarlyHours(), 3.0, kEps);
    EXPECT_NEAR(sameDay.NightHours(), 0.0, kEps);  // 05:00 is the night window's end
    EXPECT_NEAR(sameDay.NormalHours(), 1.0, kEps);

    // 20:00 to 09:00 of the next day: 06:00-08:00 of the next day is early morning.
    HourCalculation nextDay = Split("20:00", "09:00", Mode::Q15, rules);
    EXPECT_NEAR(nextDay.EarlyHours(), 2.0, kEps);
    EXPECT_NEAR(nextDay.NightHours(), 7.0, kEps);
    // Normal time is 20:00-22:00, 05:00-06:00 and 08:00-09:00. The half hours cut from the early
    // window fall to normal and are not lost.
    EXPECT_NEAR(nextDay.NormalHours(), 4.0, kEps);
}

TEST(SplitShiftHours, NightWindowFromMidnightDoesNotCrossIt)
{
    const PayrollRules rules = test::ExampleRules("05:00", "08:00", "00:00", "05:00");
    // A start of 00:00 becomes hour 24, the midnight that ends the shift's day, so 23:00-24:00
    // stays normal in the evening case below.
    EXPECT_EQ(rules.NightStartHourPlus24, 24);
    // The evening pass counts 00:00-05:00 of the following day.
    HourCalculation evening = Split("23:00", "06:00", Mode::Q15, rules);
    EXPECT_NEAR(evening.NightHours(), 5.0, kEps);
    EXPECT_NEAR(evening.EarlyHours(), 1.0, kEps);
    EXPECT_NEAR(evening.NormalHours(), 1.0, kEps);
    // The morning pass counts 00:00-05:00 of the shift's day.
    HourCalculation morning = Split("e01:00", "06:00", Mode::Q15, rules);
    EXPECT_NEAR(morning.NightHours(), 4.0, kEps);
    EXPECT_NEAR(morning.EarlyHours(), 1.0, kEps);
    EXPECT_NEAR(morning.NormalHours(), 0.0, kEps);
}

TEST(SplitShiftHours, NightWindowAfterMidnightCountsFromItsOwnStart)
{
    const PayrollRules rules = test::ExampleRules("05:00", "08:00", "01:00", "05:00");
    // The hour from 00:00 to 01:00 lies before the window and must stay normal; counting from
    // midnight would give 2 night hours.
    HourCalculation calc = Split("e00:00", "02:00", Mode::Q15, rules);
    EXPECT_NEAR(calc.NightHours(), 1.0, kEps);
    EXPECT_NEAR(calc.NormalHours(), 1.0, kEps);
    // The same window on the following day.
    HourCalculation evening = Split("23:00", "03:00", Mode::Q15, rules);
    EXPECT_NEAR(evening.NightHours(), 2.0, kEps);
    EXPECT_NEAR(evening.NormalHours(), 2.0, kEps);
}

TEST(SplitShiftHours, NightWindowOfNoLengthCountsNothing)
{
    // Equal bounds mean an empty window, not one of 24 hours, so all 14 hours stay normal even
    // though the shift passes 22:00.
    const PayrollRules rules = test::ExampleRules("05:00", "08:00", "22:00", "22:00");
    HourCalculation calc = Split("09:00", "23:00", Mode::Q15, rules);
    EXPECT_NEAR(calc.NightHours(), 0.0, kEps);
    EXPECT_NEAR(calc.NormalHours(), 14.0, kEps);
}

struct FlagCase {
    const char* label;
    const char* windowStart;
    const char* windowEnd;
    const char* start;
    const char* end;
    int flag;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.label; }

class SpecialAllowanceTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(SpecialAllowanceTest, Flag)
{
    const FlagCase c = GetParam();
    const PayrollRules rules =
        test::ExampleRules("05:00", "08:00", "22:00", "05:00", c.windowStart, c.windowEnd);
    // The flag must not depend on the unit: a shift ending at 12:59 misses a 13:00 window end by
    // one minute and gets 0 in each of these modes. The mode's name tells which pass failed.
    for (Mode mode : {Mode::Q15, Mode::Q30, Mode::Grace15}) {
        EXPECT_EQ(Split(c.start, c.end, mode, rules).specialAllowance, c.flag)
            << test::ModeName(mode);
    }
}

// The shift has to cover the whole window, and touching both bounds is enough. Overlap alone gives
// 0, and so does a window with equal bounds, whatever the shift.
const FlagCase kFlagCases[] = {
    {"CoversWindow", "12:00", "13:00", "11:00", "14:00", 1},
    {"StartsInsideWindow", "12:00", "13:00", "12:30", "14:00", 0},
    {"ExactlyTheWindow", "12:00", "13:00", "12:00", "13:00", 1},
    {"EndsInsideWindow", "12:00", "13:00", "11:00", "12:59", 0},
    {"WindowOfNoLength", "00:00", "00:00", "00:00", "23:59", 0},
    // A window whose end lies before its start runs across midnight.
    {"AcrossMidnightDayShift", "22:00", "02:00", "09:00", "17:00", 0},
    {"AcrossMidnightCovered", "22:00", "02:00", "21:00", "03:00", 1},
    {"AcrossMidnightExact", "22:00", "02:00", "22:00", "02:00", 1},
    {"AcrossMidnightLateStart", "22:00", "02:00", "23:00", "03:00", 0},
    {"AcrossMidnightEarlyEnd", "22:00", "02:00", "21:00", "01:00", 0},
};

INSTANTIATE_TEST_SUITE_P(Examples, SpecialAllowanceTest, ::testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return std::string(info.param.label); });

using C = HourCategory;

// The ranking lists all three categories, including those with no hours, so its order is fixed
// even for an empty shift.
struct RankingCase {
    const char* label;
    const char* start;
    const char* end;
    std::array<HourCategory, 3> ranking;
};

void PrintTo(const RankingCase& c, std::ostream* os) { *os << c.label; }

class RankingTest : public ::testing::TestWithParam<RankingCase> {};

TEST_P(RankingTest, MostHoursFirstTiesLateNightFirst)
{
    const RankingCase c = GetParam();
    EXPECT_EQ(Split(c.start, c.end, Mode::Q15).ranking, c.ranking);
}

// Ties go late night, early morning, normal. From 18:00 to 02:00 there are 4 normal and 4 night
// hours, so night leads; from 06:00 to 10:00 early and normal have 2 each, so early leads. With no
// hours at all the tie order is the whole ranking.
const RankingCase kRankingCases[] = {
    {"NormalAndNightEqual", "18:00", "02:00", {C::LateNight, C::Normal, C::EarlyMorning}},
    {"AllZero", "10:30", "10:15", {C::LateNight, C::EarlyMorning, C::Normal}},
    {"NormalThenEarly", "06:00", "15:00", {C::Normal, C::EarlyMorning, C::LateNight}},
    {"NormalAndEarlyEqual", "06:00", "10:00", {C::EarlyMorning, C::Normal, C::LateNight}},
    {"NightThenEarly", "22:00", "07:00", {C::LateNight, C::EarlyMorning, C::Normal}},
};

INSTANTIATE_TEST_SUITE_P(Examples, RankingTest, ::testing::ValuesIn(kRankingCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(TruncateToUnit, QuartersAndHalves)
{
    // Minutes go down to a multiple of the unit, never to the nearest one: 134 is one short of 135
    // and still drops to 120, while exact multiples and 0 stay as they are.
    EXPECT_EQ(TruncateToUnit(80, 15), 75);
    EXPECT_EQ(TruncateToUnit(80, 30), 60);
    EXPECT_EQ(TruncateToUnit(134, 15), 120);
    EXPECT_EQ(TruncateToUnit(135, 15), 135);
    EXPECT_EQ(TruncateToUnit(149, 30), 120);
    EXPECT_EQ(TruncateToUnit(150, 30), 150);
    EXPECT_EQ(TruncateToUnit(0, 15), 0);
}

}  // namespace
}  // namespace divez
