/*
 * Checks how a row of payroll settings turns into decimal hours, whole hours counted past 24, and
 * plain amounts. Most tests start from one baseline row, change the columns under test, pass it to
 * DerivePayrollRules and read the result. The parameterised suites cover night hours, rounding of
 * early hours and the overtime threshold. The rules object is updated in place, so several tests
 * fill it first and then check what a bad or missing input leaves behind. The last two go through
 * LoadPayrollRules and a temporary workplace, where the row comes from the database.
 */
#include "data/database.h"
#include "data/payroll_rules.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Baseline with a readable value in each column set here. Tests overwrite single columns, so a
// changed result can be traced to that column; the expected numbers further down depend on these
// values.
PayrollSettingsRow TypicalRow()
{
    PayrollSettingsRow row;
    row.CompanyName = u"カフェ"_s;
    row.TaxRate = 3.063;
    row.OvertimeThreshold = u"08:00"_s;
    row.NightStart = u"22:00"_s;
    row.NightEnd = u"05:00"_s;
    row.EarlyStart = u"05:00"_s;
    row.EarlyEnd = u"08:00"_s;
    row.SpecialStart = u"00:00"_s;
    row.SpecialEnd = u"00:00"_s;
    row.SpecialAmount = 500;
    return row;
}

// The same times appear in two forms. Window fields hold the hour of the day, so 05:00 is 5.0,
// while the Plus24 fields hold whole hours on a scale that runs on into the next day.
TEST(PayrollRules, TypicalSettingGivesTheNextDayWindows)
{
    PayrollRules rules;
    DerivePayrollRules(TypicalRow(), rules);
    EXPECT_EQ(rules.CompanyName, u"カフェ"_s);
    EXPECT_DOUBLE_EQ(rules.SecondaryColumnTaxRate, 3.063);
    EXPECT_DOUBLE_EQ(rules.EarlyWindowStart, 5.0);
    EXPECT_DOUBLE_EQ(rules.EarlyWindowEnd, 8.0);
    EXPECT_DOUBLE_EQ(rules.NightWindowStart, 22.0);
    EXPECT_DOUBLE_EQ(rules.NightWindowEnd, 5.0);
    EXPECT_DOUBLE_EQ(rules.OvertimeThreshold, 8.0);
    // The early window is moved to the next day at both ends: 5 + 24 = 29 and 8 + 24 = 32.
    EXPECT_EQ(rules.EarlyStartHourPlus24, 29);
    EXPECT_EQ(rules.EarlyEndHourPlus24, 32);
    // A night start of 22 is still on the first day and stays 22, but the end at 5 falls after
    // midnight and becomes 5 + 24 = 29. The window 22 to 29 then runs forwards.
    EXPECT_EQ(rules.NightStartHourPlus24, 22);
    EXPECT_EQ(rules.NightEndHourPlus24, 29);
    EXPECT_EQ(rules.SpecialAllowanceAmount, 500);
}

struct NightCase {
    const char* label;
    const char* start;
    const char* end;
    int startPlus24;
    int endPlus24;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const NightCase& c, std::ostream* os) { *os << c.label; }

class NightWindowTest : public ::testing::TestWithParam<NightCase> {};

// Replaces both night columns and keeps the rest of the baseline, then checks the two shifted
// hours. The fractional window fields are not looked at here.
TEST_P(NightWindowTest, WholeHours)
{
    const NightCase c = GetParam();
    PayrollSettingsRow row = TypicalRow();
    row.NightStart = QString::fromUtf8(c.start);
    row.NightEnd = QString::fromUtf8(c.end);
    PayrollRules rules;
    DerivePayrollRules(row, rules);
    EXPECT_EQ(rules.NightStartHourPlus24, c.startPlus24);
    EXPECT_EQ(rules.NightEndHourPlus24, c.endPlus24);
}

// The end is 29 in each case; the start decides the difference. 22:00 keeps its hour, while 00:00
// becomes 24 and 01:00 becomes 25, so a start at or just after midnight lands on the same day as
// the end.
const NightCase kNightCases[] = {
    {"AcrossMidnight", "22:00", "05:00", 22, 29},
    {"FromMidnight", "00:00", "05:00", 24, 29},
    {"AfterMidnight", "01:00", "05:00", 25, 29},
};

