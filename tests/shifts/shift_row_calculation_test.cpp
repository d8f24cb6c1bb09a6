/*
 * Runs ShiftHoursCalculation against rows of a temporary workplace and reads the stored columns
 * back. The calculation takes a row by table and id, lays an optional edit over its stored values,
 * and writes the edit and the resulting hours together, or refuses and leaves the row as it was.
 * The fixture loads the pay rules and inserts rows whose hours are not yet calculated. The tests
 * then compare the row's text before and after, along with the returned status and the beep that
 * goes with a refusal. Further tests cover the caller's rounding options, its transaction and a
 * row that does not exist.
 */
#include "core/shifts/shift_row_calculation.h"

#include "data/database.h"
#include "data/payroll_rules.h"
#include "support/fixture.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The stored columns of a row, in one line, to compare before and after.
QString RowText(const test::TempWorkplace& wp, const QString& table, int id)
{
    QSqlQuery q(wp.db());
    // The order of this list is the order in the expected strings: start, end, break, worked,
    // overtime, early, late, special allowance, commute. A table name cannot be a bound value, so
    // it is joined into the text and only the id is bound.
    q.prepare(u"SELECT 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤 FROM "_s
              + table + u" WHERE ID = ?"_s);
    q.addBindValue(id);
    // A missing row or a failed query gives an empty string, which matches none of the literal
    // texts the tests expect.
    if (!q.exec() || !q.next())
        return {};
    QStringList parts;
    // The limit is the number of columns selected above, and the two have to change together.
    for (int i = 0; i < 9; ++i)
        parts << q.value(i).toString();
    return parts.join(u'|');
}

class ShiftHoursCalculationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no hours are calculated
        // with rules that did not load.
        ASSERT_TRUE(LoadPayrollRules(wp.db(), rules).ok);
        options.unitMinutes = 15;
        options.graceRounding = false;
        options.baseHour = 5;
        // The hour columns are left out and read back as 0 until a calculation fills them; the
        // rollback test relies on that.
        wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES "
               u"(1, '2024-04-10', 0, 0, NULL, '22:00', '07:00', 60),"
               u"(2, '2024-04-10', 0, 0, NULL, '09:00', '18:00', 60),"
               u"(3, '2024-04-10', 0, 0, NULL, '00:00', '00:00', 0);"
               u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES "
               u"(7, '2024-04-10', 1, '山田', '09:00', '20:00', 60)"_s);
    }

    test::TempWorkplace wp;
    PayrollRules rules;
    HourOptions options;
};

TEST_F(ShiftHoursCalculationTest, WritesTheSixColumns)
{
    const RowCalculationResult r =
        ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 1, options, rules);
    ASSERT_TRUE(r.stored()) << r.error.toStdString();
    EXPECT_FALSE(r.shouldBeep());
    // The span is 9 hours, 7 late and 2 early. The 60 minute break comes off the late part, which
    // gives 8 worked, 0 overtime, 2 early and 6 late.
    EXPECT_EQ(RowText(wp, u"シフト表"_s, 1), u"22:00|07:00|60|8|0|2|6|0|1"_s);
}

TEST_F(ShiftHoursCalculationTest, BlankRowGetsCommuteDay)
{
    ASSERT_TRUE(ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 3, options, rules).stored());
    // No hours, yet the commute column changes from 0 to 1, so a blank row is still written.
    EXPECT_EQ(RowText(wp, u"シフト表"_s, 3), u"00:00|00:00|0|0|0|0|0|0|1"_s);
}

TEST_F(ShiftHoursCalculationTest, AttendanceRowOvertime)
{
    ASSERT_TRUE(ShiftHoursCalculation(wp.db(), HourRowTable::Attendance, 7, options, rules).stored());
    // 09:00 to 20:00 less 60 minutes is 10 hours, 2 of them beyond the 8 hour threshold.
    EXPECT_EQ(RowText(wp, u"出勤簿"_s, 7), u"09:00|20:00|60|10|2|0|0|0|1"_s);
}

