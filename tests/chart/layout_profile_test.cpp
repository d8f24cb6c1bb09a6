#include "chart/layout_profile.h"
#include "support/fixture.h"

#include <QSet>

#include <gtest/gtest.h>

namespace divez {
namespace {

using C = ProfileControl;

struct ProfileCase {
    const char* form;
    ScreenFamily family;
    QRect chart;
    AxisKind kind;
    int pitch;
    int origin;
    int gridLines;
    int gridStep;
    int slotCount;
    bool scrolls;
    int scrollMin, scrollMax, scrollSingle, scrollPage, scrollInitial;
    bool countsBack;
    int spinnerMax;
    ProfileControls present;  // controls that must be there
    ProfileControls absent;   // controls that must not
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.form; }

const auto D = ScreenFamily::Daily;
const auto E = ScreenFamily::Employee;
const auto W = ScreenFamily::WeekdayTemplate;
const auto B = AxisKind::BaseHour;
const auto Z = AxisKind::FixedDay;

const ProfileControls kMenusEtc = C::Menus | C::DutyPicker | C::FileLabel | C::NameHint;

const ProfileCase kProfiles[] = {
    {"frmShiftB3x", D, {5280, 1560, 12255, 7935}, B, 360, 360, 33, 1, 20, false, 0, 0, 0, 0, 0, false, 64,
     kMenusEtc | C::SideLists | C::UnscheduledStaff, C::AxisScroll | C::ScrollRemembered | C::NarrowButtons},
    {"frmShiftB1x", D, {5280, 1560, 9380, 7935}, B, 360, 360, 26, 1, 20, true, 0, 7, 1, 1, 0, false, 48,
     kMenusEtc | C::UnscheduledStaff | C::AxisScroll | C::ScrollRemembered, C::SideLists},
    {"frmShiftB2x", D, {5040, 1560, 6690, 6135}, B, 240, 600, 10, 3, 15, true, 0, 9, 3, 3, 0, false, 48,
     C::NarrowButtons | C::AxisScroll, C::Menus | C::UnscheduledStaff | C::DutyPicker | C::NameHint | C::EnterAsTab},
    {"frmShiftB3z", D, {4680, 1560, 13890, 7935}, Z, 536, 620, 25, 1, 20, false, 0, 0, 0, 0, 0, false, 48,
     kMenusEtc | C::SideLists | C::UnscheduledStaff, C::AxisScroll},
    {"frmShiftB1z", D, {4680, 1560, 10050, 7935}, Z, 536, 620, 18, 1, 20, true, 17, 24, 1, 2, 17, true, 34,
     kMenusEtc | C::UnscheduledStaff | C::ScrollRemembered, C::SideLists},
    {"frmShiftB2z", D, {4320, 1560, 7410, 6135}, Z, 536, 620, 13, 1, 15, true, 12, 24, 1, 2, 17, true, 24,
     C::NarrowButtons | C::EnterAsTab, C::Menus},
    {"frmShiftC1x", E, {5260, 1560, 9380, 7935}, B, 360, 360, 25, 1, 20, true, 0, 7, 1, 2, 0, false, 48,
     kMenusEtc | C::MailCheck | C::ScrollRemembered, C::UnscheduledStaff | C::EnterAsTab},
    {"frmShiftC2x", E, {5280, 1560, 6690, 6135}, B, 240, 600, 10, 3, 15, true, 0, 9, 3, 3, 0, false, 48,
     C::NarrowButtons, C::DutyPicker | C::MailCheck | C::EnterAsTab},
    {"frmShiftC3x", E, {5260, 1560, 12255, 7935}, B, 360, 360, 33, 1, 20, false, 0, 0, 0, 0, 0, false, 64,
     kMenusEtc | C::MailCheck, C::AxisScroll | C::ScrollRemembered},
    {"frmShiftC1z", E, {4920, 1560, 9810, 7935}, Z, 536, 620, 18, 1, 20, true, 17, 24, 1, 2, 17, true, 34,
     kMenusEtc | C::EnterAsTab, C::MailCheck},
    {"frmShiftC2z", E, {4320, 1560, 7410, 6135}, Z, 536, 620, 13, 1, 15, true, 12, 24, 1, 2, 17, true, 24,
     C::NarrowButtons | C::EnterAsTab, C::DutyPicker},
    {"frmShiftC3z", E, {4680, 1560, 13875, 7935}, Z, 536, 620, 25, 1, 20, false, 0, 0, 0, 0, 0, false, 48,
     kMenusEtc | C::EnterAsTab, C::MailCheck | C::AxisScroll},
    {"frmShiftD1z", W, {4680, 1840, 10050, 7935}, Z, 536, 620, 18, 1, 20, true, 17, 24, 1, 2, 17, true, 34,
     C::UnscheduledStaff | C::EnterAsTab, C::Menus},
    {"frmShiftD1x", W, {5280, 1840, 9380, 7935}, B, 360, 360, 26, 1, 20, true, 0, 7, 1, 1, 0, false, 48,
     C::UnscheduledStaff, C::EnterAsTab},
    {"frmShiftD2x", W, {4920, 1440, 6690, 6195}, B, 240, 600, 10, 3, 15, true, 0, 9, 3, 3, 0, false, 48, {},
     C::UnscheduledStaff | C::NameHint | C::EnterAsTab},
    {"frmShiftD3x", W, {5280, 1840, 12255, 7935}, B, 360, 360, 33, 1, 20, false, 0, 0, 0, 0, 0, false, 64,
     C::NameHint, C::UnscheduledStaff | C::ScrollRemembered | C::EnterAsTab},
    {"frmShiftD3z", W, {4680, 1840, 13770, 7935}, Z, 536, 620, 25, 1, 20, false, 0, 0, 0, 0, 0, false, 48,
     C::UnscheduledStaff | C::EnterAsTab, C::AxisScroll},
    {"frmShiftD2z", W, {4320, 1440, 7410, 6135}, Z, 536, 620, 13, 1, 15, true, 12, 24, 1, 2, 16, true, 24,
     C::EnterAsTab, C::UnscheduledStaff},
    {"frmCalenSplashX", ScreenFamily::DayView, {240, 1200, 6450, 4215}, B, 240, 270, 9, 3, 20, false, 0, 0, 0, 0,
     0, false, 0, C::RowScroll | C::NameLabels | C::UnscheduledStaff, C::TimeSpinner | C::AxisScroll},
    {"frmCalenSplashZ", ScreenFamily::DayView, {240, 960, 6450, 4335}, B, 240, 270, 9, 3, 20, false, 0, 0, 0, 0,
     0, false, 0, C::RowScroll | C::NameLabels, C::TimeSpinner | C::UnscheduledStaff},
    {"frmAMain", ScreenFamily::TodayPanel, {1080, 1920, 6570, 4215}, B, 240, 300, 9, 3, 20, false, 0, 0, 0, 0, 0,
     false, 0, C::RowScroll | C::NameLabels, C::TimeSpinner},
};

class ProfileTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileTest, Geometry)
{
    const ProfileCase& c = GetParam();
    const LayoutProfile* p = ProfileFor(QString::fromLatin1(c.form));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->formName, QString::fromLatin1(c.form));
    EXPECT_EQ(p->family, c.family);
    EXPECT_EQ(p->chartRect, c.chart);
    EXPECT_EQ(p->axis.kind, c.kind);
    EXPECT_EQ(p->axis.pitch, c.pitch);
    EXPECT_EQ(p->axis.origin, c.origin);
    EXPECT_EQ(p->axis.gridLines, c.gridLines);
    EXPECT_EQ(p->axis.gridStep, c.gridStep);
    EXPECT_EQ(p->rows.slotCount, c.slotCount);
    EXPECT_EQ(p->rows.pitch, 360);
    EXPECT_EQ(p->rows.barHeight, 270);
    EXPECT_EQ(p->scroll.present, c.scrolls);
    if (c.scrolls) {
        EXPECT_EQ(p->scroll.minimum, c.scrollMin);
        EXPECT_EQ(p->scroll.maximum, c.scrollMax);
        EXPECT_EQ(p->scroll.singleStep, c.scrollSingle);
        EXPECT_EQ(p->scroll.pageStep, c.scrollPage);
        EXPECT_EQ(p->scroll.initial, c.scrollInitial);
        EXPECT_EQ(p->scroll.countsBack, c.countsBack);
        EXPECT_TRUE(p->Has(C::AxisScroll));
    }
    EXPECT_EQ(p->spinnerMax, c.spinnerMax);
    EXPECT_EQ(p->Has(C::TimeSpinner), c.spinnerMax > 0);
    EXPECT_TRUE(p->Has(C::Chart));
    EXPECT_EQ(p->controls & c.present, c.present);
    EXPECT_EQ(p->controls & c.absent, ProfileControls());
}

