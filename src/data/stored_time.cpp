/*
 * Turns stored time texts into hour and minute and back, with both readers relying on one strict
 * digit check. A bad text is reported through `valid` alone, and the other fields may then be
 * partly filled, so callers test it first.
 */
#include "data/stored_time.h"

namespace divez {
namespace {

bool ReadNumber(const QString& text, int& value)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // toInt alone would accept a sign or surrounding spaces, so "+5" is refused here first.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    value = text.toInt();
    return true;
}

}  // namespace

StoredTime ReadStoredStart(const QString& text)
{
    StoredTime t;
    QString body = text;
    if (body.startsWith(kAfterMidnightMarker)) {
        t.afterMidnight = true;
        body = body.mid(1);
    }
    if (body.size() != 5 || body.at(2) != QLatin1Char(':'))
        return t;
    t.valid = ReadNumber(body.left(2), t.hour) && ReadNumber(body.right(2), t.minute) &&
              t.minute < 60;
    return t;
}

StoredTime ReadStoredEnd(const QString& text)
{
    StoredTime t;
    if (text.size() < 4)
        return t;
    const QString hourText = text.at(1) == QLatin1Char(':') ? text.left(1) : text.left(2);
    // No colon is required and the hour has no upper limit: "0930" gives 9:30, "25:00" gives hour
    // 25.
    t.valid = ReadNumber(hourText, t.hour) && ReadNumber(text.right(2), t.minute) && t.minute < 60;
    return t;
}

QString FormatStoredTime(int hour, int minute, bool afterMidnight)
{
    QString s = QStringLiteral("%1:%2")
                    .arg(hour, 2, 10, QLatin1Char('0'))
                    .arg(minute, 2, 10, QLatin1Char('0'));
    return afterMidnight ? QString(kAfterMidnightMarker) + s : s;
}

QString WithoutMarker(const QString& text)
{
    return text.startsWith(kAfterMidnightMarker) ? text.mid(1) : text;
}

}  // namespace divez
