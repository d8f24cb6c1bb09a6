// The table of shift screen layouts, one parameterised table per aspect.
// Each shift form (daily, per-employee, weekday template) has one row in
// every table below; `EveryShiftFormIsInEveryTable` fails when a form is
// missing from one. To add a form: add its profile in layout_profile.cpp
// and one row to each table. Bar left/width examples are in
// axis_geometry_test.cpp (kBars).

#include "chart/layout_profile.h"
#include "chart/spinner_scale.h"
#include "support/fixture.h"

#include <QSet>

#include <gtest/gtest.h>

namespace divez {
namespace {

using C = ProfileControl;

// Looks a form up through `ProfileFor` and hands back a reference to the table's own entry, with
// no copy. The parameterised tests read a profile through this function, so an unknown form name
// shows up here first.
const LayoutProfile& Profile(const char* form)
{
    const LayoutProfile* p = ProfileFor(QString::fromLatin1(form));
    // `ProfileFor` gives null for a name it does not know. Throwing lets GoogleTest report a
    // failed test that carries the form name, where dereferencing null would take down the whole
    // test program.
    if (!p)
        throw std::runtime_error(form);
    return *p;
}

// Short names keep the table rows on one line. `D`, `E` and `W` are also the filter in
// `EveryShiftFormIsInEveryTable`, so they decide which families must have a row in every table.
const auto D = ScreenFamily::Daily;
const auto E = ScreenFamily::Employee;
const auto W = ScreenFamily::WeekdayTemplate;
// On a `B` axis the first hour shown is the base hour plus the scroll value. On a `Z` axis the
// base hour plays no part: the first hour is 24 minus the scroll value, or 0 where there is no
// scroll.
const auto B = AxisKind::BaseHour;
const auto Z = AxisKind::FixedDay;

// Shape: where the chart stands, its axis and its rows ---------------------------

struct ShapeCase {
    const char* form;
    ScreenFamily family;
    // `QRect` takes x, y, width, height in that order, so the last two numbers of a row are a size
    // and not the far corner.
    QRect chart;  // twips on the form
    AxisKind kind;
    int pitch;    // twips per hour
    // Measured from the chart's left edge, not the form's. With origin 360 and pitch 360, the hour
    // two after the first stands at 360 + 2 * 360 = 1080.
    int origin;   // x of the first hour
    // The first line stands on `origin`, so n lines span (n - 1) * `gridStep` hours. 33 lines at
    // step 1 cover 32 hours, and 10 lines at step 3 cover 27.
    int gridLines;
    int gridStep;
    int slotCount;
};
// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing case would be printed as the raw bytes of the struct. The
// other case types below have one for the same reason.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.form; }

// `EveryFormOnceAndNothingElse` takes its expected number of profiles from the length of this
// table, so a profile with a chart needs a row here even when it belongs to none of the three
// shift families.
const ShapeCase kShapes[] = {
    {"frmShiftB3x", D, {5280, 1560, 12255, 7935}, B, 360, 360, 33, 1, 20},
    {"frmShiftB1x", D, {5280, 1560, 9380, 7935}, B, 360, 360, 26, 1, 20},
    {"frmShiftB2x", D, {5040, 1560, 6690, 6135}, B, 240, 600, 10, 3, 15},
    {"frmShiftB3z", D, {4680, 1560, 13890, 7935}, Z, 536, 620, 25, 1, 20},
    {"frmShiftB1z", D, {4680, 1560, 10050, 7935}, Z, 536, 620, 18, 1, 20},
    {"frmShiftB2z", D, {4320, 1560, 7410, 6135}, Z, 536, 620, 13, 1, 15},
    {"frmShiftC1x", E, {5260, 1560, 9380, 7935}, B, 360, 360, 25, 1, 20},
    {"frmShiftC2x", E, {5280, 1560, 6690, 6135}, B, 240, 600, 10, 3, 15},
    {"frmShiftC3x", E, {5260, 1560, 12255, 7935}, B, 360, 360, 33, 1, 20},
    {"frmShiftC1z", E, {4920, 1560, 9810, 7935}, Z, 536, 620, 18, 1, 20},
    {"frmShiftC2z", E, {4320, 1560, 7410, 6135}, Z, 536, 620, 13, 1, 15},
    {"frmShiftC3z", E, {4680, 1560, 13875, 7935}, Z, 536, 620, 25, 1, 20},
    {"frmShiftD1z", W, {4680, 1840, 10050, 7935}, Z, 536, 620, 18, 1, 20},
    {"frmShiftD1x", W, {5280, 1840, 9380, 7935}, B, 360, 360, 26, 1, 20},
    {"frmShiftD2x", W, {4920, 1440, 6690, 6195}, B, 240, 600, 10, 3, 15},
    {"frmShiftD3x", W, {5280, 1840, 12255, 7935}, B, 360, 360, 33, 1, 20},
    {"frmShiftD3z", W, {4680, 1840, 13770, 7935}, Z, 536, 620, 25, 1, 20},
    {"frmShiftD2z", W, {4320, 1440, 7410, 6135}, Z, 536, 620, 13, 1, 15},
    {"frmCalenSplashX", ScreenFamily::DayView, {240, 1200, 6450, 4215}, B, 240, 270, 9, 3, 20},
    {"frmCalenSplashZ", ScreenFamily::DayView, {240, 960, 6450, 4335}, B, 240, 270, 9, 3, 20},
    {"frmAMain", ScreenFamily::TodayPanel, {1080, 1920, 6570, 4215}, B, 240, 300, 9, 3, 20},
    // The work-record chart: its canvas at 3880 (narrow 3720) in a frame beside the grid.
    {"frmShiftA1", ScreenFamily::WorkRecord, {4600, 1440, 13530, 7935}, B, 360, 360, 19, 2, 20},
    {"frmShiftA3", ScreenFamily::WorkRecord, {4600, 1440, 13530, 7935}, B, 360, 360, 19, 2, 20},
    {"frmShiftA2", ScreenFamily::WorkRecord, {3960, 1200, 9765, 6135}, B, 240, 600, 13, 3, 15},
};

class ProfileShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ProfileShape, ChartAxisAndRows)
{
    const ShapeCase& c = GetParam();
    const LayoutProfile& p = Profile(c.form);
    // The profile's own name must equal the key it was found by, because the coverage tests at the
    // end compare `formName` with the names in these tables.
    EXPECT_EQ(p.formName, QString::fromLatin1(c.form));
    EXPECT_EQ(p.family, c.family);
    EXPECT_EQ(p.chartRect, c.chart);
    EXPECT_EQ(p.axis.kind, c.kind);
    EXPECT_EQ(p.axis.pitch, c.pitch);
    EXPECT_EQ(p.axis.origin, c.origin);
    EXPECT_EQ(p.axis.gridLines, c.gridLines);
    EXPECT_EQ(p.axis.gridStep, c.gridStep);
    EXPECT_EQ(p.rows.slotCount, c.slotCount);
    // Row pitch and bar height are the same for all the forms here, so they are constants and not
    // columns. Together they leave 360 - 270 = 90 twips free between one bar and the next.
    EXPECT_EQ(p.rows.pitch, 360);
    EXPECT_EQ(p.rows.barHeight, 270);
    EXPECT_TRUE(p.Has(C::Chart));
}

TEST_P(ProfileShape, TheChartHoldsItsRowsAndStartsOnItsFirstHour)
{
    const LayoutProfile& p = Profile(GetParam().form);
    // The first hour of the axis (at the scroll's first value) lies inside the chart.
    const AxisFrame f = p.Frame(8, p.scroll.initial);
    // At its own first hour an axis gives its origin, whatever the scroll. For frmShiftD2z the
    // initial value 16 makes hour 8 the first, and that hour stands at 620.
    EXPECT_GE(HourToX(f, f.firstHour), 0);
    EXPECT_LT(HourToX(f, f.firstHour), p.chartRect.width());
    // Every bar slot of the shift screens lies within the chart's height.
    if (p.family != ScreenFamily::DayView && p.family != ScreenFamily::TodayPanel) {
        // For frmShiftA1 the last slot ends at 460 + 19 * 360 + 270 = 7570, inside a height of
        // 7935. The two excluded families could not pass: twenty rows need at least 19 * 360 + 270
        // = 7110 twips, and frmCalenSplashX is 4215 high. Their rows scroll inside the chart.
        EXPECT_LE(BarTop(p.rows, p.rows.slotCount - 1) + p.rows.barHeight, p.chartRect.height());
    }
}

// The form name becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there and rejects duplicates, so a table named this way can hold just one row for a
// form.
INSTANTIATE_TEST_SUITE_P(Forms, ProfileShape, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.form); });

