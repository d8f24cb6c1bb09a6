#pragma once

// The reads and writes of the per-employee schedule beyond one cell: one
// employee's (or the undecided) shifts over a period, the sweep of blank
// rows when the screen closes, and moving a shift to another business day.
// No widgets and no messages; every value reaches SQL bound.

#include "data/result.h"
#include "data/shift_row.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

#include <optional>

namespace divez {

// The rows of one employee (employeeId > 0) or the undecided rows
// (employeeId 0) dated from..to, both days included, optionally of one duty.
struct EmployeeScheduleQuery {
    QDate from;
    QDate to;
    int employeeId = 0;
    std::optional<int> dutyId;  // unset: every duty
};

// The rows in date order, then start, end and employee (a marked start
// sorts after the plain ones of its day, as stored text does).
Result<QList<ShiftRow>> LoadEmployeeSchedule(const QSqlDatabase& db, const EmployeeScheduleQuery& query);

// The sweep of the given shifts, in one transaction, wherever their dates
// now lie: a time "0" becomes "00:00" and a row whose start and end are
// both blank ("00:00", or the emptied start "e00:00") is deleted. Names and
// employees stay as they are; keys no longer stored are passed over. The
// number of deleted rows.
Result<int> PurgeEmployeeScheduleBlanks(const QSqlDatabase& db, const QList<qint64>& ids);

// Moves one shift to another business day: only 日付 changes, so a marked
// start stays the night after the new day.
DbResult MoveShiftToDate(const QSqlDatabase& db, qint64 id, const QDate& date);

}  // namespace divez
