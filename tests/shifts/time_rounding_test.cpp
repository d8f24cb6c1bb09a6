/*
 * Checks how shift start and end times are rounded to 15- or 30-minute units, where a grace in
 * minutes decides when a start still falls back and when an end already moves up. Two range tables
 * run each minute of a band through RoundStartTime and RoundEndTime, and a table of single times
 * goes through RoundTime with the mode, options and expected text of its row. The last two tests
 * call the minute-level functions directly and compare them with a formula. The tests keep no
 * state between them; Grace and Time only build their inputs.
 */
#include "core/shifts/time_rounding.h"

#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Sets only the four options the cases vary; whatever else HourOptions holds keeps its default.
// The default base hour of 5 matters only to cases with an early, marked time such as e04:55.
HourOptions Grace(int unit, int graceMinutes, bool on = true, int baseHour = 5)
{
    HourOptions o;
    o.unitMinutes = unit;
    o.graceRounding = on;
    o.roundingGraceMinutes = graceMinutes;
    o.baseHour = baseHour;
    return o;
}

// Pads both parts to two digits, so 9 and 5 give 09:05, the form the expected texts are written
// in.
QString Time(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

// Every minute of a range of the worked examples (grace 5 minutes).
struct RangeCase {
    const char* label;
    int unit;
    int hour;
    // Both ends belong to the band: the loops run from fromMinute up to and including toMinute.
    int fromMinute;
    int toMinute;
    const char* becomes;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.label; }

class RoundStartRangeTest : public ::testing::TestWithParam<RangeCase> {};
class RoundEndRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RoundStartRangeTest, EveryMinute)
{
    const RangeCase c = GetParam();
    for (int m = c.fromMinute; m <= c.toMinute; ++m)
        EXPECT_EQ(RoundStartTime(Time(c.hour, m), Grace(c.unit, 5)), QString::fromUtf8(c.becomes))
            << "minute " << m;
}

TEST_P(RoundEndRangeTest, EveryMinute)
{
    const RangeCase c = GetParam();
    for (int m = c.fromMinute; m <= c.toMinute; ++m)
        EXPECT_EQ(RoundEndTime(Time(c.hour, m), Grace(c.unit, 5)), QString::fromUtf8(c.becomes))
            << "minute " << m;
}

// With grace 5 a start falls back to a mark until five minutes past it: 09:20 is still 09:15,
// while 09:21 goes on to 09:30. The bands of each unit join without a gap from minute 0 to 59, so
// a changed boundary fails on one side or the other.
const RangeCase kStartRanges[] = {
    {"Q15ToZero", 15, 9, 0, 5, "09:00"},      {"Q15ToFifteen", 15, 9, 6, 20, "09:15"},
    {"Q15ToThirty", 15, 9, 21, 35, "09:30"},  {"Q15ToFortyFive", 15, 9, 36, 50, "09:45"},
    {"Q15ToNextHour", 15, 9, 51, 59, "10:00"}, {"Q30ToZero", 30, 9, 0, 5, "09:00"},
    {"Q30ToThirty", 30, 9, 6, 35, "09:30"},   {"Q30ToNextHour", 30, 9, 36, 59, "10:00"},
};

// Ends mirror the starts: the grace reaches forward, so a mark is gained five minutes early. 17:09
// stays at 17:00 and 17:10 becomes 17:15; with unit 30 the change comes between 17:24 and 17:25.
const RangeCase kEndRanges[] = {
    {"Q15ToZero", 15, 17, 0, 9, "17:00"},       {"Q15ToFifteen", 15, 17, 10, 24, "17:15"},
    {"Q15ToThirty", 15, 17, 25, 39, "17:30"},   {"Q15ToFortyFive", 15, 17, 40, 54, "17:45"},
    {"Q15ToNextHour", 15, 17, 55, 59, "18:00"}, {"Q30ToZero", 30, 17, 0, 24, "17:00"},
    {"Q30ToThirty", 30, 17, 25, 54, "17:30"},   {"Q30ToNextHour", 30, 17, 55, 59, "18:00"},
};

