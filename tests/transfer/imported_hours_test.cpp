/*
 * Pins how clock times, dates, numbers and flags that arrive as import text turn into work values.
 * Table rows go through ReadImportedTimes and are compared field by field; the recompute tests
 * carry similar text on to worked hours, overtime and commute; the last test exercises the
 * single-field readers. The recompute tests share the rules built by Settings(), which returns a
 * fresh object per call, so a test can alter its copy without affecting another.
 */
#include "core/transfer/import_fields.h"
#include "core/transfer/imported_hours.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

struct TimesCase {
    const char* name;
    const char16_t* start;
    const char16_t* end;
    const char16_t* breakMinutes;
    int startHour, startMinute, endHour, endMinute, breakValue;
};

class ImportedTimesTest : public ::testing::TestWithParam<TimesCase> {};

TEST_P(ImportedTimesTest, ReadsTheWorkValues)
{
    const TimesCase& c = GetParam();
    const ImportedTimes t = ReadImportedTimes(QString::fromUtf16(c.start), QString::fromUtf16(c.end),
                                              QString::fromUtf16(c.breakMinutes));
    EXPECT_EQ(t.startHour, c.startHour);
    EXPECT_EQ(t.startMinute, c.startMinute);
    EXPECT_EQ(t.endHour, c.endHour);
    EXPECT_EQ(t.endMinute, c.endMinute);
    EXPECT_EQ(t.breakMinutes, c.breakValue);
}

