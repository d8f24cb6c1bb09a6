#pragma once

#include "core/attendance/attendance_store.h"
#include "data/day_pages.h"

#include <QDate>
#include <QList>

#include <optional>

namespace divez {

// The attendance book's list of a period (all employees or one), read a
// page at a time: a period of a year holds a hundred thousand rows, of
// which a screen shows twenty. Opening counts the rows per day; a page is
// then found from its first row's day (see DayPages).
//
// The list is the rows stored when it was opened, in the book's order
// (date, start, end, employee, key): rows added later, by the time card or
// by the book itself, never slip in between pages already shown. A row the
// book changes may move in that order (a corrected start, another date);
// the screen keeps it where it was shown, so it leaves the list's order and
// the rows after it move up one. One list per listing, UI thread.
class AttendancePages {
public:
    AttendancePages(const AttendanceStore& store, const QDate& from, const QDate& to,
                    std::optional<int> employeeId);

    // Counts the rows; until then the list is empty. With `openKeys`, also
    // gives the keys of the period's rows still open, of all employees, from
    // the same read (see AttendanceStore::CountByDay).
    [[nodiscard]] DbResult Open(QList<qint64>* openKeys = nullptr);
    int Total() const { return days_.Total(); }
    // Up to `limit` rows from the row `ordinal` on.
    [[nodiscard]] DbResult Read(int ordinal, int limit, QList<AttendanceRow>& rows) const;
    // The row `id`, at `ordinal` in the list, is kept by the screen where it
    // is: the list goes on without it.
    void Leave(int ordinal, qint64 id);
    // A row the book added: never read into the list (its key may be one
    // the list would take in).
    void SetApart(qint64 id);

private:
    AttendanceStore store_;
    AttendanceListing listing_;
    DayPages days_;
};

}  // namespace divez