TEST_P(ProfileTest, TheChartHoldsItsRowsAndStartsOnItsFirstHour)
{
    const ProfileCase& c = GetParam();
    const LayoutProfile& p = *ProfileFor(QString::fromLatin1(c.form));
    // The first hour of the axis (at scroll's initial value) lies inside the chart.
    const AxisFrame f = p.Frame(8, p.scroll.initial);
    EXPECT_GE(HourToX(f, f.firstHour), 0);
    EXPECT_LT(HourToX(f, f.firstHour), p.chartRect.width());
    // Every bar slot of the shift screens lies within the chart's height.
    if (p.family != ScreenFamily::DayView && p.family != ScreenFamily::TodayPanel) {
        EXPECT_LE(BarTop(p.rows, p.rows.slotCount - 1) + p.rows.barHeight, p.chartRect.height());
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ProfileTest, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.form); });

TEST(Profiles, EveryFormOnceAndNothingElse)
{
    QSet<QString> names;
    for (const LayoutProfile& p : AllLayoutProfiles()) {
        EXPECT_FALSE(names.contains(p.formName)) << p.formName.toStdString();
        names.insert(p.formName);
    }
    // The chart screens of the table above plus the chartless basic-shift list.
    EXPECT_EQ(names.size(), int(std::size(kProfiles)) + 1);
    for (const ProfileCase& c : kProfiles)
        EXPECT_TRUE(names.contains(QString::fromLatin1(c.form))) << c.form;
    EXPECT_EQ(ProfileFor(u"frmNothing"), nullptr);
    EXPECT_EQ(ProfileFor(u""), nullptr);
}

