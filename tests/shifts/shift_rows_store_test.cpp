#include "shifts/shift_rows_store.h"
#include "support/fixture.h"
#include "staff/workplace_sql.h"

#include "data/stored_date.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// ---- Blank-row purge ---------------------------------------------------------

struct PurgeCase {
    const char* label;
    const char* name;  // nullptr: null
    const char* start;
    const char* end;
    bool kept;
    const char* startAfter;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const PurgeCase& c, std::ostream* os) { *os << c.label; }

class PurgeTest : public ::testing::TestWithParam<PurgeCase> {};

TEST_P(PurgeTest, SweepsOneRow)
{
    const PurgeCase& c = GetParam();
    test::TempWorkplace wp;
    const QVariant name = c.name ? QVariant(QString::fromUtf8(c.name)) : QVariant(QMetaType::fromType<QString>());
    ASSERT_TRUE(Exec(wp.db(),
                     u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (1, '2024-05-10', 0, 7, ?, ?, ?)"_s,
                     {name, QString::fromUtf8(c.start), QString::fromUtf8(c.end)}));
    const PurgeResult r = PurgeBlankShiftRows(wp.db(), {QDate(2024, 5, 10), std::nullopt});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt(), c.kept ? 1 : 0);
    if (c.kept) {
        EXPECT_EQ(wp.Scalar(u"SELECT 出勤時刻 FROM シフト表"_s).toString(), QString::fromUtf8(c.startAfter));
        const bool named = c.name && *c.name;
        EXPECT_EQ(wp.Scalar(u"SELECT 氏名ID FROM シフト表"_s).toInt(), named ? 7 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PurgeTest,
    ::testing::Values(PurgeCase{"NamedBlankDeleted", "A", "00:00", "00:00", false, ""},
                      PurgeCase{"NullNameBecomesUndecided", nullptr, "09:00", "17:00", true, "09:00"},
                      PurgeCase{"EmptyNameZeroStartDeleted", "", "0", "00:00", false, ""},
                      PurgeCase{"ZeroStartBecomesMidnight", "A", "0", "17:00", true, "00:00"},
                      PurgeCase{"EmptiedStartMarkedIsBlank", "A", "e00:00", "00:00", false, ""},
                      PurgeCase{"MarkedStartWithEndKept", "A", "e00:00", "05:00", true, "e00:00"},
                      PurgeCase{"NamedShiftKept", "A", "09:00", "17:00", true, "09:00"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Purge, OnlyTheQueriedDayAndDuty)
{
    test::TempWorkplace wp;
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2024-05-10', 1, 'A', '00:00', '00:00'),"
           "(2, '2024-05-10', 2, 'B', '00:00', '00:00'),"
           "(3, '2024-05-11', 1, 'C', '00:00', '00:00')"_s);
    const PurgeResult r = PurgeBlankShiftRows(wp.db(), {QDate(2024, 5, 10), 1});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r->deleted, 1);
    EXPECT_EQ(test::JoinedRows(wp, u"SELECT ID FROM シフト表 ORDER BY ID"_s), u"2,3"_s);
}

// Stepping away from a day runs the purge: a day with nothing to sweep must
// leave the file as it is (no write, so the time card is never held up).
struct QuietPurgeCase {
    const char* label;
    const char* row;  // the values of one row of 2024-05-10
    bool written;
};

void PrintTo(const QuietPurgeCase& c, std::ostream* os) { *os << c.label; }

class QuietPurgeTest : public ::testing::TestWithParam<QuietPurgeCase> {};

TEST_P(QuietPurgeTest, WritesOnlyWhenARowChanges)
{
    const QuietPurgeCase& c = GetParam();
    // The file's change counter tells whether the sweep wrote.
    test::TempWorkplace wp(false, {}, test::WorkplaceKind::File);
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "_s
           + QString::fromUtf8(c.row));
    const test::FileChangeWatch watch(wp.path());
    const PurgeResult r = PurgeBlankShiftRows(wp.db(), {QDate(2024, 5, 10), std::nullopt});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(watch.Changed(), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, QuietPurgeTest,
    ::testing::Values(
        QuietPurgeCase{"UndecidedShiftLeftAlone", "(1, '2024-05-10', 0, 0, NULL, '09:00', '17:00')", false},
        QuietPurgeCase{"EmptyNameUndecidedLeftAlone", "(1, '2024-05-10', 0, 0, '', '09:00', '17:00')", false},
        QuietPurgeCase{"NamedShiftLeftAlone", "(1, '2024-05-10', 0, 7, 'A', '09:00', '17:00')", false},
        QuietPurgeCase{"OtherDayBlankLeftAlone", "(1, '2024-05-11', 0, 7, 'A', '00:00', '00:00')", false},
        QuietPurgeCase{"NamelessWithEmployeeMended", "(1, '2024-05-10', 0, 7, NULL, '09:00', '17:00')", true},
        QuietPurgeCase{"NullEmployeeMended", "(1, '2024-05-10', 0, NULL, NULL, '09:00', '17:00')", true},
        QuietPurgeCase{"BlankRowDeleted", "(1, '2024-05-10', 0, 7, 'A', '00:00', '00:00')", true},
        QuietPurgeCase{"ZeroStartMended", "(1, '2024-05-10', 0, 7, 'A', '0', '17:00')", true},
        QuietPurgeCase{"ZeroEndMended", "(1, '2024-05-10', 0, 7, 'A', '09:00', '0')", true}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Cell edits ----------------------------------------------------------------

class CellEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) "
               "VALUES (1, '2024-05-10', 0, 0, 'A', '09:00', '18:00', 0)"_s);
        ASSERT_TRUE(LoadPayrollRules(wp.db(), rules).ok);
        options.baseHour = 5;
    }
    QString Cell(const char* column) const
    {
        return wp.Scalar(u"SELECT "_s + QString::fromUtf8(column) + u" FROM シフト表 WHERE ID = 1"_s).toString();
    }
    test::TempWorkplace wp;
    PayrollRules rules;
    HourOptions options;
};