// Hour scroll: range, steps, first value, direction --------------------------------

struct ScrollCase {
    const char* form;
    // When this is false the numbers after it are fillers, and the test does not compare them.
    bool present;
    // All in hours. On the `Z` forms that scroll, the minimum is the value that brings 24:00 to
    // the spinner's upper end: frmShiftB1z at 17 starts at hour 7, and its 34 half hours reach 7 +
    // 17 = 24.
    int minimum, maximum, singleStep, pageStep, initial;
    // A larger value shows an earlier hour when this is set: 17 starts the axis at 7:00 and 24
    // starts it at 0:00.
    bool countsBack;  // fixed 0-24 axis: the first hour shown is 24 - value
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.form; }

const ScrollCase kScrolls[] = {
    {"frmShiftB3x", false, 0, 0, 0, 0, 0, false},
    {"frmShiftB1x", true, 0, 7, 1, 1, 0, false},
    {"frmShiftB2x", true, 0, 9, 3, 3, 0, false},
    {"frmShiftB3z", false, 0, 0, 0, 0, 0, false},
    {"frmShiftB1z", true, 17, 24, 1, 2, 17, true},
    {"frmShiftB2z", true, 12, 24, 1, 2, 17, true},
    {"frmShiftC1x", true, 0, 7, 1, 2, 0, false},
    {"frmShiftC2x", true, 0, 9, 3, 3, 0, false},
    {"frmShiftC3x", false, 0, 0, 0, 0, 0, false},
    {"frmShiftC1z", true, 17, 24, 1, 2, 17, true},
    {"frmShiftC2z", true, 12, 24, 1, 2, 17, true},
    {"frmShiftC3z", false, 0, 0, 0, 0, 0, false},
    {"frmShiftD1z", true, 17, 24, 1, 2, 17, true},
    {"frmShiftD1x", true, 0, 7, 1, 1, 0, false},
    {"frmShiftD2x", true, 0, 9, 3, 3, 0, false},
    {"frmShiftD3x", false, 0, 0, 0, 0, 0, false},
    {"frmShiftD3z", false, 0, 0, 0, 0, 0, false},
    {"frmShiftD2z", true, 12, 24, 1, 2, 16, true},
};

class ProfileScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ProfileScroll, RangeAndSteps)
{
    const ScrollCase& c = GetParam();
    const LayoutProfile& p = Profile(c.form);
    EXPECT_EQ(p.scroll.present, c.present);
    // The profile holds this fact twice, as `scroll.present` and as a control flag. Setting only
    // one of them fails here.
    EXPECT_EQ(p.Has(C::AxisScroll), c.present);
    // Every scrolling shift screen shares its position through the settings store.
    EXPECT_EQ(p.Has(C::ScrollRemembered), c.present);
    // Stops before the fillers are compared, and before the range checks below, which mean nothing
    // for a form without a scroll.
    if (!c.present)
        return;
    EXPECT_EQ(p.scroll.minimum, c.minimum);
    EXPECT_EQ(p.scroll.maximum, c.maximum);
    EXPECT_EQ(p.scroll.singleStep, c.singleStep);
    EXPECT_EQ(p.scroll.pageStep, c.pageStep);
    EXPECT_EQ(p.scroll.initial, c.initial);
    EXPECT_EQ(p.scroll.countsBack, c.countsBack);
    // A value outside the range (another screen's) is taken as the nearest end.
    EXPECT_EQ(p.Frame(8, c.maximum + 5).firstHour, p.Frame(8, c.maximum).firstHour);
    // The lower end matters for a value carried over from another form. frmShiftB2z starts at 12,
    // so a value of 7 is read as 12 and the axis begins at hour 12, not at 17.
    EXPECT_EQ(p.Frame(8, c.minimum - 5).firstHour, p.Frame(8, c.minimum).firstHour);
}

INSTANTIATE_TEST_SUITE_P(Forms, ProfileScroll, ::testing::ValuesIn(kScrolls),
                         [](const auto& info) { return std::string(info.param.form); });

// Time spinner: its range and the times at both ends, base hour 8 ------------------

struct SpinnerRangeCase {
    const char* form;
    // Half hours, so 64 is a span of 32 hours and 34 is one of 17. From base hour 8, value 64 is
    // hour 40, which an end cell shows as 16:00.
    int maximum;      // the spinner runs 0 .. maximum half hours
    int scroll;       // hour scroll value the row is read at
    int firstHour;    // the hour of value 0
    const char* lastEnd;    // what the last value writes into an end cell
    // Lower than `maximum` where the spinner runs past the last start allowed. On a base-hour axis
    // that is half an hour before the base hour comes round again: base 8 gives hour 31.5, so 47
    // with no scroll, and 47 - 2 * 3 = 41 at scroll 3. On a fixed axis it is 23:30, unless the
    // spinner ends sooner, as for frmShiftC1z at scroll 24, which stops at 17:00.
    int startMaximum;       // the last value a start cell may take
    const char* lastStart;  // what that value writes into a start cell
};
void PrintTo(const SpinnerRangeCase& c, std::ostream* os) { *os << c.form; }

const SpinnerRangeCase kSpinnerRanges[] = {
    {"frmShiftB3x", 64, 0, 8, "16:00", 47, "e07:30"},
    {"frmShiftB1x", 48, 0, 8, "08:00", 47, "e07:30"},
    {"frmShiftB2x", 48, 3, 11, "11:00", 41, "e07:30"},
    {"frmShiftB3z", 48, 0, 0, "24:00", 47, "23:30"},
    {"frmShiftB1z", 34, 17, 7, "24:00", 33, "23:30"},
    {"frmShiftB2z", 24, 12, 12, "24:00", 23, "23:30"},
    {"frmShiftC1x", 48, 0, 8, "08:00", 47, "e07:30"},
    {"frmShiftC2x", 48, 0, 8, "08:00", 47, "e07:30"},
    {"frmShiftC3x", 64, 0, 8, "16:00", 47, "e07:30"},
    {"frmShiftC1z", 34, 24, 0, "17:00", 34, "17:00"},
    {"frmShiftC2z", 24, 17, 7, "19:00", 24, "19:00"},
    {"frmShiftC3z", 48, 0, 0, "24:00", 47, "23:30"},
    {"frmShiftD1z", 34, 17, 7, "24:00", 33, "23:30"},
    {"frmShiftD1x", 48, 7, 15, "15:00", 33, "e07:30"},
    {"frmShiftD2x", 48, 0, 8, "08:00", 47, "e07:30"},
    {"frmShiftD3x", 64, 0, 8, "16:00", 47, "e07:30"},
    {"frmShiftD3z", 48, 0, 0, "24:00", 47, "23:30"},
    {"frmShiftD2z", 24, 16, 8, "20:00", 24, "20:00"},
};

