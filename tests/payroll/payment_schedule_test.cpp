#include "core/payroll/payment_schedule.h"

#include "data/paths.h"
#include "core/payroll/exact_money.h"
#include "core/payroll/pay_history_store.h"
#include "support/fixture.h"
#include "workplace_checks.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

const QDate kFrom(2026, 5, 1);
const QDate kTo(2026, 5, 31);

MonthlyTaxTable ShippedTable()
{
    MonthlyTaxTable table;
    EXPECT_TRUE(LoadMonthlyTaxTable(ProgramFolder(), table));
    return table;
}

PayRunRules Rules()
{
    PayRunRules rules;
    rules.specialAllowanceAmount = 500;
    rules.secondaryRatePercentMicros = MicrosOf(3.063);
    return rules;
}

// One employee of the agreement table and the hours of one month, given
// once as planned shifts and once as attendance.
struct AgreementCase {
    const char* name;
    const char* employee;  // the VALUES of 従業員情報 (氏名ID 1)
    const char* days;      // (date, worked, overtime, early, night, special, commute) rows
};

class PlannedPayAgreement : public ::testing::TestWithParam<AgreementCase> {};

// The planned pay of a month equals the payroll run's pay of the same hours:
// there is one computation, fed either way.
TEST_P(PlannedPayAgreement, PlannedPayEqualsPayrollRun)
{
    const AgreementCase& c = GetParam();
    test::TempWorkplace w;
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 給料, 時間給, 残業時給, 早朝時給, 深夜時給, 通勤手当, 定期代, "
          "厚生年金, 社会保険, 労働保険, 住民税, 税表区分, 扶養親族, 雇用保険料率, 退職) VALUES "_s +
          QString::fromUtf8(c.employee));
    const QString days = QString::fromUtf8(c.days);
    w.Run(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤) "
          "SELECT column1, 0, 1, 'A', column2, column3, column4, column5, column6, column7 FROM (VALUES "_s +
          days + u") AS days"_s);
    w.Run(u"INSERT INTO 出勤簿 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤) "
          "SELECT 日付, 担当ID, 氏名ID, 氏名, 勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤 FROM シフト表"_s);
    const MonthlyTaxTable table = ShippedTable();

    PayScheduleRequest request{kFrom, kTo, false, Rules(), true};
    const auto planned = BuildPaySchedule(w.db(), request, table);
    ASSERT_TRUE(planned) << planned.error.toStdString();
    ASSERT_EQ(planned->schedule.undivided.size(), 1);

    PayRunRules runRules = Rules();
    const PayrollRunOutcome run = RunPayroll(w.db(), {kFrom, kTo}, runRules, table);
    ASSERT_TRUE(run.result) << run.result.error.toStdString();
    QList<PayHistoryRow> paid;
    ASSERT_TRUE(ReadPayRows(w.db(), {kFrom, kTo}, PeriodMatch::Exact, paid));
    ASSERT_EQ(paid.size(), 1);

    PayHistoryRow plannedRow = *planned->schedule.undivided.first().pay;
    PayHistoryRow paidRow = paid.first();
    plannedRow.id = paidRow.id = 0;
    EXPECT_EQ(plannedRow, paidRow);
    EXPECT_NE(plannedRow.net, 0);

    // And the table holds it as stored.
    EXPECT_EQ(w.Scalar(u"SELECT 支給額 FROM 給料支払予定"_s).toLongLong(), paidRow.net);
    EXPECT_EQ(w.Scalar(u"SELECT 所得税 FROM 給料支払予定"_s).toLongLong(), paidRow.incomeTax);
}

