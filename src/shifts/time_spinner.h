#pragma once

// The time spinner above a chart: a slider in half-hour steps from the base
// hour. Pure conversions, so the screens and the tests share them.

#include <QString>

namespace divez {

// The slider value for a stored time (start or end, possibly "ehh:mm"): the
// business-day hour from the base hour in half hours, half to even, clamped
// to 0..maximum. Text that is no time counts as 00:00.
int SpinnerValueForTime(const QString& text, int baseHour, int maximum);

// The time a slider value writes into a cell: whole or half hours, hours
// beyond 24 folded once, and a start before the base hour marked "e".
QString SpinnerTimeText(int value, int baseHour, bool startColumn);

// The highest value a start cell may take: a start stays within 24 hours
// of the base hour, so the slider never writes a start that reads as a time
// of the wrong business day.
int SpinnerStartMaximum(int maximum);

}  // namespace divez
