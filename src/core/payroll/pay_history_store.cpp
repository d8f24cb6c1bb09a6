/*
 * Moves payroll data between the workplace database and plain row structs, and carries out the
 * payroll run and later corrections. The read functions fill employee, attendance and pay-row
 * containers; RunPayroll hands these to ComputePay and inserts the results, while
 * RecomputeStoredPay reloads stored rows and passes them through RecomputeDeductions. Values
 * travel by position, so the column order in kSelectRows, RowOf, BindRow, RowValues and
 * PayHistoryColumns() has to stay the same. Both bulk writers open their transaction before the
 * first read and report success only from Commit. Single-cell edits go through
 * UpdatePayAdjustment, which leaves 支給額 as it was until RecomputeNetPay or RecomputeStoredPay
 * writes it again.
 */
#include "core/payroll/pay_history_store.h"

#include "data/active_employees.h"
#include "data/half_width.h"
#include "data/stored_date.h"
#include "core/payroll/exact_money.h"
#include "core/payroll/withholding.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <limits>
#include <memory>

#include <sqlite3.h>

namespace divez {

namespace {

DbResult QueryFailed(const QSqlQuery& query)
{
    return DbResult::Fail(StorageFailureText(query));
}

// A NULL amount counts as 0 yen, so sums and later arithmetic need no separate null case. The
// difference between "never entered" and 0 is lost here.
qint64 Money(const QVariant& v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

double Hours(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// RowOf reads this list by index, 0 for ID up to 27 for 支給額. A new column therefore belongs at the
// end, or the later indexes must shift with it. The trailing space lets callers append their WHERE
// clause directly.
const QString kSelectRows = QStringLiteral(
    "SELECT ID, 氏名ID, 氏名, 期間1, 期間2, 勤務日数, 勤務時間, 残業時間, 早朝時間, 深夜時間, 時給, 残業時給, "
    "早朝時給, 深夜時給, 基本給, 残業手当, 早朝手当, 深夜手当, 特別手当, 通勤手当, 厚生年金, 社会保険等, 所得税, "
    "調整, 住民税, 従業員販売, 調整額, 支給額 FROM 給料明細履歴 ");

// The query must already stand on a row from kSelectRows; the function neither advances it nor
// checks the column names. Amounts and hours that are NULL become 0 through Money and Hours.
PayHistoryRow RowOf(const QSqlQuery& q)
{
    PayHistoryRow r;
    r.id = q.value(0).toLongLong();
    r.employeeId = q.value(1).toInt();
    r.name = q.value(2).toString();
    r.from = FromStoredDate(q.value(3).toString());
    r.to = FromStoredDate(q.value(4).toString());
    r.daysWorked = Money(q.value(5));
    r.workHours = Hours(q.value(6));
    r.overtimeHours = Hours(q.value(7));
    r.earlyHours = Hours(q.value(8));
    r.nightHours = Hours(q.value(9));
    r.hourlyRate = Money(q.value(10));
    r.overtimeRate = Money(q.value(11));
    r.earlyRate = Money(q.value(12));
    r.nightRate = Money(q.value(13));
    r.basePay = Money(q.value(14));
    r.overtimePay = Money(q.value(15));
    r.earlyPay = Money(q.value(16));
    r.nightPay = Money(q.value(17));
    r.specialAllowance = Money(q.value(18));
    r.commuting = Money(q.value(19));
    r.pension = Money(q.value(20));
    r.socialInsurance = Money(q.value(21));
    r.incomeTax = Money(q.value(22));
    r.adjustmentLabel = q.value(23).toString();
    r.residentTax = Money(q.value(24));
    r.staffPurchases = Money(q.value(25));
    r.adjustment = Money(q.value(26));
    r.net = Money(q.value(27));
    return r;
}

// The payroll run, the recomputation and the orphan search share this one condition. Because of
// that, attendance reported as orphaned belongs to exactly those IDs the run would not pay.
const QString kActiveEmployees = ActiveEmployeeCondition();

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call. BindRow passes temporaries from
// toUtf8() that are gone before the statement is stepped, so a static binding would leave dangling
// pointers. The length is in bytes, not characters, which matters for Japanese text.
bool BindText(sqlite3_stmt* stmt, int index, const QByteArray& utf8)
{
    return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Binds the 28 columns of a row in their stored order (dates given as
// stored text).
bool BindRow(sqlite3_stmt* stmt, const PayHistoryRow& r, const QByteArray& from, const QByteArray& to)
{
    // SQLite numbers parameters from 1, so the counter is raised before each bind: r.id goes to 1
    // and r.net to 28.
    int i = 0;
    auto whole = [&](qint64 v) { return sqlite3_bind_int64(stmt, ++i, v) == SQLITE_OK; };
    auto real = [&](double v) { return sqlite3_bind_double(stmt, ++i, v) == SQLITE_OK; };
    auto text = [&](const QByteArray& v) { return BindText(stmt, ++i, v); };
    // The && chain evaluates strictly left to right, which is what gives each value its parameter
    // number. The first failed bind stops the chain and the function returns false. Swapping two
    // terms of the same kind would still compile and would store the amounts in each other's
    // columns.
    return whole(r.id) && whole(r.employeeId) && text(r.name.toUtf8()) && text(from) && text(to) &&
           whole(r.daysWorked) && real(r.workHours) && real(r.overtimeHours) && real(r.earlyHours) &&
           real(r.nightHours) && whole(r.hourlyRate) && whole(r.overtimeRate) && whole(r.earlyRate) &&
           whole(r.nightRate) && whole(r.basePay) && whole(r.overtimePay) && whole(r.earlyPay) &&
           whole(r.nightPay) && whole(r.specialAllowance) && whole(r.commuting) && whole(r.pension) &&
           whole(r.socialInsurance) && whole(r.incomeTax) && text(r.adjustmentLabel.toUtf8()) &&
           whole(r.residentTax) && whole(r.staffPurchases) && whole(r.adjustment) && whole(r.net);
}

// The same 28 columns as values for a QSqlQuery, on a server where no
// native statement exists.
QVariantList RowValues(const PayHistoryRow& r, const QString& from, const QString& to)
{
    // Keep this sequence equal to the one in BindRow, since both feed the same INSERT text. The
    // dates come from the two text arguments, not from r.from and r.to, so both paths store the
    // same date form.
    return {r.id,           r.employeeId,        r.name,          from,
            to,             r.daysWorked,        r.workHours,     r.overtimeHours,
            r.earlyHours,   r.nightHours,        r.hourlyRate,    r.overtimeRate,
            r.earlyRate,    r.nightRate,         r.basePay,       r.overtimePay,
            r.earlyPay,     r.nightPay,          r.specialAllowance, r.commuting,
            r.pension,      r.socialInsurance,   r.incomeTax,     r.adjustmentLabel,
            r.residentTax,  r.staffPurchases,    r.adjustment,    r.net};
}

// Fills two containers because a QHash has no defined order: `order` keeps the 氏名ID sequence of
// the query and `byId` gives the lookup. Neither is cleared here, so the caller passes them in
// empty.
DbResult ReadEmployeeDeductions(const QSqlDatabase& db, QList<int>& order, QHash<int, EmployeeDeductions>& byId)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT 氏名ID, 社会保険, 雇用保険料率, 税表区分, 扶養親族 FROM 従業員情報 WHERE ") +
                kActiveEmployees + QStringLiteral(" ORDER BY 氏名ID")))
        return QueryFailed(q);
    while (q.next()) {
        EmployeeDeductions e;
        const int id = q.value(0).toInt();
        e.socialInsurance = Money(q.value(1));
        e.employmentInsuranceRateMicros = MicrosOf(Hours(q.value(2)));
        e.taxColumnText = q.value(3).toString();
        e.dependants = q.value(4).toInt();
        order.append(id);
        byId.insert(id, e);
    }
    return DbResult::Ok();
}

}  // namespace

namespace {

// Shared body of the two employee readers, which differ in their filter alone. The condition is
// pasted into the SQL as it stands, so it has to be fixed SQL text and never something a user
// typed. The list is emptied first, so a failed query leaves it empty rather than holding earlier
// employees.
DbResult ReadPayrollEmployeesWhere(const QSqlDatabase& db, const QString& condition, QList<PayrollEmployee>& employees)
{
    employees.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT 氏名ID, 氏名, 給料, 時間給, 残業時給, 早朝時給, 深夜時給, 通勤手当, 定期代, "
                               "厚生年金, 社会保険, 労働保険, 住民税, 税表区分, 扶養親族, 雇用保険料率 "
                               "FROM 従業員情報 WHERE ") +
                condition + QStringLiteral(" ORDER BY 氏名ID")))
        return QueryFailed(q);
    while (q.next()) {
        PayrollEmployee e;
        e.id = q.value(0).toInt();
        e.name = q.value(1).toString();
        e.salary = Money(q.value(2));
        e.hourlyRate = Money(q.value(3));
        e.overtimeRate = Money(q.value(4));
        e.earlyRate = Money(q.value(5));
        e.nightRate = Money(q.value(6));
        e.dailyCommuting = Money(q.value(7));
        e.commuterPass = Money(q.value(8));
        e.pension = Money(q.value(9));
        e.socialInsurance = Money(q.value(10));
        e.labourInsurance = Money(q.value(11));
        e.residentTax = Money(q.value(12));
        e.taxColumnText = q.value(13).toString();
        e.dependants = q.value(14).toInt();
        e.employmentInsuranceRateMicros = MicrosOf(Hours(q.value(15)));
        employees.append(e);
    }
    return DbResult::Ok();
}

}  // namespace