INSTANTIATE_TEST_SUITE_P(
    Month, PlannedPayAgreement,
    ::testing::Values(
        AgreementCase{"HourlyWithPremiums",
                      "(1, 'A', 0, 1100, 1400, 1200, 1500, 0, 0, 0, 0, 0, 0, '甲欄', 0, 0, 0)",
                      "('2026-05-01', 8, 0, 1, 0, 0, 1), ('2026-05-02', 9.5, 1.5, 0, 2, 1, 1), "
                      "('2026-05-20', 8, 0, 0, 0, 0, 1)"},
        AgreementCase{"HourlyNightRateUnset",
                      "(1, 'A', 0, 1000, 0, 0, 0, 400, 0, 0, 0, 0, 0, '甲欄', 0, 0, 0)",
                      "('2026-05-03', 8, 0, 0, 3, 0, 1), ('2026-05-04', 8, 0, 0, 3, 0, 1)"},
        AgreementCase{"SalariedWithDeductions",
                      "(1, 'A', 320000, 0, 2000, 0, 250, 0, 12000, 28000, 15000, 0, 9000, '甲欄', 2, 6, 0)",
                      "('2026-05-07', 9, 1, 0, 1, 0, 1), ('2026-05-08', 8, 0, 0, 0, 0, 1)"},
        AgreementCase{"SecondaryColumnBelowTable",
                      "(1, 'A', 0, 1200, 1500, 0, 1500, 300, 0, 0, 0, 800, 0, '乙欄', 0, 0, 0)",
                      "('2026-05-10', 6, 0, 0, 0, 0, 1), ('2026-05-11', 6.5, 0, 0, 0.5, 0, 1)"},
        AgreementCase{"CommuterPassAndDependant",
                      "(1, 'A', 0, 1500, 1900, 0, 0, 0, 10000, 0, 0, 0, 3000, '甲欄', 1, 0, 0)",
                      "('2026-05-12', 8, 0, 0, 0, 0, 1)"}),
    [](const ::testing::TestParamInfo<AgreementCase>& info) { return std::string(info.param.name); });

// Sums for one employee and duty, as the grouped query would give them.
HourSums Hours(double days, double worked, double overtime = 0, double early = 0, double night = 0)
{
    return HourSums{days, worked, overtime, early, night, std::nullopt};
}

PayrollEmployee Hourly()
{
    PayrollEmployee e;
    e.id = 1;
    e.name = u"時給"_s;
    e.hourlyRate = 1000;
    e.commuterPass = 8000;
    e.pension = 5000;
    e.socialInsurance = 3000;
    e.labourInsurance = 200;
    e.residentTax = 2000;
    return e;
}

PlannedScheduleInput TwoDuties(const PayrollEmployee& employee)
{
    PlannedScheduleInput in;
    in.from = kFrom;
    in.to = kTo;
    in.employees = {employee};
    in.duties = {{0, u"指定なし"_s}, {2, u"ホール"_s}, {5, u"厨房"_s}};
    in.sums.insert({employee.id, 0}, Hours(10, 80, 0, 0, 4));
    in.sums.insert({employee.id, 5}, Hours(5, 40, 2));
    in.rules = Rules();
    in.rules.specialAllowanceAmount = 0;
    return in;
}

// Per-duty rows of an hourly employee: the fixed items go with the first
// row only, so totals over the duties count them once.
TEST(PlannedSchedule, HourlyFixedItemsCountOnceOverDuties)
{
    PayrollEmployee e = Hourly();
    e.nightRate = 1250;
    const PlannedSchedule s = ComputePlannedSchedule(TwoDuties(e), ShippedTable());
    ASSERT_EQ(s.perDuty.size(), 2);
    const PayHistoryRow& first = *s.perDuty[0].pay;
    const PayHistoryRow& later = *s.perDuty[1].pay;
    EXPECT_EQ(s.perDuty[0].dutyId, 0);
    EXPECT_EQ(s.perDuty[1].dutyId, 5);
    EXPECT_EQ(s.perDuty[1].dutyName, u"厨房"_s);
    EXPECT_EQ(first.commuting, 8000);
    EXPECT_EQ(first.pension, 5000);
    EXPECT_EQ(first.socialInsurance, 3200);
    EXPECT_EQ(first.residentTax, 2000);
    EXPECT_EQ(first.nightPay, 1000);  // 4 h × 250
    EXPECT_EQ(later.basePay, 38000);  // its own hours are still paid
    EXPECT_EQ(later.overtimePay, 2000);
    EXPECT_EQ(later.commuting, 0);
    EXPECT_EQ(later.pension, 0);
    EXPECT_EQ(later.socialInsurance, 0);
    EXPECT_EQ(later.residentTax, 0);
    EXPECT_EQ(later.incomeTax, 0);
    EXPECT_EQ(later.net, 40000);
    ASSERT_EQ(s.undivided.size(), 1);
    EXPECT_EQ(s.undivided[0].pay->pension, 5000);
    EXPECT_EQ(s.undivided[0].hours.days, 15);
    EXPECT_DOUBLE_EQ(s.perDutyHours, 120);
    EXPECT_DOUBLE_EQ(s.undividedHours, 120);
}

