/*
 * Reads weekday template rows and hour totals from the shift table and hands the totals on to the
 * payment schedule table. A weekday number travels into SQL as a key date and comes back as that
 * date's day of the month, so the key dates are the shared link between the queries and the
 * results. The two staging functions read and sum first and replace the schedule rows only once
 * that has succeeded. A failed query or sum ends the call with a failed result, not a shorter
 * list.
 */
#include "calendars/weekday_table_store.h"

#include "data/active_employees.h"
#include "data/database.h"
#include "data/query_rows.h"
#include "data/stored_date.h"
#include "data/storage_failure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace divez {

namespace {

// Works only because the key dates run from the 1st to the 7th of a month that starts on a Monday:
// 2000-01-03 gives 3, Wednesday. Any other date would give a number that is no weekday.
int WeekdayOf(const QString& storedDate) { return FromStoredDate(storedDate).day(); }

// Callers write "every duty" as 0, while the hour sums take an absent value for no restriction;
// this converts one into the other.
std::optional<int> DutyFilter(int dutyId)
{
    return dutyId == 0 ? std::nullopt : std::optional(dutyId);
}

}  // namespace

Result<QList<TemplateLine>> LoadTemplateLines(const QSqlDatabase& db, const TemplateQuery& query)
{
    using R = Result<QList<TemplateLine>>;
    // The left join keeps template rows whose employee has no ledger row; their nickname is then
    // NULL. The extra condition on key 0 belongs to the join, not to the WHERE clause, so
    // undecided shifts stay in the list but cannot pick up a nickname from a ledger row with that
    // key.
    QString sql = QStringLiteral(
        "SELECT s.ID, s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, s.氏名, e.愛称 FROM シフト表 s "
        "LEFT JOIN 従業員情報 e ON e.氏名ID = s.氏名ID AND s.氏名ID <> 0 WHERE s.日付 >= ? AND s.日付 <= ?");
    // Values are bound by position, so each condition added below must append its value in the
    // same order as its question mark: from, to, then employee, then duty.
    QVariantList values{ToStoredDate(WeekdayKeyDate(query.fromWeekday)), ToStoredDate(WeekdayKeyDate(query.toWeekday))};
    switch (query.selection) {
    case TemplateSelection::Unassigned:
        sql += QStringLiteral(" AND s.氏名ID = 0");
        break;
    case TemplateSelection::Employee:
        sql += QStringLiteral(" AND s.氏名ID = ? AND s.氏名 IS NOT NULL");
        values << query.employeeId;
        break;
    case TemplateSelection::All:
        break;
    }
    if (query.dutyId != 0) {
        sql += QStringLiteral(" AND s.担当ID = ?");
        values << query.dutyId;
    }
    // Has to be appended after the last optional condition. The start is compared as text, where
    // the marker letter "e" sorts behind digits: "09:00", "22:00", "e01:00". The row ID at the end
    // keeps equal shifts in a fixed order.
    sql += QStringLiteral(" ORDER BY s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, s.ID");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (const DbResult ran = RunBoundQuery(q, sql, values); !ran)
        return R::FailFrom(ran);
    QList<TemplateLine> lines;
    while (q.next()) {
        TemplateLine l;
        l.id = q.value(0).toLongLong();
        l.weekday = WeekdayOf(q.value(1).toString());
        l.start = q.value(2).toString();
        l.end = q.value(3).toString();
        l.employeeId = q.value(4).toInt();
        l.name = OptionalText(q.value(5));
        l.nickname = OptionalText(q.value(6));
        lines << l;
    }
    // next() returns false at the end of the rows and also on an error, so without this check a
    // read that broke off would pass for a complete list.
    if (q.lastError().isValid())
        return R::Fail(StorageFailureText(q));
    return R::Ok(std::move(lines));
}

Result<QList<UnlistedTemplateRow>> FindUnlistedTemplateRows(const QSqlDatabase& db, int dutyId)
{
    using R = Result<QList<UnlistedTemplateRow>>;
    QVariantList values{ToStoredDate(WeekdayKeyDate(1)), ToStoredDate(WeekdayKeyDate(7))};
    const QString duty = dutyId == 0 ? QString() : QStringLiteral(" AND s.担当ID = ?");
    if (dutyId != 0)
        values << dutyId;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // One NOT EXISTS covers both cases: no ledger row with this key, or only rows whose retirement
    // flag is -1. A NULL flag is read as 0 and so counts as still employed.
    const QString sql = QStringLiteral("SELECT s.日付, s.氏名 FROM シフト表 s WHERE s.日付 >= ? AND s.日付 <= ?")
                        + duty
                        + QStringLiteral(" AND s.氏名ID IS NOT NULL AND s.氏名ID <> 0 AND NOT EXISTS (SELECT 1 FROM 従業員情報 "
                                         "WHERE 従業員情報.氏名ID = s.氏名ID AND COALESCE(従業員情報.退職, 0) <> -1) "
                                         "ORDER BY s.日付, s.ID");
    if (const DbResult ran = RunBoundQuery(q, sql, values); !ran)
        return R::FailFrom(ran);
    QList<UnlistedTemplateRow> rows;
    while (q.next())
        rows.append({WeekdayOf(q.value(0).toString()), q.value(1).toString()});
    return R::Ok(std::move(rows));
}