class ProfileSpinnerRange : public ::testing::TestWithParam<SpinnerRangeCase> {};

TEST_P(ProfileSpinnerRange, EndsOfTheSpinner)
{
    const SpinnerRangeCase& c = GetParam();
    const LayoutProfile& p = Profile(c.form);
    EXPECT_EQ(p.spinnerMax, c.maximum);
    EXPECT_TRUE(p.Has(C::TimeSpinner));
    const SpinnerScale s = SpinnerScaleOf(p, 8, c.scroll);
    EXPECT_EQ(s.frame.firstHour, c.firstHour);
    // The profile and the spinner scale each offer the first hour. Both must agree, or the spinner
    // would write times for another hour than the one the axis shows.
    EXPECT_EQ(p.SpinnerFirstHour(8, c.scroll), c.firstHour);
    // The two columns may differ at value 0 only by the leading `e` that a start cell carries for
    // the next day.
    EXPECT_EQ(SpinnerTimeOf(s, 0, false), SpinnerTimeOf(s, 0, true).remove(u'e'));
    EXPECT_EQ(SpinnerTimeOf(s, c.maximum, false), QString::fromLatin1(c.lastEnd));
    // The limit depends on the scroll and not only on the form: frmShiftB1z gives 33 at scroll 17,
    // where value 34 is 24:00, while frmShiftC1z gives the full 34 at scroll 24, where value 34 is
    // 17:00.
    EXPECT_EQ(StartSpinnerMaximum(s), c.startMaximum);
    EXPECT_EQ(SpinnerTimeOf(s, c.startMaximum, true), QString::fromLatin1(c.lastStart));
    // No start the spinner can give is the end of the day.
    for (int v = 0; v <= StartSpinnerMaximum(s); ++v)
        EXPECT_NE(SpinnerTimeOf(s, v, true), QStringLiteral("24:00")) << v;
}

INSTANTIATE_TEST_SUITE_P(Forms, ProfileSpinnerRange, ::testing::ValuesIn(kSpinnerRanges),
                         [](const auto& info) { return std::string(info.param.form); });

// Time spinner: worked examples, value -> cell text and cell text -> value --------

struct SpinnerStepCase {
    // These tables hold several rows for one form, so the test name comes from a label that must
    // be unique, not from the form.
    const char* label;
    const char* form;
    // The `Z` rows carry 0 here, but their result does not depend on it: the range table reads the
    // same forms at base hour 8 and finds the first hour from the scroll alone.
    int baseHour;
    int scroll;
    int value;
    // The same value is written differently in the two columns. On frmShiftB3x with base 8, value
    // 32 is midnight: 24:00 as an end, but e00:00 as a start, since a shift may end at the close
    // of a day but begins in the next one.
    bool startColumn;
    const char* text;
};
void PrintTo(const SpinnerStepCase& c, std::ostream* os) { *os << c.label; }

const SpinnerStepCase kSpinnerSteps[] = {
    {"B3z_48_end_2400", "frmShiftB3z", 0, 0, 48, false, "24:00"},
    {"B3z_19_0930", "frmShiftB3z", 0, 0, 19, true, "09:30"},
    {"B1z_v17_right_end_2400", "frmShiftB1z", 0, 17, 34, false, "24:00"},
    {"B1z_v24_left_end_0000", "frmShiftB1z", 0, 24, 0, true, "00:00"},
    {"B2z_v12_24_end_2400", "frmShiftB2z", 0, 12, 24, false, "24:00"},
    {"B2z_v17_0_0700", "frmShiftB2z", 0, 17, 0, true, "07:00"},
    {"B1x_base9_v3_0_1200", "frmShiftB1x", 9, 3, 0, true, "12:00"},
    {"B1x_base8_v0_34_start_marked", "frmShiftB1x", 8, 0, 34, true, "e01:00"},
    {"B1x_base8_v0_34_end_unmarked", "frmShiftB1x", 8, 0, 34, false, "01:00"},
    {"B2x_base8_v9_29_start", "frmShiftB2x", 8, 9, 29, true, "e07:30"},
    {"B3x_base8_32_end_2400", "frmShiftB3x", 8, 0, 32, false, "24:00"},
    {"B3x_base8_32_start_next_morning", "frmShiftB3x", 8, 0, 32, true, "e00:00"},
    {"B3x_base8_0_base_hour", "frmShiftB3x", 8, 0, 0, true, "08:00"},
    {"B3x_base8_3_0930", "frmShiftB3x", 8, 0, 3, true, "09:30"},
    {"B3x_base0_48_end_2400", "frmShiftB3x", 0, 0, 48, false, "24:00"},
};

class SpinnerStep : public ::testing::TestWithParam<SpinnerStepCase> {};

TEST_P(SpinnerStep, ValueToText)
{
    const SpinnerStepCase& c = GetParam();
    const SpinnerScale s = SpinnerScaleOf(Profile(c.form), c.baseHour, c.scroll);
    // The hour behind the text is base + scroll + value / 2 on a base-hour axis. For frmShiftB2x
    // with base 8, scroll 9 and value 29 this is 17 + 14.5 = 31.5, written e07:30 in a start cell.
    EXPECT_EQ(SpinnerTimeOf(s, c.value, c.startColumn), QString::fromLatin1(c.text));
}