DbResult ReadPayrollEmployees(const QSqlDatabase& db, QList<PayrollEmployee>& employees)
{
    return ReadPayrollEmployeesWhere(db, kActiveEmployees, employees);
}

DbResult ReadLedgerPayrollEmployees(const QSqlDatabase& db, QList<PayrollEmployee>& employees)
{
    return ReadPayrollEmployeesWhere(db, QStringLiteral("氏名ID <> 0"), employees);
}

// Lets the database add up the attendance, one group per 氏名ID, with both end dates included. An
// employee without attendance in the period gets no entry in the hash, so callers need a lookup
// that supplies a default, as RunPayroll does with totals.value().
DbResult ReadAttendanceTotals(const QSqlDatabase& db, const PayPeriod& period, QHash<int, AttendanceTotals>& totals)
{
    totals.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 氏名ID, SUM(勤務時間), SUM(残業時間), SUM(早朝時間), SUM(深夜時間), "
                             "SUM(特別手当), SUM(通勤) FROM 出勤簿 WHERE 日付 >= ? AND 日付 <= ? GROUP BY 氏名ID"));
    q.addBindValue(ToStoredDate(period.from));
    q.addBindValue(ToStoredDate(period.to));
    if (!q.exec())
        return QueryFailed(q);
    while (q.next()) {
        AttendanceTotals t;
        // SUM gives NULL when a group holds nothing but NULLs; Hours and Money turn that into 0.
        t.workHours = Hours(q.value(1));
        t.overtimeHours = Hours(q.value(2));
        t.earlyHours = Hours(q.value(3));
        t.nightHours = Hours(q.value(4));
        t.specialUnits = Money(q.value(5));
        t.daysWorked = Money(q.value(6));
        totals.insert(q.value(0).toInt(), t);
    }
    return DbResult::Ok();
}