// The duty rows of an employee add up to the month: base 80 h + 40 h at
// 1,000 yen, overtime 2 h at the premium, night 4 h at 250: paid 120,000 +
// 2,000 (overtime) + 1,000 (night) = 123,000 with the pass of 8,000. The
// withholding tax on the month's pay is above 0, where the first duty's
// 81,000 alone would be taxed less; the rows carry the month's tax and
// insurance, so their net adds up to the month's net.
struct DutySumCase {
    const char* name;
    int hourlyRate;
};

class DutyRowsAddUp : public ::testing::TestWithParam<DutySumCase> {};

TEST_P(DutyRowsAddUp, ToTheWholeMonth)
{
    PayrollEmployee e = Hourly();
    e.hourlyRate = GetParam().hourlyRate;
    e.nightRate = e.hourlyRate + 250;
    const PlannedSchedule s = ComputePlannedSchedule(TwoDuties(e), ShippedTable());
    ASSERT_EQ(s.perDuty.size(), 2);
    ASSERT_EQ(s.undivided.size(), 1);
    const PayHistoryRow& month = *s.undivided[0].pay;
    qint64 net = 0, tax = 0, insurance = 0, pension = 0, earned = 0, commuting = 0;
    for (const PaymentScheduleRow& row : s.perDuty) {
        net += row.pay->net;
        tax += row.pay->incomeTax;
        insurance += row.pay->socialInsurance;
        pension += row.pay->pension;
        earned += EarnedPay(*row.pay);
        commuting += row.pay->commuting;
    }
    EXPECT_GT(month.incomeTax, 0);
    EXPECT_EQ(earned, EarnedPay(month));
    EXPECT_EQ(commuting, month.commuting);
    EXPECT_EQ(pension, month.pension);
    EXPECT_EQ(insurance, month.socialInsurance);
    EXPECT_EQ(tax, month.incomeTax);
    EXPECT_EQ(net, month.net);
}

INSTANTIATE_TEST_SUITE_P(Table, DutyRowsAddUp,
                         ::testing::Values(DutySumCase{"ThousandYen", 1000},
                                           DutySumCase{"TwelveHundredYen", 1200},
                                           DutySumCase{"FifteenHundredYen", 1500}),
                         [](const auto& info) { return std::string(info.param.name); });

// Duty rows whose hours × rate do not come out whole: each duty priced on
// its own would lose the fractions twice. Rate 1,015 yen, night premium 255
// (night rate 1,270), no pass and no deductions; duty 0: 7.75 h with 0.75 h
// at night, duty 5: 6.25 h with 0.25 h at night (one day each).
//   apart:  base 7,866.25 → 7,866 and 6,343.75 → 6,343 (14,209);
//           night 191.25 → 191 and 63.75 → 63 (254): 14,463 in all.
//   month:  base 14 h × 1,015 = 14,210; night 1 h × 255 = 255: 14,465,
//           below the tax table's first taxed line, so the net is 14,465.
//   rows:   the first duty 7,866 + 191 = 8,057; the second the month's pay
//           less the first's: 6,344 + 64 = 6,408; 8,057 + 6,408 = 14,465.
struct ShareCase {
    const char* name;
    qint64 rate;
    qint64 nightPremium;
    double firstHours, firstNight, secondHours, secondNight;
    qint64 firstNet, secondNet;  // worked by hand; 0: only the sum is checked
};

void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

class DutyRowsShareTheMonth : public ::testing::TestWithParam<ShareCase> {};

