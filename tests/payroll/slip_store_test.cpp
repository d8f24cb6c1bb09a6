/*
 * Checks the payroll store against a small database that is filled anew for each test. SetUp
 * writes three employees and a few attendance rows, AddPay adds history rows with chosen keys, and
 * the tests then call the store through w.db() and compare what comes back, or query the tables
 * directly with w.Scalar. Pay slips and bonuses share the table 給料明細履歴 and one run of keys, so
 * several expectations depend on which rows were added before.
 */
#include "core/payroll/slip_store.h"

#include "support/fixture.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

class SlipStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Employee 1 is paid by the hour, employee 2 by salary with a commuter pass and
        // deductions, and employee 3 is retired (-1) with a percent sign in the name. The pay and
        // picker expectations are computed from these figures, so changing one here changes
        // results further down.
        w.Run(QStringLiteral(
            "INSERT INTO 従業員情報 (氏名ID, 氏名, 給料, 時間給, 残業時給, 通勤手当, 定期代, 厚生年金, 社会保険, 退職) VALUES"
            " (1, '山田太郎', 0, 1000, 1250, 0, 0, 0, 0, 0),"
            " (2, '山田花子', 200000, 0, 0, 0, 10000, 15000, 8000, 0),"
            " (3, '鈴木%', 0, 900, 0, 400, 0, 0, 0, -1);"
            "INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 勤務時間, 残業時間, 通勤) VALUES"
            " ('2026-04-02', 1, '山田太郎', 8, 0, 1), ('2026-04-03', 1, '山田太郎', 9.5, 1.5, 1),"
            " ('2026-05-01', 1, '山田太郎', 8, 0, 1);"));
    }

    // The optional amounts come as pension, social, commuting, while the SQL lists commuting
    // first; the arg() chain below does the reordering. 勤務時間 is fixed at 1, so that these rows
    // count as pay for worked hours and not as bonuses.
    void AddPay(int id, int employee, const char* from, const char* to, qint64 base, qint64 pension = 0,
                qint64 social = 0, qint64 commuting = 0)
    {
        w.Run(QStringLiteral("INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2, 勤務時間, 基本給, 残業手当, "
                             "早朝手当, 深夜手当, 特別手当, 通勤手当, 厚生年金, 社会保険等) VALUES "
                             "(%1, %2, 'x', '%3', '%4', 1, %5, 0, 0, 0, 0, %6, %7, %8)")
                  .arg(id)
                  .arg(employee)
                  .arg(QLatin1String(from), QLatin1String(to))
                  .arg(base)
                  .arg(commuting)
                  .arg(pension)
                  .arg(social));
    }

    // GoogleTest builds a new fixture object for each test, so no test sees rows written by
    // another and keys can be reused.
    test::TempWorkplace w;
};

TEST_F(SlipStoreTest, PickersMatchLiterallyAndKeepTheirScope)
{
    QList<EmployeePick> picks;
    ASSERT_TRUE(ReadEmployeePicks(w.db(), PickScope::Active, QStringLiteral("山田"), picks).ok);
    ASSERT_EQ(picks.size(), 2);
    EXPECT_EQ(picks[0].id, 1);
    // As a bare LIKE wildcard the percent sign would return both active employees; matched
    // literally it finds neither. The list still holds two picks from the read before, so this
    // also shows that a read replaces its contents.
    ASSERT_TRUE(ReadEmployeePicks(w.db(), PickScope::Active, QStringLiteral("%"), picks).ok);
    EXPECT_TRUE(picks.isEmpty());  // only the retired 鈴木% holds a percent sign
    ASSERT_TRUE(ReadEmployeePicks(w.db(), PickScope::AllButUnknown, QStringLiteral("%"), picks).ok);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0].id, 3);
    // Without a filter text the scope alone decides, and it takes in the retired employee too.
    ASSERT_TRUE(ReadEmployeePicks(w.db(), PickScope::AllButUnknown, std::nullopt, picks).ok);
    EXPECT_EQ(picks.size(), 3);
}

