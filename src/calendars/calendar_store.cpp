#include "calendars/calendar_store.h"

#include "data/query_rows.h"
#include "data/reservation_store.h"
#include "data/stored_date.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace divez {

Result<QList<ShiftCalendarRow>> LoadCalendarShifts(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                const CalendarShiftFilter& f)
{
    QString sql = QStringLiteral(
        "SELECT s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, s.氏名, e.愛称 FROM シフト表 s ");
    QVariantList values;
    if (f.unassignedOnly) {
        sql += QStringLiteral("LEFT JOIN 従業員情報 e ON 1 = 0 WHERE s.氏名ID = 0");
    } else {
        sql += QStringLiteral("JOIN 従業員情報 e ON e.氏名ID = s.氏名ID WHERE s.氏名ID <> 0");
        if (f.employeeId) {
            sql += QStringLiteral(" AND s.氏名ID = ?");
            values << *f.employeeId;
            if (f.employeeNeedsName)
                sql += QStringLiteral(" AND s.氏名 IS NOT NULL");
        }
    }
    if (f.dutyId != 0) {
        sql += QStringLiteral(" AND s.担当ID = ?");
        values << f.dutyId;
    }
    sql += QStringLiteral(" AND s.日付 >= ? AND s.日付 <= ? AND s.出勤時刻 IS NOT NULL "
                          "ORDER BY s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, s.ID");
    values << ToStoredDate(from) << ToStoredDate(to);
    // The rows come a day at a time: each day's text is read into a date once.
    QString dayText;
    QDate day;
    return QueryRows<ShiftCalendarRow>(db, sql, values, [&dayText, &day](const QSqlQuery& q) {
        const QString text = q.value(0).toString();
        if (text != dayText) {
            dayText = text;
            day = FromStoredDate(text);
        }
        return ShiftCalendarRow{day, q.value(1).toString(), OptionalText(q.value(2)), q.value(3).toInt(),
                                OptionalText(q.value(4)), OptionalText(q.value(5))};
    });
}

Result<QList<LedgerGap>> FindShiftsOfDeletedEmployees(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                      int dutyId)
{
    // Nearly every shift names someone in the ledger: rather than look each
    // of a month's shifts up, the keys the table holds are walked along the
    // key index (one step a key), and only the rows of keys the ledger lacks
    // are read.
    QString sql = QStringLiteral(
        "WITH RECURSIVE k(id) AS ("
        "SELECT (SELECT min(氏名ID) FROM シフト表) "
        "UNION ALL SELECT (SELECT min(氏名ID) FROM シフト表 WHERE 氏名ID > k.id) FROM k WHERE k.id IS NOT NULL) "
        "SELECT s.日付, s.氏名 FROM シフト表 s WHERE s.氏名ID IN (SELECT id FROM k WHERE id IS NOT NULL AND id <> 0 "
        "AND NOT EXISTS (SELECT 1 FROM 従業員情報 e WHERE e.氏名ID = k.id)) AND s.日付 >= ? AND s.日付 <= ?");
    QVariantList values{ToStoredDate(from), ToStoredDate(to)};
    if (dutyId != 0) {
        sql += QStringLiteral(" AND s.担当ID = ?");
        values << dutyId;
    }
    sql += QStringLiteral(" ORDER BY s.日付, s.ID");
    return QueryRows<LedgerGap>(db, sql, values, [](const QSqlQuery& q) {
        return LedgerGap{FromStoredDate(q.value(0).toString()), q.value(1).toString()};
    });
}

Result<QList<BookEntry>> LoadBookEntries(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    return QueryRows<BookEntry>(
        db,
        QStringLiteral("SELECT 日付, 開始時刻, 終了時刻, 内容 FROM 予定表 WHERE 日付 >= ? AND 日付 <= ? "
                       "ORDER BY 日付, 開始時刻 IS NOT NULL, 開始時刻, 終了時刻 IS NOT NULL, 終了時刻, ID"),
        {ToStoredDate(from), ToStoredDate(to)}, [](const QSqlQuery& q) {
            return BookEntry{FromStoredDate(q.value(0).toString()), OptionalText(q.value(1)), OptionalText(q.value(2)),
                             OptionalText(q.value(3))};
        });
}

Result<QList<ReservationEntry>> LoadReservationEntries(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    // Read through the reservation book's own store, so every screen lists
    // the same rows in the same order.
    const Result<QList<ReservationRow>> rows = LoadReservationRows(db, from, to);
    if (!rows)
        return Result<QList<ReservationEntry>>::FailFrom(rows);
    using C = ReservationColumn;
    QList<ReservationEntry> entries;
    for (const ReservationRow& row : rows.value)
        entries << ReservationEntry{row.date,       row.At(C::Start), row.At(C::End),    row.At(C::Name),
                                    row.At(C::PartyMax), row.At(C::Seat), row.At(C::Content)};
    return Result<QList<ReservationEntry>>::Ok(entries);
}

}  // namespace divez