TEST_P(DutyRowsShareTheMonth, RowsAddUpToTheYen)
{
    const ShareCase& c = GetParam();
    PayrollEmployee e;
    e.id = 1;
    e.name = u"時給"_s;
    e.hourlyRate = c.rate;
    e.nightRate = c.rate + c.nightPremium;
    PlannedScheduleInput in;
    in.from = kFrom;
    in.to = kTo;
    in.employees = {e};
    in.duties = {{0, u"指定なし"_s}, {5, u"厨房"_s}};
    in.sums.insert({1, 0}, Hours(1, c.firstHours, 0, 0, c.firstNight));
    in.sums.insert({1, 5}, Hours(1, c.secondHours, 0, 0, c.secondNight));
    in.rules = Rules();
    const PlannedSchedule s = ComputePlannedSchedule(in, ShippedTable());
    ASSERT_EQ(s.perDuty.size(), 2);
    ASSERT_EQ(s.undivided.size(), 1);
    const PayHistoryRow& month = *s.undivided[0].pay;
    const PayHistoryRow& first = *s.perDuty[0].pay;
    const PayHistoryRow& second = *s.perDuty[1].pay;
    if (c.firstNet != 0) {
        EXPECT_EQ(first.net, c.firstNet);
        EXPECT_EQ(second.net, c.secondNet);
        EXPECT_EQ(month.net, c.firstNet + c.secondNet);
    }
    EXPECT_EQ(first.basePay + second.basePay, month.basePay);
    EXPECT_EQ(first.nightPay + second.nightPay, month.nightPay);
    EXPECT_EQ(first.incomeTax + second.incomeTax, month.incomeTax);
    EXPECT_EQ(first.net + second.net, month.net);
    // Each row stays within a yen of its own hours' pay.
    EXPECT_LE(std::abs(second.basePay - qint64(c.secondHours * c.rate)), 1);
    EXPECT_EQ(s.perDuty[0].hours.worked, c.firstHours);
    EXPECT_EQ(s.perDuty[1].hours.worked, c.secondHours);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DutyRowsShareTheMonth,
    ::testing::Values(ShareCase{"QuarterHours", 1015, 255, 7.75, 0.75, 6.25, 0.25, 8057, 6408},
                      ShareCase{"TenthsOfAnHour", 1013, 251, 7.3, 1.1, 5.9, 0.7, 0, 0},
                      ShareCase{"TaxedMonth", 1777, 333, 95.35, 10.15, 88.45, 6.35, 0, 0},
                      ShareCase{"WholeHours", 1000, 250, 8, 1, 6, 0, 8250, 6000}),
    [](const auto& info) { return std::string(info.param.name); });

// A monthly-paid employee's later duty rows carry only their premiums.
TEST(PlannedSchedule, SalariedLaterDutiesCarryPremiumsOnly)
{
    PayrollEmployee e = Hourly();
    e.hourlyRate = 0;
    e.salary = 250000;
    e.nightRate = 300;
    e.dailyCommuting = 500;
    PlannedScheduleInput in = TwoDuties(e);
    in.sums.insert({1, 2}, Hours(2, 16, 0, 0, 2));
    const PlannedSchedule s = ComputePlannedSchedule(in, ShippedTable());
    ASSERT_EQ(s.perDuty.size(), 3);
    EXPECT_EQ(s.perDuty[0].pay->basePay, 250000);
    // The month's commuting (17 days × 500) is paid with the salary on the
    // first row, so the rows add up to the month's 8,500.
    EXPECT_EQ(s.perDuty[0].pay->commuting, 8500);
    for (int i : {1, 2}) {
        const PayHistoryRow& p = *s.perDuty[i].pay;
        EXPECT_EQ(p.basePay, 0);
        EXPECT_EQ(p.commuting, 0);
        EXPECT_EQ(p.pension + p.socialInsurance + p.residentTax + p.incomeTax + p.staffPurchases, 0);
        EXPECT_EQ(p.net, p.overtimePay + p.earlyPay + p.nightPay + p.specialAllowance);
    }
    EXPECT_EQ(s.perDuty[1].pay->nightPay, 600);
    EXPECT_EQ(s.undivided[0].pay->basePay, 250000);
    EXPECT_EQ(s.undivided[0].pay->commuting, 8500);

    in.skipSalaried = true;
    const PlannedSchedule skipped = ComputePlannedSchedule(in, ShippedTable());
    EXPECT_TRUE(skipped.perDuty.isEmpty());
    EXPECT_TRUE(skipped.undivided.isEmpty());
    EXPECT_EQ(skipped.undividedHours, 0);
}

// Hours of a duty that is not in 担当 count only in the undivided rows,
// which is what the screen's warning compares; a duty with 0 days gets no row.
TEST(PlannedSchedule, UnknownDutyAndZeroDays)
{
    PlannedScheduleInput in = TwoDuties(Hourly());
    in.sums.insert({1, 7}, Hours(1, 5));
    in.sums.insert({1, 2}, Hours(0, 3));
    const PlannedSchedule s = ComputePlannedSchedule(in, ShippedTable());
    EXPECT_EQ(s.perDuty.size(), 2);
    EXPECT_DOUBLE_EQ(s.perDutyHours, 120);
    EXPECT_DOUBLE_EQ(s.undividedHours, 128);
}

TEST(PlannedSchedule, UnlistedShiftLine)
{
    EXPECT_EQ(UnlistedShiftLine({QDate(2024, 5, 31), u"田中"_s}), u"05 / 31 (金)　　田中"_s);
    EXPECT_EQ(UnlistedShiftLine({QDate(2024, 3, 4), QString()}), u"03 / 04 (月)　　"_s);
}

class PayScheduleRebuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 時間給, 定期代, 住民税) VALUES (1, 'A', 1000, 3000, 1000), "
              "(2, 'B', 1200, 0, 0);"
              "INSERT INTO 担当 (担当ID, 担当) VALUES (1, 'ホール');"
              "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 通勤) VALUES "
              "('2026-05-02', NULL, 1, 'A', 8, 1), ('2026-05-03', 1, 1, 'A', 6, 1), ('2026-05-04', 0, 2, 'B', 5, 1), "
              "('2026-04-30', NULL, 2, 'B', 4, 1), ('2026-06-02', NULL, 2, 'B', 4, 1), "
              "('2026-05-31', 0, 9, '消えた人', 4, 1);"
              "INSERT INTO 給料支払予定 (ID, 氏名) VALUES (50, '前回');"_s);
    }
    Result<PayScheduleRun> Build(bool mayWrite)
    {
        return BuildPaySchedule(w.db(), PayScheduleRequest{kFrom, kTo, false, Rules(), mayWrite}, table);
    }
    qint64 Count(const QString& sql) { return w.Scalar(sql).toLongLong(); }

    test::TempWorkplace w;
    MonthlyTaxTable table = ShippedTable();
};

TEST_F(PayScheduleRebuild, ReplacesTableAndNormalisesMissingDuties)
{
    const auto run = Build(true);
    ASSERT_TRUE(run) << run.error.toStdString();
    EXPECT_TRUE(run->written);
    EXPECT_EQ(run->schedule.perDuty.size(), 3);
    EXPECT_EQ(run->schedule.undivided.size(), 2);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM 給料支払予定"_s), 2);
    EXPECT_EQ(Count(u"SELECT MIN(ID) * 10 + MAX(ID) FROM 給料支払予定"_s), 12);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM 給料支払予定 WHERE 調整 IS NULL AND 調整額 IS NULL"_s), 2);
    EXPECT_EQ(w.Scalar(u"SELECT 期間2 FROM 給料支払予定 WHERE ID = 1"_s).toString(), u"2026-05-31"_s);
    // From the period's start on, the later one included; never before it.
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM シフト表 WHERE 担当ID IS NULL"_s), 1);
    EXPECT_EQ(w.Scalar(u"SELECT 日付 FROM シフト表 WHERE 担当ID IS NULL"_s).toString(), u"2026-04-30"_s);
    ASSERT_EQ(run->unlisted.size(), 1);
    EXPECT_EQ(run->unlisted[0].name, u"消えた人"_s);
}

// Without rights nothing in the file changes, and the figures are the same.
TEST_F(PayScheduleRebuild, WithoutRightsComputesTheSameInMemory)
{
    const auto readOnly = Build(false);
    ASSERT_TRUE(readOnly);
    EXPECT_FALSE(readOnly->written);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM シフト表 WHERE 担当ID IS NULL"_s), 3);
    EXPECT_EQ(w.Scalar(u"SELECT 氏名 FROM 給料支払予定"_s).toString(), u"前回"_s);
    const auto written = Build(true);
    ASSERT_TRUE(written);
    EXPECT_EQ(readOnly->schedule.perDuty, written->schedule.perDuty);
    EXPECT_EQ(readOnly->schedule.undivided, written->schedule.undivided);
}

// A failure half-way through the writes leaves the file as it was.
TEST_F(PayScheduleRebuild, FailedWriteChangesNothing)
{
    test::RefuseInsertOfKey(w, u"給料支払予定"_s, 2);
    const auto run = Build(true);
    EXPECT_FALSE(run);
    EXPECT_EQ(test::StoredRowsText(w, u"SELECT 氏名 FROM 給料支払予定 ORDER BY ID"_s, {}, u","_s), u"前回"_s);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM シフト表 WHERE 担当ID IS NULL"_s), 3);
}

// A rebuild over what is already stored (the summary opened again, or
// refreshed) leaves the file untouched; a rebuild after a change stores
// exactly what a first rebuild of the changed file stores.
struct RebuildAgainCase {
    const char* name;
    const char* change;  // SQL run between the two rebuilds; empty for none
    bool writes;
};

void PrintTo(const RebuildAgainCase& c, std::ostream* os) { *os << c.name; }

class PayScheduleRebuildAgain : public PayScheduleRebuild,
                                public ::testing::WithParamInterface<RebuildAgainCase> {};