TEST(Profiles, BasicShiftListHasNoChart)
{
    const LayoutProfile* p = ProfileFor(u"frmShiftE");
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
    EXPECT_TRUE(ProfileFor(u"frmCalenSplashZ")->unlistedYellow);
    EXPECT_FALSE(ProfileFor(u"frmCalenSplashZ")->marksUnlisted);
}

TEST(ChooseLayoutVariant, WidthBoundaries)
{
    struct Case {
        ScreenFamily family;
        bool dayAxis;
        int width;
        const char* form;
    };
    const Case cases[] = {
        {ScreenFamily::Daily, false, 12000, "frmShiftB2x"},
        {ScreenFamily::Daily, false, 12001, "frmShiftB1x"},
        {ScreenFamily::Daily, false, 17999, "frmShiftB1x"},
        {ScreenFamily::Daily, false, 18000, "frmShiftB3x"},
        {ScreenFamily::Daily, false, 18500, "frmShiftB3x"},
        {ScreenFamily::Daily, true, 18500, "frmShiftB1z"},
        {ScreenFamily::Daily, true, 18999, "frmShiftB1z"},
        {ScreenFamily::Daily, true, 19000, "frmShiftB3z"},
        {ScreenFamily::Daily, true, 12000, "frmShiftB2z"},
        {ScreenFamily::Employee, false, 12001, "frmShiftC1x"},
        {ScreenFamily::Employee, true, 5000, "frmShiftC2z"},
        {ScreenFamily::WeekdayTemplate, true, 15000, "frmShiftD1z"},
        {ScreenFamily::WeekdayTemplate, false, 20000, "frmShiftD3x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const QString form = ChooseLayoutVariant(c.family, c.dayAxis, c.width);
        EXPECT_EQ(form, QString::fromLatin1(c.form));
        EXPECT_NE(ProfileFor(form), nullptr);
    }
    EXPECT_TRUE(ChooseLayoutVariant(ScreenFamily::DayView, false, 20000).isEmpty());
}

}  // namespace
}  // namespace divez
