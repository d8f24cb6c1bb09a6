#pragma once

// What the printed month calendar reads from the workplace file: the shifts
// of a month or of one day, the schedule-book (予定表) and reservation (予約表)
// entries, and whether a month has any shift. Every value reaches SQL as a
// bound parameter; dates are the stored yyyy-MM-dd texts.

#include "data/result.h"
#include "core/printing/calendar_print_cells.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

#include <optional>

namespace divez {

// Which shifts a calendar prints.
struct CalendarShiftScope {
    int dutyId = 0;                   // 0: all duties
    bool undecidedOnly = false;       // only the undecided shifts (氏名ID 0)
    std::optional<int> employeeId;    // one employee's shifts
    // One employee's shifts also need the shift's own name (a row without
    // one does not print).
    bool requireName = false;
};

// The shifts from `from` to `to` (both included) in date, start, end,
// 氏名ID order. Assigned shifts are those whose 氏名ID is in the ledger
// (retired employees too), with the employee's nickname.
Result<QList<CalendarShiftRow>> ReadCalendarShifts(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                   const CalendarShiftScope& scope);

// How many shifts lie in the period, of one duty (0: all) and one employee
// (none: anyone, the undecided too).
Result<int> CountCalendarShifts(const QSqlDatabase& db, const QDate& from, const QDate& to, int dutyId,
                                const std::optional<int>& employeeId);

// The schedule-book and reservation entries of a period, in date, start,
// end order (entries without a start first). The reservations come through
// the reservation book's store (data/reservation_store.h).
Result<QList<ScheduleBookRow>> ReadScheduleBookRows(const QSqlDatabase& db, const QDate& from, const QDate& to);
Result<QList<ReservationBookRow>> ReadReservationBookRows(const QSqlDatabase& db, const QDate& from,
                                                         const QDate& to);

}  // namespace divez
