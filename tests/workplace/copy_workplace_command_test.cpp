// `divez --copy-workplace SOURCE TARGET` run as the built program, without a
// display: a line per table, a closing line, 0 only when every row arrived,
// the Japanese cause on stderr and nothing half written otherwise.
#include "data/paths.h"
#include "data/server_address.h"
#include "workplace/server_passwords.h"
#include "workplace/workplace_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
