/*
 * Converts stored shift times to positions on a chart and positions back to hours and rows. A time
 * text is parsed, moved onto the business day, where hours run on past 24, and then mapped
 * linearly to x through an axis frame that holds the base hour and scroll position. Bars, captions
 * and hit tests of one drawing must use the same frame to agree with each other. The functions
 * keep no state, and unreadable times come back as no value.
 */
#include "chart/axis_geometry.h"

#include <algorithm>
#include <cmath>

namespace divez {

// The scroll value is clamped to its range, and without a scroll it counts as 0. With base hour 8
// and value 3 the first hour is 11; on a day axis that counts back, value 16 gives 24 - 16 = 8.
// The rule for marked starts keeps its default of false, so a caller that wants it sets it on the
// returned frame.
AxisFrame MakeAxisFrame(const AxisLayout& axis, const ScrollLayout& scroll, int baseHour, int scrollValue)
{
    AxisFrame f;
    f.kind = axis.kind;
    f.origin = axis.origin;
    f.pitch = axis.pitch;
    int v = 0;
    if (scroll.present)
        v = qBound(scroll.minimum, scrollValue, scroll.maximum);
    if (axis.kind == AxisKind::FixedDay) {
        f.baseHour = 0;
        f.firstHour = scroll.present && scroll.countsBack ? 24 - v : v;
    } else {
        f.baseHour = baseHour;
        f.firstHour = baseHour + v;
    }
    return f;
}

// With origin and pitch 360 and first hour 8, 9.5 lands at 360 + 1.5 * 360 = 900. Hours before the
// first one give an x left of the origin; nothing is clipped here.
double HourToX(const AxisFrame& frame, double businessHour)
{
    return frame.origin + (businessHour - frame.firstHour) * frame.pitch;
}

double XToHour(const AxisFrame& frame, double x)
{
    return frame.firstHour + (x - frame.origin) / frame.pitch;
}

namespace {

// Accepts one or two ASCII digits only, so signs, inner blanks and full-width digits are refused
// and the number cannot exceed 99.
std::optional<int> Digits(QStringView s)
{
    if (s.isEmpty() || s.size() > 2)
        return std::nullopt;
    int n = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

}  // namespace

std::optional<ChartTime> ReadChartTime(QStringView text)
{
    ChartTime t;
    QStringView s = text.trimmed();
    if (s.startsWith(u'e')) {
        t.marked = true;
        s = s.mid(1);
    }
    const qsizetype colon = s.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const auto h = Digits(s.left(colon));
    // Everything after the first colon must be the minutes, so "9:30:00" is refused, and so is
    // "9:5" by the length check below.
    const auto m = Digits(s.mid(colon + 1));
    // Stored times go up to 24:xx (the spinner can write 24:30); minutes are
    // always two digits.
    if (!h || !m || s.size() - colon - 1 != 2 || *h > 48 || *m > 59)
        return std::nullopt;
    t.hour = *h;
    t.minute = *m;
    return t;
}

// With base hour 8, 01:30 becomes 25.5 with or without the marker. A marked 09:00 stays 9 unless
// the frame sends marked starts to the next day, which makes it 33. The fixed day axis adds
// nothing.
double StartBusinessHour(const AxisFrame& frame, const ChartTime& start)
{
    double h = start.Hours();
    if (frame.kind == AxisKind::BaseHour && (start.hour < frame.baseHour || (frame.markedIsNextDay && start.marked)))
        h += 24;
    return h;
}

std::optional<double> TimeTextToX(const AxisFrame& frame, QStringView startText)
{
    const auto t = ReadChartTime(startText);
    if (!t)
        return std::nullopt;
    return HourToX(frame, StartBusinessHour(frame, *t));
}

std::optional<BarSpan> BarGeometry(const AxisFrame& frame, QStringView startText, QStringView endText)
{
    const auto start = ReadChartTime(startText);
    const auto end = ReadChartTime(endText);
    if (!start || !end)
        return std::nullopt;
    BarSpan b;
    b.startHour = StartBusinessHour(frame, *start);
    // The end carries no marker: it is the first moment at or after the start
    // with its clock time, so a marked start's end lies on the same morning.
    b.endHour = end->Hours();
    // One step is not always enough: a start at 33 with an end of 08:00 goes from 8 over 32 to 56.
    // Equal start and end hours leave a bar of width 0.
    while (b.endHour < b.startHour)
        b.endHour += 24;
    b.left = HourToX(frame, b.startHour);
    b.width = (b.endHour - b.startHour) * frame.pitch;
    return b;
}

double BarTop(const RowLayout& rows, int slot)
{
    return rows.barTop + double(rows.pitch) * slot;
}

QRectF BarRect(const RowLayout& rows, int slot, const BarSpan& span)
{
    return QRectF(span.left, BarTop(rows, slot), span.width, rows.barHeight);
}

BarLabelPlace PlaceBarLabel(double start, double textWidth, double roomLeft, double roomRight)
{
    const double room = std::max(0.0, roomRight - roomLeft);
    if (textWidth > room)
        return {roomLeft, room, true};
    // In a room from 0 to 100, a text of width 30 starting at 90 moves to 70. The inner maximum
    // keeps the left edge inside when the room is empty or inverted.
    double left = std::max(start, roomLeft);
    if (left + textWidth > roomRight)
        left = std::max(roomLeft, roomRight - textWidth);
    return {left, textWidth, false};
}

// For a row from 0 to 500 and a pad of 5, a bar 100 to 200 with a name box 210 to 260 leaves 0 to
// 205; a name box 40 to 90 instead leaves 95 to 500.
BarTextRoom RoomBesideName(double rowLeft, double rowRight, double barLeft, double barRight, double nameLeft,
                           double nameRight, double pad)
{
    BarTextRoom room{rowLeft, rowRight};
    if (nameLeft >= barLeft)
        room.right = std::min(room.right, std::max(nameLeft, barRight) - pad);
    else
        room.left = std::max(room.left, std::min(nameRight, barLeft) + pad);
    return room;
}

double RowLineY(const RowLayout& rows, int k)
{
    return rows.bandTop + double(rows.pitch) * (k + 1);
}

// A day without rows still gets lines one row high.
double HourLineBottom(const RowLayout& rows, int rowCount)
{
    return rows.bandTop + double(rows.pitch) * qMax(1, rowCount);
}

int SlotAtY(const RowLayout& rows, double y)
{
    if (y < rows.bandTop)
        return -1;
    // Bands are divided by the pitch, not the band height, so they neither overlap nor leave gaps,
    // and a y exactly on a border belongs to the lower row: with top and pitch 360, 720 is slot 1.
    const int k = int(std::floor((y - rows.bandTop) / rows.pitch));
    return k < rows.slotCount ? k : -1;
}

ChartHit HitTest(const AxisFrame& frame, const RowLayout& rows, QPointF twips)
{
    return ChartHit{SlotAtY(rows, twips.y()), XToHour(frame, twips.x())};
}

QString HourCaptionText(int businessHour, CaptionStyle style)
{
    // 24 stays 24 (the end of the day); later hours are the next morning's.
    const int shown = businessHour <= 24 ? businessHour : businessHour - 24;
    if (style == CaptionStyle::HourOnly)
        return QString::number(shown);
    return QString::number(shown) + QStringLiteral(":00");
}

QList<HourCaption> AxisCaptions(const AxisLayout& axis, const AxisFrame& frame)
{
    QList<HourCaption> out;
    const int step = qMax(1, axis.captionStep);
    // Counting starts at the base hour, not the first hour shown, so a scrolled axis also returns
    // captions left of the origin. The step is at least 1, as a step of 0 would never end the
    // loop.
    for (int k = 0; k <= axis.captionSpan; k += step) {
        const int h = frame.baseHour + k;
        out.append({HourToX(frame, h), HourCaptionText(h, axis.captionStyle)});
    }
    return out;
}

// Takes the layout and no frame, so the scroll position cannot reach these lines.
QList<double> HourLineXs(const AxisLayout& axis)
{
    QList<double> out;
    out.reserve(axis.gridLines);
    for (int j = 0; j < axis.gridLines; ++j)
        out.append(axis.origin + axis.gridOffset + double(axis.pitch) * axis.gridStep * j);
    return out;
}

}  // namespace divez
