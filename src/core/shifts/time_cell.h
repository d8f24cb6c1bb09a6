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

// The message of a refused time.
QString BadTimeMessage();   // "時刻に誤りがあります。"
// The message of a refused break.
QString BadBreakMessage();  // "休憩時間に誤りがあります。"

// Turns what the user typed into a time cell into a stored time:
// half-width, short forms (9, 09, 930, 0930, :30, empty), hours beyond the
// day folded once by 24 (start from 24, end from 25), hours above 24 and
// minutes above 59 refused, a start before the base hour marked with 'e',
// and the grace rounding of the start or end. A break cell is made
// half-width, empty becomes "0", and anything but a whole number of minutes
// from 0 up is refused.
TimeCellResult ParseTimeCell(const QString& typed, TimeCellColumn column,
                             const HourOptions& options);

}  // namespace divez