INSTANTIATE_TEST_SUITE_P(Examples, SpinnerStep, ::testing::ValuesIn(kSpinnerSteps),
                         [](const auto& info) { return std::string(info.param.label); });

// The way back from cell text to spinner value. It is not an exact inverse: text between two half
// hours is rounded, and text outside the spinner's range is moved to the nearest end.
struct SpinnerSyncCase {
    const char* label;
    const char* form;
    int baseHour;
    int scroll;
    const char* text;
    // Twice the distance in hours from the first hour, with ties going to the even number. At
    // scroll 17 frmShiftB1z starts at 7, so 09:15 is 4.5 and gives 4, while 09:45 is 5.5 and gives
    // 6. On a base-hour axis an unmarked time before the base hour belongs to the next morning:
    // 07:00 with base 8 is (31 - 8) * 2 = 46.
    int value;  // -1: the spinner stays where it is
};
void PrintTo(const SpinnerSyncCase& c, std::ostream* os) { *os << c.label; }

const SpinnerSyncCase kSpinnerSyncs[] = {
    {"B3z_2400_48", "frmShiftB3z", 0, 0, "24:00", 48},
    {"B3z_0015_half_to_even_0", "frmShiftB3z", 0, 0, "00:15", 0},
    {"B3z_0045_half_to_even_2", "frmShiftB3z", 0, 0, "00:45", 2},
    {"B3z_marked_read_at_clock", "frmShiftB3z", 0, 0, "e03:00", 6},
    {"B1z_v17_0600_clamped_0", "frmShiftB1z", 0, 17, "06:00", 0},
    {"B1z_v24_2045_clamped_34", "frmShiftB1z", 0, 24, "20:45", 34},
    {"B1z_v17_0915_4", "frmShiftB1z", 0, 17, "09:15", 4},
    {"B1z_v17_0945_6", "frmShiftB1z", 0, 17, "09:45", 6},
    {"B2z_v17_0600_clamped_0", "frmShiftB2z", 0, 17, "06:00", 0},
    {"B2z_v12_2400_24", "frmShiftB2z", 0, 12, "24:00", 24},
    {"B1x_base8_e0100_34", "frmShiftB1x", 8, 0, "e01:00", 34},
    {"B1x_base8_v3_1730_13", "frmShiftB1x", 8, 3, "17:30", 13},
    {"B1x_base8_0915_2", "frmShiftB1x", 8, 0, "09:15", 2},
    {"B1x_base8_0945_4", "frmShiftB1x", 8, 0, "09:45", 4},
    {"B2x_base8_0700_next_morning_46", "frmShiftB2x", 8, 0, "07:00", 46},
    {"B3x_base8_1730_19", "frmShiftB3x", 8, 0, "17:30", 19},
    {"B3x_base8_0700_next_morning_46", "frmShiftB3x", 8, 0, "07:00", 46},
    {"B3x_base8_empty_stays", "frmShiftB3x", 8, 0, "", -1},
    {"B2z_unreadable_stays", "frmShiftB2z", 0, 17, "junk", -1},
};

class SpinnerSync : public ::testing::TestWithParam<SpinnerSyncCase> {};

TEST_P(SpinnerSync, TextToValue)
{
    const SpinnerSyncCase& c = GetParam();
    const SpinnerScale s = SpinnerScaleOf(Profile(c.form), c.baseHour, c.scroll);
    const std::optional<int> v = SpinnerValueOf(s, QString::fromLatin1(c.text));
    // Real spinner values start at 0, which leaves -1 free to mean that no value is expected.
    // Empty or unreadable text must give an empty optional and not 0, which would move the spinner
    // to the first hour.
    if (c.value < 0)
        EXPECT_FALSE(v.has_value());
    else
        EXPECT_EQ(v, std::optional<int>(c.value));
}

INSTANTIATE_TEST_SUITE_P(Examples, SpinnerSync, ::testing::ValuesIn(kSpinnerSyncs),
                         [](const auto& info) { return std::string(info.param.label); });

// Hour captions: one caption of each form, where it stands ------------------------

struct CaptionCase {
    const char* form;
    int baseHour;
    int scroll;
    // Counted from the start of the whole axis, not from the first hour in view. On frmShiftB1x
    // with base 9, index 17 is hour 26, caption 2, whatever the scroll.
    int index;          // in the order the captions are drawn
    const char* text;
    // Unlike the index, the place does follow the scroll. For that frmShiftB1x row, scroll 7 makes
    // 16 the first hour, so hour 26 stands at 360 + (26 - 16) * 360 = 3960.
    double x;           // twips in the chart
    int count;          // captions drawn for the axis
};
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.form; }

