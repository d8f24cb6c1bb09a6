/*
 * Reads and changes the shifts and the holiday requests for the maintenance tools, with plain SQL
 * on the caller's connection. Most shift reads pass through ReadShiftRows, single-row request
 * changes through ExecCounted, and bulk deletes through ExecInTransaction, which reports a count
 * only once the commit has succeeded. Dated shifts and weekday templates share one table and
 * differ only by date, so the scope functions clamp the start of a period to keep templates out.
 * In this code a duty of 0 means all duties, an employee of 0 or NULL means undecided, and 退職 = -1
 * means retired.
 */
#include "shifts/shift_maintenance_store.h"

#include "data/like_pattern.h"
#include "data/record_ids.h"
#include "data/stored_date.h"
#include "data/storage_failure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

namespace divez {
namespace {

// Starts with a blank because it is appended straight to a condition. The ID comes last so that
// shifts alike in all other columns still have a fixed order.
const QString kShiftOrder = QStringLiteral(" ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID, ID");

// A dated scope never reaches the key dates of templates and basic shifts.
QDate ClampToBusiness(const QDate& date) { return std::max(date, FirstBusinessDate()); }

DbResult Failed(const QSqlQuery& q) { return DbResult::Fail(StorageFailureText(q)); }
QString ErrorOf(const QSqlQuery& q) { return StorageFailureText(q); }

// The WHERE clause and values of a scope.
QString ScopeCondition(const PeriodScope& scope, QVariantList* values)
{
    // Both ends of the period are included. The values are bound by position, so each condition
    // added below must append its value in the same order as its question mark.
    QString where = QStringLiteral("日付 >= ? AND 日付 <= ?");
    *values << ToStoredDate(ClampToBusiness(scope.from)) << ToStoredDate(scope.to);
    if (scope.dutyId != 0) {
        where += QStringLiteral(" AND 担当ID = ?");
        *values << scope.dutyId;
    }
    // Undecided accepts both 0 and NULL as the employee. AllEmployees adds no condition and so
    // includes the undecided shifts as well.
    switch (scope.target) {
    case ShiftTarget::Undecided:
        where += QStringLiteral(" AND COALESCE(氏名ID, 0) = 0");
        break;
    case ShiftTarget::OneEmployee:
        where += QStringLiteral(" AND 氏名ID = ?");
        *values << scope.employeeId;
        break;
    case ShiftTarget::AllEmployees:
        break;
    }
    return where;
}

// Runs a query that must yield the shift table's columns and turns every row into a ShiftRow. A
// failed query gives the error text; a query without hits gives an empty list, which is a success.
Loaded<ShiftRow> ReadShiftRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    Loaded<ShiftRow> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        out = Loaded<ShiftRow>::Fail(ErrorOf(q));
        return out;
    }
    ShiftRowReader reader;
    while (q.next())
        out.value.append(reader.Read(q));
    return out;
}

// Opens no transaction of its own, so it can run alone or inside the caller's. The count is
// written on success only, and a null pointer means that the caller does not want it.
DbResult ExecCounted(const QSqlDatabase& db, const QString& sql, const QVariantList& values, int* count)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return Failed(q);
    if (count)
        *count = q.numRowsAffected();
    return DbResult::Ok();
}

// Runs one counted statement inside its own transaction.
DbResult ExecInTransaction(const QSqlDatabase& db, const QString& sql, const QVariantList& values, int* count)
{
    // Counted into a local first: the caller's variable stays untouched when the statement or the
    // commit fails, so it never tells of rows that were not changed.
    int n = 0;
    WriteTransaction tx(db);
    if (!tx.Started())
        return DbResult::Fail(tx.Error());
    const DbResult r = ExecCounted(db, sql, values, &n);
    if (!r)
        return r;
    const DbResult committed = tx.Commit();
    if (!committed)
        return committed;
    if (count)
        *count = n;
    return DbResult::Ok();
}

}  // namespace

