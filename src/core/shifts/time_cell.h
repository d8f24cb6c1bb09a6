#pragma once

#include "core/shifts/hour_options.h"
#include "data/half_width.h"  // ToHalfWidth

#include <QString>

namespace divez {

// The editable cells of a shift row that need more than a recompute.
enum class TimeCellColumn { Start, End, Break };

// What an edit of a time or break cell leaves: the text to store, or a
// refusal with the message the screen shows (the row then keeps its stored
// values and nothing is recomputed).
struct [[nodiscard]] TimeCellResult {
    bool accepted = false;
    QString text;
    QString message;
};

// A time as the user typed it, in the form the time readers take: half-width
// (ToHalfWidth), trimmed, and a time converted with kanji by the input method
// read as hours and minutes: 9時30分 -> 9:30, ９時５分 -> 9:05, 21時 -> 21:00,
// 30分 -> :30. Text with no 時 or 分 comes back half-width and trimmed, so
// what is no time stays no time for the reader to refuse.
QString ToTypedTime(const QString& typed);

// The message of a refused time.
QString BadTimeMessage();   // "時刻に誤りがあります。"
// The message of a refused break.
QString BadBreakMessage();  // "休憩時間に誤りがあります。"

// Turns what the user typed into a time cell into a stored time:
// read as ToTypedTime (so 9時30分 is 09:30), short forms (9, 09, 930, 0930, :30, empty), hours beyond the
// day folded once by 24 (start from 24, end from 25), hours above 24 and
// minutes above 59 refused, a start before the base hour marked with 'e',
// and the grace rounding of the start or end. A break cell is made
// half-width, empty becomes "0", and anything but a whole number of minutes
// from 0 up is refused.
TimeCellResult ParseTimeCell(const QString& typed, TimeCellColumn column,
                             const HourOptions& options);

}  // namespace divez