const CaptionCase kCaptions[] = {
    {"frmShiftB3x", 8, 0, 16, "24", 6120, 33},
    {"frmShiftB1x", 9, 7, 17, "2", 3960, 33},
    {"frmShiftB2x", 8, 3, 6, "2:00", 4200, 12},
    {"frmShiftB3z", 0, 0, 12, "12:00", 7052, 25},
    {"frmShiftB1z", 0, 17, 7, "7:00", 620, 25},
    {"frmShiftB2z", 0, 12, 12, "12:00", 620, 25},
    {"frmShiftC1x", 8, 0, 0, "8", 360, 33},
    {"frmShiftC2x", 8, 0, 0, "8:00", 600, 12},
    {"frmShiftC3x", 8, 0, 0, "8", 360, 33},
    {"frmShiftC1z", 0, 24, 0, "0:00", 620, 25},
    {"frmShiftC2z", 0, 24, 0, "0:00", 620, 25},
    {"frmShiftC3z", 0, 0, 0, "0:00", 620, 25},
    {"frmShiftD1z", 0, 24, 0, "0:00", 620, 25},
    {"frmShiftD1x", 8, 0, 0, "8", 360, 33},
    {"frmShiftD2x", 8, 0, 0, "8:00", 600, 12},
    {"frmShiftD3x", 8, 0, 0, "8", 360, 33},
    {"frmShiftD3z", 0, 0, 0, "0:00", 620, 25},
    {"frmShiftD2z", 0, 24, 0, "0:00", 620, 25},
};

class ProfileCaption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(ProfileCaption, TextAndPlace)
{
    const CaptionCase& c = GetParam();
    const LayoutProfile& p = Profile(c.form);
    const QList<HourCaption> caps = AxisCaptions(p.axis, p.Frame(c.baseHour, c.scroll));
    // An assertion, not an expectation, because `at()` below must not be reached with an index
    // past the end of a shorter list.
    ASSERT_EQ(caps.size(), c.count);
    EXPECT_EQ(caps.at(c.index).text, QString::fromLatin1(c.text));
    EXPECT_DOUBLE_EQ(caps.at(c.index).x, c.x);
}

INSTANTIATE_TEST_SUITE_P(Forms, ProfileCaption, ::testing::ValuesIn(kCaptions),
                         [](const auto& info) { return std::string(info.param.form); });

// Controls: what each layout has and has not ---------------------------------------

const ProfileControls kMenusEtc = C::Menus | C::DutyPicker | C::FileLabel | C::NameHint;

struct ControlsCase {
    const char* form;
    // The two sets need not cover all the controls. A flag named in neither is not checked for
    // that form, and an empty set, as for frmShiftD2x, checks nothing on its side.
    ProfileControls present;
    ProfileControls absent;
};
void PrintTo(const ControlsCase& c, std::ostream* os) { *os << c.form; }

const ControlsCase kControls[] = {
    {"frmShiftB3x", kMenusEtc | C::SideLists | C::UnscheduledStaff, C::NarrowButtons | C::EnterAsTab},
    {"frmShiftB1x", kMenusEtc | C::UnscheduledStaff, C::SideLists | C::NarrowButtons | C::EnterAsTab},
    {"frmShiftB2x", C::NarrowButtons,
     C::Menus | C::UnscheduledStaff | C::DutyPicker | C::NameHint | C::FileLabel | C::SideLists | C::EnterAsTab},
    {"frmShiftB3z", kMenusEtc | C::SideLists | C::UnscheduledStaff, C::NarrowButtons},
    {"frmShiftB1z", kMenusEtc | C::UnscheduledStaff, C::SideLists | C::NarrowButtons},
    {"frmShiftB2z", C::NarrowButtons | C::EnterAsTab,
     C::Menus | C::UnscheduledStaff | C::DutyPicker | C::NameHint | C::FileLabel | C::SideLists},
    {"frmShiftC1x", kMenusEtc | C::MailCheck, C::UnscheduledStaff | C::EnterAsTab},
    {"frmShiftC2x", C::NarrowButtons, C::DutyPicker | C::MailCheck | C::EnterAsTab},
    {"frmShiftC3x", kMenusEtc | C::MailCheck, C::NarrowButtons},
    {"frmShiftC1z", kMenusEtc | C::EnterAsTab, C::MailCheck},
    {"frmShiftC2z", C::NarrowButtons | C::EnterAsTab, C::DutyPicker},
    {"frmShiftC3z", kMenusEtc | C::EnterAsTab, C::MailCheck},
    {"frmShiftD1z", C::UnscheduledStaff | C::EnterAsTab, C::Menus},
    {"frmShiftD1x", C::UnscheduledStaff, C::EnterAsTab},
    {"frmShiftD2x", {}, C::UnscheduledStaff | C::NameHint | C::EnterAsTab},
    {"frmShiftD3x", C::NameHint, C::UnscheduledStaff | C::EnterAsTab},
    {"frmShiftD3z", C::UnscheduledStaff | C::EnterAsTab, C::Menus},
    {"frmShiftD2z", C::EnterAsTab, C::UnscheduledStaff},
    {"frmCalenSplashX", C::RowScroll | C::NameLabels | C::UnscheduledStaff, C::TimeSpinner | C::AxisScroll},
    {"frmCalenSplashZ", C::RowScroll | C::NameLabels, C::TimeSpinner | C::UnscheduledStaff},
    {"frmAMain", C::RowScroll | C::NameLabels, C::TimeSpinner},
};

class ProfileControlSet : public ::testing::TestWithParam<ControlsCase> {};

