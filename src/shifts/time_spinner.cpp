/*
 * Converts stored time text to half-hour slider steps counted from a base hour and back again.
 */
#include "shifts/time_spinner.h"

#include <algorithm>
#include <cmath>

namespace divez {

int SpinnerValueForTime(const QString& text, int baseHour, int maximum, int offset)
{
    if (text.isEmpty())
        return 0;
    const bool marked = text.startsWith(QLatin1Char('e'));
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = text.mid(marked ? 1 : 0, 2).toInt(&hourOk);
    const int minute = text.right(2).toInt(&minuteOk);
    double t = (hourOk ? hour : 0) + (minuteOk ? minute : 0) / 60.0;
    if (t < baseHour)
        t += 24;
    // Half to even, as 09:15 with base hour 8 stands at 2 and 09:45 at 4.
    const double v = std::nearbyint(2 * (t - baseHour)) - offset;
    return std::clamp(static_cast<int>(v), 0, maximum);
}

QString SpinnerTimeText(int value, int baseHour, bool startColumn, int offset)
{
    value += offset;
    int h = baseHour + value / 2;
    const bool half = value % 2 != 0;
    // 24 itself stays: with base hour 8, value 32 gives 24:00, while 35 reaches hour 25 and
    // becomes e01:30 in a start cell.
    if (h > 24)
        h -= 24;
    QString text = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(half ? QStringLiteral("30") : QStringLiteral("00"));
    if (startColumn && h < baseHour)
        text.prepend(QLatin1Char('e'));
    return text;
}

// With base hour 8, 47 writes e07:30; 48 would write an unmarked 08:00, the day's own beginning.
int SpinnerStartMaximum(int maximum, int offset) { return std::min(maximum, 47 - offset); }

}  // namespace divez
