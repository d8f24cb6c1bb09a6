#include "chart/layout_profile.h"

#include <cmath>

namespace divez {
namespace {

using C = ProfileControl;

// Axes -------------------------------------------------------------------

// 33 hours from the base hour, one caption and one line per hour.
AxisLayout WideBaseAxis(int lines = 33)
{
    AxisLayout a;
    a.kind = AxisKind::BaseHour;
    a.pitch = 360;
    a.origin = 360;
    a.captionSpan = 32;
    a.captionStep = 1;
    a.captionStyle = CaptionStyle::HourOnly;
    a.gridLines = lines;
    a.gridStep = 1;
    return a;
}

// 240 twips an hour, captions and lines every three hours over 36 hours.
AxisLayout NarrowBaseAxis()
{
    AxisLayout a;
    a.kind = AxisKind::BaseHour;
    a.pitch = 240;
    a.origin = 600;
    a.captionSpan = 33;
    a.captionStep = 3;
    a.captionStyle = CaptionStyle::HourAndMinutes;
    a.gridLines = 10;
    a.gridStep = 3;
    return a;
}

// The fixed 0:00-24:00 axis at 536 twips an hour. The hour lines were hand
// placed about 20 twips left of their hours; drawn here at exactly that offset.
AxisLayout DayAxis(int lines)
{
    AxisLayout a;
    a.kind = AxisKind::FixedDay;
    a.pitch = 536;
    a.origin = 620;
    a.captionSpan = 24;
    a.captionStep = 1;
    a.captionStyle = CaptionStyle::HourAndMinutes;
    a.gridLines = lines;
    a.gridStep = 1;
    a.gridOffset = -20;
    return a;
}

// 24 hours from the base hour at 240 twips an hour, lines every three hours
// (the day views and the today panel).
AxisLayout SmallDayAxis(int origin, int gridOffset)
{
    AxisLayout a;
    a.kind = AxisKind::BaseHour;
    a.pitch = 240;
    a.origin = origin;
    a.captionSpan = 24;
    a.captionStep = 3;
    a.captionStyle = CaptionStyle::HourAndMinutes;
    a.gridLines = 9;
    a.gridStep = 3;
    a.gridOffset = gridOffset;
    return a;
}

// Rows -------------------------------------------------------------------

RowLayout Rows(int slotCount)
{
    RowLayout r;
    r.slotCount = slotCount;
    return r;
}

// Rows that scroll inside the chart: bar i of the rows area at
// barTop + 360 * (i - scroll); the band is centred on the bar.
RowLayout ScrolledRows(int barTop)
{
    RowLayout r;
    r.slotCount = 20;
    r.barTop = barTop;
    r.bandTop = barTop - 45;
    r.bandHeight = 360;
    return r;
}

// Scrolls ----------------------------------------------------------------

ScrollLayout NoScroll() { return {}; }

ScrollLayout Scroll(int min, int max, int single, int page, int initial, bool countsBack = false)
{
    return ScrollLayout{true, min, max, single, page, initial, countsBack};
}

ScrollLayout MediumBaseScroll(int page = 1) { return Scroll(0, 7, 1, page, 0); }
ScrollLayout NarrowBaseScroll() { return Scroll(0, 9, 3, 3, 0); }
ScrollLayout MediumDayScroll() { return Scroll(17, 24, 1, 2, 17, true); }
ScrollLayout NarrowDayScroll(int initial = 17) { return Scroll(12, 24, 1, 2, initial, true); }

// Profiles ---------------------------------------------------------------

LayoutProfile Shift(const char* form, ScreenFamily family, QRect chart, AxisLayout axis, RowLayout rows,
                    ScrollLayout scroll, int spinnerMax, ProfileControls controls)
{
    LayoutProfile p;
    p.formName = QString::fromLatin1(form);
    p.family = family;
    p.chartRect = chart;
    p.axis = axis;
    p.rows = rows;
    p.scroll = scroll;
    p.spinnerMax = spinnerMax;
    p.controls = controls | C::Chart | C::TimeSpinner;
    if (scroll.present)
        p.controls |= C::AxisScroll | C::ScrollRemembered;
    return p;
}

QList<LayoutProfile> BuildProfiles()
{
    const ProfileControls wideDaily =
        C::SideLists | C::UnscheduledStaff | C::Menus | C::DutyPicker | C::FileLabel | C::NameHint;
    const ProfileControls mediumDaily =
        C::UnscheduledStaff | C::Menus | C::DutyPicker | C::FileLabel | C::NameHint;
    const ProfileControls narrow = C::NarrowButtons;
    const ProfileControls employee = C::Menus | C::DutyPicker | C::FileLabel | C::NameHint;

    const auto D = ScreenFamily::Daily;
    const auto E = ScreenFamily::Employee;
    const auto W = ScreenFamily::WeekdayTemplate;

    QList<LayoutProfile> all = {
        // Daily schedule.
        Shift("frmShiftB3x", D, {5280, 1560, 12255, 7935}, WideBaseAxis(), Rows(20), NoScroll(), 64, wideDaily),
        Shift("frmShiftB1x", D, {5280, 1560, 9380, 7935}, WideBaseAxis(26), Rows(20), MediumBaseScroll(), 48,
              mediumDaily),
        Shift("frmShiftB2x", D, {5040, 1560, 6690, 6135}, NarrowBaseAxis(), Rows(15), NarrowBaseScroll(), 48,
              narrow),
        Shift("frmShiftB3z", D, {4680, 1560, 13890, 7935}, DayAxis(25), Rows(20), NoScroll(), 48, wideDaily),
        Shift("frmShiftB1z", D, {4680, 1560, 10050, 7935}, DayAxis(18), Rows(20), MediumDayScroll(), 34,
              mediumDaily),
        Shift("frmShiftB2z", D, {4320, 1560, 7410, 6135}, DayAxis(13), Rows(15), NarrowDayScroll(), 24,
              narrow | C::EnterAsTab),
        // Per-employee schedule. The narrow base-hour chart's place beside
        // its grid is not fixed; it takes the narrow daily chart's top and
        // stands right of the 5160-twip grid.
        Shift("frmShiftC1x", E, {5260, 1560, 9380, 7935}, WideBaseAxis(25), Rows(20), MediumBaseScroll(2), 48,
              employee | C::MailCheck),
        Shift("frmShiftC2x", E, {5280, 1560, 6690, 6135}, NarrowBaseAxis(), Rows(15), NarrowBaseScroll(), 48,
              narrow),
        Shift("frmShiftC3x", E, {5260, 1560, 12255, 7935}, WideBaseAxis(), Rows(20), NoScroll(), 64,
              employee | C::MailCheck),
        Shift("frmShiftC1z", E, {4920, 1560, 9810, 7935}, DayAxis(18), Rows(20), MediumDayScroll(), 34,
              employee | C::EnterAsTab),
        Shift("frmShiftC2z", E, {4320, 1560, 7410, 6135}, DayAxis(13), Rows(15), NarrowDayScroll(), 24,
              narrow | C::EnterAsTab),
        Shift("frmShiftC3z", E, {4680, 1560, 13875, 7935}, DayAxis(25), Rows(20), NoScroll(), 48,
              employee | C::EnterAsTab),
        // Weekday templates.
        Shift("frmShiftD1z", W, {4680, 1840, 10050, 7935}, DayAxis(18), Rows(20), MediumDayScroll(), 34,
              C::UnscheduledStaff | C::NameHint | C::EnterAsTab),
        Shift("frmShiftD1x", W, {5280, 1840, 9380, 7935}, WideBaseAxis(26), Rows(20), MediumBaseScroll(), 48,
              C::UnscheduledStaff | C::NameHint),
        Shift("frmShiftD2x", W, {4920, 1440, 6690, 6195}, NarrowBaseAxis(), Rows(15), NarrowBaseScroll(), 48,
              {}),
        Shift("frmShiftD3x", W, {5280, 1840, 12255, 7935}, WideBaseAxis(), Rows(20), NoScroll(), 64,
              C::NameHint),
        Shift("frmShiftD3z", W, {4680, 1840, 13770, 7935}, DayAxis(25), Rows(20), NoScroll(), 48,
              C::UnscheduledStaff | C::NameHint | C::EnterAsTab),
        // Twenty bar boxes, of which the fifteen above the scroll bar are in view.
        Shift("frmShiftD2z", W, {4320, 1440, 7410, 6135}, DayAxis(13), Rows(15), NarrowDayScroll(16), 24,
              C::EnterAsTab),
    };

    // The per-employee bars are headed by the date: no bar is marked as
    // belonging to someone off the staff list.
    for (LayoutProfile& p : all) {
        if (p.family == ScreenFamily::Employee)
            p.marksUnlisted = false;
    }
    // The name echo box stands 1320 twips left of the time spinner, which
    // starts further left in the strip on the 0-24 axis.
    for (LayoutProfile& p : all) {
        if (p.Has(C::NameHint))
            p.nameEchoRect = QRect(p.axis.kind == AxisKind::FixedDay ? 3360 : 3720, 60, 1215, 300);
    }
    // On the fixed 0-24 axis a bar shows the worked hours and the rounded
    // break, however its clock times run.
    for (LayoutProfile& p : all) {
        if (p.axis.kind == AxisKind::FixedDay)
            p.widthFromHours = true;
    }

    // The basic-shift list has a grid and no chart.
    {
        LayoutProfile p;
        p.formName = QStringLiteral("frmShiftE");
        p.family = ScreenFamily::BasicShift;
        p.controls = C::EnterAsTab;
        p.rows.slotCount = 0;
        all.append(p);
    }

    // The day views: names beside the bars, rows scrolled inside the chart,
    // bars cut at the rows area's right edge (6450).
    {
        LayoutProfile p;
        p.formName = QStringLiteral("frmCalenSplashX");
        p.family = ScreenFamily::DayView;
        p.chartRect = {240, 1200, 6450, 4215};
        p.axis = SmallDayAxis(270, -30);
        p.rows = ScrolledRows(590);
        p.rowScroll = Scroll(0, 13, 1, 1, 0);
        p.controls = C::Chart | C::RowScroll | C::NameLabels | C::UnscheduledStaff;
        p.barText = BarTextStyle::TimesOnly;
        p.gridFullHeight = true;
        p.axisLineY = 0;
        p.names = NameLabelLayout{400, 4680, false, 5775, 5};
        all.append(p);

        p.formName = QStringLiteral("frmCalenSplashZ");
        p.chartRect = {240, 960, 6450, 4335};
        p.rowScroll = Scroll(0, 10, 1, 1, 0);
        p.controls = C::Chart | C::RowScroll | C::NameLabels;
        p.showsMarker = true;
        p.marksUnlisted = false;
        p.unlistedYellow = true;
        p.names = NameLabelLayout{250, 250, true, 5760, 5};
        all.append(p);
    }

    // The work-record table: the chart lies in a frame beside the list grid
    // and moves whole under it; every second hour has a line (every third on
    // the narrow layout).
    {
        const auto workRecord = [](const char* form, QRect frame, int pictureLeft, int width, AxisLayout axis,
                                   int rowSlots, ScrollLayout scroll) {
            LayoutProfile p;
            p.formName = QString::fromLatin1(form);
            p.family = ScreenFamily::WorkRecord;
            p.frameRect = frame;
            p.pictureLeft = pictureLeft;
            p.chartRect = QRect(frame.x() + pictureLeft, frame.y(), width, frame.height());
            p.axis = axis;
            p.rows = Rows(rowSlots);
            p.pageSize = rowSlots;
            p.plannedLineTop = 440;
            p.pictureScroll = scroll;
            p.controls = C::Chart | C::EnterAsTab;
            if (scroll.present)
                p.controls |= C::AxisScroll;
            p.marksUnlisted = false;
            // Bars stand where the list's comparison and the print-out put
            // them: a marked start is the next morning whatever the base hour.
            p.markedIsNextDay = true;
            return p;
        };
        AxisLayout wide = WideBaseAxis(19);
        wide.gridStep = 2;
        AxisLayout narrowAxis = NarrowBaseAxis();
        narrowAxis.gridLines = 13;
        all.append(workRecord("frmShiftA1", {720, 1440, 14175, 7935}, 3880, 13530, wide, 20, Scroll(0, 9, 1, 3, 0)));
        all.append(workRecord("frmShiftA3", {720, 1440, 16575, 7935}, 3880, 13530, wide, 20, NoScroll()));
        all.append(workRecord("frmShiftA2", {240, 1200, 11505, 6135}, 3720, 9765, narrowAxis, 15,
                              Scroll(0, 9, 1, 3, 0)));
    }

    // The main window's today timeline.
    {
        LayoutProfile p;
        p.formName = QStringLiteral("frmAMain");
        p.family = ScreenFamily::TodayPanel;
        p.chartRect = {1080, 1920, 6570, 4215};
        p.axis = SmallDayAxis(300, -20);
        p.rows = ScrolledRows(470);
        p.rowScroll = Scroll(0, 15, 1, 1, 0);
        p.controls = C::Chart | C::RowScroll | C::NameLabels;
        p.barText = BarTextStyle::TimesOnly;
        p.marksUnlisted = false;
        p.gridFullHeight = true;
        p.axisLineY = 0;
        p.names = NameLabelLayout{400, 4680, false, 1815, 5};
        all.append(p);
    }
    return all;
}

}  // namespace

const QList<LayoutProfile>& AllLayoutProfiles()
{
    static const QList<LayoutProfile> profiles = BuildProfiles();
    return profiles;
}

const LayoutProfile* ProfileFor(QStringView formName)
{
    for (const LayoutProfile& p : AllLayoutProfiles()) {
        if (p.formName == formName)
            return &p;
    }
    return nullptr;
}

QString ChooseLayoutVariant(ScreenFamily family, bool fixedDayAxis, int widthTwips)
{
    QChar letter;
    switch (family) {
    case ScreenFamily::Daily: letter = u'B'; break;
    case ScreenFamily::Employee: letter = u'C'; break;
    case ScreenFamily::WeekdayTemplate: letter = u'D'; break;
    default: return {};
    }
    // The main window's default width of 12000 twips is still narrow.
    const int wideFrom = fixedDayAxis ? 19000 : 18000;
    const QChar width = widthTwips >= wideFrom ? u'3' : widthTwips >= 12001 ? u'1' : u'2';
    return QStringLiteral("frmShift") + letter + width + (fixedDayAxis ? u'z' : u'x');
}

double NameLabelLeft(const LayoutProfile& profile, double startBusinessHour, int baseHour)
{
    // Whole hours only: a start at 16:59 with base hour 11 still counts as early.
    const int wholeHours = int(std::floor(startBusinessHour)) - baseHour;
    return wholeHours > profile.names.lateAfterHours ? profile.names.lateLeft : profile.names.earlyLeft;
}

}  // namespace divez
