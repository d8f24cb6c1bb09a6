// A workplace on a PostgreSQL server (a throwaway cluster of this test
// process): connecting without a lock file, its backup copy as a workplace
// file with the same rows, and the base-hour rewrite in one transaction,
// giving what the same rewrite gives a file.
#include "workplace/companions.h"
#include "workplace/rebase.h"
#include "workplace/server_passwords.h"
#include "workplace/workplace_connect.h"
#include "workplace/workplace_file.h"
#include "workplace/workplace_messages.h"

#include "data/database.h"
#include "data/paths.h"
#include "data/server_address.h"
#include "data/program_log.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>

#include "support/fixture.h"
#include "support/server_cluster.h"

#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

class ServerWorkplaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DIVEZ_REQUIRE_SERVER();
    }
};

// A value as text the same way on both kinds: dates as 'yyyy-MM-dd',
// whole numbers without a fraction.
QString Text(const QVariant& v)
{
    if (v.isNull())
        return u"NULL"_s;
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return v.toString();
}

// The rows of a query, one text per row.
std::vector<QString> Rows(const QSqlDatabase& db, const QString& sql)
{
    std::vector<QString> rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << Text(q.value(i));
        rows.push_back(values.join(u'|'));
    }
    return rows;
}

qint64 Count(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(u"SELECT count(*) FROM "_s + QuotedName(db, table)) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// Start times and dates of every table the rewrite touches.
std::vector<QString> StoredTimes(const QSqlDatabase& db)
{
    std::vector<QString> all;
    const QString id = QuotedName(db, u"ID"_s);
    const QString tables[][2] = {{u"シフト表"_s, u"出勤時刻"_s},
                                 {u"出勤簿"_s, u"出勤時刻"_s},
                                 {u"予定表"_s, u"開始時刻"_s},
                                 {u"予約表"_s, u"開始時刻"_s}};
    for (const auto& t : tables) {
        for (const QString& row : Rows(db, u"SELECT "_s + id + u", 日付, "_s + t[1] + u" FROM "_s + t[0] +
                                               u" ORDER BY "_s + id))
            all.push_back(t[0] + u':' + row);
    }
    return all;
}

// Every entry under `folder`.
QStringList Entries(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

TEST_F(ServerWorkplaceTest, ConnectsWithoutALockFileAndBacksUpIntoAWorkplaceFile)
{
    test::TempWorkplace server(true, u"server-connect-source"_s, test::WorkplaceKind::Server);
    ASSERT_TRUE(OnServer(server.db()));
    QTemporaryDir folder;
    const QString backup = folder.filePath(kBackupFileName);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));

    WorkplaceFileLock lock;
    ConnectRequest request;
    request.path = server.path();
    request.connectionName = u"server-connect"_s;
    request.backupTarget = backup;
    ConnectOutcome outcome = ConnectWorkplace(request, lock);
    QDir::setCurrent(previous);
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(outcome.readOnly);
    EXPECT_FALSE(outcome.damaged);
    EXPECT_GT(outcome.employees.count(), 0);
    EXPECT_FALSE(outcome.duties.isEmpty());
    // The server's schema is complete: nothing to add, nothing failed.
    EXPECT_TRUE(outcome.upgrade.ok()) << outcome.upgrade.failed.join(u';').toStdString();
    EXPECT_TRUE(outcome.upgrade.added.isEmpty()) << outcome.upgrade.added.join(u';').toStdString();
    EXPECT_TRUE(outcome.backupAttempted);
    EXPECT_FALSE(outcome.backupFailed);
    // Only the backup copy was made in the folder: no lock file, no work file.
    EXPECT_EQ(Entries(folder.path()), QStringList{backup});

    // The copy is a workplace file with the server's rows.
    ASSERT_TRUE(OpenWorkplaceFile(backup, u"server-backup-read"_s, true).ok);
    {
        const QSqlDatabase db = QSqlDatabase::database(request.connectionName, false);
        const QSqlDatabase copy = QSqlDatabase::database(u"server-backup-read"_s, false);
        EXPECT_FALSE(OnServer(copy));
        for (const QString& table : WorkplaceTables())
            EXPECT_EQ(Count(copy, table), Count(db, table)) << table.toStdString();
        EXPECT_EQ(StoredTimes(copy), StoredTimes(db));
        const QString names = u"SELECT 氏名ID, 氏名, 時間給 FROM 従業員情報 ORDER BY 氏名ID"_s;
        EXPECT_EQ(Rows(copy, names), Rows(db, names));
    }
    CloseWorkplaceFile(u"server-backup-read"_s);
    DisconnectWorkplace(request.connectionName, lock);
}

