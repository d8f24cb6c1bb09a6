#pragma once

// The monthly pay of one employee as pure functions: the pay of a period
// from the attendance totals (the payroll run and the pay slip), and the
// deductions and net pay of a stored row after manual adjustments (the
// recomputation). Money is whole yen; amounts are computed in 64 bits and
// checked against the 32-bit range of the stored columns by the caller
// (FitsStoredMoney).
//
// For a screen that computes one employee's pay (a pay slip, the planned
// pay): ReadPayrollEmployees and ReadAttendanceTotals (pay_history_store.h)
// give the inputs, LoadMonthlyTaxTable (monthly_tax_table.h) the table once
// per screen, ComputePay the row; after a hand edit of 特別手当, 通勤手当,
// 従業員販売 or 調整額, RecomputeDeductions gives 社会保険等, 所得税 and
// 支給額 again. Tax alone: MonthlyWithholding (withholding.h).

#include "core/payroll/monthly_tax_table.h"
#include "core/payroll/pay_history_row.h"
#include "core/payroll/withholding.h"

#include <QString>

namespace divez {

// What the pay uses of an employee's ledger row (従業員情報).
struct PayrollEmployee {
    int id = 0;                 // 氏名ID
    QString name;               // 氏名
    qint64 salary = 0;          // 給料: monthly salary, 0 for hourly pay
    qint64 hourlyRate = 0;      // 時間給
    qint64 overtimeRate = 0;    // 残業時給: 0 pays overtime at 時間給
    qint64 earlyRate = 0;       // 早朝時給: 0 means 時間給 (no premium)
    qint64 nightRate = 0;       // 深夜時給: 0 means 時間給 (no premium)
    qint64 dailyCommuting = 0;  // 通勤手当 per day worked
    qint64 commuterPass = 0;    // 定期代 per period
    qint64 pension = 0;         // 厚生年金
    qint64 socialInsurance = 0; // 社会保険
    qint64 labourInsurance = 0; // 労働保険: used while 雇用保険料率 is 0
    qint64 residentTax = 0;     // 住民税
    QString taxColumnText;      // 税表区分
    int dependants = 0;         // 扶養親族
    qint64 employmentInsuranceRateMicros = 0;  // 雇用保険料率 per mille, millionths (5.5 allowed)
};

// The sums of an employee's attendance rows (出勤簿) over a period.
struct AttendanceTotals {
    double workHours = 0;      // 勤務時間 (overtime included)
    double overtimeHours = 0;  // 残業時間
    double earlyHours = 0;     // 早朝時間
    double nightHours = 0;     // 深夜時間
    qint64 specialUnits = 0;   // 特別手当
    qint64 daysWorked = 0;     // 通勤
};

// The workplace's rules that the pay of a run reads.
struct PayRunRules {
    bool payCommuterPass = true;  // 定期代を支給する
    bool graceRounding = false;   // 特例1: salaried staff get no special allowance
    qint64 specialAllowanceAmount = 0;      // yen per special-allowance unit
    qint64 secondaryRatePercentMicros = 0;  // 乙欄 percentage, millionths
};

// The commuting allowance of a month above this is taxable pay.
inline constexpr qint64 kTaxFreeCommutingLimit = 150'000;

struct ComputedPay {
    PayHistoryRow row;           // every column but ID, 期間1 and 期間2
    qint64 taxableGross = 0;     // 課税対象額
    qint64 taxableAfterInsurance = 0;  // 控除後対象額
    Withholding tax;             // how 所得税 was found
};

// The pay of a period (the run's LoadEmployeePayRates and ComputePay). The
// row's 調整 is "調整額", 従業員販売 and 調整額 are 0.
ComputedPay ComputePay(const PayrollEmployee& employee, const AttendanceTotals& totals,
                       const PayRunRules& rules, const MonthlyTaxTable& table);

// 基本給 + 残業手当 + 早朝手当 + 深夜手当 + 特別手当: the pay earned.
qint64 EarnedPay(const PayHistoryRow& row);

// The taxable pay before social insurance: the pay earned plus the part of
// the commuting allowance above the tax-free limit.
qint64 TaxableGross(const PayHistoryRow& row);

// The employment insurance of a wage total (pay earned + commuting).
qint64 EmploymentInsurance(qint64 wages, qint64 ratePerMilleMicros);

// 支給額 = earned + 通勤手当 − 厚生年金 − 社会保険等 − 所得税 − 住民税 − 従業員販売 + 調整額.
qint64 NetPay(const PayHistoryRow& row);

// What the recomputation of a stored row reads of the employee now.
struct EmployeeDeductions {
    qint64 socialInsurance = 0;                // 社会保険
    qint64 employmentInsuranceRateMicros = 0;  // 雇用保険料率, millionths
    QString taxColumnText;                     // 税表区分
    int dependants = 0;                        // 扶養親族
};

struct RecomputedPay {
    qint64 socialInsurance = 0;  // 社会保険等
    qint64 incomeTax = 0;        // 所得税
    qint64 net = 0;              // 支給額
    qint64 taxableAfterInsurance = 0;
    Withholding tax;
};

// The deductions and net pay of a stored row after manual adjustments: the
// row's own pay components, the employee's current rates and the table.
// With 雇用保険料率 0 the stored 社会保険等 stays.
RecomputedPay RecomputeDeductions(const PayHistoryRow& stored, const EmployeeDeductions& employee,
                                  qint64 secondaryRatePercentMicros, const MonthlyTaxTable& table);

// True when every money column of the row fits the stored 32-bit range.
bool FitsStoredMoney(const PayHistoryRow& row);

}  // namespace divez
