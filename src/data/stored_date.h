#pragma once

#include <QDate>
#include <QString>

namespace divez {

// Dates are stored as 'yyyy-MM-dd' text in every schedule table and shown as
// 'yyyy/MM/dd'. Every conversion goes through these helpers.
QString ToStoredDate(const QDate& date);
QDate FromStoredDate(const QString& text);
QString ToShownDate(const QDate& date);
// Reads a shown date (yyyy/MM/dd, also y/M/d); an invalid date when it is not one.
QDate FromShownDate(const QString& text);

// The reserved key dates of シフト表: basic shifts, and the seven weekday
// templates (Monday 2000/01/01 … Sunday 2000/01/07, fixed by this list,
// not by the calendar weekday of the date).
QDate BasicShiftKeyDate();
QDate WeekdayKeyDate(int isoWeekday);  // 1 = Monday … 7 = Sunday
// 1-7 for a weekday key date, 0 otherwise.
int WeekdayOfKeyDate(const QDate& date);
// Dated shifts start here; every earlier date is reserved for key dates.
QDate FirstBusinessDate();

enum class ShiftRowKind { BasicShift, WeekdayTemplate, Dated, Reserved };
ShiftRowKind KindOfShiftDate(const QDate& date);

}  // namespace divez