TEST_F(ServerWorkplaceTest, TheChecksLeftForLaterAreNoPageCheckOnAServer)
{
    test::TempWorkplace server(true, u"server-later-source"_s, test::WorkplaceKind::Server);
    QTemporaryDir folder;
    WorkplaceFileLock lock;
    ConnectRequest request;
    request.path = server.path();
    request.connectionName = u"server-later"_s;
    request.backupTarget = folder.filePath(kBackupFileName);
    request.backupLater = true;
    request.checkPagesLater = true;
    ConnectOutcome outcome = ConnectWorkplace(request, lock);
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    FinishConnect(request, outcome, lock);
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_FALSE(outcome.checkPending);
    EXPECT_FALSE(outcome.damaged);
    EXPECT_TRUE(outcome.backupPending);
    // The caller's background copy reads the server by its URI.
    const FileOpResult copied = MakeBackupCopyOfFile(request.path, request.backupTarget);
    EXPECT_TRUE(copied.ok()) << copied.error.toStdString();
    EXPECT_TRUE(QFileInfo(request.backupTarget).isFile());
    DisconnectWorkplace(request.connectionName, lock);
}

TEST_F(ServerWorkplaceTest, ABackupCopyReplacesTheLastOneOnlyWhole)
{
    test::TempWorkplace server(true, u"server-backup-source"_s, test::WorkplaceKind::Server);
    QTemporaryDir folder;
    const QString backup = folder.filePath(kBackupFileName);
    ASSERT_TRUE(MakeBackupCopyOfFile(server.path(), backup).ok());
    ASSERT_TRUE(OpenWorkplaceFile(backup, u"server-backup-count"_s, true).ok);
    EXPECT_EQ(Count(QSqlDatabase::database(u"server-backup-count"_s, false), u"シフト表"_s),
              Count(server.db(), u"シフト表"_s));
    CloseWorkplaceFile(u"server-backup-count"_s);

    // A second copy after a change replaces the first.
    server.Run(u"DELETE FROM シフト表 WHERE 日付 >= '2000-01-08'"_s);
    ASSERT_TRUE(MakeBackupCopyOfFile(server.path(), backup).ok());
    ASSERT_TRUE(OpenWorkplaceFile(backup, u"server-backup-count"_s, true).ok);
    EXPECT_EQ(Count(QSqlDatabase::database(u"server-backup-count"_s, false), u"シフト表"_s),
              Count(server.db(), u"シフト表"_s));
    CloseWorkplaceFile(u"server-backup-count"_s);
    EXPECT_EQ(Entries(folder.path()), QStringList{backup});
}

TEST_F(ServerWorkplaceTest, SaveAsWritesAWorkplaceFileOfTheServer)
{
    test::TempWorkplace server(true, u"server-save-as"_s, test::WorkplaceKind::Server);
    QTemporaryDir folder;
    const QString target = folder.filePath(u"店舗のコピー.qrd"_s);
    const FileOpResult saved = SaveAsCopy(server.db(), server.path(), target);
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    ASSERT_TRUE(OpenWorkplaceFile(target, u"server-save-as-read"_s, true).ok);
    EXPECT_EQ(StoredTimes(QSqlDatabase::database(u"server-save-as-read"_s, false)), StoredTimes(server.db()));
    CloseWorkplaceFile(u"server-save-as-read"_s);
    // The server itself is refused as the target of its own copy.
    EXPECT_EQ(SaveAsCopy(server.db(), server.path(), server.path()).status, FileOpStatus::SameAsOpenFile);
}

TEST_F(ServerWorkplaceTest, CompactionAndRepairLeaveTheServerAlone)
{
    test::TempWorkplace server(true, u"server-compact"_s, test::WorkplaceKind::Server);
    const std::vector<QString> before = StoredTimes(server.db());
    QTemporaryDir folder;
    const FileOpResult compacted = CompactWorkplaceFile(server.path());
    EXPECT_EQ(compacted.status, FileOpStatus::ServerWork);
    EXPECT_EQ(compacted.error, kMsgServerMaintenance);
    const FileOpResult repaired = RepairWorkplaceFile(server.path(), folder.filePath(u"copy.qrd"_s));
    EXPECT_EQ(repaired.status, FileOpStatus::ServerWork);
    EXPECT_EQ(repaired.error, kMsgServerMaintenance);
    EXPECT_TRUE(Entries(folder.path()).isEmpty());
    EXPECT_EQ(StoredTimes(server.db()), before);
}

