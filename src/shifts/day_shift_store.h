#pragma once

// What the daily schedule reads and writes besides the day's own rows: the
// active staff and the name lookup, the basic shifts, the weekday template
// copy, the day's captions and the schedule and reservation lines. No
// widgets, no messages; every value is a bound parameter.

#include "data/database.h"
#include "data/payroll_rules.h"
#include "data/shift_row.h"
#include "core/shifts/hour_options.h"
#include "shifts/shift_rows_store.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace divez {

struct StaffName {
    int employeeId = 0;
    QString name;
    bool operator==(const StaffName&) const = default;
};

// Active employees (not retired, key not 0) in key order; empty when the
// ledger cannot be read.
QList<StaffName> LoadActiveStaff(const QSqlDatabase& db);

// The employees whose name contains `text` (all of them for an empty text),
// as the name picker lists them.
QList<StaffName> StaffContaining(const QList<StaffName>& staff, const QString& text);

// The employee a typed name stands for: the one whose full name is exactly
// the text when only one has it, else the only one whose name contains it.
// Nothing when no employee or several fit, so a name that is part of a
// longer name can still be assigned by typing it whole.
std::optional<StaffName> MatchStaff(const QList<StaffName>& staff, const QString& text);

// Active staff without a row in `rows`, in key order. Each row takes away the
// first entry with its name text, so a person listed twice by name is
// only taken away once per row.
QStringList UnscheduledStaff(const QList<StaffName>& staff, const QList<ShiftRow>& rows);

// Puts one shift under a duty (0: no duty), nothing else of the row changes.
// Fails when the row is gone.
DbResult SetShiftRowDuty(const QSqlDatabase& db, qint64 rowId, int dutyId);

// ---- The day's rows while another program holds the file --------------------

// A read of the day's rows that never sits in the busy wait beyond a
// frame: on a workplace file it waits at most kFrameWaitMs for another
// program's hold (a commit of a time card passes in that time; the
// connection's busy wait is put back afterwards), so a file held longer
// answers at once as busy and the screen can say so and try again later.
// On a server it is the ordinary read, bounded by the answer limit.
inline constexpr int kFrameWaitMs = 15;
struct FrameBoundRowsRead {
    QList<ShiftRow> rows;
    // The file was held by another program beyond the frame: nothing was
    // read, `look` carries the busy failure.
    bool busy = false;
};
FrameBoundRowsRead LoadShiftRowsWithinAFrame(const QSqlDatabase& db, const ShiftRowQuery& query,
                                             ShiftRowsSweepLook* look);

// How long a read on `db` may wait for another program's hold on the file
// (the connection's busy wait); 0 on a server.
int FileBusyWaitMs(const QSqlDatabase& db);

// Whether another program still holds the workplace file so that a read
// would have to wait; looked at without waiting and without a log line
// (a screen asks it often while it waits). False on a server.
bool WorkplaceFileHeld(const QSqlDatabase& db);

// ---- Basic shifts --------------------------------------------------------

// Names of the basic shifts in their time order; rows without a name are
// left out, equal names kept.
QStringList BasicShiftNames(const QSqlDatabase& db);

// Copies the first basic shift of that name (by start, end, key) into a row:
// its start (with its marker), end and break as stored, then the hours are
// recomputed and saved. The row's name and employee stay.
CellEditOutcome ApplyBasicShift(const QSqlDatabase& db, qint64 rowId, const QString& basicShiftName,
                                const HourOptions& options, const PayrollRules& rules);

// ---- Weekday templates -----------------------------------------------------

// The template key date of a business day: its own weekday, a public
// holiday included.
QDate WeekdayTemplateDateFor(const QDate& day);

struct TemplateCopyCounts {
    int templates = 0;  // template rows found for the day's weekday (and duty)
    int copied = 0;
    int dayRows = 0;    // rows the day (of that duty) already held: nothing copied
};
using TemplateCopyResult = Result<TemplateCopyCounts>;

// Copies the weekday template of `day` (one duty, or every duty) into the
// day as new rows with new keys, every column as stored. One transaction:
// either every template row is copied or none. The copy fills a day
// without shifts only: a day (of that duty) that holds rows when the
// transaction reads it gets nothing (`dayRows` says how many it held), so
// a screen that took the day for empty never doubles its shifts. A read
// that fails is a failure, never an empty template.
TemplateCopyResult CopyWeekdayTemplateToDay(const QSqlDatabase& db, const QDate& day,
                                            std::optional<int> dutyId);

// The weekday table's column for a day: Sunday first, or Monday first.
int WeekdayTableColumn(const QDate& day, bool weekStartsMonday);

// ---- Captions and side lists -------------------------------------------------

struct DayCaption {
    QString date;     // "05 / 10 (金）"
    QString weekday;  // "Friday", or the holiday's name
    bool red = false; // Sundays and public holidays
};
DayCaption DayCaptionFor(const QDate& day);

// "   09:00  内容" / "   内容", in start-time text order.
QStringList DayScheduleLines(const QSqlDatabase& db, const QDate& day);
// "   18:30  名前様" / "   名前様".
QStringList DayReservationLines(const QSqlDatabase& db, const QDate& day);

// The editor's own sweep of the shown rows: a "0" time becomes "00:00" and
// a row whose times are both "00:00" goes, named or not. Unlike the sweep
// on closing it leaves the employee key of a row without a name alone. One
// transaction: on failure nothing changes.
struct ZeroSweep {
    DbResult result;
    QList<qint64> deleted;
    QList<qint64> changed;
};

ZeroSweep SweepZeroTimeRows(const QSqlDatabase& db, const QList<ShiftRow>& rows);

}  // namespace divez
