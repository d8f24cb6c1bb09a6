#pragma once

// The monthly withholding tax: the one routine that the payroll run, the
// recomputation of stored pay, the pay slip and the planned pay all call.
//
// Rules, with x the taxable pay after social insurance (控除後対象額):
// - x ≤ 0 gives 0.
// - 乙欄 below the 以上 of the table's first row with a 乙欄 amount: x times
//   the workplace's 乙欄 percentage; from there, the table's 乙欄 column.
// - 甲欄: the table's amount for the dependants.
// - A row with a rate (field 13 甲欄, 14 乙欄) adds that rate of the part of
//   x above the row's 以上.
// - A table without rate fields is an old one: above 1,010,000 yen the 甲欄
//   tax is the amount at 1,010,000 plus 31.5 % of the excess up to 1,760,000
//   plus 38 % of the excess above 1,760,000 (never of the whole amount).
// - More than 7 dependants: the amount for 7 less 1,610 yen for each further
//   dependant, never below 0; a negative count counts as 0.
// - Every result is truncated to whole yen.
// - No matching row: tax 0 with the basis NoMatchingRow, which the callers
//   report naming the employee and the amount (never a value from before).

#include "core/payroll/monthly_tax_table.h"

#include <QString>

namespace divez {

// The withholding column of an employee (税表区分).
enum class TaxColumn { Primary /* 甲欄 */, Secondary /* 乙欄 */ };

// "乙欄" selects the secondary column, any other text the primary one.
TaxColumn TaxColumnOf(const QString& columnText);

struct WithholdingRequest {
    qint64 taxable = 0;  // x: 控除後対象額, yen
    TaxColumn column = TaxColumn::Primary;
    int dependants = 0;  // 扶養親族
    qint64 secondaryRatePercentMicros = 0;  // the workplace's 乙欄 percentage (税率), millionths
};

enum class WithholdingBasis {
    NothingTaxable,       // x ≤ 0
    SecondaryPercentage,  // 乙欄 below the table's first 乙欄 amount
    TableAmount,          // a fixed table amount
    TableRate,            // a table amount plus the row's rate of the excess
    OldTopRates,          // an old table above 1,010,000 (甲欄)
    NoMatchingRow,        // the table holds no row for x: tax 0, to be reported
};

struct Withholding {
    qint64 tax = 0;
    WithholdingBasis basis = WithholdingBasis::NothingTaxable;
    bool Found() const { return basis != WithholdingBasis::NoMatchingRow; }
};

// The thresholds of an old table without rate fields.
inline constexpr qint64 kOldTableRateFrom = 1'010'000;
inline constexpr qint64 kOldTableUpperRateFrom = 1'760'000;
inline constexpr qint64 kOldTableRatePercentMicros = 31'500'000;       // 31.5 %
inline constexpr qint64 kOldTableUpperRatePercentMicros = 38'000'000;  // 38 %
// Yen taken off the 7-dependant amount for each dependant beyond 7.
inline constexpr qint64 kPerExtraDependantDeduction = 1'610;

Withholding MonthlyWithholding(const MonthlyTaxTable& table, const WithholdingRequest& request);

// The notice for an amount that the table does not cover.
QString NoTaxRowNotice(const QString& employeeName, qint64 taxable);

}  // namespace divez
