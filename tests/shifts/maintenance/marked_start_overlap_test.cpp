// The pair view's overlap test with starts marked after midnight, under the
// base hours a workplace may have stored them with: a marked start lies in
// the night after the business day, whatever the base hour is now.
#include "core/shifts/shift_pairs.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

struct MarkedCase {
    const char* label;
    const char* firstStart;
    const char* firstEnd;
    const char* secondStart;
    const char* secondEnd;
    int baseHour;
    bool overlap;
};

void PrintTo(const MarkedCase& c, std::ostream* os) { *os << c.label; }

ShiftRow Shift(const char* start, const char* end)
{
    ShiftRow r;
    r.date = QDate(2024, 4, 1);
    r.start = QString::fromLatin1(start);
    r.end = QString::fromLatin1(end);
    return r;
}

class MarkedStartOverlapTest : public ::testing::TestWithParam<MarkedCase> {};

TEST_P(MarkedStartOverlapTest, MarkedStartIsInTheNightAfterTheDay)
{
    const MarkedCase& c = GetParam();
    const ShiftRow a = Shift(c.firstStart, c.firstEnd);
    const ShiftRow b = Shift(c.secondStart, c.secondEnd);
    EXPECT_EQ(ShiftsOverlap(a, b, c.baseHour), c.overlap);
    EXPECT_EQ(ShiftsOverlap(b, a, c.baseHour), c.overlap);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkedStartOverlapTest,
    ::testing::Values(
        MarkedCase{"EarlyMorningAndNextNight", "00:30", "02:00", "e01:00", "03:00", 0, false},
        MarkedCase{"NightShiftAndNextNight", "22:00", "03:00", "e01:00", "05:00", 0, true},
        MarkedCase{"NightShiftEndsBeforeMarkedStart", "22:00", "01:00", "e01:00", "05:00", 0, false},
        MarkedCase{"TwoMarkedStarts", "e01:00", "03:00", "e02:00", "04:00", 0, true},
        MarkedCase{"BaseFiveNightShift", "22:00", "02:00", "e01:00", "04:00", 5, true},
        MarkedCase{"BaseFiveEarlyStartIsAlsoNight", "03:00", "04:00", "e03:30", "05:00", 5, true},
        MarkedCase{"DayShiftAndNight", "09:00", "17:00", "e01:00", "05:00", 0, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