TEST_P(PayScheduleRebuildAgain, WritesOnlyWhatDiffers)
{
    const RebuildAgainCase& c = GetParam();
    const auto first = Build(true);
    ASSERT_TRUE(first) << first.error.toStdString();
    if (*c.change)
        w.Run(QString::fromUtf8(c.change));
    const auto scratch = [&] {
        return test::StoredRowsText(w, u"SELECT ID, 氏名ID, 勤務時間, 支給額, 期間2 FROM 給料支払予定 ORDER BY ID"_s,
                                    u","_s, u"|"_s);
    };
    const test::FileChangeWatch watch(w.path());
    const auto again = Build(true);
    ASSERT_TRUE(again) << again.error.toStdString();
    EXPECT_TRUE(again->written);
    EXPECT_EQ(watch.Changed(), c.writes);
    const QString stored = scratch();
    // The same rows as a rebuild of the same file from an empty scratch table.
    w.Run(u"DELETE FROM 給料支払予定"_s);
    const auto fresh = Build(true);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(stored, scratch());
    EXPECT_EQ(again->schedule.undivided, fresh->schedule.undivided);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM シフト表 WHERE 担当ID IS NULL AND 日付 >= '2026-05-01'"_s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PayScheduleRebuildAgain,
    ::testing::Values(
        RebuildAgainCase{"Unchanged", "", false},
        RebuildAgainCase{"ShiftHoursChanged", "UPDATE シフト表 SET 勤務時間 = 7 WHERE 日付 = '2026-05-03'", true},
        RebuildAgainCase{"ShiftWithoutDutyAdded",
                         "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 通勤) "
                         "VALUES ('2026-05-20', NULL, 2, 'B', 3, 1)",
                         true},
        RebuildAgainCase{"ScratchRowEdited", "UPDATE 給料支払予定 SET 支給額 = 1 WHERE ID = 2", true},
        RebuildAgainCase{"ScratchRowAdded", "INSERT INTO 給料支払予定 (ID, 氏名) VALUES (3, '余分')", true},
        RebuildAgainCase{"ShiftBeforeThePeriodWithoutDuty",
                         "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 通勤) "
                         "VALUES ('2026-04-20', NULL, 2, 'B', 3, 1)",
                         false}),
    [](const ::testing::TestParamInfo<RebuildAgainCase>& info) { return std::string(info.param.name); });

// Every column a rebuild writes is the one a row appended on its own stores.
TEST_F(PayScheduleRebuild, EveryColumnAsARowAppendedAlone)
{
    w.Run(u"UPDATE 従業員情報 SET 厚生年金 = 1500, 社会保険 = 900 WHERE 氏名ID = 1"_s);
    const auto run = Build(true);
    ASSERT_TRUE(run) << run.error.toStdString();
    ASSERT_EQ(run->schedule.undivided.size(), 2);
    const QString everyColumn =
        u"SELECT "_s + PaymentScheduleColumns().join(u", "_s) + u" FROM 給料支払予定 ORDER BY ID"_s;
    const QString written = test::StoredRowsText(w, everyColumn, u","_s, u"|"_s);
    w.Run(u"DELETE FROM 給料支払予定"_s);
    for (const PaymentScheduleRow& row : run->schedule.undivided)
        ASSERT_TRUE(AppendPaymentScheduleRow(w.db(), row));
    EXPECT_EQ(written, test::StoredRowsText(w, everyColumn, u","_s, u"|"_s));
    EXPECT_EQ(written.count(u'|'), 1) << written.toStdString();  // both rows
}

