/*
 * Runs ComputePay on one employee, attendance totals and the rules of a run, and checks single
 * amounts of the resulting row; then checks RecomputeDeductions on a row already filled. Each
 * PayCase starts from the employee of Hourly(), empty attendance and nearly default rules; its
 * setUp changes what the case is about and its check reads the pay. The shared test body adds
 * conditions that hold for every case, such as the net agreeing with NetPay.
 */
#include "core/payroll/pay_computation.h"

#include <gtest/gtest.h>

#include <functional>

namespace divez {
namespace {

// Row from 0 with no tax; 乙欄 percentage below 88,000.
const MonthlyTaxTable& Table()
{
    // Each dependant count has its own tax, so a wrong column shows: none gives 1000, two give
    // 800. Amounts above 1,000,000 are in no row.
    static const MonthlyTaxTable table = MonthlyTaxTable::FromFileBytes(
        "\t0\t88000\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n"
        "\t88000\t1000000\t1000\t900\t800\t700\t600\t500\t400\t300\t9000\r\n");
    return table;
}

PayrollEmployee Hourly()
{
    PayrollEmployee e;
    e.id = 1;
    e.name = QStringLiteral("山田");
    e.hourlyRate = 1000;
    e.overtimeRate = 1250;
    e.earlyRate = 1100;
    e.nightRate = 1250;
    e.taxColumnText = QStringLiteral("甲欄");
    return e;
}

struct PayCase {
    const char* name;
    std::function<void(PayrollEmployee&, AttendanceTotals&, PayRunRules&)> setUp;
    std::function<void(const ComputedPay&)> check;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of PayCase;
// without it a failing case would be printed as raw bytes.
void PrintTo(const PayCase& c, std::ostream* os) { *os << c.name; }

class ComputePayTest : public ::testing::TestWithParam<PayCase> {};

TEST_P(ComputePayTest, FollowsTheRule)
{
    PayrollEmployee e = Hourly();
    AttendanceTotals t;
    PayRunRules rules;
    // Percent in millionths, here 3.063 percent, whereas the employment insurance rates below are
    // per mille in millionths. It is set before setUp so that a case can override it.
    rules.secondaryRatePercentMicros = 3'063'000;
    GetParam().setUp(e, t, rules);
    const ComputedPay pay = ComputePay(e, t, rules, Table());
    GetParam().check(pay);
    // Every row keeps the net-pay invariant and the run's adjustment seeds.
    EXPECT_EQ(pay.row.net, NetPay(pay.row));
    EXPECT_EQ(pay.row.adjustmentLabel, QStringLiteral("調整額"));
    EXPECT_EQ(pay.row.staffPurchases, 0);
    EXPECT_EQ(pay.row.adjustment, 0);
}

const PayCase kPayCases[] = {
    {"HourlyBaseAndOvertime",
     [](auto&, auto& t, auto&) { t.workHours = 41.5; t.overtimeHours = 1.5; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.basePay, 40000); EXPECT_EQ(p.row.overtimePay, 1875); }},
    {"UnsetOvertimeRatePaysHourlyRate",
     [](auto& e, auto& t, auto&) { e.overtimeRate = 0; t.workHours = 41.5; t.overtimeHours = 1.5; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.overtimePay, 1500); EXPECT_EQ(p.row.overtimeRate, 1000); }},
    {"UnsetEarlyRateGivesNoPremium",
     [](auto& e, auto& t, auto&) { e.earlyRate = 0; t.workHours = 8; t.earlyHours = 2; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.earlyPay, 0); EXPECT_EQ(p.row.earlyRate, 1000); }},
    {"UnsetNightRateGivesNoPremiumNeverANegativeOne",
     [](auto& e, auto& t, auto&) { e.nightRate = 0; t.workHours = 8; t.nightHours = 3; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.nightPay, 0); EXPECT_EQ(p.row.nightRate, 1000); }},
    {"NightPremiumIsTheDifference",
     [](auto&, auto& t, auto&) { t.workHours = 8; t.nightHours = 3; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.nightPay, 750); }},
    {"PremiumTruncated",
     [](auto& e, auto& t, auto&) { e.earlyRate = 1111; t.workHours = 8; t.earlyHours = 0.25; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.earlyPay, 27); }},
    {"SalariedKeepsSalaryAndPremiums",
     [](auto& e, auto& t, auto&) {
         // With an hourly rate of 0 the early rate is paid whole: 2.5 x 200 = 500 on top of the
         // salary.
         e.salary = 300000; e.hourlyRate = 0; e.earlyRate = 200; e.overtimeRate = 0;
         t.workHours = 160; t.earlyHours = 2.5;
     },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.basePay, 300000); EXPECT_EQ(p.row.earlyPay, 500); }},
    {"SalariedGetsNoSpecialAllowanceUnderGraceRounding",
     [](auto& e, auto& t, auto& r) {
         // The hourly rate of 1000 is still set, so it is the salary that makes this employee
         // salaried. For an hourly one, 3 units of 500 give 1500.
         e.salary = 250000; r.graceRounding = true; r.specialAllowanceAmount = 500; t.specialUnits = 3;
     },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.specialAllowance, 0); }},
    {"HourlyKeepsSpecialAllowanceUnderGraceRounding",
     [](auto&, auto& t, auto& r) { r.graceRounding = true; r.specialAllowanceAmount = 500; t.specialUnits = 3; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.specialAllowance, 1500); }},
    {"PassPaidWhenChecked",
     [](auto& e, auto&, auto&) { e.commuterPass = 10000; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.commuting, 10000); }},
    {"DailyAllowanceReplacesThePass",
     [](auto& e, auto& t, auto&) { e.commuterPass = 10000; e.dailyCommuting = 500; t.daysWorked = 18; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.commuting, 9000); EXPECT_EQ(p.row.daysWorked, 18); }},
    {"PassNotPaidWhenCleared",
     [](auto& e, auto&, auto& r) { e.commuterPass = 10000; r.payCommuterPass = false; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.commuting, 0); }},
    {"EmploymentInsuranceOnPayAndCommuting",
     [](auto& e, auto&, auto&) {
         // The 6 per mille is taken on salary and commuting: 210,000 x 0.006 = 1260. With a rate
         // set, the fixed labour insurance of 500 is left out; without one, as in the next case,
         // it is added. An exact half yen is dropped, so 5.5 becomes 5.
         e.salary = 200000; e.commuterPass = 10000; e.employmentInsuranceRateMicros = 6'000'000;
         e.socialInsurance = 8000; e.labourInsurance = 500;
     },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.socialInsurance, 1260 + 8000); }},
    {"NoEmploymentInsuranceRateKeepsFixedAmounts",
     [](auto& e, auto&, auto&) { e.salary = 200000; e.socialInsurance = 8000; e.labourInsurance = 500; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.socialInsurance, 8500); }},
    {"DecimalInsuranceRateExactHalfDropped",
     [](auto& e, auto&, auto&) { e.salary = 1000; e.employmentInsuranceRateMicros = 5'500'000; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.socialInsurance, 5); }},
    {"DecimalInsuranceRateAboveHalfRoundsUp",
     [](auto& e, auto&, auto&) { e.salary = 1100; e.employmentInsuranceRateMicros = 5'500'000; },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.socialInsurance, 6); }},
    {"CommutingUpToLimitIsNotTaxed",
     [](auto& e, auto&, auto&) { e.salary = 200000; e.commuterPass = 150000; },
     [](const ComputedPay& p) { EXPECT_EQ(p.taxableGross, 200000); EXPECT_EQ(p.row.net, 350000 - 1000); }},
    {"CommutingAboveLimitIsTaxed",
     [](auto& e, auto&, auto&) { e.salary = 200000; e.commuterPass = 160000; },
     [](const ComputedPay& p) { EXPECT_EQ(p.taxableGross, 210000); EXPECT_EQ(p.row.net, 360000 - 1000); }},
    {"TaxFromTableAfterDeductions",
     [](auto& e, auto&, auto&) { e.salary = 100000; e.pension = 9000; e.socialInsurance = 2000; e.dependants = 2; },
     [](const ComputedPay& p) {
         // 100,000 less 9,000 and 2,000 is 89,000, just inside the second row. Commuting enters
         // this base only above 150,000: a pass of 160,000 adds 10,000.
         EXPECT_EQ(p.taxableAfterInsurance, 89000);
         EXPECT_EQ(p.row.incomeTax, 800);
     }},
    {"SecondaryBelowItsTableUsesPercentage",
     [](auto& e, auto&, auto&) { e.salary = 87999; e.taxColumnText = QStringLiteral("乙欄"); },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.incomeTax, 2695); }},
    {"SecondaryFromItsTableUsesTable",
     [](auto& e, auto&, auto&) { e.salary = 88000; e.taxColumnText = QStringLiteral("乙欄"); },
     [](const ComputedPay& p) { EXPECT_EQ(p.row.incomeTax, 9000); }},
    {"NoAttendanceStillTakesFixedDeductions",
     [](auto& e, auto&, auto&) { e.pension = 5000; e.residentTax = 3000; },
     [](const ComputedPay& p) {
         // Without hours or salary a row is still produced, and its net may go below 0: -5000 -
         // 3000 = -8000.
         EXPECT_EQ(p.row.basePay, 0);
         EXPECT_EQ(p.row.incomeTax, 0);
         EXPECT_EQ(p.row.net, -8000);
     }},
    {"UncoveredAmountGivesZeroTaxAndSaysSo",
     [](auto& e, auto&, auto&) { e.salary = 2000000; },
     [](const ComputedPay& p) {
         // A tax of 0 can also mean that no row covers the amount, so Found() is needed to tell
         // the two apart.
         EXPECT_EQ(p.row.incomeTax, 0);
         EXPECT_FALSE(p.tax.Found());
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, ComputePayTest, ::testing::ValuesIn(kPayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Results come back in a separate object and the row keeps its stored 9200, which the call with a
// rate of 0 relies on. With a rate, the insurance is built anew from the present earnings: 203,000
// at 6 per mille is 1218, plus the fixed 8000.
TEST(RecomputeDeductionsTest, FollowsEditedAmountsAndCurrentRates)
{
    PayHistoryRow row;
    row.basePay = 200000;
    row.pension = 0;
    row.socialInsurance = 1200 + 8000;
    EmployeeDeductions e;
    e.socialInsurance = 8000;
    e.employmentInsuranceRateMicros = 6'000'000;
    e.taxColumnText = QStringLiteral("甲欄");
    row.specialAllowance = 3000;
    RecomputedPay pay = RecomputeDeductions(row, e, 3'063'000, Table());
    EXPECT_EQ(pay.socialInsurance, 1218 + 8000);
    EXPECT_EQ(pay.incomeTax, 1000);

    // A rate of 0 keeps what the run stored.
    e.employmentInsuranceRateMicros = 0;
    pay = RecomputeDeductions(row, e, 3'063'000, Table());
    EXPECT_EQ(pay.socialInsurance, 9200);

    // Switched to 乙欄 since the run.
    e.taxColumnText = QStringLiteral("乙欄");
    pay = RecomputeDeductions(row, e, 3'063'000, Table());
    EXPECT_EQ(pay.incomeTax, 9000);

    // NetPay reads the deductions held in the row, so the new tax and insurance must be copied in
    // before the two nets can agree.
    row.adjustment = 5000;
    row.incomeTax = pay.incomeTax;
    row.socialInsurance = pay.socialInsurance;
    EXPECT_EQ(RecomputeDeductions(row, e, 3'063'000, Table()).net, NetPay(row));
}

}  // namespace
}  // namespace divez
