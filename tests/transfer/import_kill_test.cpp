// An attendance import killed at any point: the import runs in a child
// process (this test program again, running only the hidden case below),
// which kills itself with SIGKILL after its n-th row write, at the commit,
// or just after the commit. The file must then open intact and hold either
// none of the imported rows or all of them.
#include "core/transfer/import_runs.h"

#include "core/transfer/table_text.h"
#include "data/database.h"
#include "data/payroll_rules.h"
#include "support/fixture.h"
#include "support/kill_points.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>

namespace divez {
namespace {

const char kChildFile[] = "DIVEZ_IMPORT_CHILD_FILE";
const char kChildInput[] = "DIVEZ_IMPORT_CHILD_INPUT";
const char kChildKill[] = "DIVEZ_IMPORT_CHILD_KILL";  // "write:<n>", "commit" or "after"

constexpr int kLines = 2000;


// The child's side. Not run with the others (DISABLED_); the parent runs it
// with --gtest_also_run_disabled_tests and the variables above.
TEST(ImportChildProcess, DISABLED_RunsTheImportAndDies)
{
    const QString path = qEnvironmentVariable(kChildFile);
    if (path.isEmpty())
        GTEST_SKIP() << "run by ImportKilledTest only";
    const QString kill = qEnvironmentVariable(kChildKill);
    ASSERT_TRUE(OpenWorkplaceFile(path, QStringLiteral("child")).ok);
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("child"), false);
    // A tiny page cache spills changed pages into the file before the
    // commit, so a kill finds the file itself half written.
    ASSERT_TRUE(Exec(db, QStringLiteral("PRAGMA cache_size = 1")).ok);
    test::ArmKillPoint(NativeHandle(db), kill);
    AttendanceImportOptions options;
    options.path = qEnvironmentVariable(kChildInput);
    ASSERT_TRUE(LoadPayrollRules(db, options.hours.rules));
    // Unset prompts answer every question Yes.
    const ImportOutcome outcome = ImportAttendance(db, options, {});
    // Reached only when no kill came during the import.
    EXPECT_EQ(outcome.status, ImportStatus::Completed) << outcome.FailureText().toStdString();
    EXPECT_EQ(outcome.added, kLines);
    test::KillIfAfter(kill);
    db = QSqlDatabase();
    CloseWorkplaceFile(QStringLiteral("child"));
}

test::ChildEnd RunChild(const QString& path, const QString& input, const QString& kill)
{
    return test::RunKilledChild(QStringLiteral("ImportChildProcess.DISABLED_RunsTheImportAndDies"),
                                {{QString::fromLatin1(kChildFile), path},
                                 {QString::fromLatin1(kChildInput), input},
                                 {QString::fromLatin1(kChildKill), kill}});
}

struct KillCase {
    const char* name;
    QString kill;
    bool rowsStay;  // the import's rows are in the file afterwards
};

class ImportKilledTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(ImportKilledTest, TheFileOpensIntactWithAllOrNoneOfTheImport)
{
    const KillCase& c = GetParam();
    test::FileWorkplace original(true);
    const qint64 before = original.Scalar(QStringLiteral("SELECT COUNT(*) FROM 出勤簿")).toLongLong();
    const qint64 employee = original.Scalar(QStringLiteral("SELECT MIN(氏名ID) FROM 従業員情報")).toLongLong();
    ASSERT_GT(employee, 0);

    // Many lines on dates the file does not hold yet, long enough in all
    // that the writes spill out of the page cache.
    QStringList lines{QStringLiteral("ＩＤ\t日付\t氏名ＩＤ\t氏名\t出勤時刻\t退勤時刻\t休憩時間\t勤務時間\t"
                                     "残業時間\t早朝時間\t深夜時間\t特別手当\t通勤")};
    for (int i = 0; i < kLines; ++i)
        lines << QStringLiteral("0\t%1\t%2\t名\t09:00\t17:00\t60\t7\t0\t0\t0\t0\t1")
                     .arg(QDate(2040, 1, 1).addDays(i / 4).toString(QStringLiteral("yyyy/MM/dd")))
                     .arg(employee);
    const QString input = QDir(original.folder()).filePath(QStringLiteral("in.txt"));
    {
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(EncodeCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    const QString copy = QDir(original.folder()).filePath(QStringLiteral("killed.qrd"));
    ASSERT_TRUE(QFile::copy(original.path(), copy));

    const test::ChildEnd end = RunChild(copy, input, c.kill);
    ASSERT_EQ(end, test::ChildEnd::Killed) << c.kill.toStdString();

    // Opened as the programs open it: the interrupted write is undone or
    // kept whole, and nothing of the file is damaged.
    ASSERT_TRUE(OpenWorkplaceFile(copy, QStringLiteral("reopened")).ok);
    {
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("reopened"), false);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM 出勤簿")) && q.next());
        EXPECT_EQ(q.value(0).toLongLong(), c.rowsStay ? before + kLines : before);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM 出勤簿 WHERE 日付 >= '2040-01-01'")) && q.next());
        EXPECT_EQ(q.value(0).toLongLong(), c.rowsStay ? kLines : 0);
        q.finish();
        // And the file takes the next write.
        WriteTransaction tx(db);
        ASSERT_TRUE(tx.Started()) << tx.Error().toStdString();
        ASSERT_TRUE(Exec(db, QStringLiteral("DELETE FROM 出勤簿 WHERE 日付 >= '2040-01-01'")).ok);
        EXPECT_TRUE(tx.Commit().ok);
    }
    CloseWorkplaceFile(QStringLiteral("reopened"));
}

INSTANTIATE_TEST_SUITE_P(
    Points, ImportKilledTest,
    ::testing::Values(KillCase{"FirstRow", QStringLiteral("write:1"), false},
                      KillCase{"Midway", QStringLiteral("write:1000"), false},
                      KillCase{"LastRow", QStringLiteral("write:2000"), false},
                      KillCase{"AtTheCommit", QStringLiteral("commit"), false},
                      KillCase{"AfterTheCommit", QStringLiteral("after"), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
