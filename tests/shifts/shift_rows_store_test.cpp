/*
 * Runs the shift table's sweep, day reading and cell edits against temporary databases and
 * compares what the rows hold afterwards. The sweep tests seed rows, call PurgeBlankShiftRows for
 * a day and check which rows went, which were mended and whether the file was written at all. The
 * look tests start one step earlier: LoadShiftRows fills a ShiftRowsSweepLook, SweepKnownNeedless
 * judges from it whether the sweep can be skipped, and the real sweep then checks that verdict.
 * The edit tests send typed text through ApplyShiftCellEdit and read back the cell and the
 * recomputed hours.
 */
#include "shifts/shift_rows_store.h"
#include "support/fixture.h"
#include "staff/workplace_sql.h"

#include "data/shift_row.h"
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
    // Compared only when the row is kept, so the cases that expect a deletion leave it empty.
    const char* startAfter;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const PurgeCase& c, std::ostream* os) { *os << c.label; }

class PurgeTest : public ::testing::TestWithParam<PurgeCase> {};

TEST_P(PurgeTest, SweepsOneRow)
{
    const PurgeCase& c = GetParam();
    test::TempWorkplace wp;
    // A typed but null QVariant binds as SQL NULL, while an empty C string binds as ''. The two
    // have to stay apart here, because the sweep must treat both as nameless.
    const QVariant name = c.name ? QVariant(QString::fromUtf8(c.name)) : QVariant(QMetaType::fromType<QString>());
    ASSERT_TRUE(Exec(wp.db(),
                     u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (1, '2024-05-10', 0, 7, ?, ?, ?)"_s,
                     {name, QString::fromUtf8(c.start), QString::fromUtf8(c.end)}));
    const PurgeResult r = PurgeBlankShiftRows(wp.db(), {QDate(2024, 5, 10), std::nullopt});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt(), c.kept ? 1 : 0);
    if (c.kept) {
        EXPECT_EQ(wp.Scalar(u"SELECT 出勤時刻 FROM シフト表"_s).toString(), QString::fromUtf8(c.startAfter));
        // A row without a name may not keep an employee key. It is seeded with 7, so a kept
        // nameless row must come back with 0, and a named one must still hold 7.
        const bool named = c.name && *c.name;
        EXPECT_EQ(wp.Scalar(u"SELECT 氏名ID FROM シフト表"_s).toInt(), named ? 7 : 0);
    }
}

// A bare 0 counts as midnight both when blankness is judged and when the row is mended: with end
// 00:00 the row is deleted, with end 17:00 it stays and its start becomes 00:00. The marked e00:00
// is what an emptied start cell is stored as, so it is blank beside end 00:00. Beside 05:00 it is
// a real start and keeps its marker.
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
    // All three rows are blank, so only the query can spare them. Row 2 differs in the duty and
    // row 3 in the date, which leaves row 1 as the single deletion. A nullopt duty, as in the
    // other tests, does not narrow the day by duty.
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
    // Set up after the insert, so that seeding the row is not taken for a write by the sweep.
    const test::FileChangeWatch watch(wp.path());
    const PurgeResult r = PurgeBlankShiftRows(wp.db(), {QDate(2024, 5, 10), std::nullopt});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(watch.Changed(), c.written);
}

// The first two rows are nameless with employee key 0, the very state the sweep mends to. An
// update that set 0 to 0 would still write the file, so the sweep must pick only rows whose values
// differ. NULL as the key is such a difference, as is 7 without a name. The blank row of
// 2024-05-11 shows that another day causes no write either.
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

// ---- The day's rows and what they tell the sweep -------------------------------

