// A base-hour change killed at any point: the rewrite runs in a child
// process (this test program again, running only the hidden case below),
// which kills itself with SIGKILL after its n-th row write, at the commit,
// or just after the commit and before any setting is saved. The file must
// then hold either the old times or the new ones, never a mix, and the next
// open must bring the base-hour setting in line with what the file holds.
#include "workplace/rebase.h"

#include "data/database.h"
#include "workplace/session_state.h"
#include "workplace/settings.h"
#include "support/fixture.h"
#include "support/kill_points.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <vector>

namespace divez {
namespace {

const char kChildFile[] = "DIVEZ_REBASE_CHILD_FILE";
const char kChildHour[] = "DIVEZ_REBASE_CHILD_HOUR";
const char kChildKill[] = "DIVEZ_REBASE_CHILD_KILL";  // "write:<n>", "commit" or "after"


// The child's side. Not run with the others (DISABLED_); the parent runs it
// with --gtest_also_run_disabled_tests and the variables above.
TEST(RebaseChildProcess, DISABLED_RunsTheRebaseAndDies)
{
    const QString path = qEnvironmentVariable(kChildFile);
    if (path.isEmpty())
        GTEST_SKIP() << "run by RebaseKilledTest only";
    const int hour = qEnvironmentVariableIntValue(kChildHour);
    const QString kill = qEnvironmentVariable(kChildKill);
    ASSERT_TRUE(OpenWorkplaceFile(path, QStringLiteral("child")).ok);
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("child"), false);
    // A tiny page cache spills changed pages into the file before the
    // commit, so a kill finds the file itself half written.
    ASSERT_TRUE(Exec(db, QStringLiteral("PRAGMA cache_size = 1")).ok);
    test::ArmKillPoint(NativeHandle(db), kill);
    const RebaseResult result = RebaseStoredTimes(db, hour);
    // Reached only when no kill came during the rewrite: the rewrite is in
    // the file, the settings are not saved yet.
    EXPECT_TRUE(result.committed);
    test::KillIfAfter(kill);
    db = QSqlDatabase();
    CloseWorkplaceFile(QStringLiteral("child"));
}

test::ChildEnd RunChild(const QString& path, int hour, const QString& kill)
{
    return test::RunKilledChild(QStringLiteral("RebaseChildProcess.DISABLED_RunsTheRebaseAndDies"),
                                {{QString::fromLatin1(kChildFile), path},
                                 {QString::fromLatin1(kChildHour), QString::number(hour)},
                                 {QString::fromLatin1(kChildKill), kill}});
}

// Every start time, date and the record, one text per row.
std::vector<QString> Dump(const QSqlDatabase& db)
{
    std::vector<QString> rows;
    const char* queries[] = {
        "SELECT ID, 日付, 出勤時刻, 退勤時刻 FROM シフト表 ORDER BY ID",
        "SELECT ID, 日付, 出勤時刻, 退勤時刻 FROM 出勤簿 ORDER BY ID",
        "SELECT ID, 日付, 開始時刻, 終了時刻 FROM 予定表 ORDER BY ID",
        "SELECT ID, 日付, 開始時刻, 終了時刻 FROM 予約表 ORDER BY ID"};
    for (const char* sql : queries) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QString::fromUtf8(sql)));
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows.push_back(fields.join(QLatin1Char('|')));
        }
    }
    return rows;
}

class RebaseKilledTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rows of every stage, many enough that the page cache spills.
        QString sql;
        for (int i = 1; i <= 24; ++i) {
            const QString day = QStringLiteral("2024-05-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            const QString start = QStringLiteral("%1:15").arg(i % 12, 2, 10, QLatin1Char('0'));
            sql += QStringLiteral("INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                                  "VALUES (%1, '%2', 0, 1, '%3', '%4', '23:00');")
                       .arg(i)
                       .arg(day, QString(200, QLatin1Char('x')), start);
            sql += QStringLiteral("INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                                  "VALUES (%1, '%2', 1, '%3', '%4', '23:00');")
                       .arg(i)
                       .arg(day, QString(200, QLatin1Char('y')), start);
        }
        sql += QStringLiteral(
            "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 出勤時刻, 退勤時刻) VALUES "
            "(100, '1999-01-01', 0, 1, '04:00', '09:00'), (101, '2000-01-01', 0, 1, '02:00', '08:00');"
            "INSERT INTO 予定表 (ID, 日付, 開始時刻, 終了時刻, 内容) VALUES "
            "(1, '2000-01-03', '03:00', '04:00', 'weekly'), (2, '2024-05-02', '03:00', '04:00', 'dated');"
            "INSERT INTO 予約表 (ID, 日付, 開始時刻, 終了時刻) VALUES (1, '2024-05-03', '02:15', '05:00');");
        original_.Run(sql);
        before_ = Dump(original_.db());
        // The file wholly on the new hour, made without any kill.
        const QString whole = original_.folder() + QStringLiteral("/whole.qrd");
        ASSERT_TRUE(QFile::copy(original_.path(), whole));
        ASSERT_TRUE(OpenWorkplaceFile(whole, QStringLiteral("whole")).ok);
        {
            const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("whole"), false);
            const RebaseResult whole = RebaseStoredTimes(db, kNewHour);
            ASSERT_TRUE(whole.committed);
            rowsChanged_ = whole.rowsChanged;
            after_ = Dump(db);
        }
        CloseWorkplaceFile(QStringLiteral("whole"));
        ASSERT_NE(before_, after_);
    }

    // Kills a rewrite of a fresh copy at `kill`, then opens the copy as the
    // programs do and checks it against the settings the open leaves.
    test::ChildEnd KillAndReopen(const QString& kill, int* hourAfterOpen)
    {
        const QString copy = original_.folder() + QStringLiteral("/killed-%1.qrd").arg(++copies_);
        EXPECT_TRUE(QFile::copy(original_.path(), copy));
        const test::ChildEnd end = RunChild(copy, kNewHour, kill);
        EXPECT_NE(end, test::ChildEnd::Failed) << kill.toStdString();

        // The settings still hold the old hour: the child died before it
        // could save any.
        SettingsStore store;
        EXPECT_TRUE(SaveBaseTime(store, kWideChoice(), 0));
        const QString connection = QStringLiteral("reopened-%1").arg(copies_);
        EXPECT_TRUE(OpenWorkplaceFile(copy, connection).ok);
        {
            const QSqlDatabase db = QSqlDatabase::database(connection, false);
            QSqlQuery check(db);
            EXPECT_TRUE(check.exec(QStringLiteral("PRAGMA quick_check")) && check.next() &&
                        check.value(0).toString() == QStringLiteral("ok"));
            check.finish();
            const RecordedBaseHour recorded = ReadRecordedBaseHour(db);
            EXPECT_TRUE(recorded.ok());
            const BaseHourFollowUp followUp =
                CompareWithFile(recorded, store.Read(keys::StartTime), store.Read(keys::CmbStartTime));
            if (followUp.differs) {
                EXPECT_TRUE(SaveFollowedBaseHour(store, followUp));
            }
            *hourAfterOpen = store.Read(keys::StartTime);
            // The times follow the hour in the settings, wholly.
            EXPECT_EQ(Dump(db), *hourAfterOpen == kNewHour ? after_ : before_) << kill.toStdString();
        }
        CloseWorkplaceFile(connection);
        return end;
    }

    static QString kWideChoice() { return QStringLiteral("既定　0-24ﾜｲﾄﾞ"); }
    static constexpr int kNewHour = 5;
    test::TempWorkplace original_;
    std::vector<QString> before_, after_;
    int copies_ = 0;
    int rowsChanged_ = 0;
};

TEST_F(RebaseKilledTest, AKillAtAnyWriteLeavesTheOldTimesWholeAndTheSettingAsItWas)
{
    // Kills after the 1st, 2nd, ... row written, through every stage, until
    // the child outlives all its writes.
    int killed = 0;
    for (int n = 1; n <= 200; ++n) {
        int hour = -1;
        const test::ChildEnd end = KillAndReopen(QStringLiteral("write:%1").arg(n), &hour);
        if (end != test::ChildEnd::Killed || HasFailure())
            break;
        ++killed;
        // Killed before the commit: nothing of the rewrite is in the file.
        EXPECT_EQ(hour, 0) << "killed at write " << n;
    }
    // Every row the rewrite changes (basic and weekday shifts, attendance,
    // dated shifts, the dated schedule entry, the reservation) and the
    // record of the hour was a kill point; after the last the rewrite ends
    // whole and the next open finds the file and the setting on the new hour.
    EXPECT_GT(rowsChanged_, 20);
    EXPECT_EQ(killed, rowsChanged_ + 1);
}

TEST_F(RebaseKilledTest, AKillAtTheCommitLeavesTheOldTimes)
{
    int hour = -1;
    EXPECT_EQ(KillAndReopen(QStringLiteral("commit"), &hour), test::ChildEnd::Killed);
    EXPECT_EQ(hour, 0);
}

TEST_F(RebaseKilledTest, AKillAfterTheCommitMakesTheSettingFollowTheFile)
{
    int hour = -1;
    EXPECT_EQ(KillAndReopen(QStringLiteral("after"), &hour), test::ChildEnd::Killed);
    EXPECT_EQ(hour, kNewHour);
    EXPECT_EQ(SettingsStore().Read(keys::CmbStartTime), QStringLiteral("午前５時"));
}

}  // namespace
}  // namespace divez
