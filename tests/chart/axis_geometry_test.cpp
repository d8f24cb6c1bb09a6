/*
 * Pins down, in worked numbers, how the charts turn time texts into positions on screen. A typical
 * test looks up a layout by its form name, asks it for an axis frame from a base hour and a scroll
 * value, and passes that frame to the function under test. The frame's first hour is what links
 * the parts: bars, captions and mouse hits are measured from it, so a change there moves them
 * together. Rows, hour lines, name labels and bar labels need no frame and are checked on their
 * own. The tests keep no state between them and can run in any order.
 */
#include "chart/axis_geometry.h"
#include "chart/layout_profile.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

// Looks a layout up by its form name and throws when there is none, so a misspelt form in a table
// fails that one test with the name as its message instead of dereferencing a null pointer.
const LayoutProfile& Profile(const char* form)
{
    const LayoutProfile* p = ProfileFor(QString::fromLatin1(form));
    if (!p)
        throw std::runtime_error(form);
    return *p;
}

// Bars -----------------------------------------------------------------------

struct BarCase {
    // Also becomes the test's name in the listing, so it must be unique in the table and hold only
    // letters, digits and underscores; gtest refuses other names.
    const char* label;
    const char* form;
    // Hour at the left end of a base-hour axis. The fixed 0-24 axes ignore it, which is why their
    // rows can pass 0 or 8 freely.
    int baseHour;
    // On a base-hour axis this is the number of whole hours to move on from the base hour. On a
    // scrolling 0-24 axis it counts the other way: 17 puts hour 7 first and 24 puts hour 0 first.
    int scroll;
    // A leading "e" marks a time of the next morning. Both texts go to the code unchanged, marker
    // included.
    const char* start;
    const char* end;
    // Expected left edge in twips. It may be negative: a bar that starts before the first hour in
    // view keeps its true position and is not clipped to the chart.
    double left;
    double width;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.label; }

