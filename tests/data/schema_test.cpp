/*
 * Checks the tables and starting rows of a new workplace file, the contents of the sample
 * workplace, and the rules for opening files and ending transactions. The schema tests ask
 * SQLite's own catalogue and compare the answer with the lists kept here or with WorkplaceTables.
 * The remaining tests count rows through a fresh workplace or try to open files made in a
 * temporary folder. A deliberate change to the template, such as a new column, has to be repeated
 * in the expected lists.
 */
#include "data/database.h"
#include "support/fixture.h"

#include <QSqlQuery>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace divez {
namespace {

// Reads the column names in the order of their position in the table. A table that does not exist
// gives no rows and so an empty list, which then fails the comparison in the caller.
QStringList Columns(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

struct TableCase {
    const char* label;
    const char* table;
    const char* columns;  // in stored order, separated by blanks
};

// The column lists and their order are what exports, imports and the pay
// grids rely on.
const TableCase kTables[] = {
    {"Duty", "担当", "担当ID 担当"},
    {"Employee", "従業員情報",
     "氏名ID 氏名 フリガナ 給料 時間給 残業時給 早朝時給 深夜時給 特別手当 通勤手当 定期代 "
     "厚生年金 社会保険 労働保険 住民税 税表区分 扶養親族 郵便番号 住所1 住所2 TEL 携帯 "
     "メールアドレス 生年月日 入社年月日 退社年月日 特記事項 銀行名 支店名 預金種目 口座番号 "
     "口座名義 退職 送信区分 愛称 雇用保険料率"},
    {"Shift", "シフト表",
     "ID 日付 担当ID 氏名ID 氏名 出勤時刻 退勤時刻 休憩時間 勤務時間 残業時間 早朝時間 深夜時間 "
     "特別手当 通勤"},
    {"Attendance", "出勤簿",
     "ID 日付 氏名ID 氏名 出勤時刻 退勤時刻 休憩時間 勤務時間 残業時間 早朝時間 深夜時間 特別手当 "
     "通勤 担当ID"},
    {"HolidayRequest", "休日", "ID 日付 氏名ID 氏名"},
    {"PayHistory", "給料明細履歴",
     "ID 氏名ID 氏名 期間1 期間2 勤務日数 勤務時間 残業時間 早朝時間 深夜時間 時給 残業時給 "
     "早朝時給 深夜時給 基本給 残業手当 早朝手当 深夜手当 特別手当 通勤手当 厚生年金 社会保険等 "
     "所得税 調整 住民税 従業員販売 調整額 支給額"},
    {"PaymentSchedule", "給料支払予定",
     "ID 氏名ID 氏名 期間1 期間2 勤務日数 勤務時間 残業時間 早朝時間 深夜時間 基本給 残業手当 "
     "早朝手当 深夜手当 特別手当 通勤手当 厚生年金 社会保険等 住民税 所得税 従業員販売 調整 調整額 "
     "支給額 時給 残業時給 早朝時給 深夜時給"},
    {"PayrollSettings", "給料支払者", "会社名 税率 残業手当 深夜手当1 深夜手当2 早朝手当1 早朝手当2 特別手当1 特別手当2 支給額"},
    {"ScheduleBook", "予定表", "ID 日付 開始時刻 終了時刻 内容"},
    {"Reservation", "予約表",
     "ID 日付 開始時刻 終了時刻 ご予約名 最大人数 最低人数 座席 内容 ご担当者 料金 TEL 携帯 住所1 "
     "住所2 備考"},
};

// Without this overload GoogleTest would show the struct as raw bytes in its listings.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.label; }

class SchemaTest : public ::testing::TestWithParam<TableCase> {};

// Both sides are compared as one blank-separated string, so a missing, extra, renamed or moved
// column fails alike and the message shows the two full lists.
TEST_P(SchemaTest, TemplateHasColumnsInOrder)
{
    test::FileWorkplace wp;
    const TableCase c = GetParam();
    EXPECT_EQ(Columns(wp.db(), QString::fromUtf8(c.table)).join(QLatin1Char(' ')),
              QString::fromUtf8(c.columns));
}

INSTANTIATE_TEST_SUITE_P(AllTables, SchemaTest, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.label); });

// Ordering by rowid gives the order in which the tables were created, and that must match
// WorkplaceTables too. SQLite's internal tables would also be listed, so an AUTOINCREMENT column,
// which brings in sqlite_sequence, would break this test.
TEST(Schema, ExactlyTheTenTables)
{
    test::FileWorkplace wp;
    QStringList tables;
    QSqlQuery q(wp.db());
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    while (q.next())
        tables << q.value(0).toString();
    EXPECT_EQ(tables, WorkplaceTables());
}

