#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace divez {

// The Japanese public holiday that falls on a day, by the holiday law in force
// in that day's year: the named national holidays, the one-off ceremonial
// days, the citizens' holiday between two holidays ("国民の休日", "休日") and
// the substitute holiday ("振替休日"). Returns empty text on any other day and
// on every day before the law took effect (1948-07-20). Pure and cheap: the
// screens call it for every day they show, without a cache.
QString HolidayNameWithSubstitute(const QDate& date);

// Only the calendar day counts; a time of day never changes the result.
QString HolidayNameWithSubstitute(const QDateTime& dateTime);

// True when HolidayNameWithSubstitute() names the day.
bool IsPublicHoliday(const QDate& date);

// The day of March of "春分の日" and the day of September of "秋分の日" in a
// year, by the usual astronomical approximation; 99 for a year outside
// 1948-2150, where the approximation is not defined.
int VernalEquinoxDay(int year);
int AutumnalEquinoxDay(int year);

}  // namespace divez
