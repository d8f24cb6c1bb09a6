/*
 * Moves the minutes of an entered time to a unit mark, with some minutes of grace, and writes the
 * time back as text. RoundTime picks the function for the cell; that function cuts out the hour
 * and minute text and hands both to Rebuild, which looks the minute up in a band table. Text that
 * cannot be read comes back unchanged. An hour carried past 23 is kept as 24 or more.
 */
#include "core/shifts/time_rounding.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Both ends are inclusive. A band whose from is greater than its to matches nothing, which is how
// a table entry drops out for some grace values.
struct Band {
    int from;
    int to;
    int minute;
    bool nextHour;
};

std::optional<RoundedMinute> FirstBand(int m, std::initializer_list<Band> bands)
{
    for (const Band& b : bands) {
        if (m >= b.from && m <= b.to)
            return RoundedMinute{b.minute, b.nextHour};
    }
    return std::nullopt;
}

QString TwoDigits(int n)
{
    return n >= 0 && n < 10 ? u"0"_s + QString::number(n) : QString::number(n);
}

// Shared by both roundings: `hourText` and `minuteText` as taken from the
// time; an unreadable hour or minute leaves the text as it was.
bool Rebuild(const QString& hourText, const QString& minuteText, bool start,
             const HourOptions& options, QString& hourOut, QString& minuteOut)
{
    bool hourOk = false;
    bool minuteOk = false;
    int hour = hourText.toInt(&hourOk);
    int minute = minuteText.toInt(&minuteOk);
    // The outputs are not touched on failure, so callers must return their original text instead
    // of using them.
    if (!hourOk || !minuteOk || hour < 0 || minute < 0)
        return false;
    if (options.graceRounding) {
        // Any unit other than 30 is treated as 15.
        const int unit = options.unitMinutes == 30 ? 30 : 15;
        const auto r = start ? GraceRoundStartMinute(minute, unit, options.roundingGraceMinutes)
                             : GraceRoundEndMinute(minute, unit, options.roundingGraceMinutes);
        // Without a matching band the minute stays as entered. With grace rounding off, this whole
        // step is skipped and only the two-digit form is applied.
        if (r) {
            minute = r->minute;
            if (r->nextHour)
                ++hour;
        }
    }
    hourOut = TwoDigits(hour);
    minuteOut = TwoDigits(minute);
    return true;
}

}  // namespace

// With unit 30 and grace 5, 08:05 becomes 08:00, 08:06 becomes 08:30 and 08:36 becomes 09:00. With
// unit 15, minute 20 still counts as 15, and 21 goes up to 30.
std::optional<RoundedMinute> GraceRoundStartMinute(int m, int unit, int g)
{
    if (unit == 30)
        return FirstBand(m, {{0, g, 0, false}, {g + 1, g + 30, 30, false}, {g + 31, 59, 0, true}});
    return FirstBand(m, {{0, g, 0, false},
                         {g + 1, g + 15, 15, false},
                         {g + 16, g + 30, 30, false},
                         {g + 31, g + 45, 45, false},
                         {g + 46, 59, 0, true}});
}

// With unit 30 and grace 5, 17:24 becomes 17:00, 17:25 becomes 17:30 and 17:55 becomes 18:00. With
// grace 0 the next-hour band is 60 to 59 and so empty, and an end simply rounds down.
std::optional<RoundedMinute> GraceRoundEndMinute(int m, int unit, int g)
{
    // The next-hour band comes first in both tables.
    if (unit == 30)
        return FirstBand(m, {{60 - g, 59, 0, true}, {0, 29 - g, 0, false}, {30 - g, 59 - g, 30, false}});
    return FirstBand(m, {{60 - g, 59, 0, true},
                         {0, 14 - g, 0, false},
                         {15 - g, 29 - g, 15, false},
                         {30 - g, 44 - g, 30, false},
                         {45 - g, 59 - g, 45, false}});
}

QString RoundStartTime(const QString& text, const HourOptions& options)
{
    // The marker shifts the hour text by one character; the minutes are the last two characters
    // either way. With base hour 5, unit 15 and grace 5, e03:55 becomes e04:00, but e04:55 becomes
    // 05:00 without the marker.
    const bool marked = text.startsWith(u'e');
    const QString hourText = marked ? text.mid(1, 2) : text.left(2);
    QString hour, minute;
    if (!Rebuild(hourText, text.right(2), true, options, hour, minute))
        return text;
    // A start lifted to the base hour lies on the business day itself again.
    if (marked && hour.toInt() != options.baseHour)
        return u"e"_s + hour + u':' + minute;
    return hour + u':' + minute;
}

QString RoundEndTime(const QString& text, const HourOptions& options)
{
    QString hour, minute;
    if (!Rebuild(text.left(2), text.right(2), false, options, hour, minute))
        return text;
    return hour + u':' + minute;
}

// The marker is not skipped here: the hour text of e01:00 would be "e0", which is no number, so
// such a text comes back unchanged.
QString RoundStartTimeWide(const QString& text, const HourOptions& options)
{
    QString hour, minute;
    if (!Rebuild(text.left(2), text.right(2), true, options, hour, minute))
        return text;
    return hour + u':' + minute;
}

QString RoundTime(const QString& text, TimeRounding mode, const HourOptions& options)
{
    switch (mode) {
    case TimeRounding::Start: return RoundStartTime(text, options);
    case TimeRounding::WideStart: return RoundStartTimeWide(text, options);
    // Leaves the switch for the return below, so every path returns a value.
    case TimeRounding::End: break;
    }
    return RoundEndTime(text, options);
}

}  // namespace divez