// Duty 0 stands for "not specified" and is there from the start. The payroll settings are expected
// as exactly one row, and the template holds no employees.
TEST(Schema, TemplateHoldsDefaultDutyAndOnePayrollRow)
{
    test::FileWorkplace wp;
    EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT 担当 FROM 担当 WHERE 担当ID = 0")).toString(),
              QStringLiteral("指定なし"));
    EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT count(*) FROM 給料支払者")).toInt(), 1);
    // In SQL, joining text with a null gives null, so one missing time would empty the whole
    // result and fail the comparison.
    EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT 早朝手当1 || '-' || 早朝手当2 || ' ' || 深夜手当1 || "
                                       "'-' || 深夜手当2 || ' ' || 残業手当 FROM 給料支払者"))
                  .toString(),
              QStringLiteral("05:00-08:00 22:00-05:00 08:00"));
    EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT count(*) FROM 従業員情報")).toInt(), 0);
}

// Passing true asks for the sample instead of the empty template. Lower bounds are used where the
// exact number of rows does not matter.
TEST(Schema, SampleIsABelievableWorkplace)
{
    test::FileWorkplace wp(true);
    EXPECT_GE(wp.Scalar(QStringLiteral("SELECT count(*) FROM 従業員情報 WHERE 退職 <> -1")).toInt(), 6);
    EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT count(*) FROM 担当 WHERE 担当ID <> 0")).toInt(), 3);
    // 1999-01-01 is the key date of the basic shifts, not a real working day.
    EXPECT_GE(wp.Scalar(QStringLiteral("SELECT count(*) FROM シフト表 WHERE 日付 = '1999-01-01'")).toInt(), 3);
    // Counts different dates, not rows: 7 means that each weekday template from 2000-01-01 to
    // 2000-01-07 has at least one shift.
    EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT count(DISTINCT 日付) FROM シフト表 "
                                       "WHERE 日付 BETWEEN '2000-01-01' AND '2000-01-07'"))
                  .toInt(),
              7);
    // Uses the local date of the test run, so the sample's shifts have to be placed relative to
    // today; fixed dates would pass on one day and fail on the next.
    EXPECT_GT(wp.Scalar(QStringLiteral("SELECT count(*) FROM シフト表 WHERE 日付 = date('now','localtime')")).toInt(), 0);
    EXPECT_GT(wp.Scalar(QStringLiteral("SELECT count(*) FROM 休日")).toInt(), 0);
    EXPECT_GT(wp.Scalar(QStringLiteral("SELECT count(*) FROM 予定表")).toInt(), 0);
    EXPECT_GT(wp.Scalar(QStringLiteral("SELECT count(*) FROM 予約表")).toInt(), 0);
    // Shown dates and stored dates never mix.
    EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT count(*) FROM シフト表 WHERE 日付 NOT GLOB "
                                       "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'"))
                  .toInt(),
              0);
}

// SQLite normally creates a missing file when it opens one. A mistyped path would then look like
// an empty workplace, so the test checks both the refusal and that nothing was left on disk.
TEST(Database, MissingFileIsRefusedNotCreated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.qrd"));
    const DbResult r = OpenWorkplaceFile(path, QStringLiteral("missing"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// SQLite does not look at the contents until the first real access, so opening has to include a
// read for this text file to be noticed.
TEST(Database, NonDatabaseFileIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.qrd"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database, just some text that is long enough to be a header");
    f.close();
    EXPECT_FALSE(OpenWorkplaceFile(path, QStringLiteral("text")).ok);
}

// The inner blocks matter, because leaving one destroys the transaction object, and without a
// Commit that undoes its writes. The counts are taken after each block: still 1, the default duty,
// after the first, and 2 after the committed one.
TEST(Database, TransactionRollsBackUnlessCommitted)
{
    test::FileWorkplace wp;
    {
        WriteTransaction tx(wp.db());
        ASSERT_TRUE(tx.Started());
        ASSERT_TRUE(Exec(wp.db(), QStringLiteral("INSERT INTO 担当 VALUES (5, ?)"), {QStringLiteral("x")}).ok);
    }
    EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT count(*) FROM 担当")).toInt(), 1);
    {
        WriteTransaction tx(wp.db());
        ASSERT_TRUE(Exec(wp.db(), QStringLiteral("INSERT INTO 担当 VALUES (5, ?)"), {QStringLiteral("x")}).ok);
        ASSERT_TRUE(tx.Commit().ok);
    }
    EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT count(*) FROM 担当")).toInt(), 2);
}

}  // namespace
}  // namespace divez
