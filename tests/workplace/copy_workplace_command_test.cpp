// `divez --copy-workplace SOURCE TARGET` run as the built program, without a
// display: a line per table, a closing line, 0 only when every row arrived,
// the Japanese cause on stderr and nothing half written otherwise.
#include "data/database.h"
#include "data/paths.h"
#include "data/server_address.h"
#include "workplace/server_passwords.h"
#include "workplace/workplace_file.h"

#include <QDir>
#include <QThread>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "support/fixture.h"
#include "support/server_cluster.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

struct CommandRun {
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

QString DivezProgram()
{
    return ProgramFile(u"divez"_s);
}

// Starts the built divez copying `source` into `target` in the background,
// the platform left to the program.
void StartCopy(QProcess& copy, const QString& source, const QString& target)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QT_QPA_PLATFORM"_s);
    copy.setProcessEnvironment(env);
    copy.start(DivezProgram(), {u"--copy-workplace"_s, source, target});
}

// The running copy's output, read every `pollMs` until `enough` holds for
// it, the copy ends or a minute is up.
QByteArray ReadCopyUntil(QProcess& copy, int pollMs, const std::function<bool(const QByteArray&)>& enough)
{
    QByteArray out;
    QDeadlineTimer deadline(60000);
    while (!enough(out) && !deadline.hasExpired() && copy.state() == QProcess::Running) {
        copy.waitForReadyRead(pollMs);
        out += copy.readAllStandardOutput();
    }
    return out;
}

// Runs the built divez with `arguments`, with no display of any kind.
CommandRun RunDivez(const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    p.setProcessEnvironment(env);
    p.start(DivezProgram(), arguments);
    CommandRun run;
    run.finished = p.waitForFinished(180000);
    if (!run.finished)
        p.kill();
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// The rows of a workplace file as sqlite3's own dump writes them.
QStringList DumpedRows(const QString& file)
{
    QProcess p;
    p.start(u"sqlite3"_s, {file, u".dump"_s});
    EXPECT_TRUE(p.waitForFinished(60000));
    QStringList rows;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u"INSERT INTO "_s))
            rows << line;
    }
    return rows;
}

class CopyWorkplaceCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(DivezProgram()).isExecutable())
            << "build the divez program first: " << DivezProgram().toStdString();
    }

    // A copy of the sample to copy from (the shipped one stays untouched).
    QString SampleCopy()
    {
        const QString path = dir.filePath(u"sample-source.qrd"_s);
        if (!QFileInfo::exists(path)) {
            EXPECT_TRUE(QFile::copy(SamplePath(), path));
        }
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(CopyWorkplaceCommandTest, WithoutBothNamesItSaysHowToUseIt)
{
    const CommandRun run = RunDivez({u"--copy-workplace"_s, SampleCopy()});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(u"使い方"_s)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

TEST_F(CopyWorkplaceCommandTest, AnExistingTargetFileIsLeftAsItWas)
{
    const QString target = dir.filePath(u"there.qrd"_s);
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("somebody's file");
    }
    const CommandRun run = RunDivez({u"--copy-workplace"_s, SampleCopy(), target});
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_TRUE(run.err.contains(u"コピーできませんでした"_s)) << run.err.toStdString();
    EXPECT_EQ(test::FileBytes(target), QByteArray("somebody's file"));
}

TEST_F(CopyWorkplaceCommandTest, AMissingSourceFailsWithItsCauseAndMakesNoTarget)
{
    const QString target = dir.filePath(u"new.qrd"_s);
    const CommandRun run = RunDivez({u"--copy-workplace"_s, dir.filePath(u"nothing.qrd"_s), target});
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(u"コピーできませんでした"_s)) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(CopyWorkplaceCommandTest, FileToServerToFileKeepsEveryRow)
{
    DIVEZ_REQUIRE_SERVER();
    const QString source = SampleCopy();
    const QString server = test::NewServerDatabase();
    const QString back = dir.filePath(u"back.qrd"_s);

    const CommandRun up = RunDivez({u"--copy-workplace"_s, source, server});
    ASSERT_TRUE(up.finished);
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    EXPECT_TRUE(up.err.isEmpty()) << up.err.toStdString();
    // A line per table with its count, and the closing line.
    const QStringList lines = up.out.split(u'\n', Qt::SkipEmptyParts);
    const QRegularExpression tableLine(u"^\\S+: \\d+/\\d+ 行$"_s);
    int tableLines = 0;
    for (const QString& line : lines)
        tableLines += tableLine.match(line).hasMatch() ? 1 : 0;
    EXPECT_GE(tableLines, 1) << up.out.toStdString();
    EXPECT_LE(tableLines, WorkplaceTables().size()) << up.out.toStdString();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(u"コピーしました: "_s)) << up.out.toStdString();
    EXPECT_TRUE(up.out.contains(u"シフト表"_s)) << up.out.toStdString();

    const CommandRun down = RunDivez({u"--copy-workplace"_s, server, back});
    ASSERT_TRUE(down.finished);
    ASSERT_EQ(down.exitCode, 0) << down.err.toStdString();

    const QStringList before = DumpedRows(source);
    const QStringList after = DumpedRows(back);
    EXPECT_GT(before.size(), 100);
    EXPECT_EQ(after, before);

    // The server now holds a workplace: a second copy into it is refused and
    // changes nothing.
    const CommandRun again = RunDivez({u"--copy-workplace"_s, source, server});
    ASSERT_TRUE(again.finished);
    EXPECT_NE(again.exitCode, 0);
    EXPECT_FALSE(again.err.isEmpty());
    QFile::remove(back);
    const CommandRun downAgain = RunDivez({u"--copy-workplace"_s, server, back});
    ASSERT_EQ(downAgain.exitCode, 0) << downAgain.err.toStdString();
    EXPECT_EQ(DumpedRows(back), before);
}

// Waits (at most a minute) until `condition`, SQL true or false on the
// database `database`, holds.
bool WaitOnServer(const QString& condition, const QString& database)
{
    const QString check = u"DO $$ BEGIN IF NOT (%1) THEN RAISE 'not yet'; END IF; END $$"_s.arg(condition);
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (test::ServerAdminExec(check, database))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// A copy of the sample with many more shifts, so a copy of it takes long
// enough to be stopped while it writes.
QString BigSource(const QTemporaryDir& dir, const QString& sample)
{
    const QString path = dir.filePath(u"big.qrd"_s);
    EXPECT_TRUE(QFile::copy(sample, path));
    QProcess p;
    p.start(u"sqlite3"_s, {path, u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120000) "
                                 "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間) "
                                 "SELECT date('2020-01-01', '+' || (i % 2000) || ' days'), 1, 1, '山田', '09:00', "
                                 "'17:00', 60, 7 FROM n;"_s});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return path;
}