INSTANTIATE_TEST_SUITE_P(GraceFive, RoundStartRangeTest, ::testing::ValuesIn(kStartRanges),
                         [](const auto& info) { return std::string(info.param.label); });
INSTANTIATE_TEST_SUITE_P(GraceFive, RoundEndRangeTest, ::testing::ValuesIn(kEndRanges),
                         [](const auto& info) { return std::string(info.param.label); });

struct RoundCase {
    const char* label;
    TimeRounding mode;
    const char* text;
    int unit;
    int grace;
    // False switches the rounding off; a well-formed time must then come back as it was given.
    bool on;
    int baseHour;
    const char* becomes;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.label; }

class RoundTimeTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundTimeTest, Becomes)
{
    const RoundCase c = GetParam();
    const HourOptions o = Grace(c.unit, c.grace, c.on, c.baseHour);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(RoundTime(text, c.mode, o), QString::fromUtf8(c.becomes));
}

constexpr TimeRounding S = TimeRounding::Start;
constexpr TimeRounding W = TimeRounding::WideStart;
constexpr TimeRounding E = TimeRounding::End;

// A grace above the unit shifts by more than one mark: 09:35 less 20 is 15, so the start becomes
// 09:15, and 09:55 less 20 is 35, which goes up to 45 and needs no carry. A carry past 23 gives
// 24:00 or 25:00 and does not wrap to 00:00. The marker e stays on e03:00 but goes once the
// rounded hour reaches base hour 5. The text 09300 is read as hour 09 and last two digits 00, even
// with the rounding off.
const RoundCase kRoundCases[] = {
    {"StartNoGraceAlwaysUp", S, "09:01", 15, 0, true, 5, "09:15"},
    {"StartNoGraceOnTheMark", S, "09:00", 15, 0, true, 5, "09:00"},
    {"StartNoGraceNextHour", S, "09:46", 15, 0, true, 5, "10:00"},
    {"EndNoGraceAlwaysDown", E, "17:14", 15, 0, true, 5, "17:00"},
    {"StartCarriesPastMidnight", S, "23:55", 15, 5, true, 5, "24:00"},
    {"StartCarriesNoGrace", S, "23:50", 15, 0, true, 5, "24:00"},
    {"EndCarriesPast24", E, "24:57", 15, 5, true, 5, "25:00"},
    {"EndCarriesTo24", E, "23:58", 15, 5, true, 5, "24:00"},
    {"EndGraceUp", E, "17:56", 15, 5, true, 5, "18:00"},
    {"StartGraceDown", S, "09:05", 15, 5, true, 5, "09:00"},
    {"StartGraceUp", S, "09:06", 15, 5, true, 5, "09:15"},
    {"StartBeforeTheHour", S, "08:55", 15, 5, true, 5, "09:00"},
    {"MarkedStartKeepsMarker", S, "e02:55", 15, 5, true, 5, "e03:00"},
    {"MarkedStartLiftedToBaseHour", S, "e04:55", 15, 5, true, 5, "05:00"},
    {"LargeGraceMovesLateStartBack", S, "09:35", 15, 20, true, 5, "09:15"},
    {"LargeGraceNoCarry", S, "09:55", 15, 20, true, 5, "09:45"},
    {"LargeGraceEndNextHour", E, "17:40", 15, 20, true, 5, "18:00"},
    {"Unit30StartGraceDown", S, "09:05", 30, 5, true, 5, "09:00"},
    {"Unit30StartUp", S, "09:06", 30, 5, true, 5, "09:30"},
    {"Unit30StartStays", S, "09:35", 30, 5, true, 5, "09:30"},
    {"Unit30StartNextHour", S, "09:36", 30, 5, true, 5, "10:00"},
    {"OffMarkedStartUnchanged", S, "e03:20", 15, 5, false, 5, "e03:20"},
    {"OffStartUnchanged", S, "09:07", 15, 5, false, 5, "09:07"},
    {"OffEndUnchanged", E, "17:14", 30, 5, false, 5, "17:14"},
    {"RebuiltFromHourAndLastTwo", S, "09300", 15, 5, false, 5, "09:00"},
    {"RebuiltFromHourAndLastTwoOn", S, "09300", 15, 5, true, 5, "09:00"},
    // The fixed 0-24 axis: the same bands, no marker read or written.
    {"WideStartGraceDown", W, "09:05", 15, 5, true, 0, "09:00"},
    {"WideStartGraceUp", W, "09:06", 15, 5, true, 0, "09:15"},
    {"WideStartQuarterDown", W, "09:20", 15, 5, true, 0, "09:15"},
    {"WideStartHalf", W, "09:21", 15, 5, true, 0, "09:30"},
    {"WideStartThreeQuarters", W, "09:50", 15, 5, true, 0, "09:45"},
    {"WideStartNextHour", W, "09:51", 15, 5, true, 0, "10:00"},
    {"WideStartNoGraceOnTheMark", W, "09:00", 15, 0, true, 0, "09:00"},
    {"WideStartNoGraceUp", W, "09:01", 15, 0, true, 0, "09:15"},
    {"WideStartNoGraceNextHour", W, "09:46", 15, 0, true, 0, "10:00"},
    {"WideUnit30GraceDown", W, "09:05", 30, 5, true, 0, "09:00"},
    {"WideUnit30Up", W, "09:06", 30, 5, true, 0, "09:30"},
    {"WideUnit30Stays", W, "09:35", 30, 5, true, 0, "09:30"},
    {"WideUnit30NextHour", W, "09:36", 30, 5, true, 0, "10:00"},
    {"WideStartLeadingZeroBack", W, "08:55", 15, 5, true, 0, "09:00"},
    {"WideStartCarriesTo24", W, "23:55", 15, 5, true, 0, "24:00"},
    {"WideLargeGraceNoCarry", W, "09:55", 15, 20, true, 0, "09:45"},
    {"WideOffUnchanged", W, "09:07", 15, 5, false, 0, "09:07"},
    {"WideNeverAddsMarker", W, "02:55", 15, 5, true, 5, "03:00"},
};

