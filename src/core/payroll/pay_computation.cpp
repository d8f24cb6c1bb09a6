/*
 * Computes an employee's pay row from ledger values, attendance totals and workplace rules, and
 * works out the deductions again for a stored row. Both paths follow one order: pay components,
 * employment insurance, taxable amount, income tax, net pay. Each step reads fields of the row
 * filled by the steps before, so moving one changes the result without any error. The small
 * helpers hold the sums that both paths share. No state is kept between calls, and the table is
 * only read.
 */
#include "core/payroll/pay_computation.h"

#include "core/payroll/exact_money.h"

#include <algorithm>
#include <limits>

namespace divez {

const QStringList& PayHistoryColumns()
{
    // Built once on the first call and shared by reference. 調整 is the label and 調整額 the amount,
    // two separate columns.
    static const QStringList columns = {
        QStringLiteral("ID"),       QStringLiteral("氏名ID"),     QStringLiteral("氏名"),
        QStringLiteral("期間1"),    QStringLiteral("期間2"),      QStringLiteral("勤務日数"),
        QStringLiteral("勤務時間"), QStringLiteral("残業時間"),   QStringLiteral("早朝時間"),
        QStringLiteral("深夜時間"), QStringLiteral("時給"),       QStringLiteral("残業時給"),
        QStringLiteral("早朝時給"), QStringLiteral("深夜時給"),   QStringLiteral("基本給"),
        QStringLiteral("残業手当"), QStringLiteral("早朝手当"),   QStringLiteral("深夜手当"),
        QStringLiteral("特別手当"), QStringLiteral("通勤手当"),   QStringLiteral("厚生年金"),
        QStringLiteral("社会保険等"), QStringLiteral("所得税"),   QStringLiteral("調整"),
        QStringLiteral("住民税"),   QStringLiteral("従業員販売"), QStringLiteral("調整額"),
        QStringLiteral("支給額"),
    };
    return columns;
}

qint64 EarnedPay(const PayHistoryRow& row)
{
    return row.basePay + row.overtimePay + row.earlyPay + row.nightPay + row.specialAllowance;
}

qint64 TaxableGross(const PayHistoryRow& row)
{
    // Only the excess over the limit is added: commuting of 160,000 adds 10,000, and 150,000 or
    // less adds nothing.
    return EarnedPay(row) + std::max<qint64>(0, row.commuting - kTaxFreeCommutingLimit);
}

qint64 EmploymentInsurance(qint64 wages, qint64 ratePerMilleMicros)
{
    return PerMilleDeduction(wages, ratePerMilleMicros);
}

qint64 NetPay(const PayHistoryRow& row)
{
    return EarnedPay(row) + row.commuting - row.pension - row.socialInsurance - row.incomeTax -
           row.residentTax - row.staffPurchases + row.adjustment;
}

ComputedPay ComputePay(const PayrollEmployee& employee, const AttendanceTotals& totals,
                       const PayRunRules& rules, const MonthlyTaxTable& table)
{
    ComputedPay out;
    PayHistoryRow& row = out.row;
    row.employeeId = employee.id;
    row.name = employee.name;

    // Seeds from the ledger.
    row.pension = employee.pension;
    // A provisional value: when the employee has an employment insurance rate, the block further
    // down replaces it and the fixed labour insurance drops out.
    row.socialInsurance = employee.socialInsurance + employee.labourInsurance;
    row.residentTax = employee.residentTax;

    // The pass is paid per period when the window says so; a daily allowance
    // replaces it below.
    row.commuting = employee.commuterPass != 0 && rules.payCommuterPass ? employee.commuterPass : 0;

    row.workHours = totals.workHours;
    row.overtimeHours = totals.overtimeHours;
    row.earlyHours = totals.earlyHours;
    row.nightHours = totals.nightHours;
    row.daysWorked = totals.daysWorked;

    // An unset rate pays at the hourly rate: no premium for early or night
    // hours, and overtime paid like normal hours rather than not at all.
    row.hourlyRate = employee.hourlyRate;
    row.overtimeRate = employee.overtimeRate != 0 ? employee.overtimeRate : employee.hourlyRate;
    row.earlyRate = employee.earlyRate != 0 ? employee.earlyRate : employee.hourlyRate;
    row.nightRate = employee.nightRate != 0 ? employee.nightRate : employee.hourlyRate;

    // Work hours include overtime, so it is taken out here and paid on its own line. With 170
    // hours, 10 of them overtime, at 1,000 and 1,250 yen, base pay is 160,000 and overtime pay
    // 12,500. Each component is truncated separately.
    row.basePay = YenTimesHours(row.hourlyRate, totals.workHours - totals.overtimeHours);
    row.overtimePay = YenTimesHours(row.overtimeRate, totals.overtimeHours);
    // Base or overtime pay already covers the early and night hours, so only the difference
    // between the rates is added: 10 night hours at 1,500 against 1,200 yen add 3,000. An unset
    // rate was replaced by the hourly rate above and adds 0.
    row.earlyPay = YenTimesHours(row.earlyRate - row.hourlyRate, totals.earlyHours);
    row.nightPay = YenTimesHours(row.nightRate - row.hourlyRate, totals.nightHours);

    // A daily allowance wins over the pass even when no days were worked, in which case commuting
    // becomes 0.
    if (employee.dailyCommuting != 0)
        row.commuting = totals.daysWorked * employee.dailyCommuting;

    row.specialAllowance = totals.specialUnits * rules.specialAllowanceAmount;
    if (employee.salary != 0 && rules.graceRounding)
        row.specialAllowance = 0;
    // The salary replaces base pay only; overtime, early and night pay stay as computed from the
    // hourly rates. It must be set before the taxable and insurance sums, which read base pay.
    if (employee.salary != 0)
        row.basePay = employee.salary;

    out.taxableGross = TaxableGross(row);
    if (employee.employmentInsuranceRateMicros != 0) {
        // The wages here include the whole commuting allowance, not just its taxable part: 290,000
        // earned plus 10,000 commuting at 5.5 per mille gives 1,650, to which the fixed social
        // insurance is added.
        row.socialInsurance =
            EmploymentInsurance(EarnedPay(row) + row.commuting, employee.employmentInsuranceRateMicros) +
            employee.socialInsurance;
    }
    // Must follow the insurance step, or the tax would be based on the provisional insurance
    // value.
    out.taxableAfterInsurance = out.taxableGross - row.pension - row.socialInsurance;

    WithholdingRequest request;
    request.taxable = out.taxableAfterInsurance;
    request.column = TaxColumnOf(employee.taxColumnText);
    request.dependants = employee.dependants;
    request.secondaryRatePercentMicros = rules.secondaryRatePercentMicros;
    out.tax = MonthlyWithholding(table, request);
    row.incomeTax = out.tax.tax;

    row.adjustmentLabel = QStringLiteral("調整額");
    row.staffPurchases = 0;
    row.adjustment = 0;
    // Comes last because it subtracts the income tax just found and reads the purchases and
    // adjustment set to 0 above.
    row.net = NetPay(row);
    return out;
}

RecomputedPay RecomputeDeductions(const PayHistoryRow& stored, const EmployeeDeductions& employee,
                                  qint64 secondaryRatePercentMicros, const MonthlyTaxTable& table)
{
    RecomputedPay out;
    // Works on a copy, so the stored row is unchanged and the caller takes the new figures from
    // the result. Pension, resident tax, purchases and adjustment are used as stored.
    PayHistoryRow row = stored;
    if (employee.employmentInsuranceRateMicros != 0) {
        row.socialInsurance =
            EmploymentInsurance(EarnedPay(row) + row.commuting, employee.employmentInsuranceRateMicros) +
            employee.socialInsurance;
    }
    // The pay components are taken as stored and not derived again from hours and rates, so
    // amounts edited by hand count in full.
    out.taxableAfterInsurance = TaxableGross(row) - row.pension - row.socialInsurance;
    WithholdingRequest request;
    request.taxable = out.taxableAfterInsurance;
    request.column = TaxColumnOf(employee.taxColumnText);
    request.dependants = employee.dependants;
    request.secondaryRatePercentMicros = secondaryRatePercentMicros;
    out.tax = MonthlyWithholding(table, request);
    row.incomeTax = out.tax.tax;
    out.socialInsurance = row.socialInsurance;
    out.incomeTax = row.incomeTax;
    out.net = NetPay(row);
    return out;
}

bool FitsStoredMoney(const PayHistoryRow& row)
{
    // The net is checked along with its parts, because parts that each fit can still add up to
    // more than 32 bits hold. The hours are doubles and are not covered.
    const qint64 values[] = {row.daysWorked,  row.hourlyRate,  row.overtimeRate,     row.earlyRate,
                             row.nightRate,   row.basePay,     row.overtimePay,      row.earlyPay,
                             row.nightPay,    row.specialAllowance, row.commuting,   row.pension,
                             row.socialInsurance, row.incomeTax, row.residentTax,    row.staffPurchases,
                             row.adjustment,  row.net};
    for (const qint64 v : values) {
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            return false;
    }
    return true;
}

}  // namespace divez
