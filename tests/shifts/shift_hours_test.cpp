/*
 * Turns start and end texts and a break in minutes into hour columns and compares them with
 * expected figures. A table of rows runs through one parameterised test, with the unit and grace
 * rounding picked by a mode and the pay rules taken from the example fixture. Single tests then
 * vary what the table holds fixed, such as the overtime threshold and the special-allowance
 * window, or feed in a negative break or an empty end. The last test goes below the calculation,
 * to the readers that split a time text into hour and minute.
 */
#include "core/shifts/shift_hours.h"

#include "hour_rules_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace divez {
namespace {

using test::Mode;

// Some expected hours are thirds or twelfths, such as 22/3 and 125/12, which binary fractions
// cannot hold exactly, so the table's hours are compared within this tolerance.
constexpr double kEps = 1e-9;

// The break is in minutes, but worked to overtime are in hours. With refused set, the figures
// after it are not compared, so those rows just carry zeros.
struct RowCase {
    const char* label;
    const char* start;
    const char* end;
    int breakMinutes;
    Mode mode;
    bool refused;
    double worked, early, night, overtime;
    int special;
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the struct's
// raw bytes; it has to stay in the namespace of RowCase.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.label; }

class ComputeShiftHoursTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(ComputeShiftHoursTest, Columns)
{
    const RowCase c = GetParam();
    const ShiftHoursResult r = ComputeShiftHours(
        ShiftHoursInputFromText(QString::fromUtf8(c.start), QString::fromUtf8(c.end),
                                c.breakMinutes),
        test::OptionsFor(c.mode), test::ExampleRules());
    // The table's refusals are breaks longer than the time worked: 09:00 to 10:00 with 90 minutes
    // is refused, while 60 minutes is computed and leaves 0 hours.
    if (c.refused) {
        EXPECT_EQ(r.outcome, ShiftHoursOutcome::BreakTooLong);
        return;
    }
    ASSERT_TRUE(r.computed());
    // The rounding shows here: for 09:00 to 17:20 with a 60 minute break, Q30 expects 7, Q15
    // expects 7.25 and Grace15 keeps the full 7 h 20 min, 22/3.
    EXPECT_NEAR(r.columns.worked, c.worked, kEps);
    EXPECT_NEAR(r.columns.earlyMorning, c.early, kEps);
    // The break of a night shift comes off its late hours: 22:00 to 07:00 holds 7 late and 2 early
    // hours, and 60 minutes of break leave 6 and 2.
    EXPECT_NEAR(r.columns.lateNight, c.night, kEps);
    EXPECT_NEAR(r.columns.overtime, c.overtime, kEps);
    EXPECT_EQ(r.columns.specialAllowance, c.special);
    // A computed row counts as one commute even when it has no hours, as BlankRow does.
    EXPECT_EQ(r.columns.commute, 1);
}

// Early morning 05:00-08:00, late night 22:00-05:00, no special-allowance
// window, overtime after 8 hours (rows marked Derived follow from the rules
// for the other units and grace rounding).
const RowCase kRowCases[] = {
    {"DayShift", "09:00", "18:00", 60, Mode::Q15, false, 8, 0, 0, 0, 0},
    {"Overtime", "09:00", "20:00", 60, Mode::Q15, false, 10, 0, 0, 2, 0},
    {"NightShiftBreakFromNight", "22:00", "07:00", 60, Mode::Q15, false, 8, 2, 6, 0, 0},
    {"MarkedStart", "e01:00", "05:00", 0, Mode::Q15, false, 4, 0, 4, 0, 0},
    {"BlankRow", "00:00", "00:00", 0, Mode::Q15, false, 0, 0, 0, 0, 0},
    {"BreakLongerThanWorked", "09:00", "10:00", 90, Mode::Q15, true, 0, 0, 0, 0, 0},
    {"BreakEqualToWorked", "09:00", "10:00", 60, Mode::Q15, false, 0, 0, 0, 0, 0},
    {"AttendanceNightShift", "22:00", "06:00", 60, Mode::Q15, false, 7, 1, 6, 0, 0},
    {"NotOvernightWithinTheHour", "09:30", "09:10", 0, Mode::Q15, false, 0, 0, 0, 0, 0},
    {"NotOvernightWithBreak", "09:30", "09:10", 1, Mode::Q15, true, 0, 0, 0, 0, 0},
    {"DerivedDayShiftUnit30", "09:00", "18:00", 60, Mode::Q30, false, 8, 0, 0, 0, 0},
    {"DerivedDayShiftGrace", "09:00", "18:00", 60, Mode::Grace15, false, 8, 0, 0, 0, 0},
    {"DerivedNightShiftUnit30", "22:00", "07:00", 60, Mode::Q30, false, 8, 2, 6, 0, 0},
    {"DerivedNightShiftGrace", "22:00", "07:00", 60, Mode::Grace30, false, 8, 2, 6, 0, 0},
    {"DerivedRefusedUnit30", "09:00", "10:00", 61, Mode::Q30, true, 0, 0, 0, 0, 0},
    {"DerivedRefusedGrace", "09:00", "10:00", 61, Mode::Grace15, true, 0, 0, 0, 0, 0},
    {"DerivedOddMinutesUnit15", "09:00", "20:10", 45, Mode::Q15, false, 10.25, 0, 0, 2.25, 0},
    {"DerivedOddMinutesUnit30", "09:00", "20:10", 45, Mode::Q30, false, 10, 0, 0, 2, 0},
    {"DerivedOddMinutesGrace15", "09:00", "20:10", 45, Mode::Grace15, false, 125.0 / 12.0, 0, 0,
     29.0 / 12.0, 0},
    {"DerivedOddMinutesGrace30", "09:00", "20:10", 45, Mode::Grace30, false, 610.0 / 60.0, 0, 0,
     130.0 / 60.0, 0},
    {"DerivedSeventeenTwentyUnit30", "09:00", "17:20", 60, Mode::Q30, false, 7, 0, 0, 0, 0},
    {"DerivedSeventeenTwentyUnit15", "09:00", "17:20", 60, Mode::Q15, false, 7.25, 0, 0, 0, 0},
    {"DerivedSeventeenTwentyGrace", "09:00", "17:20", 60, Mode::Grace15, false, 22.0 / 3.0, 0, 0,
     0, 0},
    {"LongBreakDeductedInFull", "06:00", "22:00", 420, Mode::Q15, false, 9, 2, 0, 1, 0},
};

// The label becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Examples, ComputeShiftHoursTest, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ComputeShiftHours, OvertimeThresholdZeroMakesEveryHourOvertime)
{
    // The last argument is the overtime threshold. The shift is 9 hours less a 60 minute break,
    // and all 8 lie above a threshold of 0.
    const PayrollRules rules =
        test::ExampleRules("05:00", "08:00", "22:00", "05:00", "00:00", "00:00", "00:00");
    const ShiftHoursResult r = ComputeShiftHours(
        ShiftHoursInputFromText(u"09:00", u"18:00", 60), test::OptionsFor(Mode::Q15), rules);
    ASSERT_TRUE(r.computed());
    EXPECT_DOUBLE_EQ(r.columns.overtime, 8.0);
}

TEST(ComputeShiftHours, HalfHourThreshold)
{
    // Against the same 8 hours, a threshold of 7.5 leaves 0.5.
    const PayrollRules rules =
        test::ExampleRules("05:00", "08:00", "22:00", "05:00", "00:00", "00:00", "07:30");
    const ShiftHoursResult r = ComputeShiftHours(
        ShiftHoursInputFromText(u"09:00", u"18:00", 60), test::OptionsFor(Mode::Q15), rules);
    ASSERT_TRUE(r.computed());
    EXPECT_DOUBLE_EQ(r.columns.overtime, 0.5);
}

TEST(ComputeShiftHours, NegativeBreakIsRefused)
{
    const ShiftHoursResult r =
        ComputeShiftHours(ShiftHoursInputFromText(u"09:00", u"18:00", -30),
                          test::OptionsFor(Mode::Q15), test::ExampleRules());
    EXPECT_EQ(r.outcome, ShiftHoursOutcome::NegativeBreak);
}

TEST(ComputeShiftHours, EmptyEndGivesNoHours)
{
    // An open attendance row: the end is read as 00:00 without the 24.
    const ShiftHoursResult open = ComputeShiftHours(
        ShiftHoursInputFromText(u"09:00", u"", 0), test::OptionsFor(Mode::Q15), test::ExampleRules());
    ASSERT_TRUE(open.computed());
    // An end of 00:00 gives 0 here, not the 15 hours from 09:00 to midnight.
    EXPECT_DOUBLE_EQ(open.columns.worked, 0.0);
    const ShiftHoursResult withBreak = ComputeShiftHours(
        ShiftHoursInputFromText(u"09:00", u"", 30), test::OptionsFor(Mode::Q15), test::ExampleRules());
    // With 0 hours worked, even 30 minutes of break is too long.
    EXPECT_EQ(withBreak.outcome, ShiftHoursOutcome::BreakTooLong);
}

TEST(ComputeShiftHours, SpecialAllowanceIsStored)
{
    // The window 12:00 to 13:00 lies wholly inside the shift of 11:00 to 14:00.
    const PayrollRules rules = test::ExampleRules("05:00", "08:00", "22:00", "05:00", "12:00", "13:00");
    const ShiftHoursResult r = ComputeShiftHours(ShiftHoursInputFromText(u"11:00", u"14:00", 0),
                                                 test::OptionsFor(Mode::Q15), rules);
    ASSERT_TRUE(r.computed());
    EXPECT_EQ(r.columns.specialAllowance, 1);
}

TEST(ReadCalculationTimes, MarkerAndShortEnd)
{
    // Starting at -1 makes a reader that writes nothing fail the first checks.
    int h = -1, m = -1;
    ReadCalculationStart(u"e01:30", h, m);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 30);
    ReadCalculationStart(u"22:15", h, m);
    EXPECT_EQ(h, 22);
    EXPECT_EQ(m, 15);
    ReadCalculationEnd(u"7:45", h, m);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(m, 45);
    // An hour past 24 stays 25 and is not wrapped to 1.
    ReadCalculationEnd(u"25:00", h, m);
    EXPECT_EQ(h, 25);
    EXPECT_EQ(m, 0);
    ReadCalculationEnd(u"", h, m);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace divez