// The end moves to the next day by comparing hours alone: 5:15 after 9:30 becomes 5 + 24 = 29,
// while 22:10 after 22:30 shares the hour and stays 22. Unreadable text gives zeros. The names
// become test name suffixes, so keep them unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Rows, ImportedTimesTest,
    ::testing::Values(TimesCase{"MarkedStart", u"e01:30", u"05:00", u"0", 1, 30, 5, 0, 0},
                      TimesCase{"EndsNextDay", u"22:00", u"02:00", u"60", 22, 0, 26, 0, 60},
                      TimesCase{"ZeroLength", u"08:00", u"08:00", u"", 8, 0, 8, 0, 0},
                      TimesCase{"OneDigitHour", u"9:30", u"5:15", u"15", 9, 30, 29, 15, 15},
                      TimesCase{"SameHourEarlierMinute", u"22:30", u"22:10", u"0", 22, 30, 22, 10, 0},
                      TimesCase{"Unreadable", u"xx", u"yy:zz", u"abc", 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The Plus24 fields restate the windows on a clock running past midnight: early 5 to 8 becomes 29
// to 32, and night 22 to 5 becomes 22 to 29. Change both forms together.
ImportHourSettings Settings()
{
    ImportHourSettings s;
    s.rules.EarlyWindowStart = 5;
    s.rules.EarlyWindowEnd = 8;
    s.rules.NightWindowStart = 22;
    s.rules.NightWindowEnd = 5;
    s.rules.OvertimeThreshold = 8;
    s.rules.EarlyStartHourPlus24 = 29;
    s.rules.EarlyEndHourPlus24 = 32;
    s.rules.NightStartHourPlus24 = 22;
    s.rules.NightEndHourPlus24 = 29;
    return s;
}

TEST(RecomputeImportedHours, FourHoursHaveNoOvertimeAndCommuteIsOne)
{
    const ShiftHourColumns c = RecomputeImportedHours(u"09:00", u"13:00", u"", Settings());
    EXPECT_DOUBLE_EQ(c.worked, 4.0);
    EXPECT_DOUBLE_EQ(c.overtime, 0.0);
    EXPECT_EQ(c.commute, 1);
}

// 08:00 to 19:00 is 11 hours, less the 60 minute break is 10, which is 2 over the threshold of 8.
TEST(RecomputeImportedHours, OvertimeBeyondTheThreshold)
{
    const ShiftHourColumns c = RecomputeImportedHours(u"08:00", u"19:00", u"60", Settings());
    EXPECT_DOUBLE_EQ(c.worked, 10.0);
    EXPECT_DOUBLE_EQ(c.overtime, 2.0);
}

// Even with graceRounding on, 08:07 to 12:00 must stay 233 minutes. The tolerance is there because
// 233 / 60 has no exact binary form.
TEST(RecomputeImportedHours, ImportedTimesAreNotRoundedWithGrace)
{
    ImportHourSettings s = Settings();
    s.graceRounding = true;
    const ShiftHourColumns c = RecomputeImportedHours(u"08:07", u"12:00", u"0", s);
    EXPECT_NEAR(c.worked, (12 * 60 - (8 * 60 + 7)) / 60.0, 1e-9);
}

TEST(RecomputeImportedHours, OpenAndBackwardRowsWorkNothing)
{
    // No end, an end earlier within the hour, zero length, and a 240 minute break in a 60 minute
    // shift: each must stop at zero, not go negative, yet still count one commute.
    for (const auto& [start, end, brk] : {std::tuple{u"09:00", u"", u"0"}, std::tuple{u"22:30", u"22:10", u"0"},
                                          std::tuple{u"08:00", u"08:00", u"0"}, std::tuple{u"09:00", u"10:00", u"240"}}) {
        const ShiftHourColumns c = RecomputeImportedHours(start, end, brk, Settings());
        EXPECT_DOUBLE_EQ(c.worked, 0.0) << QString::fromUtf16(start).toStdString();
        EXPECT_GE(c.overtime, 0.0);
        EXPECT_GE(c.earlyMorning, 0.0);
        EXPECT_GE(c.lateNight, 0.0);
        EXPECT_EQ(c.commute, 1);
    }
}

TEST(ImportFields, ReadTheFormsPeersWrite)
{
    EXPECT_EQ(ReadImportDate(u"2011/4/1"_s), QDate(2011, 4, 1));
    EXPECT_EQ(ReadImportDate(u"2011-04-01"_s), QDate(2011, 4, 1));
    EXPECT_EQ(ReadImportDate(u" 2011/04/01 0:00:00"_s), QDate(2011, 4, 1));
    EXPECT_FALSE(ReadImportDate(u"11/4/1"_s).isValid());
    EXPECT_FALSE(ReadImportDate(u"2011/13/01"_s).isValid());
    EXPECT_EQ(ReadImportTime(u"8:30"_s, false), u"08:30"_s);
    // The e prefix is accepted only when the flag allows it, and it survives in the padded result.
    EXPECT_EQ(ReadImportTime(u"e3:00"_s, true), u"e03:00"_s);
    EXPECT_EQ(ReadImportTime(u"e3:00"_s, false), QString());
    EXPECT_EQ(ReadImportTime(u"08:30:00"_s, false), u"08:30"_s);
    EXPECT_EQ(ReadImportTime(u"0830"_s, false), QString());
    EXPECT_EQ(ReadImportTime(u"25:00"_s, false), QString());
    // Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14.
    EXPECT_EQ(ReadWholeNumber(u"12.5"_s), 12);
    EXPECT_EQ(ReadWholeNumber(u"13.5"_s), 14);
    EXPECT_EQ(ReadWholeNumber(u" 1,200 "_s), 1200);
    EXPECT_EQ(ReadWholeNumber(u""_s), std::nullopt);
    EXPECT_EQ(ReadWholeNumber(u"abc"_s), std::nullopt);
    EXPECT_EQ(ReadWholeNumber(u"99999999999"_s), std::nullopt);
    EXPECT_EQ(ReadYesNo(u"True"_s), -1);
    EXPECT_EQ(ReadYesNo(u"False"_s), 0);
    EXPECT_EQ(ReadYesNo(u"-1"_s), -1);
    EXPECT_EQ(ReadYesNo(u"maybe"_s), std::nullopt);
}

}  // namespace
}  // namespace divez
