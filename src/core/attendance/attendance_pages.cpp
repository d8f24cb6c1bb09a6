#include "core/attendance/attendance_pages.h"

#include <algorithm>

namespace divez {

namespace {

// The days of about `rows` rows from `from` to `last`, as many rows a day
// as `rowsLeft` over those days.
qint64 DaysOfRows(const QDate& from, const QDate& last, qint64 rowsLeft, int rows)
{
    const qint64 daysLeft = from.daysTo(last) + 1;
    if (rowsLeft <= rows)
        return daysLeft;
    return std::clamp<qint64>((qint64(rows) * daysLeft + rowsLeft - 1) / rowsLeft, 1, daysLeft);
}

int RowsOf(const QList<DayRows>& days)
{
    int rows = 0;
    for (const DayRows& d : days)
        rows += d.rows;
    return rows;
}

}  // namespace

AttendancePages::AttendancePages(const AttendanceStore& store, const QDate& from, const QDate& to,
                                 std::optional<int> employeeId)
    : store_(store)
{
    listing_.from = from;
    listing_.to = to;
    listing_.employeeId = employeeId;
}

DbResult AttendancePages::Open(QList<qint64>* openKeys)
{
    total_ = 0;
    counted_.clear();
    countedRows_ = 0;
    lastDays_.clear();
    lastFrom_ = QDate();
    openKeys_.clear();
    days_ = DayPages();
    withOpenKeys_ = openKeys != nullptr;
    nextDay_ = listing_.from.isValid() && listing_.to.isValid() && listing_.from <= listing_.to ? listing_.from
                                                                                               : QDate();
    if (openKeys)
        openKeys->clear();
    const auto failed = [this](const DbResult& r) {
        total_ = 0;
        counted_.clear();
        countedRows_ = 0;
        nextDay_ = QDate();
        lastDays_.clear();
        openKeys_.clear();
        days_ = DayPages();
        return r;
    };
    if (const DbResult r = store_.LastKey(listing_.lastKey); !r)
        return failed(r);
    if (const DbResult r = store_.CountListed(listing_, total_); !r)
        return failed(r);
    if (Counted())
        return DbResult::Ok();
    // A short period is counted whole (its open rows looked for in every
    // day, also when the employee listed has none).
    if (total_ <= kRowsAtOnce) {
        if (const DbResult r = CountDays(listing_.to); !r)
            return failed(r);
    } else {
        // The last days first: the rows still open of people at work now
        // lie there, and the panel of them shows with the list.
        AttendanceListing last = listing_;
        last.from = listing_.to.addDays(-(DaysOfRows(listing_.from, listing_.to, total_, kRowsFirst) - 1));
        QList<qint64> keys;
        if (const DbResult r = store_.CountByDay(last, lastDays_, withOpenKeys_ ? &keys : nullptr); !r)
            return failed(r);
        lastFrom_ = last.from;
        openKeys_ += keys;
        // The list opens on its first rows.
        while (!Counted() && countedRows_ < kRowsFirst) {
            if (const DbResult r = CountOn(kRowsFirst - countedRows_); !r)
                return failed(r);
        }
    }
    if (openKeys)
        *openKeys = openKeys_;
    return DbResult::Ok();
}

DbResult AttendancePages::CountOn(int rows)
{
    if (Counted())
        return DbResult::Ok();
    const QDate last = lastFrom_.isValid() ? lastFrom_.addDays(-1) : listing_.to;
    if (nextDay_ > last)
        return CountDays(last);
    const qint64 rowsLeft = total_ - countedRows_ - RowsOf(lastDays_);
    return CountDays(nextDay_.addDays(DaysOfRows(nextDay_, last, rowsLeft, rows) - 1));
}

DbResult AttendancePages::CountDays(const QDate& last)
{
    QList<DayRows> found;
    if (nextDay_ <= last) {
        AttendanceListing run = listing_;
        run.from = nextDay_;
        run.to = last;
        QList<qint64> keys;
        if (const DbResult r = store_.CountByDay(run, found, withOpenKeys_ ? &keys : nullptr); !r)
            return r;
        openKeys_ += keys;
    }
    nextDay_ = last.addDays(1);
    if (lastFrom_.isValid() && nextDay_ >= lastFrom_) {
        // The days between meet the last ones, counted already.
        found += lastDays_;
        lastDays_.clear();
        lastFrom_ = QDate();
        nextDay_ = listing_.to.addDays(1);
    }
    if (nextDay_ > listing_.to)
        nextDay_ = QDate();
    counted_ += found;
    countedRows_ += RowsOf(found);
    days_ = DayPages(counted_);
    return DbResult::Ok();
}

DbResult AttendancePages::Read(int ordinal, int limit, QList<AttendanceRow>& rows)
{
    rows.clear();
    while (ordinal >= countedRows_ && !Counted()) {
        if (const DbResult r = CountOn(std::max(kRowsPerRun, ordinal + 1 - countedRows_)); !r)
            return r;
    }
    // A row the days counted do not hold (another program took rows away
    // since the count) has no place: it shows empty, as a row gone does.
    const DayPages::Place place = days_.PlaceOf(ordinal);
    if (!place.day.isValid() || limit <= 0)
        return DbResult::Ok();
    return store_.ListPage(listing_, place.day, place.before, limit, rows);
}

void AttendancePages::Leave(int ordinal, qint64 id)
{
    if (ordinal >= 0 && ordinal < total_)
        --total_;
    const DayPages::Place place = days_.PlaceOf(ordinal);
    if (place.day.isValid()) {
        days_.Drop(ordinal);
        for (DayRows& d : counted_) {
            if (d.day == place.day) {
                --d.rows;
                --countedRows_;
                break;
            }
        }
    }
    SetApart(id);
}

void AttendancePages::SetApart(qint64 id)
{
    if (!listing_.setApart.contains(id))
        listing_.setApart << id;
}

}  // namespace divez