// Rows stored by a whole rebuild hold the very values and kinds of value
// (integer, real, text, NULL) that the same rows appended one by one hold:
// empty and absent texts, absent hours and pay, fractions and large amounts.
TEST(PayScheduleStore, ReplacedRowsStoreWhatAppendedRowsStore)
{
    test::TempWorkplace w;
    PayHistoryRow pay;
    pay.basePay = 123456789012;
    pay.net = -5;
    pay.hourlyRate = 1015;
    pay.adjustmentLabel = u"ホール"_s;
    QList<PaymentScheduleRow> rows(4);
    rows[0].employeeId = 7;
    rows[0].name = u"山田　花子"_s;
    rows[0].from = kFrom;
    rows[0].to = kTo;
    rows[0].hours = HourSums{2.0, 7.75, 0.0, std::nullopt, 1.5, std::nullopt};
    rows[0].pay = pay;
    rows[0].dutyName = u"ホール"_s;
    rows[0].dutyId = 1;
    rows[1].from = kFrom;  // hours-only, everything else absent
    rows[1].name = QString();
    rows[2].employeeId = 0;
    rows[2].name = u""_s;
    rows[2].from = kTo;
    rows[2].to = kTo;
    rows[2].pay = PayHistoryRow{};
    rows[2].dutyName = u""_s;
    rows[2].dutyId = 0;
    rows[3] = rows[0];
    rows[3].hours.worked = 1e-3;

    const QString everyColumn = [&]() -> QString {
        QStringList columns;
        for (const QString& c : PaymentScheduleColumns())
            columns << (w.onServer() ? c : u"quote("_s + c + u") || typeof("_s + c + u")"_s);
        return u"SELECT "_s + columns.join(u", "_s) + u" FROM 給料支払予定 ORDER BY ID"_s;
    }();
    for (const PaymentScheduleRow& row : rows)
        ASSERT_TRUE(AppendPaymentScheduleRow(w.db(), row));
    const QString appended = test::StoredRowsText(w, everyColumn, u","_s, u"|"_s);
    ASSERT_EQ(appended.count(u'|'), 3) << appended.toStdString();
    w.Run(u"DELETE FROM 給料支払予定"_s);
    const auto replaced = ReplacePaymentSchedule(w.db(), rows);
    ASSERT_TRUE(replaced) << replaced.error.toStdString();
    EXPECT_TRUE(*replaced);
    EXPECT_EQ(test::StoredRowsText(w, everyColumn, u","_s, u"|"_s), appended);
    // And what is stored is taken for the same rows: nothing is written again.
    const auto again = ReplacePaymentSchedule(w.db(), rows);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
}

// The shifts of people gone from the ledger are listed in date order
// whenever the period has some, and not otherwise.
struct UnlistedCase {
    const char* name;
    const char* change;  // SQL run before the rebuild; empty for none
    const char* listed;  // "date name" lines, "|" between
};

void PrintTo(const UnlistedCase& c, std::ostream* os) { *os << c.name; }

class PayScheduleUnlisted : public PayScheduleRebuild, public ::testing::WithParamInterface<UnlistedCase> {};

