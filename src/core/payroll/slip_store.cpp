/*
 * Reads employees from 従業員情報 and reads, appends and deletes rows of 給料明細履歴 over the caller's
 * connection, reporting failures as a DbResult. Pay slips and bonuses share that table: a bonus
 * row is stored without 勤務時間, and the previous month's pay relies on that gap to leave bonuses
 * out. History rows are read in the order of PayHistoryColumns(), and the record lookups and
 * export rows find their values by that same order. Money is range-checked before an append.
 */
#include "core/payroll/slip_store.h"

#include "data/active_employees.h"
#include "data/like_pattern.h"
#include "data/record_ids.h"
#include "data/stored_date.h"
#include "core/payroll/exact_money.h"
#include "data/storage_failure.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace divez {

namespace {

DbResult QueryFailed(const QSqlQuery& query)
{
    return DbResult::Fail(StorageFailureText(query));
}

// A NULL amount counts as 0, so a row with unfilled money columns can still be summed.
qint64 Money(const QVariant& v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

// The accepted range is that of a signed 32-bit integer with both ends included: 2,147,483,647
// fits and 2,147,483,648 does not.
bool FitsStored(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// The columns that ReadHistory turns from stored text into dates. A further date column of the
// history must be added here, or it reaches the callers as plain text.
const QStringList& DateColumns()
{
    static const QStringList columns{QStringLiteral("期間1"), QStringLiteral("期間2")};
    return columns;
}

}  // namespace

// The SQL grows with the arguments: the scope picks the first condition and a given text adds a
// second one with a placeholder. The list is cleared first, so a failed prepare or exec leaves it
// empty.
DbResult ReadEmployeePicks(const QSqlDatabase& db, PickScope scope, const std::optional<QString>& text,
                           QList<EmployeePick>& employees)
{
    employees.clear();
    QString sql = QStringLiteral("SELECT 氏名ID, 氏名 FROM 従業員情報 WHERE ");
    sql += scope == PickScope::Active ? ActiveEmployeeCondition() : QStringLiteral("氏名ID <> 0");
    if (text)
        sql += QStringLiteral(" AND 氏名 LIKE ?") + LikeEscapeClause();
    sql += QStringLiteral(" ORDER BY 氏名ID ASC");
    QSqlQuery q(db);
    // The rows are walked once from first to last, so the driver need not keep them for going
    // back.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return QueryFailed(q);
    // This test must mirror the one that added the placeholder, or the number of bound values no
    // longer matches the SQL.
    if (text)
        q.addBindValue(LikeContaining(*text));
    if (!q.exec())
        return QueryFailed(q);
    while (q.next())
        employees.append({q.value(0).toInt(), q.value(1).toString()});
    return DbResult::Ok();
}

// Reads all payroll employees and picks one by key, so the inputs are the very ones
// ReadPayrollEmployees gives. An unknown key is no failure: the result is Ok, `found` stays false
// and `employee` keeps what the caller passed in.
DbResult ReadPayrollEmployee(const QSqlDatabase& db, int employeeId, PayrollEmployee& employee, bool& found)
{
    found = false;
    QList<PayrollEmployee> all;
    if (DbResult r = ReadPayrollEmployees(db, all); !r)
        return r;
    for (const PayrollEmployee& e : std::as_const(all)) {
        if (e.id == employeeId) {
            employee = e;
            found = true;
            break;
        }
    }
    return DbResult::Ok();
}

// Takes one entry out of the totals of all employees. A missing key yields default totals from the
// hash, and a failed read leaves `totals` reset as well.
DbResult ReadAttendanceTotalsOf(const QSqlDatabase& db, int employeeId, const PayPeriod& period,
                                AttendanceTotals& totals)
{
    totals = {};
    QHash<int, AttendanceTotals> all;
    if (DbResult r = ReadAttendanceTotals(db, period, all); !r)
        return r;
    totals = all.value(employeeId);
    return DbResult::Ok();
}

// The result is not held at 0: deductions larger than the taxable gross make it negative.
qint64 TaxableAfterInsurance(const PayHistoryRow& row)
{
    return TaxableGross(row) - row.pension - row.socialInsurance;
}

DbResult ReadPreviousMonthPay(const QSqlDatabase& db, int employeeId, const QDate& bonusDate,
                              std::optional<qint64>& amount)
{
    // Reset before any check, so a failure never leaves an amount from an earlier call.
    amount.reset();
    if (!bonusDate.isValid())
        return DbResult::Fail(QStringLiteral("日付に誤りがあります。"));
    // addMonths keeps the day within the shorter month: a bonus on 2024-03-31 gives 2024-02-29,
    // hence first 2024-02-01 and last 2024-02-29. A January bonus leads to December of the year
    // before.
    const QDate month = bonusDate.addMonths(-1);
    const QDate first(month.year(), month.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    // A bonus row stores no hours; a slip printed twice for one period
    // leaves two rows, of which the latest is the pay.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The inner query keeps the highest ID of each 期間1 and 期間2 pair, and the 勤務時間 test inside it
    // drops bonus rows before that choice, so a bonus can never displace a pay row.
    q.prepare(QStringLiteral(
        "SELECT 基本給, 残業手当, 早朝手当, 深夜手当, 特別手当, 通勤手当, 厚生年金, 社会保険等 FROM 給料明細履歴 "
        "WHERE ID IN (SELECT MAX(ID) FROM 給料明細履歴 WHERE 氏名ID = ? AND 期間2 >= ? AND 期間2 <= ? "
        "AND 勤務時間 IS NOT NULL GROUP BY 期間1, 期間2) ORDER BY ID"));
    q.addBindValue(employeeId);
    q.addBindValue(ToStoredDate(first));
    q.addBindValue(ToStoredDate(last));
    if (!q.exec())
        return QueryFailed(q);
    while (q.next()) {
        PayHistoryRow row;
        // The value positions follow the column order of the SELECT above; change both together.
        row.basePay = Money(q.value(0));
        row.overtimePay = Money(q.value(1));
        row.earlyPay = Money(q.value(2));
        row.nightPay = Money(q.value(3));
        row.specialAllowance = Money(q.value(4));
        row.commuting = Money(q.value(5));
        row.pension = Money(q.value(6));
        row.socialInsurance = Money(q.value(7));
        // The first row turns "nothing" into a number and later periods add to it: two periods of
        // 150,000 and 80,000 give 230,000. A stored pay of 0 therefore yields 0, which stays
        // distinct from no row at all.
        amount = amount.value_or(0) + TaxableAfterInsurance(row);
    }
    return DbResult::Ok();
}

// Checks the amounts before anything is written, then stores the row under a new key.
DbResult AppendPaySlipRow(const QSqlDatabase& db, PayHistoryRow& row)
{
    if (!FitsStoredMoney(row))
        return DbResult::Fail(QStringLiteral("金額が大きすぎて保存できません。"));
    const PayHistoryRow& r = row;
    // The 27 columns listed here leave out ID, the 28th, which AddRowWithNextId supplies. `r`
    // refers to the same object as `row`, so the values are those of the caller's row.
    const ColumnValues values = {
        {QStringLiteral("氏名ID"), r.employeeId},
        {QStringLiteral("氏名"), r.name},
        {QStringLiteral("期間1"), ToStoredDate(r.from)},
        {QStringLiteral("期間2"), ToStoredDate(r.to)},
        {QStringLiteral("勤務日数"), r.daysWorked},
        {QStringLiteral("勤務時間"), r.workHours},
        {QStringLiteral("残業時間"), r.overtimeHours},
        {QStringLiteral("早朝時間"), r.earlyHours},
        {QStringLiteral("深夜時間"), r.nightHours},
        {QStringLiteral("時給"), r.hourlyRate},
        {QStringLiteral("残業時給"), r.overtimeRate},
        {QStringLiteral("早朝時給"), r.earlyRate},
        {QStringLiteral("深夜時給"), r.nightRate},
        {QStringLiteral("基本給"), r.basePay},
        {QStringLiteral("残業手当"), r.overtimePay},
        {QStringLiteral("早朝手当"), r.earlyPay},
        {QStringLiteral("深夜手当"), r.nightPay},
        {QStringLiteral("特別手当"), r.specialAllowance},
        {QStringLiteral("通勤手当"), r.commuting},
        {QStringLiteral("厚生年金"), r.pension},
        {QStringLiteral("社会保険等"), r.socialInsurance},
        {QStringLiteral("所得税"), r.incomeTax},
        {QStringLiteral("調整"), r.adjustmentLabel},
        {QStringLiteral("住民税"), r.residentTax},
        {QStringLiteral("従業員販売"), r.staffPurchases},
        {QStringLiteral("調整額"), r.adjustment},
        {QStringLiteral("支給額"), r.net},
    };
    return AddRowWithNextId(db, QStringLiteral("給料明細履歴"), values, &row.id);
}

// Stores the bonus as 基本給 and its one date as both ends of the period. 勤務時間 is deliberately not
// among the values: it is what tells a bonus from a pay row in ReadPreviousMonthPay.
DbResult AppendBonusRow(const QSqlDatabase& db, const BonusHistoryEntry& e, qint64* id)
{
    // Each of the four amounts must fit by itself; one that does not refuses the whole row before
    // any write.
    for (const qint64 v : {e.bonus, e.incomeTax, e.net, e.adjustment}) {
        if (!FitsStored(v))
            return DbResult::Fail(QStringLiteral("金額が大きすぎて保存できません。"));
    }
    const QString date = ToStoredDate(e.date);
    const ColumnValues values = {
        {QStringLiteral("期間1"), date},
        {QStringLiteral("期間2"), date},
        {QStringLiteral("氏名ID"), e.employeeId},
        {QStringLiteral("氏名"), e.name},
        {QStringLiteral("基本給"), e.bonus},
        {QStringLiteral("所得税"), e.incomeTax},
        {QStringLiteral("支給額"), e.net},
        {QStringLiteral("調整"), e.adjustmentLabel},
        {QStringLiteral("調整額"), e.adjustment},
    };
    return AddRowWithNextId(db, QStringLiteral("給料明細履歴"), values, id);
}

// Relies on the key being the first of the stored columns. A record without values gives 0.
qint64 HistoryRecord::Id() const
{
    return values.isEmpty() ? 0 : values.at(0).toLongLong();
}

// An unknown column name, or a record shorter than the column list, gives an invalid QVariant, the
// same answer as a stored NULL.
QVariant HistoryRecord::Value(const QString& column) const
{
    const qsizetype i = PayHistoryColumns().indexOf(column);
    return i < 0 || i >= values.size() ? QVariant() : values.at(i);
}

DbResult ReadHistory(const QSqlDatabase& db, const HistoryScope& scope, QList<HistoryRecord>& rows)
{
    rows.clear();
    if (!scope.period.IsValid())
        return DbResult::Fail(QStringLiteral("期間に誤りがあります。"));
    QString sql = QStringLiteral("SELECT ") + PayHistoryColumns().join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM 給料明細履歴 WHERE 期間2 >= ? AND 期間2 <= ?");
    // The employee condition comes last so that its placeholder is the third one, matching the
    // order of the bindings below.
    if (scope.employeeId)
        sql += QStringLiteral(" AND 氏名ID = ? ORDER BY 期間1, ID");
    else
        sql += QStringLiteral(" ORDER BY 期間1, 氏名ID, ID");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(ToStoredDate(scope.period.from));
    q.addBindValue(ToStoredDate(scope.period.to));
    if (scope.employeeId)
        q.addBindValue(*scope.employeeId);
    if (!q.exec())
        return QueryFailed(q);
    const QStringList& columns = PayHistoryColumns();
    while (q.next()) {
        HistoryRecord record;
        for (int i = 0; i < columns.size(); ++i) {
            QVariant v = q.value(i);
            // A driver can return a NULL that still carries a type; replacing it makes isValid()
            // false for each NULL. The test comes before the date conversion, so an empty date is
            // not parsed.
            if (v.isNull())
                v = QVariant();
            else if (DateColumns().contains(columns.at(i)))
                v = FromStoredDate(v.toString());
            record.values.append(v);
        }
        rows.append(record);
    }
    return DbResult::Ok();
}

// The count is set to 0 at once and filled in only after the commit, so a failure at any step
// reports 0 rows. An empty key list succeeds without opening a transaction.
DbResult DeleteHistoryRows(const QSqlDatabase& db, const QList<qint64>& ids, int* deleted)
{
    if (deleted)
        *deleted = 0;
    if (ids.isEmpty())
        return DbResult::Ok();
    WriteTransaction transaction(db);
    if (!transaction.Started())
        return DbResult::Fail(transaction.Error());
    QSqlQuery q(db);
    // Prepared once and run again for each key with a new binding.
    q.prepare(QStringLiteral("DELETE FROM 給料明細履歴 WHERE ID = ?"));
    int count = 0;
    for (const qint64 id : ids) {
        q.bindValue(0, id);
        if (!q.exec())
            return QueryFailed(q);
        // A key that is no longer stored adds 0, and so does a repeated one: for keys 5, 5 and 9
        // with only 5 stored the count is 1.
        count += q.numRowsAffected();
    }
    if (DbResult r = transaction.Commit(); !r)
        return r;
    if (deleted)
        *deleted = count;
    return DbResult::Ok();
}

// Looks each export column up by name, so the sheet's order may differ from the stored one. A
// value that is missing still takes its cell, which keeps the later columns in place.
QList<QVariantList> HistoryExportRows(const QList<HistoryRecord>& rows)
{
    QList<QVariantList> out;
    out.reserve(rows.size());
    for (const HistoryRecord& r : rows) {
        QVariantList line;
        for (const QString& column : HistoryExportColumns())
            line.append(r.Value(column));
        out.append(line);
    }
    return out;
}

// A salary other than 0 replaces the hourly pay entirely. A daily commuting amount wins over the
// pass even when both are set: 20 days at 500 yen give 10,000, and no days worked give 0. The
// result may be negative.
qint64 EnvelopePay(const PayrollEmployee& e, const AttendanceTotals& t)
{
    const qint64 base = e.salary != 0 ? e.salary : YenTimesHours(e.hourlyRate, t.workHours);
    const qint64 overtime = YenTimesHours(e.overtimeRate, t.overtimeHours);
    const qint64 commuting = e.dailyCommuting != 0 ? t.daysWorked * e.dailyCommuting : e.commuterPass;
    return base + overtime + commuting - e.pension - e.socialInsurance;
}

}  // namespace divez
