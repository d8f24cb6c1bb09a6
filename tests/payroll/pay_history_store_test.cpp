/*
 * Takes the pay history through its life in a database: a run stores rows, edits change single
 * amounts, and recomputation brings deductions and net up to date. SetUp fills the employee and
 * attendance tables before each test, and Run() must store the rows before a test can edit or
 * recompute them by key. On an empty history those keys are 1 and 2, for employees 1 and 2.
 * Repeated and failed runs are judged by what the tables hold afterwards.
 */
#include "core/payroll/pay_history_store.h"

#include "support/fixture.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

const MonthlyTaxTable& Table()
{
    static const MonthlyTaxTable table = MonthlyTaxTable::FromFileBytes(
        "\t0\t88000\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n"
        "\t88000\t1000000\t1000\t900\t800\t700\t600\t500\t400\t300\t9000\r\n");
    return table;
}

const PayPeriod kApril{QDate(2007, 4, 1), QDate(2007, 4, 30)};

// Three employees: hourly 1, salaried 2 (rate 6 per mille), retired 3; and a
// month of attendance for 1 and 3, plus a row of a deleted employee 9.
class PayHistoryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 退職 of -1 marks a retired employee. The attendance of 1 May lies outside the period and
        // must not count, and employee 2 has no attendance at all but is paid by salary.
        w.Run(QStringLiteral(
            "INSERT INTO 従業員情報 (氏名ID, 氏名, 給料, 時間給, 残業時給, 社会保険, 厚生年金, 住民税, 雇用保険料率, 退職) "
            "VALUES (1, '山田', 0, 1000, 1250, 0, 0, 0, 0, 0),"
            " (2, '佐藤', 200000, 0, 0, 8000, 0, 1000, 6, 0),"
            " (3, '鈴木', 0, 900, 0, 0, 0, 0, 0, -1);"
            "INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 勤務時間, 残業時間, 通勤) VALUES"
            " ('2007-04-02', 1, '山田', 8, 0, 1), ('2007-04-03', 1, '山田', 9.5, 1.5, 1),"
            " ('2007-05-01', 1, '山田', 8, 0, 1), ('2007-04-02', 3, '鈴木', 8, 0, 1),"
            " ('2007-04-04', 9, '田中', 8, 0, 1);"));
    }

    PayrollRunOutcome Run()
    {
        PayRunRules rules;
        return RunPayroll(w.db(), kApril, rules, Table());
    }

    test::TempWorkplace w;
};

TEST_F(PayHistoryStoreTest, RunStoresOneRowPerActiveEmployee)
{
    const PayrollRunOutcome out = Run();
    ASSERT_TRUE(out.result.ok) << out.result.error.toStdString();
    EXPECT_EQ(out.rowsStored, 2);
    QList<PayHistoryRow> rows;
    ASSERT_TRUE(ReadPayRows(w.db(), kApril, PeriodMatch::Exact, rows).ok);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[0].employeeId, 1);
    // The two April days give 8 + 9.5 = 17.5 hours, of which 1.5 are overtime, so the base is 16 x
    // 1000 and the overtime 1.5 x 1250.
    EXPECT_EQ(rows[0].daysWorked, 2);
    EXPECT_DOUBLE_EQ(rows[0].workHours, 17.5);
    EXPECT_EQ(rows[0].basePay, 16000);
    EXPECT_EQ(rows[0].overtimePay, 1875);
    EXPECT_EQ(rows[1].id, 2);
    EXPECT_EQ(rows[1].basePay, 200000);
    EXPECT_EQ(rows[1].socialInsurance, 1200 + 8000);
    EXPECT_EQ(rows[1].incomeTax, 1000);
    EXPECT_EQ(rows[1].net, 200000 - 9200 - 1000 - 1000);
}

