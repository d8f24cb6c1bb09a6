/*
 * Checks the time card's clock arithmetic against fixed clock readings and dates, so no result
 * depends on when the tests run. One helper builds the rounding options and another derives
 * payroll rules from a settings row; the parameterised suites then run one check over a table of
 * named cases. The groups follow a stamp's path: a clock reading is rounded to an hour and minute,
 * the rounded stamp is dated against the base hour, and start, end and dates go into the hours
 * calculation. Midnight reached by rounding stays hour 24 along that path, and several checks
 * depend on it. The tests share no state, so they can run in any order.
 */
#include "core/timecard/clock_rules.h"

#include "data/payroll_rules.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The defaults describe no grace minutes and a day that changes at midnight, so a test names only
// what it varies. The unit and the grace flag are separate: with the flag off a stamp keeps its
// minute, while the unit still cuts the hours of a clock-out.
HourOptions Options(int unit, bool grace, int graceMinutes = 0, int baseHour = 0)
{
    HourOptions o;
    o.unitMinutes = unit;
    o.graceRounding = grace;
    o.roundingGraceMinutes = graceMinutes;
    o.baseHour = baseHour;
    return o;
}

// Goes through DerivePayrollRules instead of filling PayrollRules by hand, so the tests use rules
// in the form the settings texts produce. The default special window runs from 00:00 to 00:00, has
// no length and therefore pays no allowance; a test of the allowance passes its own window.
PayrollRules Rules(const char* specialStart = "00:00", const char* specialEnd = "00:00")
{
    PayrollSettingsRow row;
    row.CompanyName = u"テスト"_s;
    row.TaxRate = 3.063;
    row.OvertimeThreshold = u"08:00"_s;
    row.NightStart = u"22:00"_s;
    row.NightEnd = u"05:00"_s;
    row.EarlyStart = u"05:00"_s;
    row.EarlyEnd = u"08:00"_s;
    row.SpecialStart = QString::fromUtf8(specialStart);
    row.SpecialEnd = QString::fromUtf8(specialEnd);
    row.SpecialAmount = 1000;
    PayrollRules rules;
    DerivePayrollRules(row, rules);
    return rules;
}

// ---- Rounding of the clock ------------------------------------------------------