TEST_F(ShiftHoursCalculationTest, EditIsStoredWithItsHours)
{
    // Only the end is set; the start of 09:00 and the break of 60 come from the stored row, which
    // makes 11 - 1 = 10 hours.
    ShiftRowEdit edit;
    edit.end = u"20:00"_s;
    const RowCalculationResult r =
        ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 2, options, rules, edit);
    ASSERT_TRUE(r.stored());
    EXPECT_DOUBLE_EQ(r.columns.worked, 10.0);
    EXPECT_EQ(RowText(wp, u"シフト表"_s, 2), u"09:00|20:00|60|10|2|0|0|0|1"_s);
}

TEST_F(ShiftHoursCalculationTest, HoursFollowTheGivenTimesWhileTheRowKeepsItsOwn)
{
    // An attendance correction keeps 09:07 as typed; the hours follow 09:15.
    ShiftRowEdit edit;
    edit.start = u"09:07"_s;
    edit.hoursStart = u"09:15"_s;
    edit.hoursEnd = u"20:00"_s;
    ASSERT_TRUE(ShiftHoursCalculation(wp.db(), HourRowTable::Attendance, 7, options, rules, edit).stored());
    // The hours run from 09:15 to 20:00, 10.75 less the break of 1, so 9.75 worked and 1.75
    // overtime, while the start column holds 09:07.
    EXPECT_EQ(RowText(wp, u"出勤簿"_s, 7), u"09:07|20:00|60|9.75|1.75|0|0|0|1"_s);
}

TEST_F(ShiftHoursCalculationTest, TooLongBreakIsRefusedAndTheRowKeepsItsValues)
{
    // Calculating once first gives the row real hours, so a refusal that cleared them would show
    // in the comparison.
    ASSERT_TRUE(ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 2, options, rules).stored());
    const QString before = RowText(wp, u"シフト表"_s, 2);

    ShiftRowEdit edit;
    // The break may also come as text. 600 minutes exceed the 540 between 09:00 and 18:00.
    edit.breakMinutes = u"600"_s;
    const RowCalculationResult r =
        ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 2, options, rules, edit);
    EXPECT_EQ(r.status, RowCalculationStatus::RefusedBreakTooLong);
    EXPECT_TRUE(r.shouldBeep());
    EXPECT_EQ(RowText(wp, u"シフト表"_s, 2), before);

    // A shorter shift whose stored break is then too long: refused as well.
    ShiftRowEdit shorter;
    // The new end leaves 30 minutes, less than the stored break of 60. The refused edit must not
    // leave its end time in the row either.
    shorter.end = u"09:30"_s;
    EXPECT_EQ(ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 2, options, rules, shorter).status,
              RowCalculationStatus::RefusedBreakTooLong);
    EXPECT_EQ(RowText(wp, u"シフト表"_s, 2), before);
}

TEST_F(ShiftHoursCalculationTest, StoredTooLongBreakChangesNothing)
{
    // Written by plain SQL, since the calculation would refuse such a row. The 1 in the worked
    // column agrees with no valid result, so overwriting it with 0 would be noticed.
    wp.Run(u"UPDATE シフト表 SET 休憩時間 = 90, 出勤時刻 = '09:00', 退勤時刻 = '10:00', 勤務時間 = 1 WHERE ID = 3"_s);
    const QString before = RowText(wp, u"シフト表"_s, 3);
    const RowCalculationResult r =
        ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 3, options, rules);
    EXPECT_EQ(r.status, RowCalculationStatus::RefusedBreakTooLong);
    EXPECT_EQ(RowText(wp, u"シフト表"_s, 3), before);
}