TEST_F(PayHistoryStoreTest, SecondRunReplacesOnlyTheSamePeriod)
{
    // This row covers only 1 to 15 April. Exact leaves it out and the run must not replace it,
    // while Inside counts it, which makes three rows at the end.
    w.Run(QStringLiteral("INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2, 支給額) "
                         "VALUES (7, 1, '山田', '2007-04-01', '2007-04-15', 123)"));
    ASSERT_TRUE(Run().result.ok);
    QList<PayHistoryRow> first;
    ASSERT_TRUE(ReadPayRows(w.db(), kApril, PeriodMatch::Exact, first).ok);
    const PayrollRunOutcome again = Run();
    ASSERT_TRUE(again.result.ok);
    EXPECT_EQ(again.rowsReplaced, 2);
    QList<PayHistoryRow> second;
    ASSERT_TRUE(ReadPayRows(w.db(), kApril, PeriodMatch::Exact, second).ok);
    ASSERT_EQ(second.size(), 2);
    // With row 7 already there, the first run takes keys 8 and 9. The second counts on from 9
    // although it replaces those rows; counting from 7 would hand out 8 again.
    EXPECT_EQ(second[0].id, 10);  // new keys above every stored one
    for (int i = 0; i < 2; ++i) {
        PayHistoryRow a = first[i], b = second[i];
        a.id = b.id = 0;
        EXPECT_EQ(a, b);
    }
    QList<PayHistoryRow> inside;
    ASSERT_TRUE(ReadPayRows(w.db(), kApril, PeriodMatch::Inside, inside).ok);
    EXPECT_EQ(inside.size(), 3);
}

TEST_F(PayHistoryStoreTest, FailedRunLeavesTheHistoryUntouched)
{
    ASSERT_TRUE(Run().result.ok);
    // A run replaces the rows of its period, hand-made edits included. The salary of employee 2
    // makes this run fail, and unless all of it is undone, the row count or the 5000 would change.
    w.Run(QStringLiteral("UPDATE 給料明細履歴 SET 調整額 = 5000 WHERE 氏名ID = 1;"
                         "UPDATE 従業員情報 SET 給料 = 3000000000 WHERE 氏名ID = 2"));
    const PayrollRunOutcome out = Run();
    EXPECT_FALSE(out.result.ok);
    EXPECT_TRUE(out.result.error.contains(QStringLiteral("佐藤")));
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料明細履歴")).toInt(), 2);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 調整額 FROM 給料明細履歴 WHERE 氏名ID = 1")).toInt(), 5000);
}

TEST_F(PayHistoryStoreTest, RecomputationFollowsAnEdit)
{
    ASSERT_TRUE(Run().result.ok);
    ASSERT_TRUE(UpdatePayAdjustment(w.db(), 2, PayAdjustmentField::SpecialAllowance, QStringLiteral("3000")).ok);
    ASSERT_TRUE(UpdatePayAdjustment(w.db(), 1, PayAdjustmentField::Adjustment, QStringLiteral("5,000")).ok);
    // Read after both edits, and still the recomputation raises it by 5000: an edit writes its own
    // column and leaves 支給額 as it was until the net is computed again.
    const qint64 netBefore = w.Scalar(QStringLiteral("SELECT 支給額 FROM 給料明細履歴 WHERE ID = 1")).toLongLong();
    const RecomputeOutcome out = RecomputeStoredPay(w.db(), kApril, 3'063'000, Table());
    ASSERT_TRUE(out.result.ok) << out.result.error.toStdString();
    EXPECT_EQ(out.rowsUpdated, 2);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 支給額 FROM 給料明細履歴 WHERE ID = 1")).toLongLong(), netBefore + 5000);
    // The allowance of 3000 raises the insured pay to 203,000, and 6 per mille of that is 1218.
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 社会保険等 FROM 給料明細履歴 WHERE ID = 2")).toLongLong(), 1218 + 8000);
}

TEST_F(PayHistoryStoreTest, RecomputationLeavesRetiredEmployeesRows)
{
    ASSERT_TRUE(Run().result.ok);
    // The 777 would change the net if this row were recomputed, so an equal net shows that it was
    // passed over. The call succeeds all the same.
    w.Run(QStringLiteral("UPDATE 従業員情報 SET 退職 = -1 WHERE 氏名ID = 2;"
                         "UPDATE 給料明細履歴 SET 調整額 = 777 WHERE ID = 2"));
    const qint64 before = w.Scalar(QStringLiteral("SELECT 支給額 FROM 給料明細履歴 WHERE ID = 2")).toLongLong();
    ASSERT_TRUE(RecomputeStoredPay(w.db(), kApril, 3'063'000, Table()).result.ok);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 支給額 FROM 給料明細履歴 WHERE ID = 2")).toLongLong(), before);
}

