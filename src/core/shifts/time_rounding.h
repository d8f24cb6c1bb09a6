#pragma once

#include "core/shifts/hour_options.h"

#include <QString>

#include <optional>

namespace divez {

// A minute after the grace rounding; `nextHour` means ":00 of the next hour".
struct RoundedMinute {
    int minute = 0;
    bool nextHour = false;

    bool operator==(const RoundedMinute&) const = default;
};

// The grace rounding of an entered start minute: up to the next unit mark,
// except that a start at most `graceMinutes` after a mark counts from that
// mark. Bands are tried in order; a minute in no band (a grace that leaves a
// gap, a minute outside 0-59) gives no value and stays as it is.
std::optional<RoundedMinute> GraceRoundStartMinute(int minute, int unitMinutes, int graceMinutes);
// The grace rounding of an entered end minute: down to the previous mark,
// except that an end at most `graceMinutes` before a mark counts to that mark.
std::optional<RoundedMinute> GraceRoundEndMinute(int minute, int unitMinutes, int graceMinutes);

// Rounds a start time as the time parsing left it ('hh:mm' or 'ehh:mm')
// while grace rounding is on, and always writes it back with two-digit hour
// and minutes. The hour is carried, never folded (23:55 can become 24:00); a
// marked start lifted to the base hour loses its marker. The time is rebuilt
// from its hour text and its last two characters.
QString RoundStartTime(const QString& text, const HourOptions& options);
// The same for an end time (never marked); 24:57 can become 25:00.
QString RoundEndTime(const QString& text, const HourOptions& options);
// The start rounding of the fixed 0:00-24:00 axis: the same bands, but the
// hour is always the first two characters and no marker is ever written
// (23:55 can become 24:00).
QString RoundStartTimeWide(const QString& text, const HourOptions& options);

// The three roundings of an entered time, for callers that choose by the
// cell and the screen's axis.
enum class TimeRounding { Start, WideStart, End };
QString RoundTime(const QString& text, TimeRounding mode, const HourOptions& options);

}  // namespace divez