// Each left is origin + (start - first hour) * pitch, and each width is the length in hours *
// pitch. For 09:00 to 17:30 at base hour 8 that gives 360 + 1 * 360 = 720 and 8.5 * 360 = 3060. On
// a base-hour axis a marked start, or an unmarked one before the base hour, counts 24 hours later:
// e01:00 is hour 25, so 360 + 17 * 360 = 6480. An end that falls before its start moves on a day,
// so 22:00 to 06:00 is 8 hours.
const BarCase kBars[] = {
    // The wide base-hour daily chart: 360 twips an hour from x 360.
    {"B3x_0900_1730_base8", "frmShiftB3x", 8, 0, "09:00", "17:30", 720, 3060},
    {"B3x_2200_0600_base8_overnight", "frmShiftB3x", 8, 0, "22:00", "06:00", 5400, 2880},
    {"B3x_e0100_0500_base8_marked", "frmShiftB3x", 8, 0, "e01:00", "05:00", 6480, 1440},
    {"B3x_new_row_0000_base8_at_2400", "frmShiftB3x", 8, 0, "00:00", "00:00", 6120, 0},
    {"B3x_0000_0800_base0", "frmShiftB3x", 0, 0, "00:00", "08:00", 360, 2880},
    {"B3x_one_digit_hour", "frmShiftB3x", 8, 0, "9:30", "17:30", 900, 2880},
    {"B3x_unmarked_0700_base8_next_morning", "frmShiftB3x", 8, 0, "07:00", "08:00", 8640, 360},
    // Medium base-hour: the same pitch, scrolled by whole hours.
    {"B1x_1000_1230_base9", "frmShiftB1x", 9, 0, "10:00", "12:30", 720, 900},
    {"B1x_e0200_base9", "frmShiftB1x", 9, 0, "e02:00", "03:00", 6480, 360},
    {"B1x_2200_0200_base9_overnight", "frmShiftB1x", 9, 0, "22:00", "02:00", 5040, 1440},
    {"B1x_0900_base9_scroll7_left_of_chart", "frmShiftB1x", 9, 7, "09:00", "10:00", -2160, 360},
    {"D1x_0900_1700_base8", "frmShiftD1x", 8, 0, "09:00", "17:00", 720, 2880},
    {"D1x_e0130_0500_base8", "frmShiftD1x", 8, 0, "e01:30", "05:00", 6660, 1260},
    {"D1x_0900_base8_scroll3", "frmShiftD1x", 8, 3, "09:00", "17:00", -360, 2880},
    // Narrow base-hour: 240 twips an hour from x 600.
    {"B2x_0900_1730_base8", "frmShiftB2x", 8, 0, "09:00", "17:30", 840, 2040},
    {"B2x_0900_1730_base8_scroll3", "frmShiftB2x", 8, 3, "09:00", "17:30", 120, 2040},
    {"B2x_e0100_0500_base8", "frmShiftB2x", 8, 0, "e01:00", "05:00", 4680, 960},
    {"B2x_2200_0200_base8", "frmShiftB2x", 8, 0, "22:00", "02:00", 3960, 960},
    {"C2x_e0130_base8", "frmShiftC2x", 8, 0, "e01:30", "02:00", 4800, 120},
    {"C2x_new_row_base8", "frmShiftC2x", 8, 0, "00:00", "00:00", 4440, 0},
    {"D2x_0900_1700_base8", "frmShiftD2x", 8, 0, "09:00", "17:00", 840, 1920},
    {"D2x_e0130_0500_base8", "frmShiftD2x", 8, 0, "e01:30", "05:00", 4800, 840},
    // Wide base-hour, other families.
    {"C3x_e0130_0600_base8", "frmShiftC3x", 8, 0, "e01:30", "06:00", 6660, 1620},
    {"C3x_2200_0600_base8", "frmShiftC3x", 8, 0, "22:00", "06:00", 5400, 2880},
    {"D3x_0830_1700_base8", "frmShiftD3x", 8, 0, "08:30", "17:00", 540, 3060},
    {"D3x_e0200_0600_base8", "frmShiftD3x", 8, 0, "e02:00", "06:00", 6840, 1440},
    // The fixed 0-24 axis: 536 twips an hour from x 620, whatever the base hour.
    {"B3z_0900_1730", "frmShiftB3z", 8, 0, "09:00", "17:30", 5444, 4556},
    {"B3z_0910_1700", "frmShiftB3z", 0, 0, "09:10", "17:00", 5533.33, 4198.67},
    {"B3z_2200_0600", "frmShiftB3z", 0, 0, "22:00", "06:00", 12412, 4288},
    {"B3z_marked_start_read_at_clock_hour", "frmShiftB3z", 0, 0, "e03:00", "05:00", 2228, 1072},
    {"B3z_spinner_2400_start", "frmShiftB3z", 0, 0, "24:00", "24:00", 13484, 0},
    {"C3z_0800_1700", "frmShiftC3z", 0, 0, "08:00", "17:00", 4908, 4824},
    {"D3z_0830_1700", "frmShiftD3z", 0, 0, "08:30", "17:00", 5176, 4556},
    {"D3z_2200_0200", "frmShiftD3z", 0, 0, "22:00", "02:00", 12412, 2144},
    // Scrolling 0-24 axes: the value counts back, the first hour is 24 - v.
    {"B1z_0930_v17", "frmShiftB1z", 0, 17, "09:30", "10:00", 1960, 268},
    {"B1z_0930_v24", "frmShiftB1z", 0, 24, "09:30", "10:00", 5712, 268},
    {"B1z_0500_v17_left_of_chart", "frmShiftB1z", 0, 17, "05:00", "06:00", -452, 536},
    {"B1z_0930_v18_one_hour_right", "frmShiftB1z", 0, 18, "09:30", "10:00", 2496, 268},
    {"B2z_0930_v17", "frmShiftB2z", 0, 17, "09:30", "10:00", 1960, 268},
    {"B2z_0930_v24", "frmShiftB2z", 0, 24, "09:30", "10:00", 5712, 268},
    {"B2z_0930_v12", "frmShiftB2z", 0, 12, "09:30", "10:00", -720, 268},
    {"B2z_0900_1730_v17", "frmShiftB2z", 0, 17, "09:00", "17:30", 1692, 4556},
    {"C2z_0900_1700_v24", "frmShiftC2z", 0, 24, "09:00", "17:00", 5444, 4288},
    {"C2z_0630_v17", "frmShiftC2z", 0, 17, "06:30", "07:00", 352, 268},
    {"C2z_2200_2400_v12", "frmShiftC2z", 0, 12, "22:00", "24:00", 5980, 1072},
    {"D2z_0930_1800_v17", "frmShiftD2z", 0, 17, "09:30", "18:00", 1960, 4556},
    {"D2z_0930_v24", "frmShiftD2z", 0, 24, "09:30", "18:00", 5712, 4556},
    {"D2z_1100_v12", "frmShiftD2z", 0, 12, "11:00", "12:00", 84, 536},
    {"D2z_2400_v12", "frmShiftD2z", 0, 12, "24:00", "24:00", 7052, 0},
    // The day views: 240 twips an hour from x 270.
    {"CalenX_e0200_0600_base5", "frmCalenSplashX", 5, 0, "e02:00", "06:00", 5310, 960},
    {"CalenX_2200_0300_base5", "frmCalenSplashX", 5, 0, "22:00", "03:00", 4350, 1200},
    {"CalenZ_2300_0700_base5", "frmCalenSplashZ", 5, 0, "23:00", "07:00", 4590, 1920},
    // The main window's today timeline: from x 300.
    {"Today_0900_1730_base0", "frmAMain", 0, 0, "09:00", "17:30", 2460, 2040},
    {"Today_e0100_0400_base5", "frmAMain", 5, 0, "e01:00", "04:00", 5100, 720},
    {"Today_2200_0600_base0", "frmAMain", 0, 0, "22:00", "06:00", 5580, 1920},
    // A marked start whose end clock time is before the start's: the end is
    // the next morning, not a negative width.
    {"B3x_e0700_0600_base8_end_next_day", "frmShiftB3x", 8, 0, "e07:00", "06:00", 8640, 8280},
};