TEST_P(ProfileControlSet, PresentAndAbsent)
{
    const ControlsCase& c = GetParam();
    const LayoutProfile& p = Profile(c.form);
    // Masking with the expected set and comparing with that same set demands all of its flags. A
    // plain test for non-zero would pass with just one of them.
    EXPECT_EQ(p.controls & c.present, c.present);
    EXPECT_EQ(p.controls & c.absent, ProfileControls());
    // Menus and the narrow buttons stand for each other.
    EXPECT_FALSE(p.Has(C::Menus) && p.Has(C::NarrowButtons));
}

INSTANTIATE_TEST_SUITE_P(Forms, ProfileControlSet, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.form); });

// Coverage and the rest of the table -------------------------------------------------

template <class Case, size_t N>
QSet<QString> FormsOf(const Case (&table)[N])
{
    QSet<QString> forms;
    // Works for any case struct with a `form` member; the array length is deduced from the
    // reference, so a table passes without its size.
    for (const Case& c : table)
        forms.insert(QString::fromLatin1(c.form));
    return forms;
}

TEST(Profiles, EveryShiftFormIsInEveryTable)
{
    // Only the tables with one row per form belong here. The spinner examples and the layout
    // choices pick forms freely, so a form may be absent from them.
    const QList<std::pair<const char*, QSet<QString>>> tables = {
        {"kShapes", FormsOf(kShapes)},     {"kScrolls", FormsOf(kScrolls)},
        {"kSpinnerRanges", FormsOf(kSpinnerRanges)}, {"kCaptions", FormsOf(kCaptions)},
        {"kControls", FormsOf(kControls)},
    };
    for (const LayoutProfile& p : AllLayoutProfiles()) {
        // The other families have rows in some tables only. frmShiftA1, for one, is in `kShapes`
        // but not in `kScrolls`, and would fail without this filter.
        if (p.family != D && p.family != E && p.family != W)
            continue;
        for (const auto& [name, forms] : tables)
            EXPECT_TRUE(forms.contains(p.formName)) << p.formName.toStdString() << " has no row in " << name;
    }
}

TEST(Profiles, EveryFormOnceAndNothingElse)
{
    QSet<QString> names;
    for (const LayoutProfile& p : AllLayoutProfiles()) {
        // Checked before the insert, since a set silently drops a repeated name and the count
        // below could not show which form was repeated.
        EXPECT_FALSE(names.contains(p.formName)) << p.formName.toStdString();
        names.insert(p.formName);
    }
    // The chart screens of the shape table plus the chartless basic-shift list.
    EXPECT_EQ(names.size(), int(std::size(kShapes)) + 1);
    for (const ShapeCase& c : kShapes)
        EXPECT_TRUE(names.contains(QString::fromLatin1(c.form))) << c.form;
    // Unknown and empty names both give null. The empty one matters because `ChooseLayoutVariant`
    // answers with an empty string for a family without variants.
    EXPECT_EQ(ProfileFor(u"frmNothing"), nullptr);
    EXPECT_EQ(ProfileFor(u""), nullptr);
}

// The work-record chart: 360 twips an hour from 360 (wide) or 240 from 600
// (narrow); slot i's box at 460 + 360 i, its planned line 20 twips above.
TEST(Profiles, WorkRecordChartGeometry)
{
    const LayoutProfile& middle = Profile("frmShiftA1");
    // With base hour 0, x follows straight from the clock: 360 + 22 * 360 = 8280. The end 02:00
    // lies before the start, so it counts as hour 26, and the width is 4 * 360 = 1440.
    const AxisFrame f = middle.Frame(0, 0);
    // Base hour 0: a 22:00-02:00 shift starts at 8280 and is 1440 wide.
    const auto bar = BarGeometry(f, u"22:00", u"02:00");
    ASSERT_TRUE(bar.has_value());
    EXPECT_DOUBLE_EQ(bar->left, 8280);
    EXPECT_DOUBLE_EQ(bar->width, 1440);
    EXPECT_DOUBLE_EQ(BarTop(middle.rows, 3), 460 + 3 * 360);
    EXPECT_EQ(middle.plannedLineTop, 440);
    // 19 lines leave 18 gaps, and a step of 2 hours at 360 twips makes each gap 720 wide.
    EXPECT_EQ(HourLineXs(middle.axis).last(), 360 + 720 * 18);
    EXPECT_DOUBLE_EQ(HourToX(middle.Frame(5, 0), 5), 360);
    // frmShiftA1 and frmShiftA3 have identical rows in `kShapes`; the picture scroll is a
    // difference between them that the table cannot show.
    EXPECT_TRUE(middle.pictureScroll.present);
    EXPECT_FALSE(Profile("frmShiftA3").pictureScroll.present);
    // Narrow, base hour 8: a marked 01:30 starts at 600 + 17.5 * 240 = 4800.
    const LayoutProfile& narrow = Profile("frmShiftA2");
    EXPECT_DOUBLE_EQ(*TimeTextToX(narrow.Frame(8, 0), u"e01:30"), 4800);
    const auto night = BarGeometry(narrow.Frame(8, 0), u"22:00", u"02:00");
    ASSERT_TRUE(night.has_value());
    // The same four hours as on the wide chart, at 240 twips an hour. Base hour 8 shifts the bar
    // but does not change its width.
    EXPECT_DOUBLE_EQ(night->width, 960);
    EXPECT_EQ(narrow.pageSize, 15);
}

