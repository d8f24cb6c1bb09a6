#pragma once

// The reads and writes of the pay slip, bonus slip, pay history browser and
// envelope screens: one employee's pay inputs, the previous month's pay that
// keys the bonus tax, appending a slip or bonus row to 給料明細履歴, the
// history of a scope with its deletes, and the employee pickers.
//
// Not thread-safe: use from the thread that owns the connection.

#include "data/result.h"
#include "core/payroll/pay_computation.h"
#include "core/payroll/pay_history_row.h"
#include "core/payroll/pay_history_store.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

namespace divez {

// One employee of a picker list.
struct EmployeePick {
    int id = 0;
    QString name;
};

// Which employees a picker lists.
enum class PickScope {
    Active,         // 氏名ID not 0, not retired
    AllButUnknown,  // 氏名ID not 0, retired included
};

// The employees of the scope whose 氏名 contains `text` (nothing: all), in
// 氏名ID order. The text matches literally (% and _ are no wildcards).
[[nodiscard]] DbResult ReadEmployeePicks(const QSqlDatabase& db, PickScope scope, const std::optional<QString>& text,
                                         QList<EmployeePick>& employees);

// One active employee's pay inputs; `found` false when there is none.
[[nodiscard]] DbResult ReadPayrollEmployee(const QSqlDatabase& db, int employeeId, PayrollEmployee& employee,
                                           bool& found);

// One employee's attendance totals over the period (zeros without rows).
[[nodiscard]] DbResult ReadAttendanceTotalsOf(const QSqlDatabase& db, int employeeId, const PayPeriod& period,
                                              AttendanceTotals& totals);

// The taxable pay after social insurance of the month before `bonusDate`:
// the employee's stored pay rows (bonus rows left out) whose period ends in
// that month, the latest row of each period, summed. Nothing when no such
// row is stored.
[[nodiscard]] DbResult ReadPreviousMonthPay(const QSqlDatabase& db, int employeeId, const QDate& bonusDate,
                                            std::optional<qint64>& amount);

// The taxable pay after social insurance of one stored pay row.
qint64 TaxableAfterInsurance(const PayHistoryRow& row);

// Appends a pay slip row (all 28 columns) with the next key; the key is
// written into `row.id`. Amounts beyond the stored range are refused.
[[nodiscard]] DbResult AppendPaySlipRow(const QSqlDatabase& db, PayHistoryRow& row);

// The columns a bonus slip stores; the others stay empty (NULL).
struct BonusHistoryEntry {
    QDate date;          // 期間1 and 期間2
    int employeeId = 0;  // 氏名ID
    QString name;        // 氏名
    qint64 bonus = 0;    // 基本給
    qint64 incomeTax = 0;  // 所得税
    qint64 net = 0;        // 支給額
    QString adjustmentLabel;  // 調整
    qint64 adjustment = 0;    // 調整額
};
[[nodiscard]] DbResult AppendBonusRow(const QSqlDatabase& db, const BonusHistoryEntry& entry, qint64* id = nullptr);

// What the history browser shows: one employee or all, rows whose 期間2 lies
// in the period (both ends included).
struct HistoryScope {
    std::optional<int> employeeId;  // nothing: all employees
    PayPeriod period;
};

// A stored history row as it is: the 28 values in the stored column order
// of PayHistoryColumns(), NULL as an invalid QVariant, dates as QDate.
struct HistoryRecord {
    QVariantList values;
    qint64 Id() const;
    QVariant Value(const QString& column) const;
};

// The rows of the scope: one employee by 期間1 (then ID), all employees by
// 期間1, 氏名ID (then ID).
[[nodiscard]] DbResult ReadHistory(const QSqlDatabase& db, const HistoryScope& scope, QList<HistoryRecord>& rows);

// Deletes the rows with these keys in one transaction; `deleted` tells how
// many were there.
[[nodiscard]] DbResult DeleteHistoryRows(const QSqlDatabase& db, const QList<qint64>& ids, int* deleted = nullptr);

// The workbook rows (columns of HistoryExportColumns()) of the given records (in their order).
QList<QVariantList> HistoryExportRows(const QList<HistoryRecord>& rows);

// The simplified pay that decides whether a pay envelope is printed: base
// pay on all hours worked (the salary for monthly staff), overtime at the
// overtime rate, the commuting (per day, else the pass), less pension and
// social insurance.
qint64 EnvelopePay(const PayrollEmployee& employee, const AttendanceTotals& totals);

}  // namespace divez