class BarGeometryTest : public ::testing::TestWithParam<BarCase> {};

// Runs each row through both routes to a left edge, BarGeometry and TimeTextToX, so the two cannot
// drift apart in how they read a marker or an early morning time.
TEST_P(BarGeometryTest, LeftAndWidth)
{
    const BarCase& c = GetParam();
    const LayoutProfile& p = Profile(c.form);
    const auto bar = BarGeometry(p.Frame(c.baseHour, c.scroll), QString::fromLatin1(c.start),
                                 QString::fromLatin1(c.end));
    // Has to be an ASSERT: the lines below dereference the optional, which must not happen when a
    // time failed to read.
    ASSERT_TRUE(bar.has_value());
    // The tolerance is for starts that are no round part of an hour: 09:10 on the 536 pitch is 620
    // + 9.1667 * 536 = 5533.333..., which the table gives to two decimals.
    EXPECT_NEAR(bar->left, c.left, 0.01);
    EXPECT_NEAR(bar->width, c.width, 0.01);
    const auto x = TimeTextToX(p.Frame(c.baseHour, c.scroll), QString::fromLatin1(c.start));
    ASSERT_TRUE(x.has_value());
    EXPECT_NEAR(*x, c.left, 0.01);
}

// The lambda names each case after its label instead of gtest's running index, so a failure or a
// filter still points to the same row when rows are added above it.
INSTANTIATE_TEST_SUITE_P(Examples, BarGeometryTest, ::testing::ValuesIn(kBars),
                         [](const auto& info) { return std::string(info.param.label); });

// Walks the whole list of layouts, so a newly added one is covered without a new table row.
TEST(BarGeometry, OneLengthRuleOnEveryAxis)
{
    // A bar runs from its start to its end on every layout, whatever the
    // row's worked hours or break: 09:10 to 17:00 is 7 h 50 min long.
    for (const LayoutProfile& p : AllLayoutProfiles()) {
        // A layout without a chart has no bars to measure, so it is passed over.
        if (!p.Has(ProfileControl::Chart))
            continue;
        SCOPED_TRACE(p.formName.toStdString());
        // Base hour 8 lies before 09:10, so no time here rolls over to the next day. The scroll
        // value does not matter to a width, since it shifts both ends alike.
        const auto bar = BarGeometry(p.Frame(8, p.scroll.initial), u"09:10", u"17:00");
        ASSERT_TRUE(bar.has_value());
        // Only the pitch may change the result: on a 360 pitch the bar is 7.8333 * 360 = 2820
        // wide, on a 240 pitch 1880.
        EXPECT_NEAR(bar->width, (17.0 - (9 + 10 / 60.0)) * p.axis.pitch, 0.01);
    }
}

