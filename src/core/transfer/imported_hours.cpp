#include "core/transfer/imported_hours.h"

#include "core/shifts/hour_split.h"

#include <algorithm>

namespace divez {
namespace {

// A whole number of at most two characters; 0 when it is none.
int SmallNumber(QStringView text)
{
    bool ok = false;
    const int value = text.toString().toInt(&ok);
    return ok && value >= 0 ? value : 0;
}

// The hour part: the first two characters, or the first alone when a colon
// follows it (a one-digit hour such as the 9 of 9:30).
int HourOf(QStringView time)
{
    QStringView hour = time.left(2);
    if (hour.contains(u':'))
        hour = hour.left(1);
    return SmallNumber(hour);
}

int MinuteOf(QStringView time)
{
    return time.size() >= 3 ? SmallNumber(time.right(2)) : 0;
}

}  // namespace

ImportedTimes ReadImportedTimes(QStringView start, QStringView end, QStringView breakMinutes)
{
    ImportedTimes t;
    const QStringView s = start.trimmed();
    const QStringView plainStart = s.startsWith(u'e') ? s.mid(1) : s;
    t.startHour = HourOf(plainStart);
    t.startMinute = MinuteOf(plainStart);
    const QStringView e = end.trimmed();
    t.noEnd = e.isEmpty();
    t.endHour = HourOf(e);
    t.endMinute = MinuteOf(e);
    if (!t.noEnd && t.endHour < t.startHour)
        t.endHour += 24;
    t.breakMinutes = std::max(0, SmallNumber(breakMinutes.trimmed()));
    return t;
}

ShiftHourColumns RecomputeImportedHours(QStringView start, QStringView end, QStringView breakMinutes,
                                        const ImportHourSettings& settings)
{
    ShiftHourColumns columns;
    columns.commute = 1;
    const ImportedTimes t = ReadImportedTimes(start, end, breakMinutes);
    if (t.noEnd)
        return columns;  // still at work: nothing worked yet to count

    HourCalculation calc;
    calc.startHour = t.startHour;
    calc.startMinute = t.startMinute;
    calc.endHour = t.endHour;
    calc.endMinute = t.endMinute;
    calc.breakMinutes = t.breakMinutes;
    calc.unitMinutes = settings.unitMinutes == 30 ? 30 : 15;
    calc.graceRounding = settings.graceRounding;
    if (calc.EndMinutes() <= calc.StartMinutes())
        return columns;  // 22:30 to 22:10 and zero-length rows work no time
    SplitShiftHours(calc, settings.rules);
    DeductBreak(calc);

    const int early = std::max(0, calc.earlyMinutes);
    const int night = std::max(0, calc.nightMinutes);
    const int normal = std::max(0, calc.normalMinutes);
    columns.earlyMorning = early / 60.0;
    columns.lateNight = night / 60.0;
    columns.worked = (early + night + normal) / 60.0;
    columns.overtime = std::max(0.0, columns.worked - settings.rules.OvertimeThreshold);
    columns.specialAllowance = calc.specialAllowance;
    return columns;
}

}  // namespace divez
