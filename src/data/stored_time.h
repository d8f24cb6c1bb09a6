#pragma once

#include <QString>

namespace divez {

// A stored time of day: 'hh:mm', or 'ehh:mm' for a start earlier than the
// base hour (it lies on the calendar day after the row's business day).
struct StoredTime {
    int hour = 0;
    int minute = 0;
    bool afterMidnight = false;  // carried the leading 'e'
    bool valid = false;
};

inline constexpr QChar kAfterMidnightMarker = QLatin1Char('e');

// Reads a stored start time: drops the marker, the next two characters are
// the hour and the last two the minute.
StoredTime ReadStoredStart(const QString& text);
// Reads a stored end time: the first two characters are the hour (the first
// one alone when the second is ':'), the last two the minute.
StoredTime ReadStoredEnd(const QString& text);

// 'hh:mm' (with the marker when asked).
QString FormatStoredTime(int hour, int minute, bool afterMidnight = false);

// The text without its marker ("e01:30" -> "01:30").
QString WithoutMarker(const QString& text);

}  // namespace divez
