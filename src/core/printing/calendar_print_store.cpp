/*
 * Builds SQL from a period and a few filters, runs it on the workplace database and turns the rows
 * into the calendar's row types. The functions share no state and can be called in any order. Days
 * are bound through ToStoredDate and read back through FromStoredDate. The reservations come from
 * LoadReservationRows instead of a query built here, and their values are then cleaned for the
 * calendar.
 */
#include "core/printing/calendar_print_store.h"

#include "data/query_rows.h"
#include "data/reservation_store.h"
#include "data/stored_date.h"
#include "data/workplace_kind.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace divez {

// Both scopes select five columns in the same order, because the row reader below picks them by
// index. In the undecided scope `employeeId` and `requireName` have no effect, while the duty and
// the period limit both scopes.
Result<QList<CalendarShiftRow>> ReadCalendarShifts(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                   const CalendarShiftScope& scope)
{
    QString sql;
    QVariantList values;
    if (scope.undecidedOnly) {
        // NULL stands in the nickname's place, so that the reader finds a fifth column here too.
        sql = QStringLiteral(
            "SELECT s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, NULL FROM シフト表 s WHERE s.氏名ID = 0");
    } else {
        // The inner join leaves out a shift whose 氏名ID has no ledger row.
        sql = QStringLiteral(
            "SELECT s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, e.愛称 FROM シフト表 s "
            "JOIN 従業員情報 e ON e.氏名ID = s.氏名ID WHERE s.氏名ID <> 0");
        if (scope.employeeId) {
            sql += QStringLiteral(" AND s.氏名ID = ?");
            values << *scope.employeeId;
        }
        // A file may hold a lone NUL for a name; a server text cannot hold one.
        if (scope.requireName)
            sql += OnServer(db) ? QStringLiteral(" AND s.氏名 IS NOT NULL")
                                : QStringLiteral(" AND s.氏名 IS NOT NULL AND s.氏名 <> char(0)");
    }
    if (scope.dutyId != 0) {
        sql += QStringLiteral(" AND s.担当ID = ?");
        values << scope.dutyId;
    }
    // Values bind by position, so this must come last, as its dates do: employee 7 with duty 3
    // gives 7, 3, from, to.
    sql += QStringLiteral(" AND s.日付 >= ? AND s.日付 <= ? ORDER BY s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID");
    values << ToStoredDate(from) << ToStoredDate(to);
    return QueryRows<CalendarShiftRow>(db, sql, values, [](const QSqlQuery& q) {
        CalendarShiftRow row;
        row.date = FromStoredDate(q.value(0).toString());
        row.start = q.value(1).toString();
        row.end = OptionalText(q.value(2));
        row.employeeId = q.value(3).toInt();
        row.nickname = OptionalText(q.value(4));
        return row;
    });
}

// Counts in シフト表 alone, without the ledger join of ReadCalendarShifts, so the number can be larger
// than the rows that function returns for the same period.
Result<int> CountCalendarShifts(const QSqlDatabase& db, const QDate& from, const QDate& to, int dutyId,
                                const std::optional<int>& employeeId)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?");
    QVariantList values{ToStoredDate(from), ToStoredDate(to)};
    if (dutyId != 0) {
        sql += QStringLiteral(" AND 担当ID = ?");
        values << dutyId;
    }
    if (employeeId) {
        sql += QStringLiteral(" AND 氏名ID = ?");
        values << *employeeId;
    }
    const auto rows = QueryRows<int>(db, sql, values, [](const QSqlQuery& q) { return q.value(0).toInt(); });
    if (!rows)
        return Result<int>::FailFrom(rows);
    return Result<int>::Ok(rows->isEmpty() ? 0 : rows->first());
}

// `IS NOT NULL` is false for a missing time and sorts first, so entries without a time lead their
// day whatever place the database gives NULL in a sort.
Result<QList<ScheduleBookRow>> ReadScheduleBookRows(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    return QueryRows<ScheduleBookRow>(
        db,
        QStringLiteral("SELECT 日付, 開始時刻, 内容 FROM 予定表 WHERE 日付 >= ? AND 日付 <= ? "
                       "ORDER BY 日付, 開始時刻 IS NOT NULL, 開始時刻, 終了時刻 IS NOT NULL, 終了時刻"),
        {ToStoredDate(from), ToStoredDate(to)}, [](const QSqlQuery& q) {
            return ScheduleBookRow{FromStoredDate(q.value(0).toString()), OptionalText(q.value(1)),
                                   OptionalText(q.value(2))};
        });
}

Result<QList<ReservationBookRow>> ReadReservationBookRows(const QSqlDatabase& db, const QDate& from,
                                                         const QDate& to)
{
    // The reservation book's own store reads the rows; a value stored as the
    // single character U+0000 counts as missing there and here.
    const auto rows = LoadReservationRows(db, from, to);
    if (!rows)
        return Result<QList<ReservationBookRow>>::FailFrom(rows);
    // Turns a missing value into nullopt, so the calendar has one form of "nothing there" to test.
    auto present = [](const std::optional<QString>& value) {
        return IsMissingValue(value) ? std::nullopt : value;
    };
    QList<ReservationBookRow> lines;
    lines.reserve(rows->size());
    for (const ReservationRow& row : *rows)
        lines.append({row.date, present(row.At(ReservationColumn::Start)), present(row.At(ReservationColumn::Name)),
                      present(row.At(ReservationColumn::PartyMax))});
    return Result<QList<ReservationBookRow>>::Ok(std::move(lines));
}

}  // namespace divez