// Each row reads as the driver's own reading of the same row gives it, also
// values held in a kind other than their column's.
TEST(LoadShiftRows, ReadsEveryColumnAsTheDriverDoes)
{
    test::TempWorkplace wp;
    // Row 1 gives each listed column a value, row 2 leaves as many as possible NULL, and row 3 has
    // an empty name and zeros, so that null, empty and zero can be told apart in the comparison
    // below.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間,"
           " 早朝時間, 深夜時間, 特別手当, 通勤) VALUES "
           "(1, '2024-05-10', 2, 7, '山田　花子', '09:00', '17:30', 60, 7.5, 0.25, 0, 1, 500, 320),"
           "(2, '2024-05-10', NULL, 0, NULL, 'e00:00', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
           "(3, '2024-05-10', 1, 8, '', '10:00', '0', 30, 8, 2, 0.5, 0, 0, 0)"_s);
    if (!wp.onServer())
        // Kinds a file may hold in any column: a fraction in a whole-number
        // column, a text in a number column.
        wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間,"
               " 特別手当, 通勤) VALUES (4, '2024-05-10', 1.6, 9, 'B', '11:00', '12:00', '45', '7.25', 2.5, 'x')"_s);
    const QList<ShiftRow> rows = LoadShiftRows(wp.db(), {QDate(2024, 5, 10), std::nullopt, ShiftRowQuery::Order::TimesThenId});
    ASSERT_EQ(rows.size(), wp.onServer() ? 3 : 4);
    for (const ShiftRow& row : rows) {
        SCOPED_TRACE(row.id);
        // LoadShiftRow reads the same row singly and serves as the reference. The expectations are
        // therefore not spelled out per column, and a change to how either function converts a
        // value shows up as a difference between them.
        const std::optional<ShiftRow> driver = LoadShiftRow(wp.db(), row.id);
        ASSERT_TRUE(driver.has_value());
        EXPECT_EQ(row.date, driver->date);
        EXPECT_EQ(row.dutyId, driver->dutyId);
        EXPECT_EQ(row.employeeId, driver->employeeId);
        EXPECT_EQ(row.name, driver->name);
        // QString's == holds between a null and an empty string, so the comparison of the names
        // alone would let one pass for the other. The end time is checked for null separately for
        // the same reason.
        EXPECT_EQ(row.name.has_value() && row.name->isNull(), driver->name.has_value() && driver->name->isNull());
        EXPECT_EQ(row.start, driver->start);
        EXPECT_EQ(row.end, driver->end);
        EXPECT_EQ(row.end.isNull(), driver->end.isNull());
        EXPECT_EQ(row.breakMinutes, driver->breakMinutes);
        EXPECT_DOUBLE_EQ(row.workedHours, driver->workedHours);
        EXPECT_DOUBLE_EQ(row.overtimeHours, driver->overtimeHours);
        EXPECT_DOUBLE_EQ(row.earlyHours, driver->earlyHours);
        EXPECT_DOUBLE_EQ(row.nightHours, driver->nightHours);
        EXPECT_EQ(row.specialAllowance, driver->specialAllowance);
        EXPECT_EQ(row.commute, driver->commute);
    }
    // The loop only compares two readings with each other. This ties the date to a known value, in
    // case both readings go wrong in the same way.
    EXPECT_EQ(rows.at(0).date, QDate(2024, 5, 10));
}

struct SweepLookCase {
    const char* label;
    const char* row;  // the values of one row of 2024-05-10
    bool fileOnly;    // a kind only a file holds in that column
};

void PrintTo(const SweepLookCase& c, std::ostream* os) { *os << c.label; }

class SweepLookTest : public ::testing::TestWithParam<SweepLookCase> {};

// A snapshot of the whole table, taken before and after the sweep. COALESCE is needed because
// joining NULL with || makes the whole text NULL, which would hide the other columns. A row with
// employee 7, start 09:00 and no end reads 1/7/09:00/-.
const QString kEveryRow = u"SELECT CAST(ID AS TEXT) || '/' || COALESCE(CAST(氏名ID AS TEXT), '-') || '/' ||"
                          " COALESCE(出勤時刻, '-') || '/' || COALESCE(退勤時刻, '-') FROM シフト表 ORDER BY ID"_s;

// The read's verdict agrees with what the sweep then does: a sweep known to
// be needless is one that would have changed nothing.
TEST_P(SweepLookTest, KnownNeedlessOnlyWhenTheSweepChangesNothing)
{
    const SweepLookCase& c = GetParam();
    test::TempWorkplace wp;
    if (c.fileOnly && wp.onServer())
        GTEST_SKIP() << "a server column holds its own kind only";
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "_s
           + QString::fromUtf8(c.row));
    const ShiftRowQuery day{QDate(2024, 5, 10), std::nullopt};
    ShiftRowsSweepLook look;
    const QList<ShiftRow> rows = LoadShiftRows(wp.db(), day, &look);
    // Must be asked before the purge below: a write after the read makes the look stale, and the
    // answer would then be false whatever the rows held.
    const bool needless = SweepKnownNeedless(wp.db(), day, look);
    const QString before = test::JoinedRows(wp, kEveryRow);
    const PurgeResult r = PurgeBlankShiftRows(wp.db(), day);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const bool changed = before != test::JoinedRows(wp, kEveryRow);
    // This direction protects the data and is checked on a server too: skipping a sweep that had
    // work to do would leave blank or unmended rows behind.
    if (needless) {
        EXPECT_FALSE(changed);
    }
    // On a file, a day of ordinary rows is known without a second look; a
    // server is always looked at.
    const bool ordinary = !c.fileOnly && !changed;
    // The other direction: on a file the verdict must also be true whenever ordinary rows need
    // nothing, or the shortcut would be lost unnoticed. Values of an unusual kind must give false
    // even if the sweep then changes nothing.
    EXPECT_EQ(needless, ordinary && !wp.onServer());
}