TEST_P(PayScheduleUnlisted, ListedInDateOrder)
{
    const UnlistedCase& c = GetParam();
    if (*c.change)
        w.Run(QString::fromUtf8(c.change));
    for (const bool mayWrite : {false, true}) {
        const auto run = Build(mayWrite);
        ASSERT_TRUE(run) << run.error.toStdString();
        QStringList lines;
        for (const UnlistedShift& shift : run->unlisted)
            lines << shift.date.toString(Qt::ISODate) + u" "_s + shift.name;
        EXPECT_EQ(lines.join(u"|"_s), QString::fromUtf8(c.listed)) << "mayWrite " << mayWrite;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PayScheduleUnlisted,
    ::testing::Values(
        UnlistedCase{"OneGone", "", "2026-05-31 消えた人"},
        UnlistedCase{"NoneGone", "DELETE FROM シフト表 WHERE 氏名ID = 9", ""},
        UnlistedCase{"GoneOutsideThePeriodOnly", "UPDATE シフト表 SET 日付 = '2026-06-30' WHERE 氏名ID = 9", ""},
        UnlistedCase{"AListedOneRemoved", "DELETE FROM 従業員情報 WHERE 氏名ID = 2",
                     "2026-05-04 B|2026-05-31 消えた人"},
        UnlistedCase{"GoneInTwoDuties",
                     "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 通勤) VALUES "
                     "('2026-05-07', 1, 9, '消えた人', 3, 1), ('2026-05-01', NULL, 9, '消えた人', 2, 1)",
                     "2026-05-01 消えた人|2026-05-07 消えた人|2026-05-31 消えた人"}),
    [](const ::testing::TestParamInfo<UnlistedCase>& info) { return std::string(info.param.name); });

// The sums by employee and duty are those SQL's GROUP BY gives, to the bit:
// whole numbers stay whole, a real among them makes the sum real, NULL
// hours are left out and a group of NULLs only is empty; rows SQL groups
// or adds its own way (texts among the hours, keys that are not whole
// numbers) and a sum past the whole numbers' range are left to SQL.
struct GroupedCase {
    const char* name;
    const char* change;  // SQL run before the sums
    bool fails;
    bool fileOnly = false;  // values a server's typed columns refuse, or sums it makes wider
};

void PrintTo(const GroupedCase& c, std::ostream* os) { *os << c.name; }

class PayScheduleGroupedSums : public PayScheduleRebuild, public ::testing::WithParamInterface<GroupedCase> {};

TEST_P(PayScheduleGroupedSums, AsSqlGroupsThem)
{
    const GroupedCase& c = GetParam();
    if (c.fileOnly && w.onServer())
        GTEST_SKIP() << "a server stores no such values and sums past 64 bits";
    if (*c.change)
        w.Run(QString::fromUtf8(c.change));
    const auto sums = SumShiftHoursByEmployeeAndDuty(w.db(), kFrom, kTo);
    ASSERT_EQ(!sums, c.fails) << sums.error.toStdString();
    if (c.fails)
        return;
    QSqlQuery q(w.db());
    ASSERT_TRUE(q.exec(u"SELECT 氏名ID, COALESCE(担当ID, 0), SUM(通勤), SUM(勤務時間), SUM(残業時間), SUM(早朝時間), "
                       "SUM(深夜時間), SUM(特別手当) FROM シフト表 WHERE 日付 >= '2026-05-01' AND 日付 <= '2026-05-31' "
                       "AND 氏名ID IS NOT NULL AND 氏名ID <> 0 GROUP BY 氏名ID, COALESCE(担当ID, 0)"_s));
    QHash<EmployeeDutyKey, HourSums> expected;
    auto sum = [&q](int c) { return q.isNull(c) ? std::nullopt : std::optional(q.value(c).toDouble()); };
    while (q.next())
        expected.insert({q.value(0).toInt(), q.value(1).toInt()}, {sum(2), sum(3), sum(4), sum(5), sum(6), sum(7)});
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(sums->size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        ASSERT_TRUE(sums->contains(it.key())) << it.key().employeeId << "/" << it.key().dutyId;
        EXPECT_TRUE(sums->value(it.key()) == *it) << it.key().employeeId << "/" << it.key().dutyId;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PayScheduleGroupedSums,
    ::testing::Values(
        GroupedCase{"WholeHours", "", false},
        GroupedCase{"RealsAmongWholeNumbers",
                    "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤) "
                    "VALUES ('2026-05-05', 1, 1, 'A', 7.3333333333, 0.1, 0.2, 0.7, 1, 1), "
                    "('2026-05-06', 1, 1, 'A', 0.1, 0.2, 0.3, 1, 2, 1), ('2026-05-07', 1, 1, 'A', 2, 3, 1e-9, 2, 0, 0)",
                    false},
        GroupedCase{"NullHours",
                    "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤) "
                    "VALUES ('2026-05-05', 5, 2, 'B', NULL, NULL, NULL, NULL, NULL, NULL), "
                    "('2026-05-06', 1, 2, 'B', NULL, 1.5, NULL, NULL, NULL, 1)",
                    false},
        GroupedCase{"TextAmongTheHours",
                    "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 通勤) "
                    "VALUES ('2026-05-05', 1, 1, 'A', '7.5h', 1), ('2026-05-06', 1, 1, 'A', 'x', 'y')",
                    false, true},
        GroupedCase{"KeysThatAreNotWholeNumbers",
                    "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 通勤) "
                    "VALUES ('2026-05-05', 1.5, 1, 'A', 3, 1), ('2026-05-06', 1, 'abc', 'A', 2, 1)",
                    false, true},
        GroupedCase{"PastTheWholeNumbers",
                    "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 勤務時間, 特別手当, 通勤) "
                    "VALUES ('2026-05-05', 1, 1, 'A', 3, 9223372036854775807, 1), "
                    "('2026-05-06', 1, 1, 'A', 2, 9223372036854775807, 1)",
                    true, true}),
    [](const ::testing::TestParamInfo<GroupedCase>& info) { return std::string(info.param.name); });

TEST_F(PayScheduleRebuild, ShiftHourSumsFollowTheFilter)
{
    const auto all = SumShiftHours(w.db(), {kFrom, kTo, std::nullopt, std::nullopt});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->worked, 23);
    const auto dutyZero = SumShiftHours(w.db(), {kFrom, kTo, 1, 0});
    ASSERT_TRUE(dutyZero);
    EXPECT_EQ(dutyZero->worked, 8);  // a shift without a duty is the default duty's
    const auto none = SumShiftHours(w.db(), {QDate(2020, 1, 1), QDate(2020, 1, 2), std::nullopt, std::nullopt});
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->worked.has_value());
}

}  // namespace
}  // namespace divez
