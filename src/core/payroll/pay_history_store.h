#pragma once

// The payroll's reads and writes of the workplace file: the active
// employees' pay rates, the attendance totals of a period, the stored pay
// rows (給料明細履歴), the payroll run, the recomputation after manual
// adjustments and the attendance of employees no longer active. Every
// command that writes more than one row runs in one transaction and leaves
// the file as it was when it fails.
//
// Not thread-safe: use from the thread that owns the connection.

#include "data/database.h"
#include "core/payroll/monthly_tax_table.h"
#include "core/payroll/pay_computation.h"
#include "core/payroll/pay_history_row.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

namespace divez {

struct PayPeriod {
    QDate from;  // 期間1, inclusive
    QDate to;    // 期間2, inclusive
    bool IsValid() const { return from.isValid() && to.isValid() && from <= to; }
};

// Which stored rows a period shows.
enum class PeriodMatch {
    Exact,   // 期間1 = from and 期間2 = to
    Inside,  // 期間1 ≥ from and 期間2 ≤ to
};

// Active employees (氏名ID not 0, 退職 not -1) in 氏名ID order.
[[nodiscard]] DbResult ReadPayrollEmployees(const QSqlDatabase& db, QList<PayrollEmployee>& employees);

// Every employee of the ledger but 氏名ID 0, retired ones included, in
// 氏名ID order (the planned pay prices retired staff's remaining shifts too).
[[nodiscard]] DbResult ReadLedgerPayrollEmployees(const QSqlDatabase& db, QList<PayrollEmployee>& employees);

// The attendance totals of every employee over a period, by 氏名ID.
[[nodiscard]] DbResult ReadAttendanceTotals(const QSqlDatabase& db, const PayPeriod& period,
                                            QHash<int, AttendanceTotals>& totals);

// Stored pay rows of a period, ordered by 期間1, 氏名ID and ID.
[[nodiscard]] DbResult ReadPayRows(const QSqlDatabase& db, const PayPeriod& period, PeriodMatch match,
                                   QList<PayHistoryRow>& rows);

// One stored row by ID; false in `found` when there is none.
[[nodiscard]] DbResult ReadPayRow(const QSqlDatabase& db, qint64 id, PayHistoryRow& row, bool& found);

struct PayrollRunOutcome {
    DbResult result;
    int rowsStored = 0;
    int rowsReplaced = 0;
    QStringList notices;  // employees whose amount the table does not cover
};

// The payroll run: deletes the stored rows of exactly the period and
// appends one computed row per active employee (also without attendance),
// keys following the highest stored ID — all in one transaction. Nothing is
// changed when any step fails.
[[nodiscard]] PayrollRunOutcome RunPayroll(const QSqlDatabase& db, const PayPeriod& period,
                                           const PayRunRules& rules, const MonthlyTaxTable& table);

struct RecomputeOutcome {
    DbResult result;
    int rowsUpdated = 0;
    QStringList notices;
};

// Brings 社会保険等, 所得税 and 支給額 of the period's stored rows (exact
// period, active employees, the first row of each by ID) up to date with
// the employees' current rates; one transaction.
[[nodiscard]] RecomputeOutcome RecomputeStoredPay(const QSqlDatabase& db, const PayPeriod& period,
                                                  qint64 secondaryRatePercentMicros,
                                                  const MonthlyTaxTable& table);

// Recomputes 支給額 of the one row with this ID from its stored amounts.
[[nodiscard]] DbResult RecomputeNetPay(const QSqlDatabase& db, qint64 id);

// The columns the manager may edit after a run.
enum class PayAdjustmentField { SpecialAllowance, Commuting, StaffPurchases, AdjustmentLabel, Adjustment };
QString PayAdjustmentColumn(PayAdjustmentField field);

// Stores one edited adjustment cell of the row with this ID. Amounts must be
// whole yen within the stored range; an empty amount is stored as 0.
[[nodiscard]] DbResult UpdatePayAdjustment(const QSqlDatabase& db, qint64 id, PayAdjustmentField field,
                                           const QVariant& value);

// Attendance rows of the period whose 氏名ID is not 0 and names no active
// employee, ordered by 日付 and ID.
struct OrphanAttendance {
    QDate date;
    QString name;
};
[[nodiscard]] DbResult ReadOrphanAttendance(const QSqlDatabase& db, const PayPeriod& period,
                                            QList<OrphanAttendance>& rows);

// The 24 columns of a pay workbook (pay history, planned pay), in their order.
const QStringList& HistoryExportColumns();

// The 31 column headings of the pay export, in their order: those 24, then
// the employee's IDs and bank account.
const QStringList& PayExportColumns();

// The export rows of exactly the period: each stored pay row joined with its
// employee's ledger row (pay rows of deleted employees are left out),
// ordered by 期間1 and 氏名ID; values as stored, dates as QDate, a NULL as an
// invalid QVariant.
[[nodiscard]] DbResult ReadPayExportRows(const QSqlDatabase& db, const PayPeriod& period,
                                         QList<QVariantList>& rows);

}  // namespace divez