// An empty text adds no name condition and lists everybody the other conditions allow. A NULL in
// 退職 counts as not retired.
Loaded<EmployeeName> EmployeesContaining(const QSqlDatabase& db, const QString& text, bool withRetired)
{
    Loaded<EmployeeName> out;
    QString sql = QStringLiteral("SELECT 氏名ID, 氏名, 退職 FROM 従業員情報 WHERE 氏名ID <> 0");
    if (!withRetired)
        sql += QStringLiteral(" AND COALESCE(退職, 0) <> -1");
    if (!text.isEmpty())
        sql += QStringLiteral(" AND 氏名 LIKE ?") + LikeEscapeClause();
    sql += QStringLiteral(" ORDER BY 氏名ID");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    // The value is bound under the same test that added its question mark; the two must stay
    // alike.
    if (!text.isEmpty())
        q.addBindValue(LikeContaining(text));
    if (!q.exec()) {
        out = Loaded<EmployeeName>::Fail(ErrorOf(q));
        return out;
    }
    while (q.next())
        out.value.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() == -1});
    return out;
}

// ---- A period's shifts -----------------------------------------------------

Loaded<ShiftRow> LoadScopeShifts(const QSqlDatabase& db, const PeriodScope& scope)
{
    QVariantList values;
    const QString where = ScopeCondition(scope, &values);
    return ReadShiftRows(db, QStringLiteral("SELECT * FROM シフト表 WHERE ") + where + kShiftOrder, values);
}

// Shares its condition with LoadScopeShifts, so it removes the shifts that function would list for
// the same scope, as the table stands at the time of the call.
DbResult DeleteScopeShifts(const QSqlDatabase& db, const PeriodScope& scope, int* deleted)
{
    QVariantList values;
    const QString where = ScopeCondition(scope, &values);
    return ExecInTransaction(db, QStringLiteral("DELETE FROM シフト表 WHERE ") + where, values, deleted);
}

// ---- Weekday expansion -----------------------------------------------------

Loaded<ShiftRow> LoadWeekdayTemplates(const QSqlDatabase& db, int dutyId)
{
    QString sql = QStringLiteral("SELECT * FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?");
    // The templates are the rows dated on the key dates of weekdays 1 to 7. This range is
    // deliberately not clamped, as clamping would shut them out.
    QVariantList values{ToStoredDate(WeekdayKeyDate(1)), ToStoredDate(WeekdayKeyDate(7))};
    if (dutyId != 0) {
        sql += QStringLiteral(" AND 担当ID = ?");
        values << dutyId;
    }
    return ReadShiftRows(db, sql + kShiftOrder, values);
}

// Finds templates whose employee is retired or has no employee record at all, since both fail the
// inner query for an active one. A template for employee 12 is returned when 12 is missing from
// 従業員情報; undecided templates are left out.
Loaded<ShiftRow> TemplatesOfInactiveEmployees(const QSqlDatabase& db, int dutyId)
{
    QString sql = QStringLiteral(
        "SELECT * FROM シフト表 s WHERE s.日付 >= ? AND s.日付 <= ? AND COALESCE(s.氏名ID, 0) <> 0 "
        "AND NOT EXISTS (SELECT 1 FROM 従業員情報 e WHERE e.氏名ID = s.氏名ID AND COALESCE(e.退職, 0) <> -1)");
    QVariantList values{ToStoredDate(WeekdayKeyDate(1)), ToStoredDate(WeekdayKeyDate(7))};
    if (dutyId != 0) {
        sql += QStringLiteral(" AND s.担当ID = ?");
        values << dutyId;
    }
    return ReadShiftRows(db, sql + kShiftOrder, values);
}