// Covers the ways a text can fail: no colon, a minute part that is not two digits, stray letters,
// a doubled marker, and an hour or minute out of range. One unreadable end is enough to lose the
// bar, so each text is tried as the start and as the end beside a good partner. Note that 24:00 is
// no failure; the table above expects a bar for it.
TEST(BarGeometry, UnreadableTimesGiveNoBar)
{
    const AxisFrame f = Profile("frmShiftB3x").Frame(8, 0);
    for (const char* bad : {"", "0", "abc", "9", "09:3", "09:300", "25x:00", "ee01:00", "99:00", "12:60"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(BarGeometry(f, QString::fromLatin1(bad), u"17:00").has_value());
        EXPECT_FALSE(BarGeometry(f, u"09:00", QString::fromLatin1(bad)).has_value());
    }
}

// The marker is reported beside the clock hour and not added into it: e01:30 reads as hour 1 with
// marked set, not as hour 25. The axis decides later whether the marker means 24 more hours, which
// the base-hour layouts do and the 0-24 layouts do not.
TEST(ReadChartTime, Forms)
{
    const auto t = ReadChartTime(u"e01:30");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->marked);
    EXPECT_EQ(t->hour, 1);
    EXPECT_EQ(t->minute, 30);
    const auto u = ReadChartTime(u"9:05");
    ASSERT_TRUE(u);
    EXPECT_FALSE(u->marked);
    EXPECT_DOUBLE_EQ(u->Hours(), 9 + 5 / 60.0);
}

// Hour <-> x and the hit test --------------------------------------------------

