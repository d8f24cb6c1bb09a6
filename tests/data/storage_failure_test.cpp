// Each cause a write of the workplace file can meet, produced for real on a
// workplace file: the store's failure names it in Japanese with its advice,
// never in SQLite's or Qt's words, writes nothing, and the same add works
// once the cause is gone.
#include "data/database.h"
#include "data/program_log.h"
#include "data/shift_row.h"
#include "data/storage_failure.h"
#include "support/fixture.h"
#include "support/storage_faults.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Driver words that must never reach the user.
bool HasDriverText(const QString& text)
{
    static const QRegularExpression english(u"[A-Za-z]{3,}"_s);
    return english.match(text).hasMatch() || text.contains(u"フェッチ"_s) ||
           text.contains(u"実行できません"_s);
}

// The rows a test counts: not the filler rows of a full file.
qint64 ShiftCount(const test::TempWorkplace& wp)
{
    return wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 日付 <> '2041-05-05'"_s).toLongLong();
}

DbResult AddOne(const test::TempWorkplace& wp)
{
    ShiftRow row;
    row.date = QDate(2031, 5, 6);
    row.start = u"09:00"_s;
    row.end = u"17:00"_s;
    return AddShiftRow(wp.db(), row);
}

struct CauseCase {
    const char* name;
    StorageCause cause;
    const char16_t* advice;  // a piece of the advice that fits the cause
    // Brings the cause about on the fixture's file; returns what undoes it.
    std::function<std::function<void()>(test::TempWorkplace&)> make;
};

std::function<void()> FillTheFile(test::TempWorkplace& wp) { return test::FillTheFileWithShifts(wp.db()); }
std::function<void()> MoveTheFile(test::TempWorkplace& wp) { return test::MoveTheFileAway(wp.path()); }
std::function<void()> WriteProtect(test::TempWorkplace& wp) { return test::WriteProtect(wp.db()); }

std::function<void()> HoldTheFile(test::TempWorkplace& wp)
{
    wp.Run(u"PRAGMA busy_timeout = 150"_s);
    const QString holder = u"storage-failure-holder"_s;
    EXPECT_TRUE(OpenWorkplaceFile(wp.path(), holder).ok);
    QSqlQuery q(QSqlDatabase::database(holder, false));
    EXPECT_TRUE(q.exec(u"BEGIN EXCLUSIVE"_s));
    return [holder] {
        {
            QSqlQuery end(QSqlDatabase::database(holder, false));
            end.exec(u"ROLLBACK"_s);
        }
        CloseWorkplaceFile(holder);
    };
}

std::function<void()> DropTheTable(test::TempWorkplace& wp)
{
    wp.Run(u"ALTER TABLE シフト表 RENAME TO シフト表_退避"_s);
    return [&wp] { wp.Run(u"ALTER TABLE シフト表_退避 RENAME TO シフト表"_s); };
}

class StorageCauseTest : public ::testing::TestWithParam<CauseCase> {};

