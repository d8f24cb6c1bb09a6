#pragma once

// The scratch table 給料支払予定 and the planned pay that fills it.
//
// Two kinds of screens stage rows in 給料支払予定: the hours summaries
// (weekday table, hours summary) write only hour totals, the shift summary
// writes planned pay. Each user deletes every row and writes its own, so the
// table holds what the screen that ran last wrote; the helpers here are the
// one place that sums planned hours over シフト表 and writes the table.
//
// The planned pay is the payroll run's own computation (ComputePay) fed with
// planned hours instead of attendance, so a month priced here and the same
// hours run through the payroll give the same figures.
//
// Not thread-safe: use from the thread that owns the connection.

#include "data/database.h"
#include "data/result.h"
#include "core/payroll/monthly_tax_table.h"
#include "core/payroll/pay_computation.h"
#include "core/payroll/pay_history_row.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace divez {

// Planned hours summed over shift rows. A sum over no rows stays empty.
struct HourSums {
    std::optional<double> days;  // sum of 通勤: the computed shifts (commuting days)
    std::optional<double> worked;
    std::optional<double> overtime;
    std::optional<double> early;
    std::optional<double> night;
    std::optional<double> special;  // sum of 特別手当: special-allowance units

    bool operator==(const HourSums&) const = default;
};

// Adds two sums: empty only when both are.
HourSums operator+(const HourSums& a, const HourSums& b);

// Which shift rows a sum covers: dated from..to (inclusive), of one employee
// or all, of one duty or all. A shift without a duty counts as duty 0.
struct ShiftHourFilter {
    QDate from;
    QDate to;
    std::optional<int> employeeId;
    std::optional<int> dutyId;
};

[[nodiscard]] Result<HourSums> SumShiftHours(const QSqlDatabase& db, const ShiftHourFilter& filter);

// The sums of a period grouped by employee and duty in one pass (a shift
// without a duty under duty 0), for pricing a whole month at once.
struct EmployeeDutyKey {
    int employeeId = 0;
    int dutyId = 0;
    bool operator==(const EmployeeDutyKey&) const = default;
};
inline size_t qHash(const EmployeeDutyKey& key, size_t seed = 0)
{
    return ::qHash(qint64(key.employeeId) << 32 | quint32(key.dutyId), seed);
}
[[nodiscard]] Result<QHash<EmployeeDutyKey, HourSums>> SumShiftHoursByEmployeeAndDuty(const QSqlDatabase& db,
                                                                                      const QDate& from,
                                                                                      const QDate& to);

// The sums of a period per employee (氏名ID) in one pass, of one duty or all
// (as in ShiftHourFilter). Every key stored in the rows appears, 0 and
// employees gone from the ledger included; the caller picks whom it lists.
[[nodiscard]] Result<QHash<int, HourSums>> SumShiftHoursByEmployee(const QSqlDatabase& db, const QDate& from,
                                                                  const QDate& to, std::optional<int> dutyId);

// A row of 給料支払予定 (28 columns: ID, 氏名ID, 氏名, 期間1, 期間2, 勤務日数,
// 勤務時間, 残業時間, 早朝時間, 深夜時間, 基本給, 残業手当, 早朝手当, 深夜手当,
// 特別手当, 通勤手当, 厚生年金, 社会保険等, 住民税, 所得税, 従業員販売, 調整,
// 調整額, 支給額, 時給, 残業時給, 早朝時給, 深夜時給). Hours-only rows leave
// every pay column empty; the shift summary's per-duty rows carry the duty's
// name in 調整 and its 担当ID in 調整額.
struct PaymentScheduleRow {
    qint64 id = 0;
    std::optional<int> employeeId;
    std::optional<QString> name;
    QDate from;
    std::optional<QDate> to;
    HourSums hours;                  // 勤務日数 (days) and the four hour columns
    std::optional<PayHistoryRow> pay;  // money columns and rates; empty for hours-only rows
    std::optional<QString> dutyName;   // 調整
    std::optional<int> dutyId;         // 調整額

    bool operator==(const PaymentScheduleRow&) const = default;
};

// The 28 column names of 給料支払予定 in their stored order.
const QStringList& PaymentScheduleColumns();

// Empties 給料支払予定. Callers that write more than one row hold a
// WriteTransaction around this and the appends.
[[nodiscard]] DbResult ClearPaymentSchedule(const QSqlDatabase& db);

