#pragma once

// The reads and writes the shift screens make on シフト表 beyond a single
// row: the rows of one screen, a cell edit with its recompute, deletes and
// the blank-row purge. No widgets and no messages: the screens word the
// outcome. Every value reaches SQL as a bound parameter.

#include "data/content_mark.h"
#include "data/database.h"
#include "data/payroll_rules.h"
#include "data/shift_row.h"
#include "core/shifts/hour_options.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace divez {

// The rows a shift screen shows: one date (a business day or a key date),
// optionally one duty.
struct ShiftRowQuery {
    QDate date;
    std::optional<int> dutyId;  // unset: every duty

    enum class Order {
        TimesThenEmployee,  // 出勤時刻, 退勤時刻, 氏名ID: text order of the start is business-day order
        TimesThenId,        // 出勤時刻, 退勤時刻, ID
    };
    Order order = Order::TimesThenEmployee;
};

// What a read of a query's rows showed the blank-row sweep: whether any of
// them is a row the sweep changes, and the file's content as it stood. Kept
// by a screen between its read and its sweep of the same rows, so a sweep of
// rows that were read with nothing to do and that nobody wrote since is no
// second look at the file.
struct ShiftRowsSweepLook {
    QDate date;
    std::optional<int> dutyId;
    std::optional<ContentMark> mark;  // unset: nothing known (a server, a read that failed)
    bool anythingToSweep = true;
    // Why the rows could not be read; empty when they were. The empty list
    // given then is no day without shifts.
    QString failure;
};

// The rows of a query; an empty list when the table cannot be read. With
// `look`, what the read saw for the sweep is told there; its mark is that of
// the file as the read found it (no look of its own at the file).
QList<ShiftRow> LoadShiftRows(const QSqlDatabase& db, const ShiftRowQuery& query,
                              ShiftRowsSweepLook* look = nullptr);

// True when `look` shows the query's rows as read had nothing to sweep and
// the file has not changed since: PurgeBlankShiftRows would find nothing.
bool SweepKnownNeedless(const QSqlDatabase& db, const ShiftRowQuery& query, const ShiftRowsSweepLook& look);
// The same against a mark the caller took since (another read's look): the
// file unchanged from `look` up to `now`. Nothing known (`now` unset) is a
// change.
bool SweepKnownNeedless(const ShiftRowQuery& query, const ShiftRowsSweepLook& look,
                        const std::optional<ContentMark>& now);

// Deletes one row by its key.
DbResult DeleteShiftRow(const QSqlDatabase& db, qint64 id);

// Deletes every row of the query's date (and duty); the count in *deleted.
DbResult DeleteShiftRows(const QSqlDatabase& db, const ShiftRowQuery& query, int* deleted = nullptr);

// A start and end that make a row blank: both "00:00", or an emptied start
// that the time parsing marked "e00:00" with an end of "00:00".
bool IsBlankShiftTimes(const QString& start, const QString& end);

// What the purge did.
struct PurgeCounts {
    int unassigned = 0;  // rows without a name made undecided
    int deleted = 0;     // blank rows deleted
};
using PurgeResult = Result<PurgeCounts>;

// The sweep a shift screen runs when it changes day or closes, on the rows
// of the query only, in one transaction: a row without a name (null or
// empty) becomes undecided (氏名ID 0), a start or end "0" becomes
// "00:00", and blank rows are deleted even when they carry a name.
PurgeResult PurgeBlankShiftRows(const QSqlDatabase& db, const ShiftRowQuery& query);

// ---- Cell edits ------------------------------------------------------------

enum class CellEditStatus {
    Stored,          // written together with the recomputed hours
    BadInput,        // the typed time or break was refused; `message` says why; nothing written
    RefusedBreak,    // the break is longer than the worked time (beep); nothing written
    NotEditable,     // a column the user does not type into
    Failed,          // the row is gone or the database refused; nothing written
};

struct [[nodiscard]] CellEditOutcome {
    CellEditStatus status = CellEditStatus::Stored;
    QString message;  // BadInput: the message to show; Failed: the database's error
    bool stored() const { return status == CellEditStatus::Stored; }
};

enum class ShiftCellColumn { Name, Start, End, Break };

// One cell edit of a stored row: a time or break goes through the time
// parsing, then the row's hour columns are recomputed and saved with the
// edit in one transaction. A name edit writes the name (null when empty)
// and recomputes too, so the row is saved with unchanged hours; when
// `employeeId` is given it is written with the name.
CellEditOutcome ApplyShiftCellEdit(const QSqlDatabase& db, qint64 id, ShiftCellColumn column,
                                   const QString& typed, const HourOptions& options,
                                   const PayrollRules& rules,
                                   std::optional<int> employeeId = std::nullopt);

// Writes a start or end as it stands (the spinner's and the basic shifts'
// times, which need no parsing) together with the recomputed hours.
CellEditOutcome StoreShiftTimes(const QSqlDatabase& db, qint64 id, const std::optional<QString>& start,
                                const std::optional<QString>& end, const std::optional<int>& breakMinutes,
                                const HourOptions& options, const PayrollRules& rules);

}  // namespace divez
