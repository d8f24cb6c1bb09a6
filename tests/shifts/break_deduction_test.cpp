/*
 * Checks how an unpaid break is taken off hours already split into normal, early morning and late
 * night. The break is first rounded up to the accounting unit, then charged to the two highest
 * ranked categories in turn. A table of worked cases drives DeductBreak, and its total is checked
 * against BreakToDeduct, whose rounding has a test of its own. A last test covers reading the
 * break from a stored value.
 */
#include "core/shifts/hour_split.h"
#include "core/shifts/shift_hours.h"

#include <gtest/gtest.h>

#include <string>

namespace divez {
namespace {

using C = HourCategory;

// The cast cuts off fractions; the table's hours before the deduction are whole or half hours, so
// nothing is lost: 6.5 gives 390.
int Min(double hours) { return static_cast<int>(hours * 60); }

struct DeductCase {
    const char* label;
    int unit;
    int breakMinutes;
    double normal, early, night;  // from the split
    C first, second;
    double normalAfter, earlyAfter, nightAfter;
};

// GoogleTest finds this by its name and prints the label for a failing case instead of raw bytes.
void PrintTo(const DeductCase& c, std::ostream* os) { *os << c.label; }

class DeductBreakTest : public ::testing::TestWithParam<DeductCase> {};

TEST_P(DeductBreakTest, HoursAfter)
{
    const DeductCase c = GetParam();
    HourCalculation calc;
    calc.unitMinutes = c.unit;
    calc.breakMinutes = c.breakMinutes;
    calc.normalMinutes = Min(c.normal);
    calc.earlyMinutes = Min(c.early);
    calc.nightMinutes = Min(c.night);
    // The third category takes no part; any of the remaining one will do.
    C third = C::Normal;
    // The first and second categories differ in each case, so just one of the three is left over.
    for (C k : {C::LateNight, C::EarlyMorning, C::Normal})
        if (k != c.first && k != c.second)
            third = k;
    calc.ranking = {c.first, c.second, third};
    const int before = calc.TotalMinutes();

    DeductBreak(calc);
    EXPECT_DOUBLE_EQ(calc.NormalHours(), c.normalAfter);
    EXPECT_DOUBLE_EQ(calc.EarlyHours(), c.earlyAfter);
    EXPECT_DOUBLE_EQ(calc.NightHours(), c.nightAfter);
    // Whatever the sharing out, the total drops by exactly the rounded break, even below zero: 210
    // minutes less 240 gives -30.
    EXPECT_EQ(calc.TotalMinutes(), before - BreakToDeduct(c.breakMinutes, c.unit));
}

const DeductCase kDeductCases[] = {
    {"FiftyMinutesUnit15", 15, 50, 6.5, 1.0, 0, C::Normal, C::EarlyMorning, 5.5, 1.0, 0},
    {"FortyFiveMinutesUnit30", 30, 45, 0.5, 0, 3.0, C::LateNight, C::Normal, 0.5, 0, 2.0},
    {"FirstTooSmallUnit30", 30, 150, 2.0, 1.0, 1.5, C::Normal, C::LateNight, 0, 1.0, 1.0},
    {"TieChargesEarlyBeyondItsHours", 15, 150, 1.0, 1.0, 1.0, C::LateNight, C::EarlyMorning, 0.5,
     0, 0},
    {"BreakLongerThanWorked", 15, 240, 2.0, 1.0, 0.5, C::Normal, C::EarlyMorning, -1.0, 0, 0.5},
    {"NoBreak", 15, 0, 2.0, 1.0, 0.5, C::Normal, C::EarlyMorning, 2.0, 1.0, 0.5},
    {"NoBreakUnit30", 30, 0, 2.0, 1.0, 0.5, C::Normal, C::EarlyMorning, 2.0, 1.0, 0.5},
    {"OneMinuteUnit30", 30, 1, 8.0, 0, 0, C::Normal, C::LateNight, 7.5, 0, 0},
    {"OneMinuteUnit15", 15, 1, 8.0, 0, 0, C::Normal, C::LateNight, 7.75, 0, 0},
    {"SixHoursUnit15", 15, 360, 8.0, 0, 0, C::Normal, C::LateNight, 2.0, 0, 0},
    {"SixHoursUnit30", 30, 360, 8.0, 0, 0, C::Normal, C::LateNight, 2.0, 0, 0},
    // Longer breaks are rounded up like any other.
    {"AboveSixHoursUnit15", 15, 361, 12.0, 0, 0, C::Normal, C::LateNight, 5.75, 0, 0},
    {"AboveSixHoursUnit30", 30, 361, 12.0, 0, 0, C::Normal, C::LateNight, 5.5, 0, 0},
    {"TenHours", 15, 600, 12.0, 0, 0, C::Normal, C::LateNight, 2.0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Examples, DeductBreakTest, ::testing::ValuesIn(kDeductCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(BreakToDeduct, RoundsUpToTheUnitForEveryLength)
{
    for (int unit : {15, 30}) {
        EXPECT_EQ(BreakToDeduct(0, unit), 0);
        EXPECT_EQ(BreakToDeduct(-30, unit), 0);
        for (int m = 1; m <= 900; ++m) {
            // Whole-number rounding up: 50 minutes in units of 15 is (50 + 14) / 15 = 4 steps, so
            // 60 minutes.
            const int steps = (m + unit - 1) / unit;
            ASSERT_EQ(BreakToDeduct(m, unit), steps * unit) << "unit " << unit << " minutes " << m;
        }
    }
    EXPECT_EQ(BreakToDeduct(30, 15), 30);
    EXPECT_EQ(BreakToDeduct(30, 30), 30);
    EXPECT_EQ(BreakToDeduct(31, 30), 60);
    EXPECT_EQ(BreakToDeduct(31, 15), 45);
    EXPECT_EQ(BreakToDeduct(360, 15), 360);
    EXPECT_EQ(BreakToDeduct(360, 30), 360);
}

// The flag tells a missing break from an unreadable one, as both read as 0: empty values keep it
// true, and abc sets it false. A negative number is passed on as it is; BreakToDeduct then counts
// it as no break.
TEST(ReadBreakMinutes, EmptyAndTextCountAsNoBreak)
{
    bool isNumber = false;
    EXPECT_EQ(ReadBreakMinutes(QVariant(), &isNumber), 0);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(ReadBreakMinutes(QStringLiteral(""), &isNumber), 0);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(ReadBreakMinutes(QStringLiteral("60"), &isNumber), 60);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(ReadBreakMinutes(60.0, &isNumber), 60);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(ReadBreakMinutes(QStringLiteral("-30"), &isNumber), -30);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(ReadBreakMinutes(QStringLiteral("abc"), &isNumber), 0);
    EXPECT_FALSE(isNumber);
}

}  // namespace
}  // namespace divez
