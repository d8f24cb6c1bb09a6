#pragma once

// The time spinner above a chart: a slider in half-hour steps from the base
// hour. Pure conversions, so the screens and the tests share them.

#include <QString>

namespace divez {

// `offset` is where the slider starts on a scrolled axis, in half hours
// after the base hour (the axis's first visible hour less the base hour,
// times two); 0 on an axis that does not scroll.

// The slider value for a stored time (start or end, possibly "ehh:mm"): the
// business-day hour from the base hour in half hours, half to even, less the
// offset, clamped to 0..maximum. Text that is no time counts as 00:00.
int SpinnerValueForTime(const QString& text, int baseHour, int maximum, int offset = 0);

// The time a slider value writes into a cell: whole or half hours, hours
// beyond 24 folded once, and a start before the base hour marked "e".
QString SpinnerTimeText(int value, int baseHour, bool startColumn, int offset = 0);

// The highest value a start cell may take: a start stays within 24 hours
// of the base hour, so the slider never writes a start that reads as a time
// of the wrong business day (on the 0-24 axis: never 24:00).
int SpinnerStartMaximum(int maximum, int offset = 0);

}  // namespace divez