TEST_F(ShiftHoursCalculationTest, NegativeOrTextBreakIsRefused)
{
    const QString before = RowText(wp, u"シフト表"_s, 2);
    // A negative number, a negative number as text and text that is no number share one status,
    // separate from that of a break that is too long.
    for (const QVariant& bad : {QVariant(-30), QVariant(u"-1"_s), QVariant(u"abc"_s)}) {
        ShiftRowEdit edit;
        edit.breakMinutes = bad;
        const RowCalculationResult r =
            ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 2, options, rules, edit);
        EXPECT_EQ(r.status, RowCalculationStatus::RefusedBadBreak);
        EXPECT_TRUE(r.shouldBeep());
        EXPECT_EQ(RowText(wp, u"シフト表"_s, 2), before);
    }
}

TEST_F(ShiftHoursCalculationTest, BreakEqualToWorkedStoresZero)
{
    ShiftRowEdit edit;
    edit.start = u"09:00"_s;
    edit.end = u"10:00"_s;
    // The limit itself is allowed: 60 minutes of break in 60 minutes of work stores 0 hours, and
    // only a longer break is refused.
    edit.breakMinutes = 60;
    ASSERT_TRUE(ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 2, options, rules, edit).stored());
    EXPECT_EQ(RowText(wp, u"シフト表"_s, 2), u"09:00|10:00|60|0|0|0|0|0|1"_s);
}

TEST_F(ShiftHoursCalculationTest, UnitAndGraceFromTheCaller)
{
    // The first call stores this edit, and the two later calls pass none and read 17:20 and the
    // break of 0 from the row. The 500 minutes count as 480 in units of 30, as 495 in units of 15
    // and in full with grace rounding: 8, 8.25 and 25/3 hours.
    ShiftRowEdit edit;
    edit.end = u"17:20"_s;
    edit.breakMinutes = 0;
    options.unitMinutes = 30;
    ASSERT_TRUE(ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 2, options, rules, edit).stored());
    EXPECT_DOUBLE_EQ(wp.Scalar(u"SELECT 勤務時間 FROM シフト表 WHERE ID = 2"_s).toDouble(), 8.0);
    options.unitMinutes = 15;
    ASSERT_TRUE(ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 2, options, rules).stored());
    EXPECT_DOUBLE_EQ(wp.Scalar(u"SELECT 勤務時間 FROM シフト表 WHERE ID = 2"_s).toDouble(), 8.25);
    options.graceRounding = true;
    ASSERT_TRUE(ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 2, options, rules).stored());
    EXPECT_NEAR(wp.Scalar(u"SELECT 勤務時間 FROM シフト表 WHERE ID = 2"_s).toDouble(), 25.0 / 3.0, 1e-9);
}

TEST_F(ShiftHoursCalculationTest, JoinsTheCallersTransaction)
{
    {
        // The inner block ends the transaction's life without a commit, which rolls it back. Had
        // the calculation committed by itself, the hours would survive and the zeros expected
        // below would not be found.
        WriteTransaction outer(wp.db());
        ASSERT_TRUE(outer.Started());
        ASSERT_TRUE(ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 1, options, rules).stored());
        ASSERT_TRUE(ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 2, options, rules).stored());
        // Not committed: both rows go back with the caller's transaction.
    }
    EXPECT_EQ(RowText(wp, u"シフト表"_s, 1), u"22:00|07:00|60|0|0|0|0|0|0"_s);
    {
        WriteTransaction outer(wp.db());
        ASSERT_TRUE(ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 1, options, rules).stored());
        // The same calculation lasts once the caller commits, so keeping the result is up to the
        // caller.
        ASSERT_TRUE(outer.Commit().ok);
    }
    EXPECT_EQ(RowText(wp, u"シフト表"_s, 1), u"22:00|07:00|60|8|0|2|6|0|1"_s);
}

TEST_F(ShiftHoursCalculationTest, MissingRowIsReported)
{
    const RowCalculationResult r =
        ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 99, options, rules);
    // An id that is not in the table has a status of its own and, unlike the refused breaks, no
    // beep.
    EXPECT_EQ(r.status, RowCalculationStatus::RowNotFound);
    EXPECT_FALSE(r.shouldBeep());
}

}  // namespace
}  // namespace divez