// Appends a row with the key after the highest one in the table (the row's
// own id is ignored).
[[nodiscard]] DbResult AppendPaymentScheduleRow(const QSqlDatabase& db, const PaymentScheduleRow& row);

// Makes 給料支払予定 hold exactly `rows`, keyed 1, 2, … in their order (their
// own ids are ignored), in one transaction. When the table already holds
// exactly those rows nothing is written, so that a screen showing the same
// totals again leaves the file untouched. Gives back whether it wrote.
[[nodiscard]] Result<bool> ReplacePaymentSchedule(const QSqlDatabase& db, const QList<PaymentScheduleRow>& rows);

// ---- Planned pay -----------------------------------------------------------

// The attendance-like totals that ComputePay prices, from planned sums:
// empty sums count as 0, the days and special units are made whole (half to
// even) as when they are stored.
AttendanceTotals PlannedTotals(const HourSums& sums);

struct DutyEntry {
    int id = 0;
    QString name;
};

struct PlannedScheduleInput {
    QDate from;
    QDate to;
    QList<PayrollEmployee> employees;  // every employee but 0, 氏名ID order
    QList<DutyEntry> duties;           // every duty, 0 included, 担当ID order
    QHash<EmployeeDutyKey, HourSums> sums;
    bool skipSalaried = false;  // 月給の従業員は集計しない
    PayRunRules rules;
};

struct PlannedSchedule {
    QDate from;
    QDate to;
    // One row per employee and duty with days: ordered by 氏名ID, then 担当ID.
    // Fixed items (定期代, 厚生年金, 社会保険等, 住民税, 所得税; a salaried
    // employee's salary and commuting) are carried by an employee's first
    // duty row only; later rows carry their own earned pay (and, for hourly
    // staff, base pay and per-day commuting). The earned pay is shared out so
    // that an employee's rows add up to the undivided row to the yen whenever
    // every duty with hours has a row (no unknown duty, no duty without days).
    QList<PaymentScheduleRow> perDuty;
    // One row per employee with days over all shifts (any duty), the full
    // figures; keys 1, 2, … in 氏名ID order.
    QList<PaymentScheduleRow> undivided;
    double perDutyHours = 0;   // 勤務時間 over the per-duty rows
    double undividedHours = 0; // 勤務時間 over the undivided rows
    QStringList notices;       // amounts the tax table does not cover
};

// Prices the sums of the input (pure; no database).
PlannedSchedule ComputePlannedSchedule(const PlannedScheduleInput& input, const MonthlyTaxTable& table);

// A shift of the period whose employee is no longer in the ledger.
struct UnlistedShift {
    QDate date;
    QString name;
};

// "mm / dd (aaa)　　name": a line of the deleted-employee notice.
QString UnlistedShiftLine(const UnlistedShift& shift);

struct PayScheduleRequest {
    QDate from;
    QDate to;
    bool skipSalaried = false;
    PayRunRules rules;
    // With rights the rebuild gives shifts without a duty (dated from the
    // period's start on) the default duty and replaces 給料支払予定 by the
    // undivided rows; without them it only computes, with the same result.
    bool mayWrite = false;
};

struct PayScheduleRun {
    PlannedSchedule schedule;
    QList<UnlistedShift> unlisted;  // in date order
    bool written = false;           // 給料支払予定 holds schedule.undivided
};

// The shift summary's rebuild: reads the ledger (retired employees
// included), the duties and the period's planned hours, prices them, and —
// with rights — normalises missing duties and replaces 給料支払予定 in one
// transaction, or writes nothing when neither differs from what is stored.
// A failure leaves the file as it was.
[[nodiscard]] Result<PayScheduleRun> BuildPaySchedule(const QSqlDatabase& db, const PayScheduleRequest& request,
                                                      const MonthlyTaxTable& table);

// The rebuild in its two halves, for a screen that shows the figures before
// it stores them. The first reads and prices and writes nothing; with
// rights it refuses amounts too large to store, as the rebuild does. The
// second, with rights, does the rebuild's writing for `run` priced from
// `from` on (or reads only, when nothing differs) and marks it written; a
// failure leaves the file as it was. BuildPaySchedule is the one and then
// the other.
[[nodiscard]] Result<PayScheduleRun> PricePaySchedule(const QSqlDatabase& db, const PayScheduleRequest& request,
                                                      const MonthlyTaxTable& table);
[[nodiscard]] DbResult StorePaySchedule(const QSqlDatabase& db, const QDate& from, PayScheduleRun& run);

}  // namespace divez