TEST_F(SlipStoreTest, PreviousMonthPaySumsTheLatestRowOfEachPeriod)
{
    // April: two halves, the first printed twice (the later row counts), a
    // bonus row without hours, another employee and a row ending in May.
    AddPay(1, 1, "2026-04-01", "2026-04-15", 100000, 5000, 1000);
    // Same employee and same period as row 1 but a higher key, so 120,000 replaces 100,000 and is
    // not added to it.
    AddPay(2, 1, "2026-04-01", "2026-04-15", 120000, 5000, 1000);
    AddPay(3, 1, "2026-04-16", "2026-04-30", 90000, 0, 0, 160000);
    AddPay(4, 2, "2026-04-01", "2026-04-30", 777777);
    AddPay(5, 1, "2026-04-20", "2026-05-19", 55555);
    // 勤務時間 is left out and stays NULL, which marks a bonus. Were it counted, the sum would rise by
    // 500,000.
    w.Run(QStringLiteral("INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2, 基本給) "
                         "VALUES (6, 1, 'x', '2026-04-25', '2026-04-25', 500000)"));
    std::optional<qint64> amount;
    // Any day in May asks for April. Row 2 gives 114,000 after its deductions and row 3 gives
    // 90,000 plus 160,000 − 150,000, together 214,000.
    ASSERT_TRUE(ReadPreviousMonthPay(w.db(), 1, QDate(2026, 5, 10), amount).ok);
    // 120,000 − 6,000 + 90,000 + the 10,000 of commuting above the tax-free limit.
    ASSERT_TRUE(amount.has_value());
    EXPECT_EQ(*amount, 120000 - 6000 + 90000 + 10000);

    // June has no rows, and that is reported as success with an empty amount, not as 0. The value
    // left from the call before must be cleared.
    ASSERT_TRUE(ReadPreviousMonthPay(w.db(), 1, QDate(2026, 7, 1), amount).ok);
    EXPECT_FALSE(amount.has_value());
    // January's bonus looks at December of the year before.
    AddPay(7, 1, "2025-12-01", "2025-12-31", 80000);
    ASSERT_TRUE(ReadPreviousMonthPay(w.db(), 1, QDate(2026, 1, 31), amount).ok);
    EXPECT_EQ(amount, 80000);
}

TEST_F(SlipStoreTest, AppendedRowsTakeTheNextKeys)
{
    // Puts the highest key at 41, so the first appended row has to become 42.
    AddPay(41, 1, "2026-03-01", "2026-03-31", 1);
    PayHistoryRow row;
    row.employeeId = 1;
    row.name = QStringLiteral("山田太郎");
    row.from = QDate(2026, 4, 1);
    row.to = QDate(2026, 4, 30);
    row.workHours = 17.5;
    row.basePay = 16000;
    row.net = 16000;
    ASSERT_TRUE(AppendPaySlipRow(w.db(), row).ok);
    EXPECT_EQ(row.id, 42);
    // The append writes the new key into row.id and ignores the one already there, so the same
    // object can be stored twice. Afterwards row holds 43, which lets it equal the row read back.
    ASSERT_TRUE(AppendPaySlipRow(w.db(), row).ok);
    EXPECT_EQ(row.id, 43);
    PayHistoryRow back;
    bool found = false;
    ASSERT_TRUE(ReadPayRow(w.db(), 43, back, found).ok);
    ASSERT_TRUE(found);
    EXPECT_EQ(back, row);

    BonusHistoryEntry bonus;
    bonus.date = QDate(2026, 6, 30);
    bonus.employeeId = 2;
    bonus.name = QStringLiteral("山田花子");
    bonus.bonus = 300000;
    bonus.incomeTax = 12345;
    bonus.net = 287655;
    bonus.adjustmentLabel = QStringLiteral("寸志");
    bonus.adjustment = 0;
    qint64 id = 0;
    // A bonus continues the same keys. Its single date fills both ends of the period and its
    // amount goes to 基本給.
    ASSERT_TRUE(AppendBonusRow(w.db(), bonus, &id).ok);
    EXPECT_EQ(id, 44);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 期間1 || '|' || 期間2 || '|' || 基本給 FROM 給料明細履歴 WHERE ID = 44")),
              QStringLiteral("2026-06-30|2026-06-30|300000"));
    // NULL hours, not 0, are what keeps a bonus out of the previous month's pay.
    EXPECT_TRUE(w.Scalar(QStringLiteral("SELECT 勤務時間 FROM 給料明細履歴 WHERE ID = 44")).isNull());

    // 2^40 fits in qint64 but not in 32 bits, and the append has to fail instead of storing a cut
    // value.
    row.basePay = qint64(1) << 40;
    EXPECT_FALSE(AppendPaySlipRow(w.db(), row).ok);
}

