#pragma once

// The time spinner above a shift chart: a slider in half-hour steps whose
// value 0 stands for the first hour the chart shows. On a base-hour axis that
// is the base hour plus the hour scroll, and times run on past midnight; on
// the fixed 0-24 axis it is the clock hour at the chart's origin. Pure
// conversions, shared by every shift screen and the tests.

#include "chart/layout_profile.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace divez {

struct SpinnerScale {
    AxisFrame frame;   // axis kind, base hour and the hour of value 0
    int maximum = 0;   // the spinner runs 0 .. maximum
};

// The spinner of a profile for a base hour and an hour scroll value.
SpinnerScale SpinnerScaleOf(const LayoutProfile& profile, int baseHour, int scrollValue);

// The value for a stored time (start or end, possibly "ehh:mm"): half hours
// from the spinner's first hour, half to even, clamped to 0 .. maximum.
// Nothing when the text is empty or no time: the spinner then stays put.
std::optional<int> SpinnerValueOf(const SpinnerScale& scale, QStringView time);

// The time a value writes into a cell. Base-hour axis: hours past 24 are
// folded back to the clock and a start before the base hour gets the
// after-midnight marker. Fixed axis: the clock time as it stands, no marker.
QString SpinnerTimeOf(const SpinnerScale& scale, int value, bool startColumn);

// The highest value a start cell may take: a start stays inside its business
// day, so the spinner never writes a start of 24:00 (or of the next day's
// base hour); 23:30 is the last start on the fixed axis. Never above
// maximum, never below 0.
int StartSpinnerMaximum(const SpinnerScale& scale);

}  // namespace divez