// The rows do not say whether the sweep changes them; the test finds that out from its two
// snapshots. The last three put a text, a fraction and bytes where a whole number or a text
// belongs. For these the read may not vouch for the row.
INSTANTIATE_TEST_SUITE_P(
    Rows, SweepLookTest,
    ::testing::Values(
        SweepLookCase{"UndecidedShift", "(1, '2024-05-10', 0, 0, NULL, '09:00', '17:00')", false},
        SweepLookCase{"EmptyNameUndecided", "(1, '2024-05-10', 0, 0, '', '09:00', '17:00')", false},
        SweepLookCase{"NamedShift", "(1, '2024-05-10', 0, 7, 'A', '09:00', '17:00')", false},
        SweepLookCase{"NullTimes", "(1, '2024-05-10', 0, 7, 'A', NULL, NULL)", false},
        SweepLookCase{"MarkedStartWithEnd", "(1, '2024-05-10', 0, 7, 'A', 'e00:00', '05:00')", false},
        SweepLookCase{"OtherDayBlank", "(1, '2024-05-11', 0, 7, 'A', '00:00', '00:00')", false},
        SweepLookCase{"NamelessWithEmployee", "(1, '2024-05-10', 0, 7, NULL, '09:00', '17:00')", false},
        SweepLookCase{"EmptyNameWithEmployee", "(1, '2024-05-10', 0, 7, '', '09:00', '17:00')", false},
        SweepLookCase{"NullEmployee", "(1, '2024-05-10', 0, NULL, NULL, '09:00', '17:00')", false},
        SweepLookCase{"BlankRow", "(1, '2024-05-10', 0, 7, 'A', '00:00', '00:00')", false},
        SweepLookCase{"EmptiedStartBlank", "(1, '2024-05-10', 0, 7, 'A', 'e00:00', '00:00')", false},
        SweepLookCase{"ZeroStart", "(1, '2024-05-10', 0, 7, 'A', '0', '17:00')", false},
        SweepLookCase{"ZeroEnd", "(1, '2024-05-10', 0, 7, 'A', '09:00', '0')", false},
        SweepLookCase{"TextEmployeeKey", "(1, '2024-05-10', 0, 'x', NULL, '09:00', '17:00')", true},
        SweepLookCase{"FractionEmployeeKey", "(1, '2024-05-10', 0, 7.5, NULL, '09:00', '17:00')", true},
        SweepLookCase{"BytesName", "(1, '2024-05-10', 0, 0, X'41', '09:00', '17:00')", true}),
    [](const auto& info) { return std::string(info.param.label); });