TEST_F(SlipStoreTest, HistoryScopeSelectsByTheLastDayOfThePeriod)
{
    AddPay(1, 2, "2026-04-01", "2026-04-30", 1);
    AddPay(2, 1, "2026-04-01", "2026-04-30", 1);
    AddPay(3, 1, "2026-03-20", "2026-04-01", 1);
    AddPay(4, 1, "2026-04-20", "2026-05-01", 1);  // ends after the period
    const PayPeriod april{QDate(2026, 4, 1), QDate(2026, 4, 30)};
    QList<HistoryRecord> rows;
    ASSERT_TRUE(ReadHistory(w.db(), {std::nullopt, april}, rows).ok);
    QList<qint64> ids;
    for (const HistoryRecord& r : rows)
        ids << r.Id();
    EXPECT_EQ(ids, (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(rows[0].Value(QStringLiteral("期間1")).toDate(), QDate(2026, 3, 20));
    // AddPay never sets 住民税, and an unset column comes back as an invalid variant, distinct from
    // 0.
    EXPECT_FALSE(rows[0].Value(QStringLiteral("住民税")).isValid());

    ASSERT_TRUE(ReadHistory(w.db(), {2, april}, rows).ok);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Id(), 1);

    int deleted = 0;
    // Key 99 does not exist; it is no error and is not counted. Rows 1 and 4 remain.
    ASSERT_TRUE(DeleteHistoryRows(w.db(), {2, 3, 99}, &deleted).ok);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")).toInt(), 2);
}

TEST_F(SlipStoreTest, ExportRowsHoldTheTwentyFourColumns)
{
    AddPay(1, 1, "2026-04-01", "2026-04-30", 12345);
    QList<HistoryRecord> rows;
    ASSERT_TRUE(ReadHistory(w.db(), {std::nullopt, {QDate(2026, 4, 1), QDate(2026, 4, 30)}}, rows).ok);
    const QList<QVariantList> out = HistoryExportRows(rows);
    ASSERT_EQ(out.size(), 1);
    ASSERT_EQ(out[0].size(), 24);
    EXPECT_EQ(HistoryExportColumns().size(), 24);
    for (const char* absent : {"ID", "氏名ID", "調整", "調整額"})
        EXPECT_FALSE(HistoryExportColumns().contains(QString::fromUtf8(absent))) << absent;
    // Exported cells are found by position: 0 is the name, 1 the start of the period and 8 the
    // base pay, so a moved column breaks these lines.
    EXPECT_EQ(out[0][0].toString(), QStringLiteral("x"));
    EXPECT_EQ(out[0][1].toDate(), QDate(2026, 4, 1));
    EXPECT_EQ(out[0][8].toLongLong(), 12345);
}

TEST_F(SlipStoreTest, EmployeeInputsAndEnvelopePay)
{
    PayrollEmployee e;
    bool found = false;
    // An employee who is not available is no failure: the result is ok and only `found` tells.
    ASSERT_TRUE(ReadPayrollEmployee(w.db(), 3, e, found).ok);
    EXPECT_FALSE(found);  // retired
    ASSERT_TRUE(ReadPayrollEmployee(w.db(), 1, e, found).ok);
    ASSERT_TRUE(found);
    AttendanceTotals t;
    ASSERT_TRUE(ReadAttendanceTotalsOf(w.db(), 1, {QDate(2026, 4, 1), QDate(2026, 4, 30)}, t).ok);
    EXPECT_DOUBLE_EQ(t.workHours, 17.5);
    EXPECT_EQ(t.daysWorked, 2);
    // All hours at the hourly rate, and the overtime once more at its rate.
    EXPECT_EQ(EnvelopePay(e, t), 17500 + 1875);
    // No attendance in June must reset the totals to zero, or April's 17.5 hours would be paid
    // again.
    ASSERT_TRUE(ReadAttendanceTotalsOf(w.db(), 1, {QDate(2026, 6, 1), QDate(2026, 6, 30)}, t).ok);
    EXPECT_EQ(EnvelopePay(e, t), 0);

    PayrollEmployee salaried;
    ASSERT_TRUE(ReadPayrollEmployee(w.db(), 2, salaried, found).ok);
    EXPECT_EQ(EnvelopePay(salaried, t), 200000 + 10000 - 15000 - 8000);
    // The totals still have no days worked, so the allowance itself adds 500 × 0 = 0 while the
    // 10,000 for the pass drops out: 177,000.
    salaried.dailyCommuting = 500;  // a daily allowance replaces the pass
    EXPECT_EQ(EnvelopePay(salaried, t), 200000 - 15000 - 8000);
}

}  // namespace
}  // namespace divez
