#include "core/attendance/attendance_pages.h"

namespace divez {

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
    days_ = DayPages();
    if (const DbResult r = store_.LastKey(listing_.lastKey); !r)
        return r;
    QList<DayRows> days;
    if (const DbResult r = store_.CountByDay(listing_, days, openKeys); !r)
        return r;
    days_ = DayPages(std::move(days));
    return DbResult::Ok();
}

DbResult AttendancePages::Read(int ordinal, int limit, QList<AttendanceRow>& rows) const
{
    rows.clear();
    const DayPages::Place place = days_.PlaceOf(ordinal);
    if (!place.day.isValid() || limit <= 0)
        return DbResult::Ok();
    return store_.ListPage(listing_, place.day, place.before, limit, rows);
}

void AttendancePages::Leave(int ordinal, qint64 id)
{
    days_.Drop(ordinal);
    SetApart(id);
}

void AttendancePages::SetApart(qint64 id)
{
    if (!listing_.setApart.contains(id))
        listing_.setApart << id;
}

}  // namespace divez