// Copies each weekday's templates onto the matching days of the period in a single transaction:
// either every day is filled or, on an error or a cancel, none is.
ExpansionResult ExpandWeekdayTemplates(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                       int dutyId, const DayProgress& progress)
{
    ExpansionOutcome out;
    // The clamp also keeps the copies off the key dates, where they would become templates
    // themselves. A period lying wholly before the first business date ends up with its end before
    // its start and is refused.
    const QDate first = ClampToBusiness(from);
    if (!first.isValid() || !to.isValid() || to < first) {
        return ExpansionResult::Fail(QStringLiteral("期間に誤りがあります。"));
    }
    // Both ends count: May 1 to May 31 is 31 days.
    const qint64 days = first.daysTo(to) + 1;
    if (days > kMaxExpansionDays) {
        return ExpansionResult::Fail(QStringLiteral("期間が長すぎます。"));
    }

    WriteTransaction tx(db);
    if (!tx.Started()) {
        return ExpansionResult::Fail(tx.Error());
    }
    // Read inside the transaction, so that the keys handed out from here on follow the highest one
    // the transaction sees.
    const std::optional<qint64> highest = HighestRecordId(db, QStringLiteral("シフト表"));
    if (!highest) {
        return ExpansionResult::Fail(QStringLiteral("新しい番号を読み取れませんでした。"));
    }
    // With a highest ID of 500 and three templates for the first day, that day gets 501 to 503 and
    // the next day starts at 504.
    qint64 nextId = *highest + 1;

    // One statement per day copies the day's templates; row_number() hands
    // out the keys in the templates' order, so no row is read back. Shifts
    // already on the day are not looked at: a second run over the same
    // period adds every template again (who wants no doubles deletes the
    // period first).
    const QString dutyCondition = dutyId != 0 ? QStringLiteral(" AND 担当ID = :duty") : QString();
    const QString sql = QStringLiteral(
        "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, "
        "残業時間, 早朝時間, 深夜時間, 特別手当, 通勤) "
        "SELECT :first + row_number() OVER (ORDER BY 出勤時刻, 退勤時刻, 氏名ID, ID) - 1, :day, 担当ID, "
        "氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤 "
        "FROM シフト表 WHERE 日付 = :key%1")
                            .arg(dutyCondition);
    QSqlQuery insert(db);
    if (!insert.prepare(sql)) {
        return ExpansionResult::Fail(ErrorOf(insert));
    }
    for (int i = 0; i < days; ++i) {
        // Asked before each day with the number of days already done, from 0 up to one less than
        // the total. An empty function means that nobody is asked and nothing can be cancelled.
        if (progress && !progress(i, static_cast<int>(days))) {
            // A cancel is a successful result with the flag set, so callers must look at the flag
            // as well as at the error. The count is reset because the days added so far are not
            // kept.
            out.cancelled = true;
            out.added = 0;
            return ExpansionResult::Ok(out);  // rolled back
        }
        const QDate day = first.addDays(i);
        insert.bindValue(QStringLiteral(":first"), nextId);
        insert.bindValue(QStringLiteral(":day"), ToStoredDate(day));
        // Qt numbers the weekdays from 1 for Monday to 7 for Sunday, so a Wednesday takes the
        // templates stored under key date 3.
        insert.bindValue(QStringLiteral(":key"), ToStoredDate(WeekdayKeyDate(day.dayOfWeek())));
        // The :duty placeholder is in the statement only when a duty was given, so it is bound
        // under the same condition.
        if (dutyId != 0)
            insert.bindValue(QStringLiteral(":duty"), dutyId);
        if (!insert.exec()) {
            return ExpansionResult::Fail(ErrorOf(insert));
        }
        const int n = insert.numRowsAffected();
        // Moves on by the rows really inserted; a weekday without templates adds 0 and uses up no
        // key.
        nextId += n;
        out.added += n;
    }
    const DbResult committed = tx.Commit();
    if (!committed)
        return ExpansionResult::FailFrom(committed);
    return ExpansionResult::Ok(out);
}

// ---- Holiday requests ------------------------------------------------------

