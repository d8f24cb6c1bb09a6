/*
 * Checks the arithmetic that places shifts, rows and the current time on the viewer's timeline,
 * and the strings shown around it. Bars, layout and the now line are table-driven: each case
 * struct feeds a parameterised test that makes one call and compares the result with the table.
 * Bars and the now line share one scale, 240 units to an hour and 4 to a minute, counted from the
 * base hour. Rejected times and strings are tested directly.
 */
#include "dailora/viewer_geometry.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

struct BarCase {
    const char* label;
    int baseHour;
    const char* start;
    const char* end;
    // False passes no name, and the bar must then come back undecided with an empty name.
    bool named;
    double left;
    double width;
    double nameLeft;
    const char* text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// failures then show the label.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.label; }

class ViewerBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(ViewerBarTest, BarAndNameStandWhereTheTimesSay)
{
    const BarCase& c = GetParam();
    const auto bar = ViewerBarFor(c.baseHour, 3, QString::fromUtf8(c.start), QString::fromUtf8(c.end),
                                  c.named ? std::optional(u"佐藤"_s) : std::nullopt);
    // Ends the case here on failure, because the checks below dereference the optional.
    ASSERT_TRUE(bar.has_value());
    EXPECT_DOUBLE_EQ(bar->left, c.left);
    EXPECT_NEAR(bar->width, c.width, 1e-9);
    EXPECT_DOUBLE_EQ(bar->nameLeft, c.nameLeft);
    EXPECT_DOUBLE_EQ(bar->top, 240 + 360 * 3);
    EXPECT_EQ(bar->text, QString::fromUtf8(c.text));
    EXPECT_EQ(bar->undecided, !c.named);
    EXPECT_EQ(bar->name, c.named ? u"佐藤"_s : QString());
}

// A start before the base hour counts as the next day: 03:00 on base 5 is 27 - 5 = 22 hours along,
// so left is 270 + 240 * 22. The name stands at 4680 when the bar starts under six hours after the
// base, as 10:59 does on base 5, and at 400 from 11:00 on. Labels become test name suffixes, so
// they must be unique within the table.
INSTANTIATE_TEST_SUITE_P(
    Shifts, ViewerBarTest,
    ::testing::Values(
        BarCase{"MarkedStartAfterMidnight", 5, "e01:30", "06:00", true, 5190, 1080, 400, "01:30 - 06:00"},
        BarCase{"NightShiftAcrossMidnight", 0, "22:00", "06:00", true, 5550, 1920, 400, "22:00 - 06:00"},
        BarCase{"FiveFiftyNineAfterBaseStandsRight", 5, "10:59", "12:00", true, 270 + 240 * 5 + 4 * 59, 240.0 * 61 / 60, 4680, "10:59 - 12:00"},
        BarCase{"SixHoursAfterBaseStandsLeft", 5, "11:00", "12:00", true, 270 + 240 * 6, 240, 400, "11:00 - 12:00"},
        BarCase{"SameStartAndEndHasNoWidth", 0, "09:00", "09:00", true, 270 + 240 * 9, 0, 400, "09:00 - 09:00"},
        BarCase{"UndecidedShift", 0, "09:00", "17:30", false, 270 + 240 * 9, 240 * 8.5, 400, "09:00 - 17:30"},
        BarCase{"UnmarkedStartBeforeBaseGoesToTheEnd", 5, "03:00", "04:00", true, 270 + 240 * 22, 240, 400, "03:00 - 04:00"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ViewerBar, UnreadableTimesDrawNoBar)
{
    EXPECT_FALSE(ViewerBarFor(5, 0, u"e0x:30"_s, u"06:00"_s, std::nullopt).has_value());
    EXPECT_FALSE(ViewerBarFor(5, 0, u"09:00"_s, QString(), std::nullopt).has_value());
    // The hour needs both digits: 9:00 is refused where 09:00 is read.
    EXPECT_FALSE(ViewerBarFor(5, 0, u"9:00"_s, u"10:00"_s, std::nullopt).has_value());
}

struct LayoutCase {
    const char* label;
    int rows;
    bool listShown;
    int frame;
    int window;
    int clockTop;
    int listTop;
    bool scroller;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.label; }

class ViewerLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ViewerLayoutTest, HeightsFollowTheRowCount)
{
    const LayoutCase& c = GetParam();
    const ViewerLayout l = ViewerLayoutFor(c.rows, c.listShown);
    EXPECT_EQ(l.frameHeight, c.frame);
    EXPECT_EQ(l.windowHeight, c.window);
    EXPECT_EQ(l.clockTop, c.clockTop);
    EXPECT_EQ(l.listTop, c.listTop);
    EXPECT_EQ(l.scroller, c.scroller);
}

// Each row after the first adds 360, up to twenty: 2055 + 19 * 360 = 8895. Row 21 adds no height
// and turns the scroller on instead. Hiding the list takes 390 off a one-row frame, but with no
// rows its space stays.
INSTANTIATE_TEST_SUITE_P(
    Days, ViewerLayoutTest,
    ::testing::Values(LayoutCase{"NoRowsKeepsTheListSpace", 0, false, 2055, 3705, 1695, 1200, false},
                      LayoutCase{"OneRowWithList", 1, true, 2055, 3705, 1695, 1200, false},
                      LayoutCase{"OneRowWithoutList", 1, false, 1665, 3315, 1305, 1200, false},
                      LayoutCase{"TwentyRows", 20, true, 8895, 10545, 8535, 8040, false},
                      LayoutCase{"TwentyOneRowsScroll", 21, true, 8895, 10545, 8535, 8040, true}),
    [](const auto& info) { return std::string(info.param.label); });

struct NowCase {
    const char* label;
    int baseHour;
    int hour;
    int minute;
    double x;
};
void PrintTo(const NowCase& c, std::ostream* os) { *os << c.label; }

class NowLineTest : public ::testing::TestWithParam<NowCase> {};

TEST_P(NowLineTest, LineStandsAtTheTimeOfTheBusinessDay)
{
    const NowCase& c = GetParam();
    EXPECT_DOUBLE_EQ(NowLineX(QTime(c.hour, c.minute), c.baseHour), c.x);
}

// The line's origin is 280, ten units right of a bar's 270. On base 5, 02:00 is 21 hours along.
INSTANTIATE_TEST_SUITE_P(
    Clocks, NowLineTest,
    ::testing::Values(NowCase{"MidnightAxisMorning", 0, 9, 30, 280 + 240 * 9 + 4 * 30},
                      NowCase{"AtTheBaseHour", 5, 5, 0, 280},
                      NowCase{"TenMinutesLater", 5, 5, 10, 320},
                      NowCase{"BeforeTheBaseHourIsTheEndOfTheDay", 5, 2, 0, 280 + 240 * 21},
                      NowCase{"JustBeforeTheBaseHour", 5, 4, 59, 280 + 240 * 23 + 4 * 59}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ViewerTexts, CaptionRangeVersionFileAndScheduleLines)
{
    // With no holiday to name, the caption still ends in a space.
    EXPECT_EQ(ViewerCaption(QDate(2026, 12, 16)), u"今日のシフト  12/16 (水） "_s);
    EXPECT_EQ(ViewerCaption(QDate(2026, 1, 1)), u"今日のシフト  01/01 (木） 元日"_s);
    EXPECT_EQ(RowRangeText(2, 21, 21), u"2 - 21 /　21"_s);
    EXPECT_EQ(ViewerVersionText(1, 0, 6), u"Version 1.0.6"_s);
    EXPECT_EQ(ViewerFileName(u"/home/a/店舗.qrd"_s), u"店舗.qrd"_s);
    // Backslashes split the path on every platform, not just Windows.
    EXPECT_EQ(ViewerFileName(u"C:\\data\\店舗.qrd"_s), u"店舗.qrd"_s);
    EXPECT_EQ(ViewerFileName(u"店舗.qrd"_s), u"店舗.qrd"_s);
    EXPECT_EQ(ViewerScheduleLine(u"09:30"_s, u"会議"_s), u"   09:30  会議"_s);
    EXPECT_EQ(ViewerScheduleLine(std::nullopt, u"会議"_s), u"   会議"_s);
    // The e mark stays in this line, though a bar's text drops it.
    EXPECT_EQ(ViewerScheduleLine(u"e01:30"_s, u"棚卸"_s), u"   e01:30  棚卸"_s);
}

}  // namespace
}  // namespace divez
