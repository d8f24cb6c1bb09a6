#pragma once

#include "core/attendance/attendance_store.h"
#include "data/day_pages.h"

#include <QDate>
#include <QList>

#include <optional>

namespace divez {

// The attendance book's list of a period (all employees or one), read a
// page at a time: a period of a year holds a hundred thousand rows, of
// which a screen shows twenty. Opening counts the rows, from the date index
// alone, and each day's rows over the period's first days, where the list
// opens, and over its last ones, which hold the rows still open of people
// at work now. The days between are counted afterwards a run at a time
// (CountOn), or at once as far as a page asked for needs them. A page is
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

    // Counts the rows and the days of the period's first and last rows;
    // until then the list is empty. With `openKeys`, also gives the keys of
    // the rows of the days counted still open, of all employees, from the
    // same reads (see AttendanceStore::CountByDay); the days counted later
    // add theirs to OpenKeys.
    [[nodiscard]] DbResult Open(QList<qint64>* openKeys = nullptr);
    int Total() const { return total_; }
    // Whether every day of the period has been counted.
    bool Counted() const { return !nextDay_.isValid(); }
    // Counts the run of days after the first ones counted so far, of about
    // `rows` rows.
    [[nodiscard]] DbResult CountOn(int rows = kRowsPerRun);
    // The keys of the open rows of the days counted so far.
    const QList<qint64>& OpenKeys() const { return openKeys_; }
    // Up to `limit` rows from the row `ordinal` on; the days before it are
    // counted first where they have not been.
    [[nodiscard]] DbResult Read(int ordinal, int limit, QList<AttendanceRow>& rows);
    // The row `id`, at `ordinal` in the list, is kept by the screen where it
    // is: the list goes on without it.
    void Leave(int ordinal, qint64 id);
    // A row the book added: never read into the list (its key may be one
    // the list would take in).
    void SetApart(qint64 id);

    // A period holding no more rows than this is counted day by day in one
    // read when it opens; a longer one, its first and last days of about
    // kRowsFirst rows each, then runs of about kRowsPerRun.
    static constexpr int kRowsAtOnce = 16384;
    static constexpr int kRowsFirst = 2048;
    static constexpr int kRowsPerRun = 8192;

private:
    // Counts the days from nextDay_ to `last`, or takes the last days'
    // count when it reaches them.
    [[nodiscard]] DbResult CountDays(const QDate& last);

    AttendanceStore store_;
    AttendanceListing listing_;
    bool withOpenKeys_ = false;
    int total_ = 0;
    // The days counted from the period's start, in order, up to the day
    // before nextDay_ (invalid once every day is counted).
    QList<DayRows> counted_;
    int countedRows_ = 0;
    QDate nextDay_;
    // The period's last days, counted when it opened: from lastFrom_ on.
    QList<DayRows> lastDays_;
    QDate lastFrom_;
    QList<qint64> openKeys_;
    DayPages days_;
};

}  // namespace divez