INSTANTIATE_TEST_SUITE_P(Rules, NightWindowTest, ::testing::ValuesIn(kNightCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct EarlyCase {
    const char* label;
    const char* time;
    int plus24;  // half to even, plus 24
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const EarlyCase& c, std::ostream* os) { *os << c.label; }

class EarlyWindowTest : public ::testing::TestWithParam<EarlyCase> {};

// One time goes into both columns, which shows that start and end follow the same rounding.
TEST_P(EarlyWindowTest, StartAndEndRoundHalfToEven)
{
    const EarlyCase c = GetParam();
    PayrollSettingsRow row = TypicalRow();
    row.EarlyStart = QString::fromUtf8(c.time);
    row.EarlyEnd = QString::fromUtf8(c.time);
    PayrollRules rules;
    DerivePayrollRules(row, rules);
    EXPECT_EQ(rules.EarlyStartHourPlus24, c.plus24);
    EXPECT_EQ(rules.EarlyEndHourPlus24, c.plus24);
}

// The exact halves tell half to even from ordinary rounding: 4.5 goes to 4 and gives 28, 5.5 goes
// to 6 and gives 30, 8.5 goes to 8 and gives 32. Rounding halves up would give 29 and 33 for the
// first and last. The 05:20 and 05:40 cases show that other fractions go to the nearest hour.
const EarlyCase kEarlyCases[] = {
    {"HalfPastFourRoundsDown", "04:30", 28},
    {"HalfPastFiveRoundsUp", "05:30", 30},
    {"Eight", "08:00", 32},
    {"HalfPastEightRoundsDown", "08:30", 32},
    {"FiveTwenty", "05:20", 29},
    {"FiveForty", "05:40", 30},
};

INSTANTIATE_TEST_SUITE_P(Rules, EarlyWindowTest, ::testing::ValuesIn(kEarlyCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct ThresholdCase {
    const char* label;
    const char* time;
    double hours;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.label; }

class OvertimeThresholdTest : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(OvertimeThresholdTest, DecimalHours)
{
    const ThresholdCase c = GetParam();
    PayrollSettingsRow row = TypicalRow();
    row.OvertimeThreshold = QString::fromUtf8(c.time);
    PayrollRules rules;
    DerivePayrollRules(row, rules);
    EXPECT_DOUBLE_EQ(rules.OvertimeThreshold, c.hours);
}

// Minutes become a fraction of an hour without rounding, so 08:45 is 8 + 45/60 = 8.75. Zero is a
// readable value and must be stored as 0.
const ThresholdCase kThresholdCases[] = {
    {"Eight", "08:00", 8.0},
    {"SevenAndAHalf", "07:30", 7.5},
    {"Zero", "00:00", 0.0},
    {"EightFortyFive", "08:45", 8.75},
};

INSTANTIATE_TEST_SUITE_P(Rules, OvertimeThresholdTest, ::testing::ValuesIn(kThresholdCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A field is written only when its column can be read. Callers can therefore pass rules that are
// already filled and keep the old value wherever the new one is unusable.
TEST(PayrollRules, UnreadableValuesLeaveThePreviousOnes)
{
    PayrollRules rules;
    DerivePayrollRules(TypicalRow(), rules);
    const PayrollRules before = rules;

    PayrollSettingsRow row;  // every column null
    DerivePayrollRules(row, rules);
    EXPECT_EQ(rules, before);

    // Unusable forms include a one-digit hour, a wrong separator, letters, an hour or minute out
    // of range, and the after-midnight marker e, which these settings do not accept.
    for (const QString& bad : {u"8:00"_s, u"08.00"_s, u"ab:cd"_s, u"25:00"_s, u"08:60"_s, u""_s,
                               u"e01:00"_s}) {
        PayrollSettingsRow b = TypicalRow();
        b.OvertimeThreshold = bad;
        b.EarlyStart = bad;
        b.NightStart = bad;
        PayrollRules r = before;
        // These markers differ from the baseline results 8, 5 and 29, so a field that was derived
        // again or reset to zero would be noticed. The night start gets no marker and must keep
        // the 22 copied from before.
        r.OvertimeThreshold = 1;
        r.EarlyWindowStart = 2;
        r.EarlyStartHourPlus24 = 3;
        DerivePayrollRules(b, r);
        EXPECT_DOUBLE_EQ(r.OvertimeThreshold, 1) << bad.toStdString();
        EXPECT_DOUBLE_EQ(r.EarlyWindowStart, 2) << bad.toStdString();
        EXPECT_EQ(r.EarlyStartHourPlus24, 3) << bad.toStdString();
        EXPECT_EQ(r.NightStartHourPlus24, 22) << bad.toStdString();
    }
}

// With nothing readable and nothing stored earlier, the fields stay at their initial values. The
// early hour is 0 and not 24, so a null time is not taken for midnight.
TEST(PayrollRules, StartUpValuesAreZero)
{
    PayrollRules rules;
    DerivePayrollRules(PayrollSettingsRow{}, rules);
    EXPECT_EQ(rules, PayrollRules{});
    EXPECT_EQ(rules.EarlyStartHourPlus24, 0);
}

// The UPDATE has no WHERE because the template holds a single payroll row. Columns it does not
// set, such as the tax rate and the night times, must arrive with the template's own values.
TEST(PayrollRules, LoadsTheTemplateRow)
{
    test::TempWorkplace wp;
    wp.Run(u"UPDATE 給料支払者 SET 会社名 = '本店', 残業手当 = '07:30', 支給額 = 300"_s);
    PayrollRules rules;
    const DbResult r = LoadPayrollRules(wp.db(), rules);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(rules.CompanyName, u"本店"_s);
    EXPECT_DOUBLE_EQ(rules.SecondaryColumnTaxRate, 3.063);
    EXPECT_DOUBLE_EQ(rules.OvertimeThreshold, 7.5);
    EXPECT_EQ(rules.EarlyStartHourPlus24, 29);
    EXPECT_EQ(rules.EarlyEndHourPlus24, 32);
    EXPECT_EQ(rules.NightStartHourPlus24, 22);
    EXPECT_EQ(rules.NightEndHourPlus24, 29);
    EXPECT_DOUBLE_EQ(rules.NightWindowEnd, 5.0);
    EXPECT_DOUBLE_EQ(rules.SpecialAllowanceWindowStart, 0.0);
    EXPECT_DOUBLE_EQ(rules.SpecialAllowanceWindowEnd, 0.0);
    EXPECT_EQ(rules.SpecialAllowanceAmount, 300);
}

TEST(PayrollRules, MissingRowIsReportedAndChangesNothing)
{
    test::TempWorkplace wp;
    wp.Run(u"DELETE FROM 給料支払者"_s);
    PayrollRules rules;
    // Filled with non-zero values first, so that a failed load which cleared the rules would
    // differ from the copy taken next.
    DerivePayrollRules(TypicalRow(), rules);
    const PayrollRules before = rules;
    const DbResult r = LoadPayrollRules(wp.db(), rules);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(rules, before);
}

}  // namespace
}  // namespace divez