// Exact compares both dates for equality, Inside takes rows lying wholly within the period. For 1
// to 31 March, a stored row for 1 to 15 March is returned by Inside but not by Exact, and one for
// 20 March to 5 April by neither.
DbResult ReadPayRows(const QSqlDatabase& db, const PayPeriod& period, PeriodMatch match, QList<PayHistoryRow>& rows)
{
    rows.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The ID as last sort key matters to callers: RecomputeStoredPay and ReadPeriodPayRowOf both
    // take the first row they meet for an employee and rely on it having the lowest ID.
    q.prepare(kSelectRows +
              (match == PeriodMatch::Exact ? QStringLiteral("WHERE 期間1 = ? AND 期間2 = ? ")
                                           : QStringLiteral("WHERE 期間1 >= ? AND 期間2 <= ? ")) +
              QStringLiteral("ORDER BY 期間1, 氏名ID, ID"));
    q.addBindValue(ToStoredDate(period.from));
    q.addBindValue(ToStoredDate(period.to));
    if (!q.exec())
        return QueryFailed(q);
    while (q.next())
        rows.append(RowOf(q));
    return DbResult::Ok();
}

// A missing row is not an error: the result is Ok, `found` is false and `row` keeps what the
// caller had in it. Callers have to test both the result and the flag.
DbResult ReadPayRow(const QSqlDatabase& db, qint64 id, PayHistoryRow& row, bool& found)
{
    found = false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(kSelectRows + QStringLiteral("WHERE ID = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return QueryFailed(q);
    if (q.next()) {
        row = RowOf(q);
        found = true;
    }
    return DbResult::Ok();
}

// Works in a fixed order: load employees and attendance, find the next key, delete the period's
// old rows, prepare one INSERT, then compute and store employee by employee. The failure paths
// return without reaching Commit, and the promise that a failed run changes nothing rests on that.
PayrollRunOutcome RunPayroll(const QSqlDatabase& db, const PayPeriod& period, const PayRunRules& rules,
                             const MonthlyTaxTable& table)
{
    PayrollRunOutcome out;
    if (!period.IsValid()) {
        out.result = DbResult::Fail(QStringLiteral("期間に誤りがあります。"));
        return out;
    }
    // Opened before the reads, so that the rates, the attendance, the highest key, the delete and
    // the inserts all belong to one transaction.
    WriteTransaction transaction(db);
    if (!transaction.Started()) {
        out.result = DbResult::Fail(transaction.Error());
        return out;
    }
    QList<PayrollEmployee> employees;
    QHash<int, AttendanceTotals> totals;
    if (DbResult r = ReadPayrollEmployees(db, employees); !r) {
        out.result = r;
        return out;
    }
    if (DbResult r = ReadAttendanceTotals(db, period, totals); !r) {
        out.result = r;
        return out;
    }

    // Keys continue above every key handed out so far, the replaced rows'
    // included, so a key is never given to a second row.
    QSqlQuery highest(db);
    // COALESCE covers the empty table, where MAX gives NULL: the result is 0 and the first key
    // becomes 1.
    if (!highest.exec(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM 給料明細履歴")) || !highest.next()) {
        out.result = QueryFailed(highest);
        return out;
    }
    // This has to be read before the DELETE below. With stored keys 1 to 40, of which 31 to 40 are
    // about to be replaced, the new rows start at 41; read afterwards, the maximum would be 30 and
    // key 31 would be used again.
    qint64 nextId = highest.value(0).toLongLong() + 1;

    QSqlQuery remove(db);
    // Matches both dates exactly, so rows of an overlapping but different period stay and are not
    // counted as replaced.
    remove.prepare(QStringLiteral("DELETE FROM 給料明細履歴 WHERE 期間1 = ? AND 期間2 = ?"));
    remove.addBindValue(ToStoredDate(period.from));
    remove.addBindValue(ToStoredDate(period.to));
    if (!remove.exec()) {
        out.result = QueryFailed(remove);
        return out;
    }
    out.rowsReplaced = remove.numRowsAffected();

    // On a file rows go in through one native prepared statement: a month's
    // run for a thousand employees should cost about as much as reading the
    // month once. A server has no native handle; one prepared QSqlQuery
    // does the same there.
    const bool onServer = OnServer(db);
    sqlite3* handle = onServer ? nullptr : NativeHandle(db);
    // Builds one "?" per column, with a comma before each but the first, so three columns would
    // give "?,?,?". The number of names in PayHistoryColumns() must equal the 28 values bound by
    // BindRow and RowValues.
    QString placeholders;
    for (int i = 0; i < PayHistoryColumns().size(); ++i)
        placeholders += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    const QString insertText = QStringLiteral("INSERT INTO 給料明細履歴 (") +
                               PayHistoryColumns().join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                               placeholders + QLatin1Char(')');
    const QByteArray insertSql = insertText.toUtf8();
    QSqlQuery serverInsert(db);
    // Stays null on a server, where serverInsert does the work; the owning pointer below then has
    // nothing to finalize.
    sqlite3_stmt* raw = nullptr;
    if (onServer) {
        if (!serverInsert.prepare(insertText)) {
            out.result = QueryFailed(serverInsert);
            return out;
        }
    } else if (!handle ||
               sqlite3_prepare_v2(handle, insertSql.constData(), int(insertSql.size()), &raw, nullptr) != SQLITE_OK) {
        out.result = DbResult::Fail(handle ? StorageFailureText(handle)
                                           : QStringLiteral("データベースが開かれていません。"));
        return out;
    }
    // Finalizes the statement on every way out of the function. Locals are destroyed in reverse
    // order, so on an early return the statement is gone before the transaction object is.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insert(raw, sqlite3_finalize);
    const QByteArray from = ToStoredDate(period.from).toUtf8();
    const QByteArray to = ToStoredDate(period.to).toUtf8();
    for (const PayrollEmployee& employee : std::as_const(employees)) {
        // totals.value() gives default totals for an employee with no attendance, so that employee
        // still gets a pay row.
        ComputedPay pay = ComputePay(employee, totals.value(employee.id), rules, table);
        // A missing tax table row does not stop the run. The pay row is stored all the same, and
        // the notice tells the user whose amount the table did not cover.
        if (!pay.tax.Found())
            out.notices.append(NoTaxRowNotice(employee.name, pay.taxableAfterInsurance));
        pay.row.id = nextId++;
        pay.row.from = period.from;
        pay.row.to = period.to;
        // Checked before the insert. One amount that does not fit abandons the run for everyone
        // rather than leaving out a single employee, so a period is never stored half done.
        if (!FitsStoredMoney(pay.row)) {
            out.result = DbResult::Fail(
                QStringLiteral("%1さんの金額が大きすぎて保存できません。従業員情報の金額を確認してください。")
                    .arg(employee.name));
            // The notices speak of rows that will not be kept, so they are dropped along with the
            // run.
            out.notices.clear();
            return out;
        }
        if (onServer) {
            // Qt starts again at the first placeholder after each exec(), so the 28 values can
            // simply be added anew for the next employee.
            for (const QVariant& v : RowValues(pay.row, ToStoredDate(period.from), ToStoredDate(period.to)))
                serverInsert.addBindValue(v);
            if (!serverInsert.exec()) {
                out.result = QueryFailed(serverInsert);
                out.notices.clear();
                return out;
            }
        } else {
            // An INSERT returns no rows, so SQLITE_DONE is its success code and any other code
            // counts as a failure.
            if (!BindRow(insert.get(), pay.row, from, to) || sqlite3_step(insert.get()) != SQLITE_DONE) {
                out.result = DbResult::Fail(StorageFailureText(handle));
                out.notices.clear();
                return out;
            }
            // SQLite refuses new bindings on a statement that has been stepped and not reset. The
            // old bindings survive the reset, but BindRow overwrites all 28 of them.
            sqlite3_reset(insert.get());
        }
        ++out.rowsStored;
    }
    out.result = transaction.Commit();
    // Until Commit succeeds the inserts are provisional, so a failed commit takes back the stored
    // count and the notices.
    if (!out.result) {
        out.rowsStored = 0;
        out.notices.clear();
    }
    return out;
}

// Refreshes the deductions of rows that already exist; it neither adds nor deletes any. Hours,
// allowances and manual adjustments stay as stored, and just the insurance, the income tax and the
// net amount are written back.
RecomputeOutcome RecomputeStoredPay(const QSqlDatabase& db, const PayPeriod& period,
                                    qint64 secondaryRatePercentMicros, const MonthlyTaxTable& table)
{
    RecomputeOutcome out;
    if (!period.IsValid())
        return out;
    WriteTransaction transaction(db);
    if (!transaction.Started()) {
        out.result = DbResult::Fail(transaction.Error());
        return out;
    }
    QList<int> order;
    QHash<int, EmployeeDeductions> employees;
    if (DbResult r = ReadEmployeeDeductions(db, order, employees); !r) {
        out.result = r;
        return out;
    }
    QList<PayHistoryRow> rows;
    if (DbResult r = ReadPayRows(db, period, PeriodMatch::Exact, rows); !r) {
        out.result = r;
        return out;
    }
    // The first row of each employee by ID: rows come ordered by 氏名ID, ID.
    QHash<int, PayHistoryRow> firstRow;
    for (const PayHistoryRow& row : std::as_const(rows)) {
        // A plain insert would replace the earlier entry, leaving the last row instead of the
        // first. If an employee has rows 12 and 30 for the period, 12 is kept and updated while 30
        // stays untouched.
        if (!firstRow.contains(row.employeeId))
            firstRow.insert(row.employeeId, row);
    }
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE 給料明細履歴 SET 社会保険等 = ?, 所得税 = ?, 支給額 = ? WHERE ID = ?"));
    // Walks the active employees rather than the stored rows, so updates and notices follow 氏名ID
    // order and rows of people no longer active are never reached.
    for (const int id : std::as_const(order)) {
        const auto it = firstRow.constFind(id);
        // An active employee without a stored row in this period is passed over, for instance one
        // added after the run.
        if (it == firstRow.constEnd())
            continue;
        const RecomputedPay pay = RecomputeDeductions(*it, employees.value(id), secondaryRatePercentMicros, table);
        if (!pay.tax.Found())
            out.notices.append(NoTaxRowNotice(it->name, pay.taxableAfterInsurance));
        // The new amounts go into a copy of the whole row so that FitsStoredMoney can judge the
        // row as it would be stored, before anything is written for it.
        PayHistoryRow updated = *it;
        updated.socialInsurance = pay.socialInsurance;
        updated.incomeTax = pay.incomeTax;
        updated.net = pay.net;
        if (!FitsStoredMoney(updated)) {
            out.result = DbResult::Fail(QStringLiteral("%1さんの金額が大きすぎて保存できません。").arg(it->name));
            out.notices.clear();
            return out;
        }
        // Qt counts bind positions from 0, unlike the native statement in RunPayroll. The
        // positions follow the question marks of the prepared UPDATE, with the row's ID last.
        update.bindValue(0, pay.socialInsurance);
        update.bindValue(1, pay.incomeTax);
        update.bindValue(2, pay.net);
        update.bindValue(3, it->id);
        if (!update.exec()) {
            out.result = QueryFailed(update);
            out.notices.clear();
            return out;
        }
        ++out.rowsUpdated;
    }
    out.result = transaction.Commit();
    if (!out.result) {
        out.rowsUpdated = 0;
        out.notices.clear();
    }
    return out;
}

// Reads the row, lets NetPay work from its stored amounts and writes back the single result.
// Insurance and tax are taken as they stand; RecomputeStoredPay is the function that renews those.
DbResult RecomputeNetPay(const QSqlDatabase& db, qint64 id)
{
    PayHistoryRow row;
    bool found = false;
    if (DbResult r = ReadPayRow(db, id, row, found); !r)
        return r;
    if (!found)
        return DbResult::Fail(QStringLiteral("給料明細履歴が見つかりません。"));
    const qint64 net = NetPay(row);
    // The sum is held in 64 bits, so a value too large for the 32-bit stored range is still
    // visible here: 2147483647 is accepted, 2147483648 is refused.
    if (net < std::numeric_limits<qint32>::min() || net > std::numeric_limits<qint32>::max())
        return DbResult::Fail(QStringLiteral("支給額が大きすぎて保存できません。"));
    return Exec(db, QStringLiteral("UPDATE 給料明細履歴 SET 支給額 = ? WHERE ID = ?"), {net, id});
}

QString PayAdjustmentColumn(PayAdjustmentField field)
{
    switch (field) {
    case PayAdjustmentField::SpecialAllowance:
        return QStringLiteral("特別手当");
    case PayAdjustmentField::Commuting:
        return QStringLiteral("通勤手当");
    case PayAdjustmentField::StaffPurchases:
        return QStringLiteral("従業員販売");
    case PayAdjustmentField::AdjustmentLabel:
        return QStringLiteral("調整");
    case PayAdjustmentField::Adjustment:
        return QStringLiteral("調整額");
    }
    return {};
}

// Writes one cell and nothing else, so the row's 支給額 does not yet reflect the edit when this
// returns. The label is stored as typed; the other fields pass through the whole-yen and range
// checks first. Negative amounts within the 32-bit range are accepted.
DbResult UpdatePayAdjustment(const QSqlDatabase& db, qint64 id, PayAdjustmentField field, const QVariant& value)
{
    QVariant stored;
    if (field == PayAdjustmentField::AdjustmentLabel) {
        stored = value.toString();
    } else {
        // Digits typed through a Japanese input method come full-width.
        const QString text = ToHalfWidthNumber(value.toString()).trimmed();
        // Stays 0 when the cell is empty or holds only spaces, which is how clearing an amount
        // stores 0.
        qint64 yen = 0;
        if (!text.isEmpty()) {
            // Parsing to fixed-point units keeps the whole-yen test exact, without floating-point
            // rounding. "1500" becomes 1500 times kMicro, leaves no remainder and is stored as
            // 1500; "1500.5" leaves half of kMicro and is refused, as is text that does not parse.
            const std::optional<qint64> micros = ParseMicros(text);
            if (!micros || *micros % kMicro != 0)
                return DbResult::Fail(QStringLiteral("金額は整数（円）で入力してください。"));
            yen = *micros / kMicro;
        }
        if (yen < std::numeric_limits<qint32>::min() || yen > std::numeric_limits<qint32>::max())
            return DbResult::Fail(QStringLiteral("金額が大きすぎます。"));
        stored = yen;
    }
    // The column name comes from the fixed list above, never from the caller.
    return Exec(db, QStringLiteral("UPDATE 給料明細履歴 SET ") + PayAdjustmentColumn(field) +
                        QStringLiteral(" = ? WHERE ID = ?"),
                {stored, id});
}

DbResult ReadOrphanAttendance(const QSqlDatabase& db, const PayPeriod& period, QList<OrphanAttendance>& rows)
{
    rows.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Finds attendance that no pay row will cover, because its ID is retired or missing from the
    // ledger. NOT IN matches nothing once its subquery yields a NULL, so the active condition has
    // to keep NULL IDs out.
    q.prepare(QStringLiteral("SELECT 日付, 氏名 FROM 出勤簿 WHERE 日付 >= ? AND 日付 <= ? AND 氏名ID <> 0 AND "
                             "氏名ID NOT IN (SELECT 氏名ID FROM 従業員情報 WHERE ") +
              kActiveEmployees + QStringLiteral(") ORDER BY 日付, ID"));
    q.addBindValue(ToStoredDate(period.from));
    q.addBindValue(ToStoredDate(period.to));
    if (!q.exec())
        return QueryFailed(q);
    while (q.next())
        rows.append({FromStoredDate(q.value(0).toString()), q.value(1).toString()});
    return DbResult::Ok();
}


const QStringList& HistoryExportColumns()
{
    // The order differs from the stored one: 住民税 stands before 所得税 and the hourly rates come last.
    // The first 24 columns selected in ReadPayExportRows follow this list and have to change with
    // it.
    static const QStringList columns = {
        QStringLiteral("氏名"),     QStringLiteral("期間1"),     QStringLiteral("期間2"),   QStringLiteral("勤務日数"),
        QStringLiteral("勤務時間"), QStringLiteral("残業時間"),  QStringLiteral("早朝時間"), QStringLiteral("深夜時間"),
        QStringLiteral("基本給"),   QStringLiteral("残業手当"),  QStringLiteral("早朝手当"), QStringLiteral("深夜手当"),
        QStringLiteral("特別手当"), QStringLiteral("通勤手当"),  QStringLiteral("厚生年金"), QStringLiteral("社会保険等"),
        QStringLiteral("住民税"),   QStringLiteral("所得税"),    QStringLiteral("従業員販売"), QStringLiteral("支給額"),
        QStringLiteral("時給"),     QStringLiteral("残業時給"),  QStringLiteral("早朝時給"), QStringLiteral("深夜時給"),
    };
    return columns;
}

const QStringList& PayExportColumns()
{
    // ID1 is the 氏名ID of the pay row and ID2 that of the ledger row; the join in ReadPayExportRows
    // makes them equal.
    static const QStringList columns =
        HistoryExportColumns() + QStringList{QStringLiteral("ID1"),      QStringLiteral("ID2"),
                                             QStringLiteral("銀行名"),   QStringLiteral("支店名"),
                                             QStringLiteral("預金種目"), QStringLiteral("口座番号"),
                                             QStringLiteral("口座名義")};
    return columns;
}

DbResult ReadPayExportRows(const QSqlDatabase& db, const PayPeriod& period, QList<QVariantList>& rows)
{
    rows.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Both tables have columns such as 氏名ID, hence the p. and e. prefixes. The inner join is what
    // drops pay rows whose employee is gone from the ledger.
    q.prepare(QStringLiteral(
        "SELECT p.氏名, p.期間1, p.期間2, p.勤務日数, p.勤務時間, p.残業時間, p.早朝時間, p.深夜時間, p.基本給, "
        "p.残業手当, p.早朝手当, p.深夜手当, p.特別手当, p.通勤手当, p.厚生年金, p.社会保険等, p.住民税, p.所得税, "
        "p.従業員販売, p.支給額, p.時給, p.残業時給, p.早朝時給, p.深夜時給, p.氏名ID, e.氏名ID, e.銀行名, e.支店名, "
        "e.預金種目, e.口座番号, e.口座名義 FROM 給料明細履歴 p JOIN 従業員情報 e ON p.氏名ID = e.氏名ID "
        "WHERE p.期間1 = ? AND p.期間2 = ? ORDER BY p.期間1, p.氏名ID, p.ID"));
    q.addBindValue(ToStoredDate(period.from));
    q.addBindValue(ToStoredDate(period.to));
    if (!q.exec())
        return QueryFailed(q);
    while (q.next()) {
        QVariantList row;
        // 31 is the number of selected columns and must stay equal to the size of
        // PayExportColumns(), or headings and values drift apart.
        for (int i = 0; i < 31; ++i) {
            QVariant v = q.value(i);
            // Indexes 1 and 2 are 期間1 and 期間2, the two columns turned from stored text into dates.
            // NULL is tested first so that it stays an invalid QVariant instead of becoming a
            // QDate.
            if (i == 1 || i == 2)
                v = v.isNull() ? QVariant() : QVariant(FromStoredDate(v.toString()));
            row.append(v);
        }
        rows.append(row);
    }
    return DbResult::Ok();
}

}  // namespace divez
