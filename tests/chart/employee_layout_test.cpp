// The per-employee layouts as data: where a shift's bar stands and how wide
// it is on each axis, what the bar says, the hour captions, and the spinner
// and scroll ranges of each form.
#include "chart/layout_profile.h"
#include "chart/shift_chart.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Has the same name as the struct in the axis geometry tests. The unnamed namespace keeps each one
// private to its own source file, so the two can differ without clashing at link time.
struct BarCase {
    const char* label;
    const char* form;
    int baseHour;
    int scroll;  // the axis scroll value (ignored by the wide forms)
    const char* start;
    const char* end;
    // Many rows below spell the expected value as origin plus hours times pitch, which shows the
    // hour it stands for.
    double left;
    double width;
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.label; }

// Scrolling shifts the left edge and leaves the width alone: 22:00 at base hour 8 moves from 5400
// to 360 + (22 - 10) * 360 = 4680 when scrolled by two. A new row's 00:00 depends on the base
// hour: at 8 it is the coming midnight, 360 + 16 * 360 = 6120, while at 0 it is the start of the
// axis, 360. On the 0-24 axis, scroll 17 puts hour 7 first, so 03:00 stands at 620 - 4 * 536 =
// -1524, out of view but still computed.
const BarCase kBars[] = {
    // Base-hour axis, 360 twips an hour from the base hour.
    {"medium_night_shift", "frmShiftC1x", 8, 0, "22:00", "02:00", 5400, 1440},
    {"medium_night_shift_scrolled_two", "frmShiftC1x", 8, 2, "22:00", "02:00", 4680, 1440},
    {"medium_marked_start", "frmShiftC1x", 8, 0, "e01:30", "06:00", 6660, 1620},
    {"medium_new_row", "frmShiftC1x", 8, 0, "00:00", "00:00", 6120, 0},
    {"medium_new_row_base_zero", "frmShiftC1x", 0, 0, "00:00", "00:00", 360, 0},
    {"medium_one_digit_hour", "frmShiftC1x", 8, 0, "9:30", "17:00", 360 + 1.5 * 360, 7.5 * 360},
    {"wide_night_shift", "frmShiftC3x", 8, 0, "22:00", "06:00", 5400, 2880},
    {"wide_marked_start", "frmShiftC3x", 8, 0, "e01:30", "06:00", 6660, 1620},
    // Narrow base-hour axis, 240 twips an hour from x 600.
    {"narrow_marked_start", "frmShiftC2x", 8, 0, "e01:30", "06:00", 4800, 1080},
    {"narrow_night_shift", "frmShiftC2x", 8, 0, "22:00", "06:00", 3960, 1920},
    {"narrow_night_shift_scrolled_three", "frmShiftC2x", 8, 3, "22:00", "06:00", 3240, 1920},
    {"narrow_new_row", "frmShiftC2x", 8, 0, "00:00", "00:00", 600 + 16 * 240, 0},
    // Fixed 0-24 axis, 536 twips an hour; every bar runs from start to end.
    {"medium_day_left_end", "frmShiftC1z", 0, 24, "00:30", "08:00", 888, 7.5 * 536},
    {"medium_day_opening", "frmShiftC1z", 0, 17, "09:00", "17:00", 620 + 2 * 536, 4288},
    {"medium_day_before_the_view", "frmShiftC1z", 0, 17, "03:00", "09:00", -1524, 3216},
    {"narrow_day_left_end", "frmShiftC2z", 0, 24, "09:00", "17:00", 5444, 4288},
    {"narrow_day_opening", "frmShiftC2z", 0, 17, "06:30", "09:00", 352, 2.5 * 536},
    {"narrow_day_right_end", "frmShiftC2z", 0, 12, "22:00", "24:00", 5980, 1072},
    {"wide_day", "frmShiftC3z", 0, 0, "08:00", "17:00", 4908, 4824},
    {"wide_day_new_row", "frmShiftC3z", 0, 0, "00:00", "00:00", 620, 0},
    {"wide_day_overnight", "frmShiftC3z", 0, 0, "22:00", "06:00", 620 + 22 * 536, 8 * 536},
};

class EmployeeBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(EmployeeBarTest, LeftAndWidth)
{
    const BarCase& c = GetParam();
    const LayoutProfile* p = ProfileFor(QString::fromLatin1(c.form));
    ASSERT_NE(p, nullptr);
    const auto span = BarGeometry(p->Frame(c.baseHour, c.scroll), QString::fromLatin1(c.start),
                                  QString::fromLatin1(c.end));
    ASSERT_TRUE(span.has_value());
    // Compared almost bit for bit, which works because the times in the table are whole or half
    // hours. A start such as 09:10 would need a tolerance or an unrounded expected value.
    EXPECT_DOUBLE_EQ(span->left, c.left);
    EXPECT_DOUBLE_EQ(span->width, c.width);
}

INSTANTIATE_TEST_SUITE_P(Shifts, EmployeeBarTest, ::testing::ValuesIn(kBars),
                         [](const auto& info) { return std::string(info.param.label); });

// Builds the least a bar needs for its text and colour. The remaining members keep their defaults;
// a test that wants the current bar sets that flag itself afterwards.
BarItem Bar(const QString& start, const QString& end, const QString& label, BarKind kind = BarKind::Named)
{
    BarItem b;
    b.start = start;
    b.end = end;
    b.label = label;
    b.kind = kind;
    return b;
}

// The same wording and colours must hold on all six forms, so each expectation carries the form
// name as its failure message. The text is the label, two blanks, then the times.
TEST(EmployeeBars, TextIsTheDateThenTheTimesWithoutMarkerOrBlank)
{
    for (const char* form : {"frmShiftC1x", "frmShiftC2x", "frmShiftC3x", "frmShiftC1z", "frmShiftC2z",
                             "frmShiftC3z"}) {
        const LayoutProfile& p = *ProfileFor(QString::fromLatin1(form));
        BarItem named = Bar(u"22:00"_s, u"02:00"_s, u"04/01 (月)"_s);
        EXPECT_EQ(BarText(p, named), u"04/01 (月)  22:00 - 02:00"_s) << form;
        // The marker is dropped for display only: e01:30 is shown as 01:30, while the item keeps
        // the marked text that the geometry needs.
        BarItem marked = Bar(u"e01:30"_s, u"06:00"_s, u"04/02 (火)"_s);
        EXPECT_EQ(BarText(p, marked), u"04/02 (火)  01:30 - 06:00"_s) << form;
        // An undecided row is told by its colour alone.
        BarItem undecided = Bar(u"09:00"_s, u"17:00"_s, u"04/01 (水)"_s, BarKind::Unassigned);
        EXPECT_EQ(BarText(p, undecided), u"04/01 (水)  09:00 - 17:00"_s) << form;
        EXPECT_EQ(BarColour(p, undecided), chart_colours::kUnassigned) << form;
        // Being current does not hide that a bar is undecided: the two kinds have separate colours
        // for it, so both flags must take part in the choice.
        undecided.current = true;
        EXPECT_EQ(BarColour(p, undecided), chart_colours::kCurrentUnassigned) << form;
        named.current = true;
        EXPECT_EQ(BarColour(p, named), chart_colours::kCurrent) << form;
    }
}

struct CaptionCase {
    const char* label;
    const char* form;
    int baseHour;
    int scroll;
    QStringList texts;   // every caption, left to right
    double firstX;       // x of the first caption's hour
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.label; }

// Builds a run of captions from its first hour, number and step. Hours(8, 12, 3, true) runs from
// 8:00 to 8 + 11 * 3 = 41, shown as 17:00.
QStringList Hours(int first, int count, int step, bool minutes)
{
    QStringList out;
    for (int k = 0; k < count; ++k) {
        const int h = first + k * step;
        // Midnight stays 24 and the hour after it becomes 1. One subtraction is enough while the
        // run stays within 48 hours, as the cases below do.
        const int shown = h <= 24 ? h : h - 24;
        out << QString::number(shown) + (minutes ? u":00"_s : QString());
    }
    return out;
}

class EmployeeCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

// Compares the whole list at once, so a missing, extra or misplaced caption fails, not just a
// wrong first or last one.
TEST_P(EmployeeCaptionTest, CaptionsFollowTheAxis)
{
    const CaptionCase& c = GetParam();
    const LayoutProfile& p = *ProfileFor(QString::fromLatin1(c.form));
    const QList<HourCaption> caps = AxisCaptions(p.axis, p.Frame(c.baseHour, c.scroll));
    QStringList texts;
    for (const HourCaption& h : caps)
        texts << h.text;
    EXPECT_EQ(texts, c.texts);
    // first() must not be called on an empty list, so the test stops here if there are no
    // captions.
    ASSERT_FALSE(caps.isEmpty());
    EXPECT_DOUBLE_EQ(caps.first().x, c.firstX);
}

// The texts depend on the base hour and the axis, the position on the scroll. Base hour 12
// scrolled by 3 still begins with caption 12, now at 360 - 3 * 360 = -720. On the 0-24 axis,
// scroll 20 puts hour 4 first, so 0:00 stands four pitches left of 620.
const CaptionCase kCaptions[] = {
    {"medium_base_8", "frmShiftC1x", 8, 0, Hours(8, 33, 1, false), 360},
    {"medium_base_0", "frmShiftC1x", 0, 0, Hours(0, 33, 1, false), 360},
    {"medium_base_12_scrolled", "frmShiftC1x", 12, 3, Hours(12, 33, 1, false), 360 - 3 * 360},
    {"wide_base_8", "frmShiftC3x", 8, 0, Hours(8, 33, 1, false), 360},
    {"narrow_base_8", "frmShiftC2x", 8, 0, Hours(8, 12, 3, true), 600},
    {"narrow_base_0_scrolled", "frmShiftC2x", 0, 3, Hours(0, 12, 3, true), 600 - 720},
    {"medium_day_opening", "frmShiftC1z", 0, 17, Hours(0, 25, 1, true), 620 - 7 * 536},
    {"medium_day_from_four", "frmShiftC1z", 0, 20, Hours(0, 25, 1, true), 620 - 4 * 536},
    {"narrow_day_right_end", "frmShiftC2z", 0, 12, Hours(0, 25, 1, true), 620 - 12 * 536},
    {"wide_day", "frmShiftC3z", 0, 0, Hours(0, 25, 1, true), 620},
};

INSTANTIATE_TEST_SUITE_P(Axes, EmployeeCaptionTest, ::testing::ValuesIn(kCaptions),
                         [](const auto& info) { return std::string(info.param.label); });

struct RangeCase {
    const char* form;
    // Counted in half hours: 48 covers 24 hours, as the halving in the test shows.
    int spinnerMax;
    bool scrolls;
    // Left at 0 for the forms that do not scroll, where the test does not look at them.
    int scrollMin, scrollMax, initial;
    int rowSlots;
    bool enterAsTab;
    bool narrowButtons;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.form; }

class EmployeeRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(EmployeeRangeTest, SpinnerScrollRowsAndControls)
{
    const RangeCase& c = GetParam();
    const LayoutProfile& p = *ProfileFor(QString::fromLatin1(c.form));
    EXPECT_EQ(p.family, ScreenFamily::Employee);
    EXPECT_EQ(p.spinnerMax, c.spinnerMax);
    EXPECT_EQ(p.scroll.present, c.scrolls);
    // In this family a form remembers its scroll value exactly when it can scroll.
    EXPECT_EQ(p.Has(ProfileControl::ScrollRemembered), c.scrolls);
    if (c.scrolls) {
        EXPECT_EQ(p.scroll.minimum, c.scrollMin);
        EXPECT_EQ(p.scroll.maximum, c.scrollMax);
        EXPECT_EQ(p.scroll.initial, c.initial);
    }
    EXPECT_EQ(p.rows.slotCount, c.rowSlots);
    EXPECT_EQ(p.Has(ProfileControl::EnterAsTab), c.enterAsTab);
    EXPECT_EQ(p.Has(ProfileControl::NarrowButtons), c.narrowButtons);
    // Narrow buttons and menus exclude each other here, so one column of the table settles both.
    EXPECT_EQ(p.Has(ProfileControl::Menus), !c.narrowButtons);
    EXPECT_FALSE(p.marksUnlisted);
    // The spinner spans the hours the chart shows from its first hour.
    const AxisFrame f = p.Frame(0, p.scroll.initial);
    // Takes the hour at the spinner's upper end and asks that it lie no more than one hour's width
    // past the chart's right edge. For the medium 0-24 form that is hour 7 + 17 = 24, at 620 + 17
    // * 536 = 9732.
    EXPECT_LE(HourToX(f, f.firstHour + c.spinnerMax / 2.0), p.chartRect.width() + p.axis.pitch);
}

// On the scrolling 0-24 forms the smallest scroll value shows the latest hours: 17 starts at 7
// with a span of 17 hours, 12 starts at 12 with a span of 12, and both end at 24. A change to
// either a scroll minimum or a spinner maximum has to keep that sum.
const RangeCase kRanges[] = {
    {"frmShiftC1x", 48, true, 0, 7, 0, 20, false, false},
    {"frmShiftC2x", 48, true, 0, 9, 0, 15, false, true},
    {"frmShiftC3x", 64, false, 0, 0, 0, 20, false, false},
    {"frmShiftC1z", 34, true, 17, 24, 17, 20, true, false},
    {"frmShiftC2z", 24, true, 12, 24, 17, 15, true, true},
    {"frmShiftC3z", 48, false, 0, 0, 0, 20, true, false},
};

INSTANTIATE_TEST_SUITE_P(Forms, EmployeeRangeTest, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.form); });

// Tries both sides of each limit. Up to 12000 the narrow form is chosen on either axis. The wide
// form begins at 18000 on the base-hour axis but only at 19000 on the 0-24 axis, so the two limits
// must not be merged into one.
TEST(EmployeeLayouts, TheWindowWidthAndAxisPickTheForm)
{
    const struct {
        bool fixedDay;
        int width;
        const char* form;
    } cases[] = {
        {false, 12000, "frmShiftC2x"}, {false, 12001, "frmShiftC1x"}, {false, 17999, "frmShiftC1x"},
        {false, 18000, "frmShiftC3x"}, {true, 12000, "frmShiftC2z"},  {true, 12001, "frmShiftC1z"},
        {true, 18500, "frmShiftC1z"},  {true, 18999, "frmShiftC1z"},  {true, 19000, "frmShiftC3z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseLayoutVariant(ScreenFamily::Employee, c.fixedDay, c.width), QString::fromLatin1(c.form))
            << c.width;
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// An unreadable start gives an empty result and not an error, which lets a caller leave out that
// bar and go on with the next.
TEST(EmployeeBars, AStartThatDoesNotReadSkipsOnlyItsOwnBar)
{
    const LayoutProfile& p = *ProfileFor(u"frmShiftC1z");
    // Scroll 24 puts hour 0 first, so the marked e03:00 is expected at 620 + 3 * 536 = 2228. Were
    // the marker counted as a day on this axis, the bar would stand at hour 27, beyond its end.
    const AxisFrame f = p.Frame(0, 24);
    // A start marked under another base hour still has its clock time.
    const auto marked = BarGeometry(f, u"e03:00", u"06:00");
    ASSERT_TRUE(marked.has_value());
    EXPECT_DOUBLE_EQ(marked->left, 620 + 3 * 536);
    EXPECT_DOUBLE_EQ(marked->width, 3 * 536);
    EXPECT_FALSE(BarGeometry(f, u"ab", u"06:00").has_value());
    EXPECT_FALSE(BarGeometry(f, u"", u"06:00").has_value());
}

}  // namespace
}  // namespace divez