Loaded<HolidayRequest> LoadPeriodRequests(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    // Reads both end days, ordered by date and then by ID. The dates are not clamped as they are
    // for shifts.
    Loaded<HolidayRequest> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID, 日付, 氏名ID, 氏名 FROM 休日 WHERE 日付 >= ? AND 日付 <= ? "
                             "ORDER BY 日付, ID"));
    q.addBindValue(ToStoredDate(from));
    q.addBindValue(ToStoredDate(to));
    if (!q.exec()) {
        out = Loaded<HolidayRequest>::Fail(ErrorOf(q));
        return out;
    }
    while (q.next()) {
        HolidayRequest r;
        r.id = q.value(0).toLongLong();
        r.date = FromStoredDate(q.value(1).toString());
        // A NULL employee reads as 0, the same as a request stored without a person.
        r.employeeId = q.value(2).toInt();
        // A NULL name leaves the optional empty, which keeps it apart from a stored empty text.
        if (!q.value(3).isNull())
            r.name = q.value(3).toString();
        out.value.append(r);
    }
    return out;
}

DbResult AddHolidayRequest(const QSqlDatabase& db, const QDate& date, qint64* id)
{
    // A new request starts with nobody on it, employee 0 and a NULL name. Until SetRequestEmployee
    // gives it a person, PurgeUnnamedRequests would delete it.
    return AddRowWithNextId(db, QStringLiteral("休日"),
                            {{QStringLiteral("日付"), ToStoredDate(date)},
                             {QStringLiteral("氏名ID"), 0},
                             {QStringLiteral("氏名"), QVariant(QMetaType::fromType<QString>())}},
                            id);
}

DbResult SetRequestDate(const QSqlDatabase& db, qint64 id, const QDate& date)
{
    int n = 0;
    const DbResult r = ExecCounted(db, QStringLiteral("UPDATE 休日 SET 日付 = ? WHERE ID = ?"),
                                   {ToStoredDate(date), id}, &n);
    // SQLite counts a matched row even when the value stays the same, so storing the same date
    // again still gives 1. A count of 0 means that the request no longer exists, which is reported
    // as an error.
    if (r && n != 1)
        return DbResult::Fail(QStringLiteral("休日希望日が見つかりません。"));
    return r;
}

// Writes the number and the name together, so the two cannot drift apart. An empty optional stores
// NULL as the name; with employee 0 that puts the request back to nobody.
DbResult SetRequestEmployee(const QSqlDatabase& db, qint64 id, int employeeId, const std::optional<QString>& name)
{
    int n = 0;
    const DbResult r =
        ExecCounted(db, QStringLiteral("UPDATE 休日 SET 氏名ID = ?, 氏名 = ? WHERE ID = ?"),
                    {employeeId, name ? QVariant(*name) : QVariant(QMetaType::fromType<QString>()), id}, &n);
    if (r && n != 1)
        return DbResult::Fail(QStringLiteral("休日希望日が見つかりません。"));
    return r;
}

DbResult DeleteHolidayRequest(const QSqlDatabase& db, qint64 id)
{
    int n = 0;
    const DbResult r = ExecCounted(db, QStringLiteral("DELETE FROM 休日 WHERE ID = ?"), {id}, &n);
    // A request already deleted elsewhere is a failure here, unlike the bulk deletes below, where
    // 0 rows is a normal result.
    if (r && n != 1)
        return DbResult::Fail(QStringLiteral("休日希望日が見つかりません。"));
    return r;
}

DbResult DeletePeriodRequests(const QSqlDatabase& db, const QDate& from, const QDate& to, int* deleted)
{
    return ExecInTransaction(db, QStringLiteral("DELETE FROM 休日 WHERE 日付 >= ? AND 日付 <= ?"),
                             {ToStoredDate(from), ToStoredDate(to)}, deleted);
}

DbResult DeleteAllHolidayRequests(const QSqlDatabase& db, int* deleted)
{
    // Has no condition, so it also removes requests outside whatever period the caller has loaded.
    return ExecInTransaction(db, QStringLiteral("DELETE FROM 休日"), {}, deleted);
}

DbResult PurgeUnnamedRequests(const QSqlDatabase& db, int* deleted)
{
    // Works across all dates, and takes NULL as well as 0 for a request without a person.
    return ExecInTransaction(db, QStringLiteral("DELETE FROM 休日 WHERE COALESCE(氏名ID, 0) = 0"), {}, deleted);
}