// Anything written after the read, here or by another program, and a sweep
// of other rows than those read, has the sweep look for itself.
TEST(SweepLook, WritesAndOtherRowsHaveTheSweepLook)
{
    // Needs a file, since on a server SweepKnownNeedless answers false from the start and the
    // first expectation could not hold.
    test::FileWorkplace wp;
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2024-05-10', 1, 7, 'A', '09:00', '17:00')"_s);
    const ShiftRowQuery day{QDate(2024, 5, 10), std::nullopt};
    ShiftRowsSweepLook look;
    LoadShiftRows(wp.db(), day, &look);
    EXPECT_TRUE(SweepKnownNeedless(wp.db(), day, look));
    EXPECT_FALSE(SweepKnownNeedless(wp.db(), {QDate(2024, 5, 11), std::nullopt}, look));
    // Duty 1 is part of the day that was read, and row 1 even belongs to it, yet the look counts
    // only for the same query.
    EXPECT_FALSE(SweepKnownNeedless(wp.db(), {QDate(2024, 5, 10), 1}, look));

    // Another program adds a blank row to the day.
    const QString other = u"sweep-look-other"_s;
    ASSERT_TRUE(OpenWorkplaceFile(wp.path(), other).ok);
    // The false keeps QSqlDatabase from opening the connection by itself; OpenWorkplaceFile has
    // already done so.
    EXPECT_TRUE(ExecScript(QSqlDatabase::database(other, false),
                           u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
                           "(2, '2024-05-10', 1, 8, 'B', '00:00', '00:00')"_s)
                    .ok);
    CloseWorkplaceFile(other);
    EXPECT_FALSE(SweepKnownNeedless(wp.db(), day, look));
    // The new row was never loaded on this connection. The sweep still finds it, because it works
    // on the table and not on the list read earlier.
    const PurgeResult swept = PurgeBlankShiftRows(wp.db(), day);
    ASSERT_TRUE(swept.ok);
    EXPECT_EQ(swept->deleted, 1);

    // A write on this connection.
    LoadShiftRows(wp.db(), day, &look);
    // The purge has just written, so the old look is spent. Reading into the same object again
    // renews it, and row 1 alone needs no sweep.
    EXPECT_TRUE(SweepKnownNeedless(wp.db(), day, look));
    wp.Run(u"UPDATE シフト表 SET 退勤時刻 = '0' WHERE ID = 1"_s);
    EXPECT_FALSE(SweepKnownNeedless(wp.db(), day, look));

    // A read that failed tells nothing.
    wp.Run(u"ALTER TABLE シフト表 RENAME TO シフト表_old"_s);
    ShiftRowsSweepLook failed;
    // With the table renamed the query fails, and the list is empty just as for a day without
    // shifts. The list cannot tell the two apart, so the look has to stay unusable after a
    // failure.
    EXPECT_TRUE(LoadShiftRows(wp.db(), day, &failed).isEmpty());
    EXPECT_FALSE(SweepKnownNeedless(wp.db(), day, failed));
    wp.Run(u"ALTER TABLE シフト表_old RENAME TO シフト表"_s);
}

// ---- Cell edits ----------------------------------------------------------------

class CellEdit : public ::testing::Test {
protected:
    // The row holds 09:00 to 18:00 with no break and no worked hours. Hours found later therefore
    // come from the edit under test. GoogleTest builds a new fixture for each test, so edits do
    // not carry over.
    void SetUp() override
    {
        wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) "
               "VALUES (1, '2024-05-10', 0, 0, 'A', '09:00', '18:00', 0)"_s);
        ASSERT_TRUE(LoadPayrollRules(wp.db(), rules).ok);
        options.baseHour = 5;
    }
    // The column name is joined into the SQL because an identifier cannot be bound as a value;
    // pass only fixed names.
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
    // From 09:00 to 20:00 without a break is 11 hours, of which 3 count as overtime. Both columns
    // must follow from the one edit of the end time.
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
    // 600 minutes is 10 hours, more than the 9 hours between 09:00 and 18:00. The text is a valid
    // number, so the status differs from BadInput.
    const CellEditOutcome o = ApplyShiftCellEdit(wp.db(), 1, ShiftCellColumn::Break, u"600"_s, options, rules);
    EXPECT_EQ(o.status, CellEditStatus::RefusedBreak);
    EXPECT_EQ(Cell("休憩時間").toInt(), 0);
}

TEST_F(CellEdit, NameEditRecomputesAndEmptyNameIsNull)
{
    // Changing only the name still fills in the worked hours: 18:00 less 09:00 gives 9.
    ASSERT_TRUE(ApplyShiftCellEdit(wp.db(), 1, ShiftCellColumn::Name, u"B"_s, options, rules).stored());
    EXPECT_EQ(Cell("氏名"), u"B"_s);
    EXPECT_EQ(Cell("勤務時間").toDouble(), 9);
    ASSERT_TRUE(ApplyShiftCellEdit(wp.db(), 1, ShiftCellColumn::Name, u""_s, options, rules).stored());
    // Asked in SQL because Cell would return an empty string for NULL and for '' alike.
    EXPECT_TRUE(wp.Scalar(u"SELECT 氏名 IS NULL FROM シフト表"_s).toBool());
}

}  // namespace
}  // namespace divez