TEST_F(ServerWorkplaceTest, TheBaseHourRewriteGivesWhatItGivesAFile)
{
    test::TempWorkplace file(true, u"rebase-file"_s);
    test::TempWorkplace server(true, u"rebase-server"_s, test::WorkplaceKind::Server);
    ASSERT_EQ(StoredTimes(server.db()), StoredTimes(file.db()));
    for (const int hour : {5, 12, 0}) {
        const RebaseResult onFile = RebaseStoredTimes(file.db(), hour);
        const RebaseResult onServer = RebaseStoredTimes(server.db(), hour);
        ASSERT_TRUE(onServer.committed) << onServer.errors.join(u';').toStdString();
        EXPECT_TRUE(onServer.ok()) << onServer.errors.join(u';').toStdString();
        EXPECT_EQ(onServer.rowsChanged, onFile.rowsChanged) << hour;
        EXPECT_EQ(StoredTimes(server.db()), StoredTimes(file.db())) << hour;
        EXPECT_EQ(ReadRecordedBaseHour(server.db()).hour, std::optional<int>(hour));
        EXPECT_TRUE(ReadRecordedBaseHour(server.db()).ok());
    }
    EXPECT_GT(RebaseStoredTimes(server.db(), 12).rowsChanged, 0);
    // The same hour again changes nothing.
    const RebaseResult again = RebaseStoredTimes(server.db(), 12);
    EXPECT_TRUE(again.committed);
    EXPECT_EQ(again.rowsChanged, 0);
    EXPECT_FALSE(InTransaction(server.db()));
}

TEST_F(ServerWorkplaceTest, AFailedRewriteLeavesTheServerAsItWas)
{
    test::TempWorkplace server(true, u"rebase-server-fail"_s, test::WorkplaceKind::Server);
    // A start time the server refuses to take makes the last stage fail;
    // every stage before it is rolled back with it.
    server.Run(u"INSERT INTO 予約表 (ID, 日付, 開始時刻, 終了時刻) VALUES (90001, '2026-02-10', '01:00', '02:00')"_s);
    server.Run(u"ALTER TABLE 予約表 ADD CONSTRAINT 開始時刻_check CHECK (開始時刻 NOT LIKE 'e%')"_s);
    const std::vector<QString> changed = StoredTimes(server.db());
    const RebaseResult result = RebaseStoredTimes(server.db(), 5);
    EXPECT_FALSE(result.committed);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.rowsChanged, 0);
    EXPECT_EQ(StoredTimes(server.db()), changed);
    EXPECT_FALSE(ReadRecordedBaseHour(server.db()).hour.has_value());
    EXPECT_FALSE(InTransaction(server.db()));
}

TEST_F(ServerWorkplaceTest, ARoleConnectsWithItsSealedPassword)
{
    const QString role = u"clerk%1"_s.arg(QRandomGenerator::global()->bounded(100000000));
    const QString password = u"Kakushi-99"_s;
    ASSERT_TRUE(test::ServerAdminExec(u"CREATE ROLE %1 LOGIN PASSWORD '%2'"_s.arg(role, password)));
    const QString uri = test::NewServerDatabase(role);
    const Result<ServerAddress> address = ParseServerAddress(uri);
    ASSERT_TRUE(address.ok) << address.error.toStdString();
    InstallServerPasswordSource();

    // Nothing stored yet: the server refuses, in Japanese, without the password.
    const Result<ServerContent> refused = ProbeServer(uri);
    EXPECT_FALSE(refused.ok);

    ASSERT_TRUE(SaveServerPassword(*address, password));
    // A new workplace on the server: the template's rows in its empty database.
    const FileOpResult made = NewFileFromTemplate(uri, QString());
    ASSERT_TRUE(made.ok()) << made.error.toStdString();
    {
        WorkplaceFileLock lock;
        ConnectRequest request;
        request.path = uri;
        request.connectionName = u"server-sealed"_s;
        request.makeBackup = false;
        const ConnectOutcome outcome = ConnectWorkplace(request, lock);
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        DisconnectWorkplace(request.connectionName, lock);
    }
    // Neither the settings file nor the log holds the password in clear.
    QFile settings(SettingsStore().FilePath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains(password.toUtf8()));
    EXPECT_FALSE(test::FileBytes(ProgramLogPath()).contains(password.toUtf8()));

    // Forgotten, it no longer connects.
    ASSERT_TRUE(ForgetServerPassword(*address));
    EXPECT_FALSE(ProbeServer(uri).ok);
    SetServerPasswordSource({});
}