// A copy stopped while it writes (killed, or its server session ended)
// leaves the database as empty as it was: no tables, no rows; the stopped
// copy's cause is told in Japanese only, Qt's own words going to the log.
TEST_F(CopyWorkplaceCommandTest, AStoppedCopyLeavesTheDatabaseEmpty)
{
    DIVEZ_REQUIRE_SERVER();
    const QString source = BigSource(dir, SampleCopy());
    const struct {
        const char* how;
        bool kill;
    } stops[] = {{"the copy killed", true}, {"its server session ended", false}};
    for (const auto& c : stops) {
        SCOPED_TRACE(c.how);
        const QString uri = test::NewServerDatabase();
        const QString database = ParseServerAddress(uri)->database;
        // Stopped once the shifts are being written (the line of the table
        // before them is out).
        QProcess copy;
        StartCopy(copy, source, uri);
        ASSERT_TRUE(copy.waitForStarted());
        const QByteArray out = ReadCopyUntil(copy, 100, [](const QByteArray& o) {
            return QString::fromUtf8(o).contains(u"従業員情報: "_s);
        });
        ASSERT_TRUE(QString::fromUtf8(out).contains(u"従業員情報: "_s)) << out.toStdString();
        ASSERT_EQ(copy.state(), QProcess::Running);
        if (c.kill) {
            copy.kill();
        } else {
            ASSERT_TRUE(test::ServerAdminExec(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                              "WHERE datname = current_database() AND pid <> pg_backend_pid()"_s,
                                              database));
        }
        ASSERT_TRUE(copy.waitForFinished(60000));
        if (!c.kill) {
            EXPECT_EQ(copy.exitCode(), 1);
            const QString err = QString::fromUtf8(copy.readAllStandardError());
            EXPECT_TRUE(err.startsWith(u"ワークプレースをコピーできませんでした。"_s)) << err.toStdString();
            EXPECT_FALSE(test::HasDriverSentence(err)) << err.toStdString();
        }
        // Once the server has let the copy's session go, nothing of it is left.
        ASSERT_TRUE(WaitOnServer(u"NOT EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = current_database() "
                                 "AND pid <> pg_backend_pid())"_s,
                                 database));
        EXPECT_TRUE(WaitOnServer(u"NOT EXISTS (SELECT 1 FROM pg_tables WHERE schemaname = 'public')"_s, database));
        EXPECT_EQ(ProbeServer(uri).value, ServerContent::Empty);
        // And the copy goes in whole the next time.
        const CommandRun again = RunDivez({u"--copy-workplace"_s, SampleCopy(), uri});
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_TRUE(again.err.isEmpty()) << again.err.toStdString();
    }
}

// A copy into a file killed while it writes leaves no target (nor any file
// beside it that stands in the way), and the same command then copies it
// whole; killed at any other moment the target is either absent or whole.
TEST_F(CopyWorkplaceCommandTest, AKilledCopyIntoAFileLeavesNoTargetAndRunsAgain)
{
    const QString source = BigSource(dir, SampleCopy());
    const QString target = dir.filePath(u"killed.qrd"_s);
    // Killed once the first table's line is out: the copy is under way.
    QProcess copy;
    StartCopy(copy, source, target);
    ASSERT_TRUE(copy.waitForStarted());
    const QByteArray out = ReadCopyUntil(copy, 20, [](const QByteArray& o) { return o.contains('\n'); });
    const bool killedWhileCopying = copy.state() == QProcess::Running && !out.contains("コピーしました");
    copy.kill();
    ASSERT_TRUE(copy.waitForFinished(60000));
    const QStringList before = DumpedRows(source);
    if (killedWhileCopying && QFileInfo::exists(target)) {
        // The rename was the last thing it did: the file is the whole copy.
        EXPECT_EQ(DumpedRows(target), before);
        GTEST_SKIP() << "the copy ended before it was killed";
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    const CommandRun again = RunDivez({u"--copy-workplace"_s, source, target});
    ASSERT_TRUE(again.finished);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.err.isEmpty()) << again.err.toStdString();
    EXPECT_EQ(DumpedRows(target), before);
    EXPECT_EQ(QDir(dir.path()).entryList({u"killed.qrd*"_s}, QDir::Files | QDir::Hidden), QStringList{u"killed.qrd"_s});
}

