/*
 * Finds one employee's shifts that lie too close together by placing stored times on an hour clock
 * that runs past 24. Only neighbouring rows are compared, so the result depends on their order.
 */
#include "core/shifts/shift_clash.h"

#include "data/stored_time.h"

namespace divez {
namespace {

int MinutesOf(const StoredTime& t) { return t.hour * 60 + t.minute; }

}  // namespace

int ClashEndHour(const QString& start, const QString& end)
{
    const StoredTime s = ReadStoredStart(start);
    const StoredTime e = ReadStoredEnd(end);
    int hour = e.hour;
    // The branches exclude each other, so 24 is added once at most. Unmarked 22:00 to 06:00 gives
    // 30; minutes count here, so 10:30 to 10:15 gives 34.
    if (s.afterMidnight)
        hour += 24;
    else if (s.valid && e.valid && MinutesOf(e) < MinutesOf(s))
        hour += 24;
    return hour;
}

int ClashStartHour(const QString& start)
{
    const StoredTime s = ReadStoredStart(start);
    return s.afterMidnight ? s.hour + 24 : s.hour;
}

bool ShiftsClash(const ClashShift& earlier, const ClashShift& later)
{
    // An end at 23 and a marked start at 08 (32) leave 9, a clash.
    return ClashStartHour(later.start) - ClashEndHour(earlier.start, earlier.end) < kClashGapHours;
}

QList<ShiftClash> FindShiftClashes(const QList<ClashShift>& rows)
{
    QList<ShiftClash> clashes;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const ClashShift& p = rows.at(i - 1);
        const ClashShift& q = rows.at(i);
        if (p.date != q.date || p.employeeId != q.employeeId)
            continue;
        if (ShiftsClash(p, q))
            clashes.append({p, q});
    }
    return clashes;
}

QString ClashDateText(const QDate& date)
{
    static const QString kWeekdays[] = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                        QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
                                        QStringLiteral("日")};
    // An invalid date has weekday 0, which would index before the table.
    if (!date.isValid())
        return {};
    return date.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" (") +
           kWeekdays[date.dayOfWeek() - 1] + QLatin1Char(')');
}

}  // namespace divez
