#pragma once

// The calendar export as an iCalendar file (RFC 5545), which Google
// Calendar, Outlook and Apple Calendar all import: UTF-8, CR LF, lines
// folded at 75 octets, the events in Japan's time zone. Every event has a
// UID made of the workplace and the shift's key, so importing a later file
// of the same shifts updates the events instead of adding them twice.

#include "core/transfer/calendar_csv.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace divez {

// One content line, escaped values already in it, folded: at most 75
// octets a line, never inside a UTF-8 character, each continuation begun
// with a blank; ends with CR LF.
QByteArray FoldedIcsLine(const QString& line);
// A TEXT value with \ ; , and line breaks escaped.
QString IcsText(const QString& text);

// The UID of a shift's event and of a people-off entry. `workplace` names
// the workplace file (its base name): the same shift of another workplace
// gets another UID.
QString ShiftEventUid(const QString& workplace, int shiftId);
QString OffDutyEventUid(const QString& workplace, int employeeId, const QDate& date);

// The whole file of the shift entries: the subject and place of the CSV
// entry, start and end as ShiftCalendarSpan gives them. `stamp` is the
// time of the export (DTSTAMP; it also orders the versions of an event).
QByteArray CalendarIcsBytes(const QList<CalendarExportShift>& shifts, CalendarTarget target, bool useNickname,
                            bool perDutyMode, const QString& workplace, const QDateTime& stamp);
// The people off as all-day events.
QByteArray OffDutyIcsBytes(const QList<OffDutyEntry>& entries, const QString& workplace, const QDateTime& stamp);

}  // namespace divez