TEST_F(PayHistoryStoreTest, NetPayOfOneRowByItsKey)
{
    ASSERT_TRUE(Run().result.ok);
    // A second row of the same employee ending on the same day stays as it is.
    w.Run(QStringLiteral("INSERT INTO 給料明細履歴 (ID, 氏名ID, 氏名, 期間1, 期間2, 基本給, 支給額) "
                         "VALUES (50, 1, '山田', '2007-04-16', '2007-04-30', 100, 1)"));
    ASSERT_TRUE(UpdatePayAdjustment(w.db(), 1, PayAdjustmentField::StaffPurchases, QStringLiteral("300")).ok);
    const qint64 before = w.Scalar(QStringLiteral("SELECT 支給額 FROM 給料明細履歴 WHERE ID = 1")).toLongLong();
    ASSERT_TRUE(RecomputeNetPay(w.db(), 1).ok);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 支給額 FROM 給料明細履歴 WHERE ID = 1")).toLongLong(), before - 300);
    // Recomputed, this net would become 100, the base pay. The 1 shows that the row is chosen by
    // its key and not by employee and end date.
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 支給額 FROM 給料明細履歴 WHERE ID = 50")).toLongLong(), 1);
}

// An empty amount is accepted, while a fraction or letters are refused. The label is free text,
// and its quote must arrive in the column as typed instead of ending an SQL string.
TEST_F(PayHistoryStoreTest, AdjustmentRefusesWhatIsNotWholeYen)
{
    ASSERT_TRUE(Run().result.ok);
    EXPECT_FALSE(UpdatePayAdjustment(w.db(), 1, PayAdjustmentField::Adjustment, QStringLiteral("12.5")).ok);
    EXPECT_FALSE(UpdatePayAdjustment(w.db(), 1, PayAdjustmentField::Adjustment, QStringLiteral("abc")).ok);
    EXPECT_TRUE(UpdatePayAdjustment(w.db(), 1, PayAdjustmentField::Adjustment, QString()).ok);
    EXPECT_TRUE(UpdatePayAdjustment(w.db(), 1, PayAdjustmentField::AdjustmentLabel, QStringLiteral("立替'金")).ok);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 調整 FROM 給料明細履歴 WHERE ID = 1")).toString(), QStringLiteral("立替'金"));
}

// Amounts typed through a Japanese input method in hiragana mode arrive
// full-width (５００, －２００, １，５００) and are the same amounts.
TEST_F(PayHistoryStoreTest, FullWidthAmountsAreTheirHalfWidthYen)
{
    ASSERT_TRUE(Run().result.ok);
    const struct {
        const char16_t* typed;
        qint64 yen;
    } cases[] = {{u"５００", 500}, {u"－２００", -200}, {u"１，５００", 1500}, {u"　３００　", 300}};
    // Each amount overwrites the one before it in the same row, so the value read back can only
    // come from the entry just typed.
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        ASSERT_TRUE(UpdatePayAdjustment(w.db(), 1, PayAdjustmentField::StaffPurchases, typed).ok);
        EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 従業員販売 FROM 給料明細履歴 WHERE ID = 1")).toLongLong(), c.yen);
    }
    EXPECT_FALSE(UpdatePayAdjustment(w.db(), 1, PayAdjustmentField::StaffPurchases, QStringLiteral("５００円")).ok);
}

// No run is needed, as the rows come from the attendance. Employee 9 has no record left, so the
// name can only be the one stored with the attendance.
TEST_F(PayHistoryStoreTest, OrphanAttendanceNamesRetiredAndDeletedEmployees)
{
    QList<OrphanAttendance> rows;
    ASSERT_TRUE(ReadOrphanAttendance(w.db(), kApril, rows).ok);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, QStringLiteral("鈴木"));
    EXPECT_EQ(rows[1].name, QStringLiteral("田中"));
}

// With no stored key to count on from, numbering needs a start of its own. Other tests address
// rows as 1 and 2 and rely on it.
TEST_F(PayHistoryStoreTest, EmptyHistoryStartsAtKeyOne)
{
    ASSERT_TRUE(Run().result.ok);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT MIN(ID) FROM 給料明細履歴")).toInt(), 1);
}

}  // namespace
}  // namespace divez