TEST_F(CellEdit, TimeIsParsedAndHoursRecomputed)
{
    const CellEditOutcome o = ApplyShiftCellEdit(wp.db(), 1, ShiftCellColumn::End, u"２０"_s, options, rules);
    ASSERT_TRUE(o.stored());
    EXPECT_EQ(Cell("退勤時刻"), u"20:00"_s);
    EXPECT_EQ(Cell("勤務時間").toDouble(), 11);
    EXPECT_EQ(Cell("残業時間").toDouble(), 3);
}

TEST_F(CellEdit, BadTimeWritesNothing)
{
    const CellEditOutcome o = ApplyShiftCellEdit(wp.db(), 1, ShiftCellColumn::Start, u"9:60"_s, options, rules);
    EXPECT_EQ(o.status, CellEditStatus::BadInput);
    EXPECT_EQ(o.message, u"時刻に誤りがあります。"_s);
    EXPECT_EQ(Cell("出勤時刻"), u"09:00"_s);
    EXPECT_EQ(Cell("通勤").toInt(), 0);
}

TEST_F(CellEdit, TooLongBreakWritesNothing)
{
    const CellEditOutcome o = ApplyShiftCellEdit(wp.db(), 1, ShiftCellColumn::Break, u"600"_s, options, rules);
    EXPECT_EQ(o.status, CellEditStatus::RefusedBreak);
    EXPECT_EQ(Cell("休憩時間").toInt(), 0);
}

TEST_F(CellEdit, NameEditRecomputesAndEmptyNameIsNull)
{
    ASSERT_TRUE(ApplyShiftCellEdit(wp.db(), 1, ShiftCellColumn::Name, u"B"_s, options, rules).stored());
    EXPECT_EQ(Cell("氏名"), u"B"_s);
    EXPECT_EQ(Cell("勤務時間").toDouble(), 9);
    ASSERT_TRUE(ApplyShiftCellEdit(wp.db(), 1, ShiftCellColumn::Name, u""_s, options, rules).stored());
    EXPECT_TRUE(wp.Scalar(u"SELECT 氏名 IS NULL FROM シフト表"_s).toBool());
}

}  // namespace
}  // namespace divez