INSTANTIATE_TEST_SUITE_P(Examples, RoundTimeTest, ::testing::ValuesIn(kRoundCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Runs both units with graces 0 to 14 over the whole hour, so the boundaries between the table's
// examples are covered too.
TEST(GraceRoundMinute, ClosedFormsAgreeWithTheBands)
{
    for (int unit : {15, 30}) {
        for (int g = 0; g <= 14; ++g) {
            for (int m = 0; m <= 59; ++m) {
                // A start loses the grace and is then rounded up. For unit 15 and grace 5, minute
                // 50 gives (45 + 14) / 15 = 3, so 45, and minute 51 gives 60 / 15 = 4, so 60, the
                // next hour.
                const int start = m <= g ? 0 : std::min(60, unit * ((m - g + unit - 1) / unit));
                const auto s = GraceRoundStartMinute(m, unit, g);
                ASSERT_TRUE(s.has_value());
                // A carry is reported by the nextHour flag, so it is turned into 60 here to be
                // compared with the formula as one number.
                EXPECT_EQ(s->nextHour ? 60 : s->minute, start) << unit << " " << g << " " << m;
                // An end gains the grace and is then rounded down: for unit 15 and grace 5, minute
                // 54 gives 59 / 15 = 3, so 45, and minute 55 gives 60.
                const int end = std::min(60, unit * ((m + g) / unit));
                const auto e = GraceRoundEndMinute(m, unit, g);
                ASSERT_TRUE(e.has_value());
                EXPECT_EQ(e->nextHour ? 60 : e->minute, end) << unit << " " << g << " " << m;
            }
        }
    }
}

// A minute outside 0 to 59, here 75 and -1, has to give an empty result and not a clamped or
// carried one.
TEST(GraceRoundMinute, MinuteInNoBandStays)
{
    EXPECT_FALSE(GraceRoundStartMinute(75, 15, 5).has_value());
    EXPECT_FALSE(GraceRoundEndMinute(-1, 30, 0).has_value());
}

}  // namespace
}  // namespace divez