Result<QList<WeekdayHourTotals>> SumWeekdayTotals(const QSqlDatabase& db, int dutyId)
{
    using R = Result<QList<WeekdayHourTotals>>;
    QList<WeekdayHourTotals> totals;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        const QDate key = WeekdayKeyDate(weekday);
        // The same key date serves as both ends of the period, so each pass sums exactly one
        // weekday; the absent employee filter lets all staff count.
        const auto sums = SumShiftHours(db, ShiftHourFilter{key, key, std::nullopt, DutyFilter(dutyId)});
        if (!sums)
            return R::FailFrom(sums);
        totals.append({weekday, *sums});
    }
    return R::Ok(std::move(totals));
}

Result<QList<WeekdayHourTotals>> StageWeekdayTotals(const QSqlDatabase& db, int dutyId)
{
    using R = Result<QList<WeekdayHourTotals>>;
    auto totals = SumWeekdayTotals(db, dutyId);
    // Returning here leaves the schedule table as it was when the sums could not be read.
    if (!totals)
        return totals;
    QList<PaymentScheduleRow> rows;
    for (const WeekdayHourTotals& t : std::as_const(*totals)) {
        PaymentScheduleRow row;
        row.from = WeekdayKeyDate(t.weekday);
        row.hours = t.sums;
        rows.append(row);
    }
    if (const auto staged = ReplacePaymentSchedule(db, rows); !staged)
        return R::FailFrom(staged);
    return totals;
}

Result<QList<EmployeeHourTotals>> StageEmployeeTotals(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                      int dutyId, bool activeOnly)
{
    using R = Result<QList<EmployeeHourTotals>>;
    // The whole period is summed in one grouped pass over the date index
    // rather than once per employee, and the scratch table is only written
    // when its rows differ: opening the summary again on a large file then
    // costs two reads and no write.
    const auto sums = SumShiftHoursByEmployee(db, from, to, DutyFilter(dutyId));
    if (!sums)
        return R::FailFrom(sums);
    QList<EmployeeHourTotals> totals;
    {
        // The inner block ends the ledger query's life before the schedule table is written
        // further down.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        const QString where = activeOnly ? ActiveEmployeeCondition() : QStringLiteral("氏名ID <> 0");
        if (!q.exec(QStringLiteral("SELECT 氏名ID, 氏名 FROM 従業員情報 WHERE ") + where
                    + QStringLiteral(" ORDER BY 氏名ID")))
            return R::Fail(StorageFailureText(q));
        while (q.next()) {
            const int id = q.value(0).toInt();
            // The sums are keyed by employee ID and the ledger decides who is listed. An employee
            // without an entry, or whose day count is absent or 0, gets no row, so a person with
            // nothing computed in the period appears neither in the table nor in the result.
            const auto found = sums->constFind(id);
            if (found == sums->cend() || !found->days || *found->days == 0)
                continue;
            totals.append({id, q.value(1).toString(), *found});
        }
        if (q.lastError().isValid())
            return R::Fail(StorageFailureText(q));
    }
    QList<PaymentScheduleRow> rows;
    for (const EmployeeHourTotals& t : std::as_const(totals)) {
        PaymentScheduleRow row;
        row.employeeId = t.employeeId;
        row.name = t.name;
        row.from = from;
        row.to = to;
        row.hours = t.sums;
        rows.append(row);
    }
    if (const auto staged = ReplacePaymentSchedule(db, rows); !staged)
        return R::FailFrom(staged);
    // Sorting comes after staging, so the table receives its rows in ID order and only the
    // returned list is ranked. The stable sort keeps that ID order for ties, and absent hours rank
    // as 0: IDs 1, 2, 3 with 7.5, none and 8 hours come back as 3, 1, 2.
    std::stable_sort(totals.begin(), totals.end(), [](const EmployeeHourTotals& a, const EmployeeHourTotals& b) {
        return a.sums.worked.value_or(0) > b.sums.worked.value_or(0);
    });
    return R::Ok(std::move(totals));
}

}  // namespace divez