TEST(Axis, HourToXAndBack)
{
    struct Case {
        const char* form;
        int base, scroll;
        // The hour is continuous, so values above 24 belong to the next morning: at base hour 8,
        // hour 32 is 08:00 a day later, at 360 + 24 * 360 = 9000.
        double hour, x;
    };
    const Case cases[] = {
        {"frmShiftB3x", 5, 0, 9.0, 1800},       // 09:00, base hour 5, wide profile
        {"frmShiftB3x", 8, 0, 32.0, 9000},
        {"frmShiftB1x", 8, 3, 11.0, 360},
        {"frmShiftB2x", 8, 0, 8.0, 600},
        {"frmShiftB3z", 8, 0, 12.0, 7052},
        {"frmShiftB3z", 8, 0, 24.0, 13484},
        {"frmShiftB1z", 0, 17, 7.0, 620},
        {"frmCalenSplashX", 5, 0, 29.0, 6030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const AxisFrame f = Profile(c.form).Frame(c.base, c.scroll);
        // Both directions are checked on the same pair, so the two functions must stay exact
        // inverses. With first hour 11, hour 11 lands on the origin 360 and x 360 reads back as
        // 11.
        EXPECT_DOUBLE_EQ(HourToX(f, c.hour), c.x);
        EXPECT_DOUBLE_EQ(XToHour(f, c.x), c.hour);
    }
}

// Frame itself limits the scroll value, so callers may pass one remembered from another layout.
// Scroll 5 is raised to 17, giving 24 - 17 = 7; scroll 10 is lowered to 7, giving 8 + 7 = 15; a
// layout without scrolling drops the value and stays on its base hour.
TEST(Axis, ScrollIsClampedToTheProfileRange)
{
    EXPECT_EQ(Profile("frmShiftB1z").Frame(0, 5).firstHour, 7);    // 5 is below 17: taken as 17
    EXPECT_EQ(Profile("frmShiftB1x").Frame(8, 10).firstHour, 15);  // 10 is above 7
    EXPECT_EQ(Profile("frmShiftB3x").Frame(8, 4).firstHour, 8);    // no scroll at all
}

// The spinner starts at the first hour in view: base hour plus scroll on a base-hour axis, 24
// minus scroll on a scrolling 0-24 axis, and 0 on the fixed one, where the base hour of 8 has no
// effect.
TEST(Axis, SpinnerFirstHour)
{
    EXPECT_EQ(Profile("frmShiftB3x").SpinnerFirstHour(8, 0), 8);
    EXPECT_EQ(Profile("frmShiftB1x").SpinnerFirstHour(8, 3), 11);
    EXPECT_EQ(Profile("frmShiftB1z").SpinnerFirstHour(8, 17), 7);
    EXPECT_EQ(Profile("frmShiftB2z").SpinnerFirstHour(8, 12), 12);
    EXPECT_EQ(Profile("frmShiftB3z").SpinnerFirstHour(8, 0), 0);
}

// Rows are 360 apart: bar 19 stands at 460 + 19 * 360 = 7300 and its row line at 720 + 19 * 360 =
// 7560.
TEST(Rows, DailyChartRows)
{
    const RowLayout& r = Profile("frmShiftB3x").rows;
    EXPECT_EQ(BarTop(r, 0), 460);
    EXPECT_EQ(BarTop(r, 19), 7300);
    EXPECT_EQ(RowLineY(r, 0), 720);
    EXPECT_EQ(RowLineY(r, 19), 7560);
    // Hour lines reach below the last row: 360 * (n + 1), at least 720.
    EXPECT_EQ(HourLineBottom(r, 0), 720);
    // The argument is the number of rows, not a slot: five rows give 360 * 6 = 2160, one row's
    // height past the last of them.
    EXPECT_EQ(HourLineBottom(r, 5), 2160);
    EXPECT_EQ(HourLineBottom(r, 25), 9360);
    EXPECT_EQ(HourLineBottom(Profile("frmShiftB2z").rows, 18), 6840);
    // The rectangle takes its left and width from the span and its top from the slot, 460 + 2 *
    // 360 = 1180. The hours 9 and 17.5 in the span play no part in it.
    const QRectF bar = BarRect(r, 2, BarSpan{720, 3060, 9, 17.5});
    EXPECT_EQ(bar, QRectF(720, 1180, 3060, 270));
}

// In these views the caller subtracts the scroll from the slot and passes the row on screen.
// BarTop must therefore accept negative rows and not clamp them, so that a bar scrolled off the
// top gets a place above the chart.
TEST(Rows, RowsThatScrollInsideTheChart)
{
    // Slot 19 of the day editor at scroll 13, of the status view at 10.
    EXPECT_EQ(BarTop(Profile("frmCalenSplashX").rows, 19 - 13), 2750);
    EXPECT_EQ(BarTop(Profile("frmCalenSplashZ").rows, 19 - 10), 3830);
    // The today panel's bar 0 at scroll 15: rows top -5050, bar 120 below it.
    EXPECT_EQ(BarTop(Profile("frmAMain").rows, 0 - 15), -4930);
}

// A band includes its top edge and excludes its bottom one: y 719 is still slot 0 and 720 is slot
// 1. With 20 slots from y 360 the bands end at 360 + 20 * 360 = 7560, with 15 at 5760. Outside
// them the slot is -1, but the hour is still worked out from x, so callers must check the slot
// before using it as an index.
TEST(HitTest, Table)
{
    struct Case {
        const char* label;
        const char* form;
        int base;
        double x, y;
        int slot;
        double hour;
    };
    const Case cases[] = {
        {"first band top", "frmShiftB3x", 8, 720, 360, 0, 9.0},
        {"first band bottom", "frmShiftB3x", 8, 900, 719, 0, 9.5},
        {"second band", "frmShiftB3x", 8, 360, 720, 1, 8.0},
        {"above the rows", "frmShiftB3x", 8, 360, 359, -1, 8.0},
        {"last slot", "frmShiftB3x", 8, 360, 7559, 19, 8.0},
        {"below the last slot", "frmShiftB3x", 8, 360, 7560, -1, 8.0},
        {"narrow last slot", "frmShiftB2x", 8, 600, 5759, 14, 8.0},
        {"narrow below", "frmShiftB2x", 8, 600, 5760, -1, 8.0},
        {"day axis", "frmShiftB3z", 8, 7052, 500, 0, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const LayoutProfile& p = Profile(c.form);
        const ChartHit h = HitTest(p.Frame(c.base, p.scroll.initial), p.rows, QPointF(c.x, c.y));
        EXPECT_EQ(h.slot, c.slot);
        EXPECT_DOUBLE_EQ(h.hour, c.hour);
    }
}

// Captions and hour lines ------------------------------------------------------

QStringList CaptionTexts(const char* form, int base, int scroll)
{
    // Returns the texts alone, in axis order, so that tests on wording need not repeat the
    // positions.
    const LayoutProfile& p = Profile(form);
    QStringList out;
    for (const HourCaption& c : AxisCaptions(p.axis, p.Frame(base, scroll)))
        out << c.text;
    return out;
}

// Builds the expected captions from plain numbers. The hours are written as they should appear,
// already wrapped past 24, so the list does not repeat the rule it checks.
QStringList Numbers(std::initializer_list<int> hours, const char* suffix = "")
{
    QStringList out;
    for (int h : hours)
        out << QString::number(h) + QString::fromLatin1(suffix);
    return out;
}

// There are 33 captions, from the base hour to 32 hours after it. Hour 24 is shown as 24 and the
// count restarts at 1, so base hour 8 gives 8 to 24 and then 1 to 16, while base hour 12 ends on
// 44 - 24 = 20.
TEST(Captions, WideBaseHourOnePerHour)
{
    QStringList base8;
    for (int h = 8; h <= 24; ++h)
        base8 << QString::number(h);
    for (int h = 1; h <= 16; ++h)
        base8 << QString::number(h);
    EXPECT_EQ(CaptionTexts("frmShiftB3x", 8, 0), base8);

    const QStringList base0 = CaptionTexts("frmShiftB3x", 0, 0);
    ASSERT_EQ(base0.size(), 33);
    EXPECT_EQ(base0.at(24), u"24");
    EXPECT_EQ(base0.at(25), u"1");
    EXPECT_EQ(base0.last(), u"8");

    const QStringList base12 = CaptionTexts("frmShiftB3x", 12, 0);
    EXPECT_EQ(base12.first(), u"12");
    EXPECT_EQ(base12.at(12), u"24");
    EXPECT_EQ(base12.last(), u"20");

    const LayoutProfile& p = Profile("frmShiftB3x");
    const auto caps = AxisCaptions(p.axis, p.Frame(8, 0));
    EXPECT_EQ(caps.first().x, 360);
    EXPECT_EQ(caps.at(5).x, 2160);
}

// Scrolling moves the captions but neither drops nor renumbers them: index 3 stays base hour + 3,
// and the ones before it get an x left of the chart. Code that draws them has to allow for
// positions out of view.
TEST(Captions, ScrolledCaptionsMoveWithTheAxis)
{
    // Medium base-hour at v 3: the caption of base hour + 3 stands on the first line.
    const LayoutProfile& p = Profile("frmShiftB1x");
    const auto caps = AxisCaptions(p.axis, p.Frame(8, 3));
    EXPECT_EQ(caps.at(3).text, u"11");
    EXPECT_EQ(caps.at(3).x, 360);
    EXPECT_EQ(caps.at(0).x, 360 - 1080);
    // Medium 0-24 at v 17: 7:00 on the first hour (x 620).
    const LayoutProfile& z = Profile("frmShiftB1z");
    const auto zc = AxisCaptions(z.axis, z.Frame(0, 17));
    EXPECT_EQ(zc.at(7).text, u"7:00");
    EXPECT_EQ(zc.at(7).x, 620);
}

// Captions step by three hours and wrap like the hourly ones, so 23 is followed by 26 - 24 = 2.
// The narrow layouts carry 12 of them and the day views 9, which is why the latter end on the hour
// they began with.
TEST(Captions, ThreeHourCaptions)
{
    EXPECT_EQ(CaptionTexts("frmShiftB2x", 8, 0),
              Numbers({8, 11, 14, 17, 20, 23, 2, 5, 8, 11, 14, 17}, ":00"));
    EXPECT_EQ(CaptionTexts("frmShiftB2x", 0, 0), Numbers({0, 3, 6, 9, 12, 15, 18, 21, 24, 3, 6, 9}, ":00"));
    EXPECT_EQ(CaptionTexts("frmCalenSplashX", 5, 0), Numbers({5, 8, 11, 14, 17, 20, 23, 2, 5}, ":00"));
    EXPECT_EQ(CaptionTexts("frmAMain", 12, 0), Numbers({12, 15, 18, 21, 24, 3, 6, 9, 12}, ":00"));
}

TEST(Captions, FixedDayAxis)
{
    // Base hour 8 is passed on purpose: the list must still begin at 0:00.
    const QStringList caps = CaptionTexts("frmShiftB3z", 8, 0);
    ASSERT_EQ(caps.size(), 25);
    EXPECT_EQ(caps.first(), u"0:00");
    EXPECT_EQ(caps.last(), u"24:00");
}

TEST(Captions, WeekdayTemplateLayouts)
{
    // Narrow base-hour: a label every three hours, base hour 12 from 12:00 to 21:00.
    const QStringList narrow12 = CaptionTexts("frmShiftD2x", 12, 0);
    EXPECT_EQ(narrow12.first(), u"12:00");
    EXPECT_EQ(narrow12.last(), u"21:00");
    EXPECT_EQ(CaptionTexts("frmShiftD2x", 0, 0), Numbers({0, 3, 6, 9, 12, 15, 18, 21, 24, 3, 6, 9}, ":00"));
    // Medium and wide base-hour: one caption an hour over 33 hours.
    for (const char* form : {"frmShiftD1x", "frmShiftD3x"}) {
        SCOPED_TRACE(form);
        const QStringList base0 = CaptionTexts(form, 0, 0);
        ASSERT_EQ(base0.size(), 33);
        EXPECT_EQ(base0.at(24), u"24");
        EXPECT_EQ(base0.last(), u"8");
    }
    // Medium base-hour at base hour 12 scrolled to 7: hour 19 on the first line, the last caption 20.
    const LayoutProfile& d1x = Profile("frmShiftD1x");
    // The first hour is 12 + 7 = 19, so index 7 falls on the origin. The last caption is hour 12 +
    // 32 = 44, shown as 20.
    const auto caps = AxisCaptions(d1x.axis, d1x.Frame(12, 7));
    EXPECT_EQ(caps.at(7).text, u"19");
    EXPECT_EQ(caps.at(7).x, 360);
    EXPECT_EQ(caps.last().text, u"20");
    // The 0-24 layouts: 0:00 to 24:00; the narrow one at its first scroll shows 8:00 first.
    for (const char* form : {"frmShiftD1z", "frmShiftD2z", "frmShiftD3z"}) {
        SCOPED_TRACE(form);
        // One base hour and scroll serve all three forms, because neither may change the texts on
        // a 0-24 axis, only where they stand.
        const QStringList day = CaptionTexts(form, 5, 16);
        ASSERT_EQ(day.size(), 25);
        EXPECT_EQ(day.first(), u"0:00");
        EXPECT_EQ(day.last(), u"24:00");
    }
    const LayoutProfile& d2z = Profile("frmShiftD2z");
    EXPECT_EQ(AxisCaptions(d2z.axis, d2z.Frame(0, 16)).at(8).x, 620);
}

// The lines depend on the axis alone, so they stay put while captions and bars scroll beneath
// them. The last one is first + (count - 1) * step, for example 600 + 9 * 720 = 7080. On several
// axes the lines stand 20 or 30 twips left of the hour itself (600 against 620, 240 against 270),
// so they cannot be taken from HourToX.
TEST(HourLines, Table)
{
    struct Case {
        const char* form;
        int count;
        double first, second, last;
    };
    const Case cases[] = {
        {"frmShiftB3x", 33, 360, 720, 11880},
        {"frmShiftB1x", 26, 360, 720, 9360},
        {"frmShiftC1x", 25, 360, 720, 9000},
        {"frmShiftB2x", 10, 600, 1320, 7080},
        {"frmShiftB3z", 25, 600, 1136, 13464},
        {"frmShiftB1z", 18, 600, 1136, 9712},
        {"frmCalenSplashX", 9, 240, 960, 6000},
        {"frmAMain", 9, 280, 1000, 6040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const QList<double> xs = HourLineXs(Profile(c.form).axis);
        ASSERT_EQ(xs.size(), c.count);
        EXPECT_EQ(xs.at(0), c.first);
        EXPECT_EQ(xs.at(1), c.second);
        EXPECT_EQ(xs.last(), c.last);
    }
}

// The label's side depends on whole hours between the base hour and the start, with the minutes
// dropped: from six hours on it goes to the left at 400, before that to 4680. So 16:59 against
// base hour 11 still counts as 5, and 17:00 is the first late start.
TEST(NameLabels, LateStartsOnTheLeft)
{
    const LayoutProfile& editor = Profile("frmCalenSplashX");
    EXPECT_EQ(NameLabelLeft(editor, 16 + 59 / 60.0, 11), 4680);  // 5 whole hours: early
    EXPECT_EQ(NameLabelLeft(editor, 17, 11), 400);
    const LayoutProfile& today = Profile("frmAMain");
    EXPECT_EQ(NameLabelLeft(today, 0, 0), 4680);
    EXPECT_EQ(NameLabelLeft(today, 5 + 59 / 60.0, 0), 4680);
    EXPECT_EQ(NameLabelLeft(today, 6, 0), 400);
    EXPECT_EQ(NameLabelLeft(today, 25, 5), 400);
}

// A bar's text stands whole on its row: from the bar on, moved left only as
// far as the row's end makes it, cut only when the row is narrower than it.
struct LabelPlaceCase {
    const char* what;
    // The text's wanted left edge and full width, then the limits of the free part of the row.
    double start, width, roomLeft, roomRight;
    double left, drawnWidth;
    // True when the text is drawn narrower than its full width; a text that was only moved is not
    // cut.
    bool cut;
};

// The start is first pulled left until the text ends at the right limit, 2000 - 300 = 1700, but
// not past the left limit. A text of 1955 fills the room from 45 to 2000 exactly and is not cut;
// one of 2500 is reduced to that 1955. When the limits cross, as with 500 and 400, the place is
// the left limit with width 0 and counts as cut.
const LabelPlaceCase kLabelPlaces[] = {
    {"fits inside or past its bar", 100, 300, 45, 2000, 100, 300, false},
    {"ends exactly at the row's end", 1700, 300, 45, 2000, 1700, 300, false},
    {"moved left to end at the row's end", 1900, 300, 45, 2000, 1700, 300, false},
    {"bar begins out of view on the left", -500, 300, 45, 2000, 45, 300, false},
    {"moved left up to the row's start", 1900, 1955, 45, 2000, 45, 1955, false},
    {"wider than the whole row: cut to it", 1900, 2500, 45, 2000, 45, 1955, true},
    {"no room at all", 100, 300, 500, 400, 500, 0, true},
    {"a name on the right bounds the row", 100, 300, 45, 350, 50, 300, false},
};

TEST(BarLabels, PlaceTable)
{
    for (const LabelPlaceCase& c : kLabelPlaces) {
        SCOPED_TRACE(c.what);
        const BarLabelPlace place = PlaceBarLabel(c.start, c.width, c.roomLeft, c.roomRight);
        EXPECT_DOUBLE_EQ(place.left, c.left);
        EXPECT_DOUBLE_EQ(place.width, c.drawnWidth);
        EXPECT_EQ(place.cut, c.cut);
        // An uncut label must lie wholly inside its room. This is checked apart from the numbers,
        // so a new row with a wrong expectation is caught too.
        if (!place.cut) {
            EXPECT_GE(place.left, c.roomLeft);
            EXPECT_LE(place.left + place.width, c.roomRight);
        }
    }
}

}  // namespace
}  // namespace divez