// A companion started by the main program gets the password through the
// pipe it inherits: with only a password-free address on its command line
// and nothing sealed, it logs in. Without it the cause is "no password
// given", not a wrong one.
TEST_F(ServerWorkplaceTest, ACompanionLogsInWithThePasswordHandedOverThroughAPipe)
{
    const QString role = u"clerk%1"_s.arg(QRandomGenerator::global()->bounded(100000000));
    const QString password = u"Watashi-42"_s;
    ASSERT_TRUE(test::ServerAdminExec(u"CREATE ROLE %1 LOGIN PASSWORD '%2'"_s.arg(role, password)));
    const QString uri = test::NewServerDatabase(role);
    InstallServerPasswordSource();

    const Result<ServerContent> refused = ProbeServer(uri);
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(StorageCauseIn(refused.error), StorageCause::ServerNoPassword) << refused.error.toStdString();
    EXPECT_FALSE(test::HasDriverSentence(refused.error)) << refused.error.toStdString();

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const QByteArray bytes = password.toUtf8();
    ASSERT_EQ(::write(ends[1], bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(ends[1]);
    TakeHandedOverPassword({u"Stampora"_s, WorkplaceFileOption(), uri, PasswordPipeOption(), QString::number(ends[0])});
    // Read once and closed.
    EXPECT_EQ(::fcntl(ends[0], F_GETFD), -1);
    const Result<ServerContent> probed = ProbeServer(uri);
    EXPECT_TRUE(probed.ok) << probed.error.toStdString();
    // Only that server gets it, and nothing was written anywhere.
    QString other = uri;
    other.replace(u"/"_s + ParseServerAddress(uri)->database, u"/elsewhere"_s);
    EXPECT_TRUE(ServerPasswordFor(*ParseServerAddress(other)).isEmpty());
    EXPECT_TRUE(StoredServerPassword(*ParseServerAddress(uri)).isEmpty());
    EXPECT_FALSE(test::FileBytes(SettingsStore().FilePath()).contains(bytes));
    SetServerPasswordSource({});
}

// The time card started as divez starts it, with the password only in the
// address divez was given (not sealed, no ~/.pgpass): it logs in.
TEST_F(ServerWorkplaceTest, TheTimeCardStartedWithThePasswordOnlyInTheAddressLogsIn)
{
    const QString program = CompanionProgramPath(TimeCardProgram(), ProgramFolder());
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build Stampora first: " << program.toStdString();
    const QString role = u"clerk%1"_s.arg(QRandomGenerator::global()->bounded(100000000));
    const QString password = u"Tokei-31"_s;
    ASSERT_TRUE(test::ServerAdminExec(u"CREATE ROLE %1 LOGIN PASSWORD '%2'"_s.arg(role, password)));
    const QString uri = test::NewServerDatabase(role);
    const QString database = ParseServerAddress(uri)->database;
    // As divez holds a password given in its address: in memory only.
    SetServerPasswordSource([password](const ServerAddress&) { return password; });
    const FileOpResult made = NewFileFromTemplate(uri, QString());
    ASSERT_TRUE(made.ok()) << made.error.toStdString();

    const LaunchOutcome launched = LaunchCompanionProgram(TimeCardProgram(), ProgramFolder(), CompanionArguments(uri));
    SetServerPasswordSource({});
    ASSERT_EQ(launched.status, LaunchStatus::Started);
    const QString loggedIn = u"DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_stat_activity WHERE usename = '%1' "
                             "AND datname = '%2' AND application_name = 'Stampora') THEN RAISE 'not yet'; END IF; END $$"_s
                                 .arg(role, database);
    QDeadlineTimer deadline(60000);
    bool seen = false;
    while (!seen && !deadline.hasExpired()) {
        seen = test::ServerAdminExec(loggedIn);
        if (!seen)
            QThread::msleep(50);
    }
    // The time card this case started (its command line names the case's
    // own database) is ended by its process id.
    const QStringList pids = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        const QByteArray command = test::FileBytes(u"/proc/"_s + pid + u"/cmdline"_s);
        if (command.contains(database.toUtf8()) && command.contains(TimeCardProgram().toUtf8())) {
            EXPECT_FALSE(command.contains(password.toUtf8()));
            ::kill(pid.toInt(), SIGTERM);
        }
    }
    EXPECT_TRUE(seen) << "the time card did not log in";
}

}  // namespace
}  // namespace divez