Loaded<ShiftRow> ShiftsOfRequest(const QSqlDatabase& db, const HolidayRequest& request, int dutyId)
{
    // The person is matched by number and not by name. A request without a person has number 0 and
    // so meets the day's shifts that are stored with 0.
    QString sql = QStringLiteral("SELECT * FROM シフト表 WHERE 氏名ID = ? AND 日付 = ?");
    QVariantList values{request.employeeId, ToStoredDate(request.date)};
    if (dutyId != 0) {
        sql += QStringLiteral(" AND 担当ID = ?");
        values << dutyId;
    }
    return ReadShiftRows(db, sql + QStringLiteral(" ORDER BY 出勤時刻, 退勤時刻, ID"), values);
}

// Takes the person off the given shifts and keeps their date, duty and times. One failing ID ends
// the call before the commit, so none of them is changed.
DbResult UnassignShifts(const QSqlDatabase& db, const QList<qint64>& ids, int* changed)
{
    int total = 0;
    WriteTransaction tx(db);
    if (!tx.Started())
        return DbResult::Fail(tx.Error());
    QSqlQuery q(db);
    // Shifts already without number and name are passed over, so the total tells how many really
    // changed: of three IDs with one already undecided it is 2. A shift with number 0 but a name
    // left over is still cleared and counted.
    q.prepare(QStringLiteral("UPDATE シフト表 SET 氏名ID = 0, 氏名 = NULL WHERE ID = ? "
                             "AND NOT (COALESCE(氏名ID, 0) = 0 AND 氏名 IS NULL)"));
    for (qint64 id : ids) {
        q.bindValue(0, id);
        if (!q.exec())
            return Failed(q);
        total += q.numRowsAffected();
    }
    const DbResult committed = tx.Commit();
    if (!committed)
        return committed;
    if (changed)
        *changed = total;
    return DbResult::Ok();
}

// ---- Pair view and clash check ----------------------------------------------

Loaded<ShiftRow> LoadPairCandidates(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                    const QString& firstText, const QString& secondText)
{
    // The brackets around the two name tests matter: AND binds tighter than OR, so without them
    // the second name would match on any date, templates included.
    return ReadShiftRows(
        db,
        QStringLiteral("SELECT * FROM シフト表 WHERE 日付 >= ? AND 日付 <= ? AND (氏名 LIKE ?") + LikeEscapeClause() +
            QStringLiteral(" OR 氏名 LIKE ?") + LikeEscapeClause() + QStringLiteral(")") +
            kShiftOrder,
        {ToStoredDate(ClampToBusiness(from)), ToStoredDate(to), LikeContaining(firstText),
         LikeContaining(secondText)});
}

Loaded<ClashShift> LoadClashCandidates(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    Loaded<ClashShift> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The join drops shifts whose employee has no record, and with them those that have no number.
    // The order puts one employee's shifts of a day next to each other by start time, with the ID
    // deciding between equal starts.
    q.prepare(QStringLiteral(
        "SELECT s.日付, s.氏名ID, s.氏名, s.出勤時刻, s.退勤時刻 FROM シフト表 s "
        "JOIN 従業員情報 e ON e.氏名ID = s.氏名ID "
        "WHERE COALESCE(e.退職, 0) <> -1 AND s.氏名 IS NOT NULL AND s.日付 >= ? AND s.日付 <= ? "
        "ORDER BY s.日付, s.氏名ID, s.出勤時刻, s.ID"));
    // The clamp keeps weekday templates from being read as shifts of a real day.
    q.addBindValue(ToStoredDate(ClampToBusiness(from)));
    q.addBindValue(ToStoredDate(to));
    if (!q.exec()) {
        out = Loaded<ClashShift>::Fail(ErrorOf(q));
        return out;
    }
    while (q.next()) {
        ClashShift c;
        c.date = FromStoredDate(q.value(0).toString());
        c.employeeId = q.value(1).toInt();
        c.name = q.value(2).toString();
        c.start = q.value(3).toString();
        c.end = q.value(4).toString();
        out.value.append(c);
    }
    return out;
}

}  // namespace divez
