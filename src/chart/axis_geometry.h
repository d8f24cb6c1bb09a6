#pragma once

// Pure geometry of the shift charts, in twips (1440 per inch, 15 per pixel
// at 96 dpi), x to the right and y downwards inside the chart area. Nothing
// here paints or knows a widget, so the screens, the printer and the tests
// share one set of numbers.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <optional>

namespace divez {

inline constexpr double kTwipsPerPixel = 15.0;

// Base-hour axes start at the workplace's BaseHour and run on past midnight
// (25:00, 26:00 ...); the fixed day axis always shows clock hours 0 to 24.
enum class AxisKind { BaseHour, FixedDay };

// How the hour captions read: "8" (one caption per hour on the wide
// base-hour charts) or "8:00".
enum class CaptionStyle { HourOnly, HourAndMinutes };

struct AxisLayout {
    AxisKind kind = AxisKind::BaseHour;
    int pitch = 360;        // twips per hour
    int origin = 360;       // x of the first hour shown
    int captionSpan = 32;   // captions for the hours first .. first + span (unscrolled)
    int captionStep = 1;    // hours between two captions
    CaptionStyle captionStyle = CaptionStyle::HourOnly;
    int gridLines = 33;     // vertical hour lines; they never move with the scroll
    int gridStep = 1;       // hours between two hour lines
    int gridOffset = 0;     // twips between an hour line and the hour it marks
};

// Vertical layout of the bar rows. Row k's click band starts at
// bandTop + pitch*k, its bar at barTop + pitch*k.
struct RowLayout {
    int slotCount = 20;         // bars that can be shown at once
    int pitch = 360;
    int bandTop = 360;
    int bandHeight = 375;
    int barTop = 460;
    int barHeight = 270;
};

// A horizontal scroll of the time axis by whole hours. On the fixed day axis
// the value counts back: the first hour shown is 24 - value.
struct ScrollLayout {
    bool present = false;
    int minimum = 0;
    int maximum = 0;
    int singleStep = 1;
    int pageStep = 1;
    int initial = 0;
    bool countsBack = false;
};

// An axis placed for one base hour and one scroll position.
struct AxisFrame {
    AxisKind kind = AxisKind::BaseHour;
    double origin = 360;
    double pitch = 360;
    int baseHour = 0;       // start hours below it belong to the next day (0 on the day axis)
    int firstHour = 0;      // business-day hour at the origin
    // A marked start lies on the next morning even at or after the base hour,
    // as the work-record comparison counts it (a base hour of 0 included).
    bool markedIsNextDay = false;
};

AxisFrame MakeAxisFrame(const AxisLayout& axis, const ScrollLayout& scroll, int baseHour, int scrollValue);

// Business-day hour (9.5 = 09:30, 25 = 01:00 of the next morning) <-> x.
double HourToX(const AxisFrame& frame, double businessHour);
double XToHour(const AxisFrame& frame, double x);

// A stored time as the chart reads it: "hh:mm", "h:mm", or with the
// after-midnight marker "ehh:mm". Anything else has no place on the axis.
struct ChartTime {
    int hour = 0;
    int minute = 0;
    bool marked = false;
    double Hours() const { return hour + minute / 60.0; }
};
std::optional<ChartTime> ReadChartTime(QStringView text);

// The start's hour on the business day: on a base-hour axis a start before
// the base hour (marked or not) lies on the next morning; with
// markedIsNextDay every marked start does.
double StartBusinessHour(const AxisFrame& frame, const ChartTime& start);
std::optional<double> TimeTextToX(const AxisFrame& frame, QStringView startText);

struct BarSpan {
    double left = 0;
    double width = 0;
    double startHour = 0;   // business-day hours
    double endHour = 0;
};
// Left and width of a shift's bar; an end before the start lies on the next
// day. No value when either time cannot be read.
std::optional<BarSpan> BarGeometry(const AxisFrame& frame, QStringView startText, QStringView endText);

double BarTop(const RowLayout& rows, int slot);
QRectF BarRect(const RowLayout& rows, int slot, const BarSpan& span);
// Where a bar's text stands on its row: from `start` (just inside the
// bar's left end, or the room's left where the bar begins out of view) when
// the room to its right holds it; else moved left, as far as it must and
// never left of the room, so that it stands whole beside or over the bar's
// end. Only a text wider than the whole room is cut, and it then fills the
// room. Any unit, as long as all four agree.
struct BarLabelPlace {
    double left = 0;
    double width = 0;   // the text's width, or the room's when cut
    bool cut = false;
};
BarLabelPlace PlaceBarLabel(double start, double textWidth, double roomLeft, double roomRight);
// The room a bar's text has on a row that runs from `rowLeft` to
// `rowRight`, where the box of the name beside the bar [nameLeft,
// nameRight) stands too: a name never lies under a bar's text, so the room
// ends `pad` before a name box that starts at or right of the bar's left
// end, and begins `pad` after one that starts left of it (at the bar's
// left end at the latest).
struct BarTextRoom {
    double left = 0;
    double right = 0;
};
BarTextRoom RoomBesideName(double rowLeft, double rowRight, double barLeft, double barRight, double nameLeft,
                           double nameRight, double pad);
double RowLineY(const RowLayout& rows, int k);        // the separator under row k
// Lower end of the hour lines for a day of n rows (they reach below the last row).
double HourLineBottom(const RowLayout& rows, int rowCount);
// The row band under y, or -1 above the first band or below the last slot.
int SlotAtY(const RowLayout& rows, double y);

struct ChartHit {
    int slot = -1;          // row band, -1 outside
    double hour = 0;        // business-day hour under the point
};
ChartHit HitTest(const AxisFrame& frame, const RowLayout& rows, QPointF twips);

struct HourCaption {
    double x = 0;           // x of the hour the caption names
    QString text;
};
// Captions from the unscrolled first hour; they move with the axis.
QList<HourCaption> AxisCaptions(const AxisLayout& axis, const AxisFrame& frame);
QString HourCaptionText(int businessHour, CaptionStyle style);

// x of the hour lines, which stay where they are when the axis scrolls.
QList<double> HourLineXs(const AxisLayout& axis);

}  // namespace divez
