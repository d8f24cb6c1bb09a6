#pragma once

// The rule of the too-close shifts check: one employee's shifts of one
// business day, taken in start order, clash when the later one starts less
// than ten whole hours after the earlier one ends. Hours only, minutes are
// ignored, so 13:30 → 23:00 (nine and a half hours) does not clash.

#include <QDate>
#include <QList>
#include <QString>

namespace divez {

struct ClashShift {
    QDate date;
    int employeeId = 0;
    QString name;
    QString start;  // as stored, may carry the after-midnight marker
    QString end;
};

// The end hour of a shift on its business day's clock: the end's hour, plus
// 24 when the start carries the marker, or when an unmarked shift ends before
// it starts (it runs past midnight).
int ClashEndHour(const QString& start, const QString& end);
// The start hour on the same clock (a marked start lies after midnight).
int ClashStartHour(const QString& start);

inline constexpr int kClashGapHours = 10;

// True when `later` starts less than ten hours after `earlier` ends;
// overlapping shifts clash too.
bool ShiftsClash(const ClashShift& earlier, const ClashShift& later);

struct ShiftClash {
    ClashShift earlier;
    ClashShift later;
};

// Every clash among the rows, which come ordered by day, employee and start
// text. Each consecutive pair of one employee's shifts of one day is
// compared, so a day with three shifts checks the first with the second and
// the second with the third.
QList<ShiftClash> FindShiftClashes(const QList<ClashShift>& rows);

// "2024/04/05 (金)".
QString ClashDateText(const QDate& date);

}  // namespace divez
