#include "chart/spinner_scale.h"

#include <algorithm>
#include <cmath>

namespace divez {

SpinnerScale SpinnerScaleOf(const LayoutProfile& profile, int baseHour, int scrollValue)
{
    return SpinnerScale{profile.Frame(baseHour, scrollValue), profile.spinnerMax};
}

std::optional<int> SpinnerValueOf(const SpinnerScale& scale, QStringView time)
{
    const std::optional<ChartTime> t = ReadChartTime(time);
    if (!t)
        return std::nullopt;
    // The business-day hour: on a base-hour axis a time before the base hour
    // is the next morning's, marked or not.
    const double hours = StartBusinessHour(scale.frame, *t);
    const double v = std::nearbyint(2 * (hours - scale.frame.firstHour));  // half to even
    return std::clamp(static_cast<int>(v), 0, scale.maximum);
}

QString SpinnerTimeOf(const SpinnerScale& scale, int value, bool startColumn)
{
    const int halfHours = std::clamp(value, 0, std::max(0, scale.maximum));
    int hour = scale.frame.firstHour + halfHours / 2;
    const bool half = halfHours % 2 != 0;
    bool marked = false;
    if (scale.frame.kind == AxisKind::BaseHour) {
        // 24:00 stays as the end of the day; later hours are the next morning's.
        if (hour > 24 || (startColumn && hour >= 24))
            hour -= 24;
        marked = startColumn && hour < scale.frame.baseHour;
    }
    QString text = QStringLiteral("%1:%2")
                       .arg(hour, 2, 10, QLatin1Char('0'))
                       .arg(half ? QStringLiteral("30") : QStringLiteral("00"));
    if (marked)
        text.prepend(QLatin1Char('e'));
    return text;
}

int StartSpinnerMaximum(const SpinnerScale& scale)
{
    // The last start is half an hour before the day's end: 23:30 on the
    // clock axis, base hour + 23:30 on a base-hour axis.
    const int dayEnd = scale.frame.kind == AxisKind::BaseHour ? scale.frame.baseHour + 24 : 24;
    const int last = 2 * (dayEnd - scale.frame.firstHour) - 1;
    return std::clamp(last, 0, scale.maximum);
}

}  // namespace divez
