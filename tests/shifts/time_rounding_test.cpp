#include "shifts/core/time_rounding.h"

#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

HourOptions Grace(int unit, int graceMinutes, bool on = true, int baseHour = 5)
{
    HourOptions o;
    o.unitMinutes = unit;
    o.graceRounding = on;
    o.roundingGraceMinutes = graceMinutes;
    o.baseHour = baseHour;
    return o;
}

QString Time(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

// Every minute of a range of the worked examples (grace 5 minutes).
struct RangeCase {
    const char* label;
    int unit;
    int hour;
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

const RangeCase kStartRanges[] = {
    {"Q15ToZero", 15, 9, 0, 5, "09:00"},      {"Q15ToFifteen", 15, 9, 6, 20, "09:15"},
    {"Q15ToThirty", 15, 9, 21, 35, "09:30"},  {"Q15ToFortyFive", 15, 9, 36, 50, "09:45"},
    {"Q15ToNextHour", 15, 9, 51, 59, "10:00"}, {"Q30ToZero", 30, 9, 0, 5, "09:00"},
    {"Q30ToThirty", 30, 9, 6, 35, "09:30"},   {"Q30ToNextHour", 30, 9, 36, 59, "10:00"},
};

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
    bool start;
    const char* text;
    int unit;
    int grace;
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
    EXPECT_EQ(c.start ? RoundStartTime(text, o) : RoundEndTime(text, o), QString::fromUtf8(c.becomes));
}

const RoundCase kRoundCases[] = {
    {"StartNoGraceAlwaysUp", true, "09:01", 15, 0, true, 5, "09:15"},
    {"StartNoGraceOnTheMark", true, "09:00", 15, 0, true, 5, "09:00"},
    {"StartNoGraceNextHour", true, "09:46", 15, 0, true, 5, "10:00"},
    {"EndNoGraceAlwaysDown", false, "17:14", 15, 0, true, 5, "17:00"},
    {"StartCarriesPastMidnight", true, "23:55", 15, 5, true, 5, "24:00"},
    {"StartCarriesNoGrace", true, "23:50", 15, 0, true, 5, "24:00"},
    {"EndCarriesPast24", false, "24:57", 15, 5, true, 5, "25:00"},
    {"EndCarriesTo24", false, "23:58", 15, 5, true, 5, "24:00"},
    {"EndGraceUp", false, "17:56", 15, 5, true, 5, "18:00"},
    {"StartGraceDown", true, "09:05", 15, 5, true, 5, "09:00"},
    {"StartGraceUp", true, "09:06", 15, 5, true, 5, "09:15"},
    {"StartBeforeTheHour", true, "08:55", 15, 5, true, 5, "09:00"},
    {"MarkedStartKeepsMarker", true, "e02:55", 15, 5, true, 5, "e03:00"},
    {"MarkedStartLiftedToBaseHour", true, "e04:55", 15, 5, true, 5, "05:00"},
    {"LargeGraceMovesLateStartBack", true, "09:35", 15, 20, true, 5, "09:15"},
    {"LargeGraceNoCarry", true, "09:55", 15, 20, true, 5, "09:45"},
    {"LargeGraceEndNextHour", false, "17:40", 15, 20, true, 5, "18:00"},
    {"Unit30StartGraceDown", true, "09:05", 30, 5, true, 5, "09:00"},
    {"Unit30StartUp", true, "09:06", 30, 5, true, 5, "09:30"},
    {"Unit30StartStays", true, "09:35", 30, 5, true, 5, "09:30"},
    {"Unit30StartNextHour", true, "09:36", 30, 5, true, 5, "10:00"},
    {"OffMarkedStartUnchanged", true, "e03:20", 15, 5, false, 5, "e03:20"},
    {"OffStartUnchanged", true, "09:07", 15, 5, false, 5, "09:07"},
    {"OffEndUnchanged", false, "17:14", 30, 5, false, 5, "17:14"},
    {"RebuiltFromHourAndLastTwo", true, "09300", 15, 5, false, 5, "09:00"},
    {"RebuiltFromHourAndLastTwoOn", true, "09300", 15, 5, true, 5, "09:00"},
};

INSTANTIATE_TEST_SUITE_P(Examples, RoundTimeTest, ::testing::ValuesIn(kRoundCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(GraceRoundMinute, ClosedFormsAgreeWithTheBands)
{
    for (int unit : {15, 30}) {
        for (int g = 0; g <= 14; ++g) {
            for (int m = 0; m <= 59; ++m) {
                const int start = m <= g ? 0 : std::min(60, unit * ((m - g + unit - 1) / unit));
                const auto s = GraceRoundStartMinute(m, unit, g);
                ASSERT_TRUE(s.has_value());
                EXPECT_EQ(s->nextHour ? 60 : s->minute, start) << unit << " " << g << " " << m;
                const int end = std::min(60, unit * ((m + g) / unit));
                const auto e = GraceRoundEndMinute(m, unit, g);
                ASSERT_TRUE(e.has_value());
                EXPECT_EQ(e->nextHour ? 60 : e->minute, end) << unit << " " << g << " " << m;
            }
        }
    }
}

TEST(GraceRoundMinute, MinuteInNoBandStays)
{
    EXPECT_FALSE(GraceRoundStartMinute(75, 15, 5).has_value());
    EXPECT_FALSE(GraceRoundEndMinute(-1, 30, 0).has_value());
}

}  // namespace
}  // namespace divez