struct StampCase {
    // Becomes the suffix of the generated test name, so it must be unique within its table and
    // hold only letters, digits and underscores. Q15g5_0803 reads as unit 15, grace 5, clock
    // 08:03.
    const char* name;
    const char* clock;
    int unit;
    bool grace;
    int graceMinutes;
    // The expected hour goes up to 24, which is why results are compared as ClockStamp: a QTime
    // cannot hold 24:00.
    int hour;
    int minute;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

class ClockInStampTest : public ::testing::TestWithParam<StampCase> {};

// A start up to the grace past a unit mark falls back to that mark, and a later one moves on to
// the next. With unit 15 and grace 5, 08:20 is five minutes past 08:15 and stays there, while
// 08:21 becomes 08:30.
TEST_P(ClockInStampTest, RoundsTheStartUpToTheUnitWithTheGrace)
{
    const StampCase& c = GetParam();
    const ClockStamp s = ClockInStamp(QTime::fromString(QString::fromUtf8(c.clock), u"HH:mm"_s),
                                      Options(c.unit, c.grace, c.graceMinutes));
    EXPECT_EQ(s, (ClockStamp{c.hour, c.minute}));
}

// The pairs sit on both sides of each limit, so a comparison that is off by one minute fails. With
// grace 0 only the exact mark stays: 08:00 is kept and 08:01 goes to 08:30. A grace of 60 is
// longer than the unit and takes 08:59 all the way back to 08:00. 23:50 rounds up to 24:00, not to
// 00:00, so it still belongs to the evening.
INSTANTIATE_TEST_SUITE_P(
    Bands, ClockInStampTest,
    ::testing::Values(StampCase{"Q15g5_0803", "08:03", 15, true, 5, 8, 0},
                      StampCase{"Q15g5_0806", "08:06", 15, true, 5, 8, 15},
                      StampCase{"Q15g5_0820", "08:20", 15, true, 5, 8, 15},
                      StampCase{"Q15g5_0821", "08:21", 15, true, 5, 8, 30},
                      StampCase{"Q15g5_0835", "08:35", 15, true, 5, 8, 30},
                      StampCase{"Q15g5_0836", "08:36", 15, true, 5, 8, 45},
                      StampCase{"Q15g5_0850", "08:50", 15, true, 5, 8, 45},
                      StampCase{"Q15g5_0851", "08:51", 15, true, 5, 9, 0},
                      StampCase{"Q30g0_0800", "08:00", 30, true, 0, 8, 0},
                      StampCase{"Q30g0_0801", "08:01", 30, true, 0, 8, 30},
                      StampCase{"Q30g0_0831", "08:31", 30, true, 0, 9, 0},
                      StampCase{"LargeGraceKeepsTheHour", "08:59", 15, true, 60, 8, 0},
                      StampCase{"GraceOffKeepsTheMinute", "08:07", 15, false, 0, 8, 7},
                      StampCase{"LateEveningBecomes24", "23:50", 15, true, 0, 24, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A fixture of its own, although it adds nothing, because each parameterised suite is bound to its
// fixture and this table needs the opposite rounding to the clock-in one.
class ClockOutStampTest : public ::testing::TestWithParam<StampCase> {};

// The mirror image of the start: an end drops to the mark before it unless it lies within the
// grace of the next one. With unit 30 and grace 5, 17:24 is six minutes short of 17:30 and becomes
// 17:00, while 17:25 is five short and becomes 17:30.
TEST_P(ClockOutStampTest, RoundsTheEndDownWithTheGrace)
{
    const StampCase& c = GetParam();
    const ClockStamp s = ClockOutStamp(QTime::fromString(QString::fromUtf8(c.clock), u"HH:mm"_s),
                                       Options(c.unit, c.grace, c.graceMinutes));
    EXPECT_EQ(s, (ClockStamp{c.hour, c.minute}));
}

// The grace counts back from the next mark, so it depends on the unit: with grace 5 the step up
// comes at 17:25 for unit 30 but already at 17:10 for unit 15. 23:57 goes up to hour 24 of the
// same day.
INSTANTIATE_TEST_SUITE_P(
    Bands, ClockOutStampTest,
    ::testing::Values(StampCase{"Q30g5_1724", "17:24", 30, true, 5, 17, 0},
                      StampCase{"Q30g5_1725", "17:25", 30, true, 5, 17, 30},
                      StampCase{"Q30g5_1754", "17:54", 30, true, 5, 17, 30},
                      StampCase{"Q30g5_1755", "17:55", 30, true, 5, 18, 0},
                      StampCase{"Q15g5_1709", "17:09", 15, true, 5, 17, 0},
                      StampCase{"Q15g5_1710", "17:10", 15, true, 5, 17, 15},
                      StampCase{"Q15g5_1755", "17:55", 15, true, 5, 18, 0},
                      StampCase{"Q15g0_RoundsDown", "17:44", 15, true, 0, 17, 30},
                      StampCase{"Q30g5_2357Becomes24", "23:57", 30, true, 5, 24, 0},
                      StampCase{"GraceOffKeepsTheMinute", "17:58", 15, false, 0, 17, 58}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Business day of a clock-in -------------------------------------------------

struct DatingCase {
    const char* name;
    const char* clock;
    int baseHour;
    // Whether a stamp before the base hour is dated to the day before. It changes the date only;
    // the start text is marked either way.
    bool dated;
    int daysBack;
    // The expected start text, where a leading "e" marks a stamp before the base hour.
    const char* start;
};

void PrintTo(const DatingCase& c, std::ostream* os) { *os << c.name; }

class ClockInDatingTest : public ::testing::TestWithParam<DatingCase> {};

TEST_P(ClockInDatingTest, DatesAndMarksTheStart)
{
    const DatingCase& c = GetParam();
    const QDate today(2026, 3, 10);
    // The date and the text are both taken from the rounded stamp, not from the clock. 04:50
    // rounds up to 05:00, which is no longer before base hour 5, so it counts as today and carries
    // no mark.
    const ClockStamp s = ClockInStamp(QTime::fromString(QString::fromUtf8(c.clock), u"HH:mm"_s),
                                      Options(15, true, 0, c.baseHour));
    EXPECT_EQ(ClockInDate(today, s, c.baseHour, c.dated), today.addDays(-c.daysBack));
    EXPECT_EQ(ClockInStartText(s, c.baseHour), QString::fromUtf8(c.start));
}

// 02:10 becomes 02:15 and is marked in both of its rows, but only the dated one moves to 9 March.
// With base hour 0 no hour can be smaller, so nothing is marked. 23:50 becomes hour 24, which is
// above 5 and stays today; as hour 0 it would have been taken for early morning.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClockInDatingTest,
    ::testing::Values(DatingCase{"RoundedToTheBaseHourIsToday", "04:50", 5, true, 0, "05:00"},
                      DatingCase{"BeforeTheBaseHourDatedYesterday", "02:10", 5, true, 1, "e02:15"},
                      DatingCase{"BeforeTheBaseHourUndatedStaysToday", "02:10", 5, false, 0, "e02:15"},
                      DatingCase{"MidnightBaseNeverMarks", "00:10", 0, true, 0, "00:15"},
                      DatingCase{"LateEveningIsToday", "23:50", 5, true, 0, "24:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// A clock-out has to look under the date its clock-in was stored with, so this follows the same
// dated switch. Hour 24 is not before base hour 5 and therefore searches today.
TEST(ClockOutSearchDate, BeforeTheBaseHourLooksOnYesterdayOnlyWhenDated)
{
    const QDate today(2026, 3, 10);
    EXPECT_EQ(ClockOutSearchDate(today, {4, 0}, 5, true), today.addDays(-1));
    EXPECT_EQ(ClockOutSearchDate(today, {4, 0}, 5, false), today);
    EXPECT_EQ(ClockOutSearchDate(today, {24, 0}, 5, true), today);
}

// The base hour itself already belongs to the new day: with base 5, 03:00 shows 9 March and 05:00
// shows 10 March. With base 0 the shown date is the calendar date, even at 00:30.
TEST(ShownBusinessDate, BeforeTheBaseHourShowsYesterday)
{
    const QDate today(2026, 3, 10);
    EXPECT_EQ(ShownBusinessDate(QDateTime(today, QTime(3, 0)), 5), today.addDays(-1));
    EXPECT_EQ(ShownBusinessDate(QDateTime(today, QTime(5, 0)), 5), today);
    EXPECT_EQ(ShownBusinessDate(QDateTime(today, QTime(0, 30)), 0), today);
}

// ---- A further clock-in on the same business day ------------------------------

struct FollowCase {
    const char* name;
    const char* start;
    // An empty end means the person is still at work, which refuses a further clock-in however
    // late it is.
    const char* end;
    const char* now;
    // Days from the date of the last row to the day of the new clock-in. It puts both times on one
    // scale: 00:30 with offset 1 is 24:30 counted from the row's date.
    int dayOffset;
    bool allowed;
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class FollowsLastRowTest : public ::testing::TestWithParam<FollowCase> {};

// The comparison is strict: with an end of 13:00 a clock-in at 13:00 is refused and one at 13:01
// is allowed.
TEST_P(FollowsLastRowTest, NowMustLieAfterTheEndOfTheLastRow)
{
    const FollowCase& c = GetParam();
    EXPECT_EQ(FollowsLastRow(QString::fromUtf8(c.start), QString::fromUtf8(c.end),
                             QTime::fromString(QString::fromUtf8(c.now), u"HH:mm"_s), c.dayOffset),
              c.allowed);
}

// Counted in hours from the row's date, an end of 24:10 lies before 24:30 and one of 24:40 after
// it. An end smaller than its start falls on the next day: 22:00 to 01:30 ends at 25:30, so 01:00,
// which is 25:00, is refused. A marked start on a row dated back also lies on the next day: e01:00
// to 03:00 ends at 27:00, and 03:30 is 27:30.
INSTANTIATE_TEST_SUITE_P(
    Rows, FollowsLastRowTest,
    ::testing::Values(FollowCase{"OneMinuteBeforeTheEnd", "09:00", "13:00", "12:59", 0, false},
                      FollowCase{"AtTheEnd", "09:00", "13:00", "13:00", 0, false},
                      FollowCase{"OneMinuteAfterTheEnd", "09:00", "13:00", "13:01", 0, true},
                      FollowCase{"StillAtWork", "09:00", "", "20:00", 0, false},
                      FollowCase{"EndAt24NeverBlocksAfterMidnight", "22:00", "24:10", "00:30", 1, true},
                      FollowCase{"EndAt24BlocksWithinIt", "22:00", "24:40", "00:30", 1, false},
                      FollowCase{"EveningEndBeforeMidnightClockIn", "17:00", "23:00", "00:30", 1, true},
                      FollowCase{"EndOnTheNextMorning", "22:00", "01:30", "01:00", 1, false},
                      FollowCase{"MarkedRowDatedByBusinessDay", "e01:00", "03:00", "03:30", 1, true},
                      FollowCase{"MarkedRowEndNotYetPassed", "e01:00", "04:00", "03:59", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The break --------------------------------------------------------------------

struct BreakCase {
    const char* name;
    const char* text;
    int minutes;  // -1: refused
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class BreakEntryTest : public ::testing::TestWithParam<BreakCase> {};

// A refusal is an empty optional, not a number, so it cannot be mixed up with the valid break of 0
// that an empty entry gives.
TEST_P(BreakEntryTest, AcceptsZeroTo999WholeMinutes)
{
    const BreakCase& c = GetParam();
    const std::optional<int> m = ParseBreakEntry(QString::fromUtf8(c.text));
    if (c.minutes < 0)
        EXPECT_FALSE(m.has_value());
    else
        EXPECT_EQ(m, c.minutes);
}

// The text is not trimmed, so a leading blank is enough to refuse it. Full-width digits, as a
// Japanese input method produces them, count as digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, BreakEntryTest,
    ::testing::Values(BreakCase{"EmptyIsZero", "", 0}, BreakCase{"Zero", "0", 0},
                      BreakCase{"TwoHours", "120", 120}, BreakCase{"Largest", "999", 999},
                      BreakCase{"FourDigitsRefused", "1200", -1}, BreakCase{"LettersRefused", "ab", -1},
                      BreakCase{"NegativeRefused", "-5", -1}, BreakCase{"BlankRefused", " 5", -1},
                      BreakCase{"FractionRefused", "1.5", -1},
                      BreakCase{"FullWidthDigits", "６０", 60}),
    [](const auto& info) { return std::string(info.param.name); });

// Each step starts at the full hour: 239 minutes give no break and 240 give 30, 479 still give 30
// and 480 give 60.
TEST(AutomaticBreak, FourAndEightHoursAreTheSteps)
{
    EXPECT_EQ(AutomaticBreakMinutes(3 * 60 + 59), 0);
    EXPECT_EQ(AutomaticBreakMinutes(4 * 60), 30);
    EXPECT_EQ(AutomaticBreakMinutes(7 * 60 + 59), 30);
    EXPECT_EQ(AutomaticBreakMinutes(8 * 60), 60);
}

// ---- Hours of a clock-out -----------------------------------------------------------

// The row is dated 2026-03-09 (D); the clock-out happens `clockDay` days
// later at the rounded time. Night 22:00-05:00, early 05:00-08:00, overtime
// after 8 hours; each category is cut to the unit before the break.
struct ClockOutCase {
    const char* name;
    const char* start;
    int clockDay;
    int endHour;
    int endMinute;
    int unit;
    int breakMinutes;
    // When set, the break follows from the length of the shift and breakMinutes is ignored.
    bool automatic;
    ClockOutOutcome outcome;
    // This and the expected values below it are compared only when the outcome is Computed; in the
    // refused rows they are placeholders.
    const char* storedEnd;
    double worked;
    double overtime;
    double night;
    int storedBreak;
};

void PrintTo(const ClockOutCase& c, std::ostream* os) { *os << c.name; }

class ClockOutHoursTest : public ::testing::TestWithParam<ClockOutCase> {};

TEST_P(ClockOutHoursTest, ComputesTheRow)
{
    const ClockOutCase& c = GetParam();
    const QDate rowDate(2026, 3, 9);
    ClockOutInput in;
    in.storedStart = QString::fromUtf8(c.start);
    // The end is handed over as already rounded and belongs to clockDate. 24:00 with clockDay 0 is
    // therefore the midnight that closes the row's own day.
    in.end = {c.endHour, c.endMinute};
    in.breakMinutes = c.breakMinutes;
    in.automaticBreak = c.automatic;
    in.rowDate = rowDate;
    in.clockDate = rowDate.addDays(c.clockDay);
    // Grace rounding is off, so the unit acts on the hours and not on the stamps: 22:00 to 00:10
    // keeps its end of 24:10, while its 130 minutes are cut to 2.0 hours.
    const ClockOutHours h = ComputeClockOut(in, Options(c.unit, false), Rules());
    // Stops the case here on a mismatch, since the hours of an unexpected outcome would only add
    // misleading failures.
    ASSERT_EQ(h.outcome, c.outcome);
    if (c.outcome != ClockOutOutcome::Computed)
        return;
    EXPECT_EQ(h.storedEnd, QString::fromUtf8(c.storedEnd));
    EXPECT_DOUBLE_EQ(h.columns.worked, c.worked);
    EXPECT_DOUBLE_EQ(h.columns.overtime, c.overtime);
    EXPECT_DOUBLE_EQ(h.columns.lateNight, c.night);
    EXPECT_EQ(h.breakMinutes, c.storedBreak);
    // The commute counts once for every computed row, even one that closes at its own start with
    // no hours.
    EXPECT_EQ(h.columns.commute, 1);
}

using O = ClockOutOutcome;
// Two limits decide TooLong. A full day on the clock is refused whatever the break, and otherwise
// the time left after the break must stay under 23.5 hours: 23 h 45 less 60 minutes passes, 23 h
// 30 with no break does not. The automatic break depends on the time on the clock: 09:00 to 18:00
// is 9 hours, loses 60 minutes and ends at exactly 8.0, which is not yet overtime, while 3 hours
// lose nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClockOutHoursTest,
    ::testing::Values(
        // 9:00-18:15 less 60 = 8.25, 0.25 over 8.
        ClockOutCase{"DayShiftWithBreak", "09:00", 0, 18, 15, 15, 60, false, O::Computed, "18:15", 8.25, 0.25, 0, 60},
        ClockOutCase{"UnderTheThresholdNoOvertime", "09:00", 0, 17, 0, 15, 30, false, O::Computed, "17:00", 7.5, 0, 0, 30},
        // 22:00 D to 01:30 D+1: 3.5 hours, all at night.
        ClockOutCase{"AcrossMidnightKeepsTheClockEnd", "22:00", 1, 1, 30, 15, 0, false, O::Computed, "01:30", 3.5, 0, 3.5, 0},
        // 22:00 to 00:10 the next day: 2 h 10 cut to 2.0; the end keeps hour 24.
        ClockOutCase{"FirstHourAfterMidnightIs24", "22:00", 1, 0, 10, 15, 0, false, O::Computed, "24:10", 2.0, 0, 2.0, 0},
        ClockOutCase{"RoundedUpTo24", "18:00", 0, 24, 0, 15, 0, false, O::Computed, "24:00", 6.0, 0, 2.0, 0},
        // 23:00 D to 04:00 D+1 (the date following the base hour finds the
        // row on D): 5 hours at night.
        ClockOutCase{"EveningToEarlyMorning", "23:00", 1, 4, 0, 15, 0, false, O::Computed, "04:00", 5.0, 0, 5.0, 0},
        // A start rounded up to 24:00 is the next midnight: 00:00 to 01:00 D+1.
        ClockOutCase{"StartAt24IsTheNextMidnight", "24:00", 1, 1, 0, 15, 0, false, O::Computed, "01:00", 1.0, 0, 1.0, 0},
        // Out at 23:58, two minutes before the start rounded to 24:00: no
        // hours, the row closes at its start.
        ClockOutCase{"OutBeforeTheRoundedStartIsNoHours", "24:00", 0, 23, 58, 15, 0, false, O::Computed, "24:00", 0, 0, 0, 0},
        ClockOutCase{"SameEveningWithAutomaticBreakIsNoHours", "24:00", 0, 23, 58, 15, 0, true, O::Computed, "24:00", 0, 0, 0, 0},
        // Exactly one unit before the start still counts as no hours ...
        ClockOutCase{"OneUnitBeforeTheStartIsNoHours", "18:00", 0, 17, 45, 15, 0, false, O::Computed, "18:00", 0, 0, 0, 0},
        ClockOutCase{"OneUnitOf30BeforeTheStartIsNoHours", "18:00", 0, 17, 30, 30, 0, false, O::Computed, "18:00", 0, 0, 0, 0},
        // ... one minute more is a clock-out before the start: refused.
        ClockOutCase{"MoreThanAUnitBeforeTheStartIsRefused", "18:00", 0, 17, 44, 15, 0, false, O::BeforeStart, "", 0, 0, 0, 0},
        ClockOutCase{"MoreThanAUnitOf30BeforeTheStartIsRefused", "18:00", 0, 17, 29, 30, 0, false, O::BeforeStart, "", 0, 0, 0, 0},
        // A marked start on a row dated back to its business day (D) lies on
        // D+1: 01:00 to 04:00 on D+1.
        ClockOutCase{"MarkedStartDatedBackIsTheNextDay", "e01:00", 1, 4, 0, 15, 0, false, O::Computed, "04:00", 3.0, 0, 3.0, 0},
        // A marked start on a row dated by the calendar lies on its own day.
        ClockOutCase{"MarkedStartOnItsOwnDay", "e01:00", 0, 4, 0, 15, 0, false, O::Computed, "04:00", 3.0, 0, 3.0, 0},
        // 00:50 on D+1 is ten minutes before the marked start 01:00 of D+1.
        ClockOutCase{"MarkedStartAUnitAfterTheClockOut", "e01:00", 1, 0, 50, 15, 0, false, O::Computed, "01:00", 0, 0, 0, 0},
        // Dated back to D (start 01:00 D+1), out at 03:00 on D+2: 26 hours.
        ClockOutCase{"MarkedStartForgottenADay", "e01:00", 2, 3, 0, 15, 0, false, O::TooLong, "", 0, 0, 0, 0},
        ClockOutCase{"AutomaticBreakIgnoresTheTypedOne", "09:00", 0, 18, 0, 15, 999, true, O::Computed, "18:00", 8.0, 0, 0, 60},
        ClockOutCase{"AutomaticBreakOfAShortShift", "09:00", 0, 12, 0, 15, 45, true, O::Computed, "12:00", 3.0, 0, 0, 0},
        ClockOutCase{"BreakLongerThanTheShift", "09:00", 0, 10, 0, 15, 120, false, O::NegativeHours, "", 0, 0, 0, 0},
        // 09:00 D to 08:30 D+1 is 23.5 hours.
        ClockOutCase{"ExactlyTwentyThreeAndAHalfHours", "09:00", 1, 8, 30, 15, 0, false, O::TooLong, "", 0, 0, 0, 0},
        // 09:00 D to 08:29 D+1: night 22-05 = 7, early 05-08 = 3, normal
        // 23 h 29 - 10 h = 13 h 29 cut to 13.25: 23.25 hours, stored.
        ClockOutCase{"JustUnderTwentyThreeAndAHalfAfterTheCut", "09:00", 1, 8, 29, 15, 0, false, O::Computed, "08:29", 23.25, 15.25, 7.0, 0},
        // 09:00 D to 08:45 D+1 less 60: 23.75 - 1 = 22.75 hours, stored.
        ClockOutCase{"UnderADayLessTheBreakIsStored", "09:00", 1, 8, 45, 15, 60, false, O::Computed, "08:45", 22.75, 14.75, 7.0, 60},
        // A day on the clock is never one stint, whatever the break: 24 h
        // less 120 minutes would be 22 hours.
        ClockOutCase{"ADayOnTheClockWhateverTheBreak", "09:00", 1, 9, 0, 15, 120, false, O::TooLong, "", 0, 0, 0, 0},
        // Started 20:32 on D, closed at 21:00 on D+1: 24 h 28, not 0.25 hours.
        ClockOutCase{"ForgottenClockOutIsNotAShortStint", "20:32", 1, 21, 0, 15, 0, false, O::TooLong, "", 0, 0, 0, 0},
        // From 00:00 on D+1 to 23:58 on D+1: 23 h 58, at least 23.5 hours.
        ClockOutCase{"NearlyADayFoundTheDayBefore", "24:00", 1, 23, 58, 15, 0, false, O::TooLong, "", 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The order matters: the shift that covers the window comes first, so a flag carried over from it
// would show up in the day shift that follows.
TEST(ClockOutHours, TheAllowanceFlagIsComputedAfreshForEveryRow)
{
    const PayrollRules rules = Rules("20:00", "23:00");
    ClockOutInput covering;
    covering.storedStart = u"19:00"_s;
    covering.end = {23, 30};
    ClockOutInput dayShift;
    dayShift.storedStart = u"09:00"_s;
    dayShift.end = {17, 0};
    // 19:00 to 23:30 contains the whole window from 20:00 to 23:00, while 09:00 to 17:00 ends
    // before it begins.
    EXPECT_EQ(ComputeClockOut(covering, Options(15, false), rules).columns.specialAllowance, 1);
    EXPECT_EQ(ComputeClockOut(dayShift, Options(15, false), rules).columns.specialAllowance, 0);
    // A window of no length pays no allowance, whatever came before.
    EXPECT_EQ(ComputeClockOut(covering, Options(15, false), Rules()).columns.specialAllowance, 0);
}

// ---- Texts -------------------------------------------------------------------------

TEST(ClockTexts, DateWeekdayAndTime)
{
    // The 42 seconds are there to show that they are dropped and not rounded: the text stays at
    // 08:05. Month, day and hour are padded to two digits.
    const QDateTime friday(QDate(2025, 3, 7), QTime(8, 5, 42));
    EXPECT_EQ(ClockDisplayText(friday), u"03/07(金)   08:05"_s);
    EXPECT_EQ(ClockTimeText(friday.time()), u"08:05"_s);
}

TEST(ClockTexts, TodaysShiftLineDropsTheMarker)
{
    EXPECT_EQ(TodaysShiftText(std::nullopt), u"　今日のシフトはありません　"_s);
    // The marker is part of the stored start text and not meant for the reader, so e01:00 is shown
    // as 01:00. The wide spaces belong to the expected text.
    EXPECT_EQ(TodaysShiftText(QPair<QString, QString>(u"e01:00"_s, u"05:00"_s)),
              u"　今日のシフト予定　01:00 - 05:00"_s);
}

TEST(ClockTexts, RuleLines)
{
    // Filled by position, so the order of these texts must match the members of RuleTexts; the
    // first two appear as start and end in the night line.
    RuleTexts t{u"22:00"_s, u"05:00"_s, u"05:00"_s, u"08:00"_s, u"08:00"_s};
    RuleLines off = MakeRuleLines(u"午前５時"_s, u"１５分"_s, false, u"0"_s, t);
    EXPECT_EQ(off.rounding, u"勤務時間は、実働時間を給料計算単位で切捨て計算します"_s);
    EXPECT_EQ(off.night, u"深夜手当　22:00 から翌　05:00 まで"_s);
    EXPECT_EQ(off.baseTime, u"日付を変更する基準時刻：　午前５時"_s);
    RuleLines on = MakeRuleLines(u"午前５時"_s, u"１５分"_s, true, u"5"_s, t);
    // Switching the rounding on selects another sentence, and only that one shows the grace
    // minutes. The overtime line comes from the rule texts.
    EXPECT_EQ(on.rounding, u"出勤時刻、退勤時刻を各々給料計算単位で切捨てます 前後　5分は切上げます"_s);
    EXPECT_EQ(on.overtime, u"残業手当　08:00 時間以上の勤務"_s);
}

}  // namespace
}  // namespace divez