// A password given in the target's address serves the copy, but the command
// line every user of the machine can read loses it once the copy runs.
TEST_F(CopyWorkplaceCommandTest, APasswordInTheAddressIsNotShownWhileItCopies)
{
    DIVEZ_REQUIRE_SERVER();
    const QString source = BigSource(dir, SampleCopy());
    const QString uri = test::NewServerDatabase();
    const qsizetype at = uri.indexOf(u'@');
    ASSERT_GT(at, 0) << uri.toStdString();
    const QString given = uri.left(at) + u":pw-on-the-line"_s + uri.mid(at);
    // Once the first table's line is out the copy is under way.
    QProcess copy;
    StartCopy(copy, source, given);
    ASSERT_TRUE(copy.waitForStarted());
    const QByteArray out = ReadCopyUntil(copy, 100, [](const QByteArray& o) { return o.contains('\n'); });
    QFile procFile(u"/proc/%1/cmdline"_s.arg(copy.processId()));
    ASSERT_TRUE(procFile.open(QIODevice::ReadOnly));
    QByteArray shown = procFile.readAll();
    ASSERT_EQ(copy.state(), QProcess::Running) << out.toStdString();
    ASSERT_TRUE(copy.waitForFinished(180000));
    EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
    EXPECT_FALSE(shown.contains("pw-on-the-line")) << shown.replace('\0', ' ').toStdString();
    EXPECT_TRUE(shown.contains(uri.toUtf8())) << shown.replace('\0', ' ').toStdString();
    EXPECT_EQ(ProbeServer(uri).value, ServerContent::Workplace);
}

// What an earlier version left when its copy stopped (the tables without a
// row) is told as such, and a copy fills it.
TEST_F(CopyWorkplaceCommandTest, TablesLeftWithoutRowsAreAnUnfinishedCopyThatACopyFills)
{
    DIVEZ_REQUIRE_SERVER();
    const QString uri = test::NewServerDatabase();
    ASSERT_TRUE(CreateServerWorkplace(uri).ok);
    EXPECT_EQ(ProbeServer(uri).value, ServerContent::Unfinished);
    const CommandRun up = RunDivez({u"--copy-workplace"_s, SampleCopy(), uri});
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    EXPECT_EQ(ProbeServer(uri).value, ServerContent::Workplace);
}

TEST_F(CopyWorkplaceCommandTest, UsesTheSealedPasswordAndNeverShowsOne)
{
    DIVEZ_REQUIRE_SERVER();
    const QString role = u"clerk%1"_s.arg(QRandomGenerator::global()->bounded(100000000));
    const QString password = u"Kakushi-77"_s;
    ASSERT_TRUE(test::ServerAdminExec(u"CREATE ROLE %1 LOGIN PASSWORD '%2'"_s.arg(role, password)));
    const QString uri = test::NewServerDatabase(role);
    const QString source = SampleCopy();

    // Without a password the server refuses, and nothing is said of one.
    const CommandRun refused = RunDivez({u"--copy-workplace"_s, source, uri});
    ASSERT_TRUE(refused.finished);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_FALSE(refused.err.isEmpty());

    // Sealed in this user's store, the program finds it on its own.
    const Result<ServerAddress> address = ParseServerAddress(uri);
    ASSERT_TRUE(address.ok);
    ASSERT_TRUE(SaveServerPassword(*address, password));
    const CommandRun up = RunDivez({u"--copy-workplace"_s, source, uri});
    ASSERT_TRUE(up.finished);
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    ASSERT_TRUE(ForgetServerPassword(*address));

    // Given in the URI, it connects and appears in no line.
    QString withPassword = uri;
    withPassword.replace(u"postgresql://%1@"_s.arg(role), u"postgresql://%1:%2@"_s.arg(role, password));
    ASSERT_NE(withPassword, uri);
    const QString back = dir.filePath(u"back.qrd"_s);
    const CommandRun down = RunDivez({u"--copy-workplace"_s, withPassword, back});
    ASSERT_TRUE(down.finished);
    ASSERT_EQ(down.exitCode, 0) << down.err.toStdString();
    EXPECT_FALSE(down.out.contains(password)) << down.out.toStdString();
    EXPECT_FALSE(down.err.contains(password));
    EXPECT_TRUE(down.out.contains(uri)) << down.out.toStdString();
    EXPECT_EQ(DumpedRows(back), DumpedRows(source));
}

}  // namespace
}  // namespace divez
