#pragma once
// What the shift calendar reads: shifts of a period under the duty, undecided
// and employee filters, shifts of employees no longer in the ledger, and the
// schedule-book and reservation entries of a period. Read only.

#include "data/result.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace divez {

struct ShiftCalendarRow {
    QDate date;
    QString start;                    // as stored, possibly marked
    std::optional<QString> end;
    int employeeId = 0;
    std::optional<QString> name;      // シフト表.氏名
    std::optional<QString> nickname;  // 従業員情報.愛称
};

}  // namespace divez

// A month holds some ten thousand rows: the list that reads them grows by
// moving its block, not row by row (a date, strings and optional strings,
// none of which points into itself).
Q_DECLARE_TYPEINFO(divez::ShiftCalendarRow, Q_RELOCATABLE_TYPE);

namespace divez {

struct CalendarShiftFilter {
    int dutyId = 0;             // 0: every duty
    bool unassignedOnly = false;
    std::optional<int> employeeId;
    bool employeeNeedsName = true;  // one employee's rows without a stored name are left out
    // Whether the rows' stored names are read: a calendar that shows the
    // ledger's nicknames needs none of them (the rows' names are then none).
    bool storedNames = true;

    bool operator==(const CalendarShiftFilter&) const = default;
};

// Shifts from `from` to `to` in business-day order. Named rows need their
// employee in the ledger (retired included); undecided-only reads 氏名ID 0.
Result<QList<ShiftCalendarRow>> LoadCalendarShifts(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                const CalendarShiftFilter& filter);
// The same, read into `room` (a list read before, its rows let go of): a
// screen that reads month after month writes each into the memory of the
// last, not into memory touched afresh.
Result<QList<ShiftCalendarRow>> LoadCalendarShifts(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                const CalendarShiftFilter& filter, QList<ShiftCalendarRow> room);

// Reads a period's shifts ahead of a screen that will ask for them (the
// calendar's first month, read at idle after the start), at most `days` of
// its days a call: a call goes on after the days the last one read of the
// same period and filter, or begins again when the file was written to
// since. Once every day is read, the next LoadCalendarShifts of the same
// period and filter (or the same without the stored names, which are then
// dropped) on the same connection takes the rows instead of
// reading, once, if nothing was written to the file since (by this
// connection or any other); else it reads afresh. Kept with the connection,
// they go with it. Nothing on a server, and nothing kept when a read fails:
// the screen then reads, and words the failure, itself. True once the whole
// period is read ahead.
bool ReadCalendarShiftsAhead(const QSqlDatabase& db, const QDate& from, const QDate& to,
                             const CalendarShiftFilter& filter, int days);
// How many reads LoadCalendarShifts has taken from a read ahead (tests).
int CalendarShiftsTakenFromReadAhead();

// Shifts of the period whose 氏名ID names nobody in the ledger any more.
struct LedgerGap {
    QDate date;
    QString name;
};
Result<QList<LedgerGap>> FindShiftsOfDeletedEmployees(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                      int dutyId);
// Whether シフト表 holds a shift of someone gone from the ledger on any
// date: when it holds none, no period has one.
Result<bool> AnyShiftOfDeletedEmployees(const QSqlDatabase& db);
// The same answer, where "none" is kept on the connection against the file's
// content mark: asked of the file again only after something was written
// (by this connection or another), so it can be asked ahead at idle.
Result<bool> AnyShiftOfDeletedEmployeesKept(const QSqlDatabase& db);

struct BookEntry {
    QDate date;
    std::optional<QString> start;
    std::optional<QString> end;
    std::optional<QString> content;
};
Result<QList<BookEntry>> LoadBookEntries(const QSqlDatabase& db, const QDate& from, const QDate& to);

struct ReservationEntry {
    QDate date;
    std::optional<QString> start;
    std::optional<QString> end;
    std::optional<QString> name;   // ご予約名
    std::optional<QString> party;  // 最大人数
    std::optional<QString> seat;   // 座席
    std::optional<QString> content;
};
Result<QList<ReservationEntry>> LoadReservationEntries(const QSqlDatabase& db, const QDate& from, const QDate& to);

}  // namespace divez
