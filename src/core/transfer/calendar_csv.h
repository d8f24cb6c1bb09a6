#pragma once

#include "data/result.h"
#include "core/transfer/export_store.h"
#include "core/transfer/table_text.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace divez {

// Which calendar the CSV file is made for: the subject and the file name's
// kind word differ, the 22 columns are the same.
enum class CalendarTarget { Google, Outlook };

// One shift as the calendar export reads it (shifts joined to their employee).
struct CalendarExportShift {
    QDate date;
    int dutyId = 0;
    int employeeId = 0;
    QString name;      // シフト表.氏名
    QString nickname;  // 従業員情報.愛称
    QString start;     // as stored, possibly with the after-midnight "e"
    QString end;
    int shiftId = 0;   // シフト表.ID: what a calendar recognises the entry by
};

// Where a shift lies on the calendar, counted from midnight: a start with
// the after-midnight marker lies on the day after the business day, and an
// end earlier than the start (or past 24:00) on the day after the start.
struct CalendarSpan {
    QDate startDate;
    QString start;  // HH:MM
    QDate endDate;
    QString end;    // HH:MM
};
CalendarSpan ShiftCalendarSpan(const CalendarExportShift& shift);

// The subject of a shift entry: for Google the end time, a blank and the
// name (the nickname when asked for and not empty); for Outlook the name.
QString CalendarSubject(const CalendarExportShift& shift, CalendarTarget target, bool useNickname);

// The heading line of the calendar CSV (22 columns).
QString CalendarCsvHeading();

// One field in RFC 4180 form: quoted when it holds a comma, quote or line
// break; a text a spreadsheet would run as a formula (= + - @ first) gets a
// leading apostrophe.
QString CsvField(const QString& text);
QString CsvLine(const QStringList& fields);
// The first line of a CSV file. Excel takes a file whose first bytes are
// "ID" for a SYLK file and warns before opening it, so such a first field
// is quoted: the text read back is the same.
QString CsvHeadingLine(const QStringList& fields);

// The shifts of a period within a duty (0: all) for one employee (0: all),
// only shifts of employees in the ledger, in the export's order.
[[nodiscard]] Result<QList<CalendarExportShift>> QueryCalendarShifts(const QSqlDatabase& db, const QDate& from,
                                                               const QDate& to, int dutyId, int employeeId);
// The read behind them, and one of its rows.
ExportQuery CalendarShiftsQuery(const QDate& from, const QDate& to, int dutyId, int employeeId);
CalendarExportShift ReadCalendarShift(const QSqlQuery& row);

// The 22 fields of one shift entry, its dates and times those of
// ShiftCalendarSpan, so an entry never ends before it starts.
QStringList CalendarShiftFields(const CalendarExportShift& shift, CalendarTarget target, bool useNickname,
                                bool perDutyMode);

// A whole calendar file: heading and one entry per shift, CP932, CR LF.
QByteArray CalendarCsvBytes(const QList<CalendarExportShift>& shifts, CalendarTarget target, bool useNickname,
                            bool perDutyMode);

// A person the people-off list may name.
struct OffDutyPerson {
    int id = 0;
    QString name;
    QString nickname;
    // The name written: the nickname when asked for and not empty.
    QString Shown(bool useNickname) const { return useNickname && !nickname.isEmpty() ? nickname : name; }
};

// One day off of one person.
struct OffDutyEntry {
    QDate date;
    QString name;
    int employeeId = 0;
};

// The persons of the people-off list: the one chosen employee, or every
// active employee read now, in key order.
[[nodiscard]] Result<QList<OffDutyPerson>> QueryOffDutyPersons(const QSqlDatabase& db, int employeeId);

// Every person and day of the period without a shift of that person on that
// calendar day (a start after midnight counts for the next day; the day
// before the period is read for it). Matched by 氏名ID. Day by day, then in
// person order.
[[nodiscard]] Result<QList<OffDutyEntry>> QueryOffDutyEntries(const QSqlDatabase& db, const QDate& from,
                                                              const QDate& to,
                                                              const QList<OffDutyPerson>& persons,
                                                              bool useNickname);

// The 22 fields of one people-off entry; `mixedCaseFlags` writes "False"
// (the Google file while working per duty).
QStringList OffDutyFields(const OffDutyEntry& entry, bool mixedCaseFlags);
QByteArray OffDutyCsvBytes(const QList<OffDutyEntry>& entries, bool mixedCaseFlags,
                           TextEncoding encoding = TextEncoding::Cp932);

// The name the save dialog proposes: stem, "(Googleインポート用)" or
// "(MicosoftOutlookインポート用)", the employee part, "休日予定者" for the
// people-off file. No extension.
QString CalendarFileName(const QString& databasePath, const QDate& periodEnd, CalendarTarget target,
                         const QString& employeePart, bool offDuty);

// The people-off list as a plain list file: heading "日付,氏名" for CSV,
// "日付<Tab>氏名" for tab text; one line per entry.
QByteArray OffDutyListBytes(const QList<OffDutyEntry>& entries, bool tabSeparated,
                            TextEncoding encoding = TextEncoding::Cp932);

// The lines of a calendar file (heading = line 1) whose subject CP932
// cannot hold, and the same for the people off.
QList<UnwritableLine> CalendarUnwritable(const QList<CalendarExportShift>& shifts, CalendarTarget target,
                                         bool useNickname);
QList<UnwritableLine> OffDutyUnwritable(const QList<OffDutyEntry>& entries);

}  // namespace divez