TEST(Profiles, BasicShiftListHasNoChart)
{
    const LayoutProfile* p = ProfileFor(u"frmShiftE");
    // Must stop the test on null, since each check after it goes through the pointer.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->family, ScreenFamily::BasicShift);
    EXPECT_FALSE(p->Has(C::Chart));
    EXPECT_FALSE(p->Has(C::TimeSpinner));
    EXPECT_TRUE(p->Has(C::EnterAsTab));
}

TEST(Profiles, BarTextRules)
{
    EXPECT_EQ(ProfileFor(u"frmShiftB3x")->barText, BarTextStyle::LabelAndTimes);
    EXPECT_FALSE(ProfileFor(u"frmShiftB3x")->showsMarker);
    EXPECT_EQ(ProfileFor(u"frmCalenSplashX")->barText, BarTextStyle::TimesOnly);
    EXPECT_FALSE(ProfileFor(u"frmCalenSplashX")->showsMarker);
    EXPECT_TRUE(ProfileFor(u"frmCalenSplashZ")->showsMarker);
    // `BarColour` gives an unlisted bar on this form `kUnlisted` even when its row is not the
    // current one, where frmShiftB3x gives `kUnassigned`. The `BarColour` table in
    // shift_chart_test.cpp holds both cases.
    EXPECT_TRUE(ProfileFor(u"frmCalenSplashZ")->unlistedYellow);
    EXPECT_FALSE(ProfileFor(u"frmCalenSplashZ")->marksUnlisted);
}

// The layout the main window opens for an axis choice and its own width.
struct ChoiceCase {
    const char* label;
    ScreenFamily family;
    // True for the fixed 0-24 axis, whose forms end in z, and false for the base-hour axis, whose
    // forms end in x.
    bool dayAxis;
    int width;  // twips
    const char* form;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.label; }

// The rows stand on both sides of each limit. Up to 12000 is narrow on either axis, but wide
// begins at 18000 on the base-hour axis and only at 19000 on the day axis, so a width of 18500
// gives the wide form on one and the medium form on the other.
const ChoiceCase kChoices[] = {
    {"Daily_base_12000_narrow", D, false, 12000, "frmShiftB2x"},
    {"Daily_base_12001_medium", D, false, 12001, "frmShiftB1x"},
    {"Daily_base_17999_medium", D, false, 17999, "frmShiftB1x"},
    {"Daily_base_18000_wide", D, false, 18000, "frmShiftB3x"},
    {"Daily_base_18500_wide", D, false, 18500, "frmShiftB3x"},
    {"Daily_day_12000_narrow", D, true, 12000, "frmShiftB2z"},
    {"Daily_day_12001_medium", D, true, 12001, "frmShiftB1z"},
    {"Daily_day_18500_medium", D, true, 18500, "frmShiftB1z"},
    {"Daily_day_18999_medium", D, true, 18999, "frmShiftB1z"},
    {"Daily_day_19000_wide", D, true, 19000, "frmShiftB3z"},
    {"Employee_base_12001_medium", E, false, 12001, "frmShiftC1x"},
    {"Employee_day_5000_narrow", E, true, 5000, "frmShiftC2z"},
    {"Weekday_day_15000_medium", W, true, 15000, "frmShiftD1z"},
    {"Weekday_base_20000_wide", W, false, 20000, "frmShiftD3x"},
    {"Weekday_day_12000_narrow", W, true, 12000, "frmShiftD2z"},
    {"Weekday_day_12001_medium", W, true, 12001, "frmShiftD1z"},
    {"Weekday_day_18999_medium", W, true, 18999, "frmShiftD1z"},
    {"Weekday_day_19000_wide", W, true, 19000, "frmShiftD3z"},
    {"Weekday_base_12000_narrow", W, false, 12000, "frmShiftD2x"},
    {"Weekday_base_17999_medium", W, false, 17999, "frmShiftD1x"},
    {"Weekday_base_18000_wide", W, false, 18000, "frmShiftD3x"},
};

class LayoutChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LayoutChoice, WidthAndAxisPickTheForm)
{
    const ChoiceCase& c = GetParam();
    const QString form = ChooseLayoutVariant(c.family, c.dayAxis, c.width);
    EXPECT_EQ(form, QString::fromLatin1(c.form));
    ASSERT_NE(ProfileFor(form), nullptr);
    // The name alone would not show a profile filed under the wrong family, so the chosen form is
    // looked up and its family compared with the one asked for.
    EXPECT_EQ(ProfileFor(form)->family, c.family);
}

INSTANTIATE_TEST_SUITE_P(Widths, LayoutChoice, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.label); });

// A plain test, listed by GoogleTest under `LayoutChoice`, while the parameterised cases run under
// `Widths/LayoutChoice`. A filter for one does not select the other.
TEST(LayoutChoice, OnlyTheScheduleFamiliesHaveVariants)
{
    // The width is one that gives a schedule family its wide form, so the empty answer comes from
    // the family and not from the size.
    EXPECT_TRUE(ChooseLayoutVariant(ScreenFamily::DayView, false, 20000).isEmpty());
}

}  // namespace
}  // namespace divez
