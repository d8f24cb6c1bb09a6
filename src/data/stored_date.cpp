#include "data/stored_date.h"

#include <QStringList>

namespace divez {

QString ToStoredDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate FromStoredDate(const QString& text)
{
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

QString ToShownDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QDate FromShownDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool okY = false, okM = false, okD = false;
    const int y = parts[0].toInt(&okY), m = parts[1].toInt(&okM), d = parts[2].toInt(&okD);
    if (!okY || !okM || !okD || parts[0].size() != 4)
        return {};
    return QDate(y, m, d);
}

QDate BasicShiftKeyDate() { return QDate(1999, 1, 1); }

QDate WeekdayKeyDate(int isoWeekday)
{
    if (isoWeekday < 1 || isoWeekday > 7)
        return {};
    return QDate(2000, 1, isoWeekday);
}

int WeekdayOfKeyDate(const QDate& date)
{
    if (date.year() == 2000 && date.month() == 1 && date.day() >= 1 && date.day() <= 7)
        return date.day();
    return 0;
}

QDate FirstBusinessDate() { return QDate(2000, 1, 8); }

ShiftRowKind KindOfShiftDate(const QDate& date)
{
    if (date == BasicShiftKeyDate())
        return ShiftRowKind::BasicShift;
    if (WeekdayOfKeyDate(date) != 0)
        return ShiftRowKind::WeekdayTemplate;
    if (date >= FirstBusinessDate())
        return ShiftRowKind::Dated;
    return ShiftRowKind::Reserved;
}

}  // namespace divez
