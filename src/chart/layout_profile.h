#pragma once

// One LayoutProfile per shift screen form: the chart's axis and rows, the
// scroll and spinner ranges and the optional controls. The screens are three
// families on one base; everything that differs between their width classes
// and axes is data in this table, not code.

#include "chart/axis_geometry.h"

#include <QFlags>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringView>

namespace divez {

enum class ScreenFamily {
    Daily,            // one date, the grid beside the chart
    Employee,         // one employee over a period
    WeekdayTemplate,  // the weekday key dates
    BasicShift,       // the basic-shift list (no chart)
    DayView,          // the one-day pop-up editor and status view
    TodayPanel,       // the main window's today timeline
    WorkRecord,       // the work-record table: actual boxes and planned lines
};

enum class ProfileControl : unsigned {
    Chart = 1u << 0,
    TimeSpinner = 1u << 1,
    AxisScroll = 1u << 2,          // horizontal scroll of the hours
    ScrollRemembered = 1u << 3,    // its position is kept in the settings store
    RowScroll = 1u << 4,           // the chart scrolls its rows itself
    SideLists = 1u << 5,           // today's schedule entries and reservations
    UnscheduledStaff = 1u << 6,    // lstStaff
    Menus = 1u << 7,               // print, mail, weekday table and basic-shift menus
    NarrowButtons = 1u << 8,       // "基本シフト(&S)" and its partner in place of the menus
    DutyPicker = 1u << 9,          // "勤務担当の表示(&C)" with the duty picker and "(&U)"
    FileLabel = 1u << 10,
    NameHint = 1u << 11,           // the name echo box Text21
    MailCheck = 1u << 12,
    EnterAsTab = 1u << 13,
    NameLabels = 1u << 14,         // names beside the bars (day views, today panel)
};
Q_DECLARE_FLAGS(ProfileControls, ProfileControl)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProfileControls)

// What a bar says: the row's label (name or date), two spaces and the times,
// or the times alone when the name stands beside the bar.
enum class BarTextStyle { LabelAndTimes, TimesOnly };

// Where the name beside a bar goes: shifts that start late in the business
// day get it on the left, early ones on the right.
struct NameLabelLayout {
    int lateLeft = 400;        // start more than lateAfterHours whole hours after the base hour
    int earlyLeft = 4680;
    bool earlyAlignRight = false;  // right-aligned in [earlyLeft, earlyLeft + width)
    int width = 1815;
    int lateAfterHours = 5;
};

struct LayoutProfile {
    QString formName;
    ScreenFamily family = ScreenFamily::Daily;
    QRect chartRect;            // the chart area on the form, twips
    AxisLayout axis;
    RowLayout rows;
    ScrollLayout scroll;          // hours (horizontal)
    ScrollLayout rowScroll;       // rows (vertical), day views and today panel
    int spinnerMax = 0;         // the time spinner runs 0 .. spinnerMax half hours
    ProfileControls controls;
    BarTextStyle barText = BarTextStyle::LabelAndTimes;
    bool showsMarker = false;   // the start keeps its "e" in the bar text
    bool markedIsNextDay = false;  // see AxisFrame::markedIsNextDay
    bool marksUnlisted = true;  // a leading space on bars without an active employee
    bool unlistedYellow = false;  // such a bar is light yellow rather than light red
    bool gridFullHeight = false;  // hour lines run the chart's full height
    // A bar is as wide as its worked hours plus its rounded break (the
    // schedule screens on the fixed 0-24 axis), not its clock span.
    bool widthFromHours = false;
    int axisLineY = 360;        // 0: no axis base line
    int captionTop = 120;
    int captionHeight = 255;
    int plannedLineTop = 0;     // y of slot 0's planned-shift line (0: no such lines)
    int pageSize = 0;           // rows a page (the work-record table)
    // The work-record chart moves whole inside its frame, one hour a step
    // (its captions and lines with it); the renderer itself never scrolls it.
    ScrollLayout pictureScroll;
    int pictureLeft = 0;        // the chart's left edge in its frame at scroll 0
    QRect frameRect;            // the frame holding the grid and the chart, on the form
    // The name echo box (NameHint) in the strip above the grid, twips from
    // the strip's left and top edges; the strip starts at the grid's left.
    QRect nameEchoRect;
    NameLabelLayout names;

    bool Has(ProfileControl c) const { return controls.testFlag(c); }
    AxisFrame Frame(int baseHour, int scrollValue) const
    {
        AxisFrame frame = MakeAxisFrame(axis, scroll, baseHour, scrollValue);
        frame.markedIsNextDay = markedIsNextDay;
        return frame;
    }
    // The hour at the chart's origin for a spinner value of 0.
    double SpinnerFirstHour(int baseHour, int scrollValue) const
    {
        return Frame(baseHour, scrollValue).firstHour;
    }
};

// Every profile, in a fixed order.
const QList<LayoutProfile>& AllLayoutProfiles();
// The profile of a form name (for example "frmShiftB3x"); nullptr when the
// name is no shift screen's.
const LayoutProfile* ProfileFor(QStringView formName);

// The form of a shift screen family for the axis choice and the opener's
// window width in twips: wide from 18000 (base-hour axis) or 19000 (0-24
// axis), medium from 12001, narrow below. Daily, Employee and
// WeekdayTemplate only; other families have one form and give "".
QString ChooseLayoutVariant(ScreenFamily family, bool fixedDayAxis, int widthTwips);

// x of the name beside a bar that starts at businessHour.
double NameLabelLeft(const LayoutProfile& profile, double startBusinessHour, int baseHour);

}  // namespace divez