TEST_P(StorageCauseTest, TheAddNamesTheCauseWritesNothingAndWorksOnceItIsGone)
{
    test::FileWorkplace wp(true);
    QFile::remove(ProgramLogPath());
    const std::function<void()> undo = GetParam().make(wp);
    // Read where the cause still lets a read through (not past a held lock
    // nor from a missing table).
    const QVariant atFailure = wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 日付 <> '2041-05-05'"_s);

    const DbResult added = AddOne(wp);
    ASSERT_FALSE(added.ok);
    EXPECT_EQ(StorageCauseIn(added.error), GetParam().cause) << added.error.toStdString();
    EXPECT_TRUE(added.error.contains(QString::fromUtf16(GetParam().advice))) << added.error.toStdString();
    // The file is named by its path (a moved file); the rest is Japanese.
    EXPECT_FALSE(HasDriverText(QString(added.error).remove(wp.path()))) << added.error.toStdString();
    // SQLite's own words are kept in the log for whoever looks into it.
    EXPECT_FALSE(test::FileBytes(ProgramLogPath()).isEmpty());

    undo();
    const qint64 stored = ShiftCount(wp);
    if (atFailure.isValid()) {
        EXPECT_EQ(stored, atFailure.toLongLong());  // the failed add wrote nothing
    }
    EXPECT_TRUE(AddOne(wp).ok);
    EXPECT_EQ(ShiftCount(wp), stored + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StorageCauseTest,
    ::testing::Values(
        CauseCase{"DiskFull", StorageCause::DiskFull, u"空き容量を増やして", FillTheFile},
        CauseCase{"FileMoved", StorageCause::Moved, u".qrd」を元の場所に戻すか、移動先のファイルを開き直して", MoveTheFile},
        CauseCase{"ReadOnly", StorageCause::ReadOnly, u"書き込み権限を確認", WriteProtect},
        CauseCase{"HeldByAnotherProgram", StorageCause::Busy, u"しばらく待ってから", HoldTheFile},
        CauseCase{"TableMissing", StorageCause::MissingTable, u"「シフト表」テーブルがありません", DropTheTable}),
    [](const ::testing::TestParamInfo<CauseCase>& info) { return std::string(info.param.name); });

TEST(StorageCauseTest, ALogLineKeepsTheDriversWords)
{
    test::FileWorkplace wp(true);
    QFile::remove(ProgramLogPath());
    const auto undo = DropTheTable(wp);
    ASSERT_FALSE(AddOne(wp).ok);
    const QString log = QString::fromUtf8(test::FileBytes(ProgramLogPath()));
    EXPECT_TRUE(log.contains(u"no such table"_s)) << log.toStdString() << ProgramLogPath().toStdString();
    undo();
}

// A screen's last guard: a driver's words that came up unchanged are shown
// as the cause they name; a Japanese text, cause or rule, stays as it is.
TEST(StorageCauseTest, ShownFailureNeverShowsADriversSentence)
{
    const struct {
        QString error;
        QString shown;  // what the shown text holds
    } cases[] = {
        {u"database or disk is full レコードをフェッチできません"_s, u"ディスクの空き容量が足りない"_s},
        {u"attempt to write a readonly database"_s, u"読み取り専用"_s},
        {u"no such table: 予定表"_s, u"「予定表」テーブルがありません"_s},
        {u"金額は整数（円）で入力してください。"_s, u"金額は整数（円）で入力してください。"_s},
        {StorageCauseText(StorageCause::DiskFull), StorageCauseText(StorageCause::DiskFull)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        const QString shown = ShownFailure(c.error, u"テスト"_s);
        EXPECT_TRUE(shown.contains(c.shown)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"database"_s) || shown.contains(u"no such"_s)) << shown.toStdString();
    }
}

TEST(StorageCauseTest, DamagedPagesAreNamedAsDamage)
{
    test::FileWorkplace wp(true);
    ASSERT_GT(test::DamageTablePage(wp.path(), u"シフト表"_s), 0);
    // A fresh connection: the fixture's own may still hold the sound pages.
    const QString reader = u"damaged-reader"_s;
    ASSERT_TRUE(OpenWorkplaceFile(wp.path(), reader).ok);
    QString text;
    {
        QSqlQuery q(QSqlDatabase::database(reader, false));
        if (q.exec(u"SELECT MAX(退勤時刻) FROM シフト表"_s))
            q.next();
        ASSERT_TRUE(q.lastError().isValid());
        text = StorageFailureText(q);
    }
    CloseWorkplaceFile(reader);
    EXPECT_EQ(StorageCauseIn(text), StorageCause::Damaged) << text.toStdString();
    EXPECT_TRUE(text.contains(u"データベースの修復(R)"_s));
}

// The codes no fixture produces on demand (a failing disk, an unknown
// refusal) and the driver text of a driver without codes.
struct CodeCase {
    int code;
    const char* text;
    StorageCause cause;
};

class StorageCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(StorageCodeTest, NamesTheCause)
{
    EXPECT_EQ(StorageCauseOf(GetParam().code, QString::fromUtf8(GetParam().text)), GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StorageCodeTest,
    ::testing::Values(CodeCase{SQLITE_FULL, "", StorageCause::DiskFull},
                      CodeCase{SQLITE_IOERR_WRITE, "disk I/O error", StorageCause::IoError},
                      CodeCase{SQLITE_IOERR_WRITE, "database or disk is full", StorageCause::DiskFull},
                      CodeCase{SQLITE_READONLY_DBMOVED, "attempt to write a readonly database", StorageCause::Moved},
                      CodeCase{SQLITE_READONLY, "attempt to write a readonly database", StorageCause::ReadOnly},
                      CodeCase{SQLITE_CANTOPEN, "unable to open database file", StorageCause::ReadOnly},
                      CodeCase{SQLITE_BUSY, "database is locked", StorageCause::Busy},
                      CodeCase{SQLITE_NOTADB, "file is not a database", StorageCause::Damaged},
                      CodeCase{SQLITE_ERROR, "no such column: 時給", StorageCause::MissingTable},
                      CodeCase{SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed", StorageCause::Other},
                      CodeCase{0, "database or disk is full Unable to fetch row", StorageCause::DiskFull}));

TEST(StorageCauseTest, AnUnexpectedFailureGivesItsShortCode)
{
    const QString text = StorageCauseText(StorageCause::Other, {}, u"2067"_s);
    EXPECT_EQ(text, u"予期しないエラーが発生しました。（コード: 2067）"_s);
    EXPECT_EQ(StorageCauseIn(u"シフトを追加できませんでした。\n"_s + text), StorageCause::Other);
}

}  // namespace
}  // namespace divez
