// A password given in a server URI on a program's command line: the text the
// system shows every user of the machine (ps, /proc/<pid>/cmdline) loses it
// once the program has taken its arguments, while what the program was
// given still holds it.
#include "workplace/server_passwords.h"

#include "data/paths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>

#include "support/fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

struct ShownCase {
    const char* name;
    QByteArray given;
    QByteArray shown;
};

class CommandLineTextTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(CommandLineTextTest, LosesOnlyThePassword)
{
    const QByteArray shown = CommandLineTextWithoutPassword(GetParam().given);
    EXPECT_EQ(shown.toStdString(), GetParam().shown.toStdString());
    EXPECT_LE(shown.size(), GetParam().given.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTextTest,
    ::testing::Values(
        ShownCase{"UserAndPassword", "postgresql://shop:pw@127.0.0.1:55472/shopdb",
                  "postgresql://shop@127.0.0.1:55472/shopdb"},
        ShownCase{"ShortScheme", "postgres://shop:s3cret@db.example/cafe?sslmode=require",
                  "postgres://shop@db.example/cafe?sslmode=require"},
        ShownCase{"AtSignInThePassword", "postgresql://shop:a%40b@host/db", "postgresql://shop@host/db"},
        ShownCase{"RawAtSignInThePassword", "postgresql://shop:a@b@host/db", "postgresql://shop@host/db"},
        ShownCase{"PasswordParameter", "postgresql://shop@host/db?password=pw&sslmode=disable",
                  "postgresql://shop@host/db?sslmode=disable"},
        ShownCase{"PasswordParameterLast", "postgresql://shop@host/db?sslmode=disable&password=pw",
                  "postgresql://shop@host/db?sslmode=disable"},
        ShownCase{"BothForms", "postgresql://shop:pw@host/db?password=pw2", "postgresql://shop@host/db"},
        ShownCase{"UnixSocket", "postgresql://shop:pw@/db?host=/run/postgresql",
                  "postgresql://shop@/db?host=/run/postgresql"},
        ShownCase{"NoPassword", "postgresql://shop@host:5433/db", "postgresql://shop@host:5433/db"},
        ShownCase{"PortWithoutUser", "postgresql://host:5433/db", "postgresql://host:5433/db"},
        ShownCase{"FilePath", "/home/shop/cafe:pw@x.qrd", "/home/shop/cafe:pw@x.qrd"},
        ShownCase{"Option", "--workplace-file", "--workplace-file"}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

TEST(HidePasswordsOnCommandLine, RewritesTheArgumentsInPlace)
{
    char program[] = "divez";
    char option[] = "--workplace-file";
    char uri[] = "postgresql://shop:pw@127.0.0.1:55472/shopdb";
    char* argv[] = {program, option, uri, nullptr};
    HidePasswordsOnCommandLine(3, argv);
    EXPECT_STREQ(argv[0], "divez");
    EXPECT_STREQ(argv[1], "--workplace-file");
    EXPECT_STREQ(argv[2], "postgresql://shop@127.0.0.1:55472/shopdb");
    // The room the cut text left is zeroed, so nothing of it shows after the end.
    EXPECT_EQ(QByteArray(uri, sizeof(uri) - 1).count('\0'), qsizetype(sizeof(uri) - 1 - std::strlen(argv[2])));
}

// The built programs, started as a user starts them (no server answers at the
// address, so each stays on its window or message).
struct ProgramCase {
    const char* name;
    const char* program;
    bool asOption;  // the URI after --workplace-file, as the companions take it
};

class ShownCommandLineTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ShownCommandLineTest, NoPasswordWhileItRuns)
{
    const QString program = ProgramFile(QString::fromLatin1(GetParam().program));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build it first: " << program.toStdString();
    const QString uri = u"postgresql://tanaka:pw-on-the-line@127.0.0.1:1/cafe?sslmode=disable"_s;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, GetParam().asOption ? QStringList{u"--workplace-file"_s, uri} : QStringList{uri});
    ASSERT_TRUE(process.waitForStarted(30000));
    const QString procFile = u"/proc/%1/cmdline"_s.arg(process.processId());
    // What the system shows once the program has taken its arguments.
    QByteArray shown;
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        QFile file(procFile);
        if (file.open(QIODevice::ReadOnly))
            shown = file.readAll();
        if (shown.contains("postgresql://tanaka@127.0.0.1:1/cafe"))
            break;
        QThread::msleep(20);
    }
    process.kill();
    process.waitForFinished(30000);
    EXPECT_FALSE(shown.contains("pw-on-the-line")) << shown.replace('\0', ' ').toStdString();
    EXPECT_TRUE(shown.contains("postgresql://tanaka@127.0.0.1:1/cafe?sslmode=disable"))
        << shown.replace('\0', ' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, ShownCommandLineTest,
                         ::testing::Values(ProgramCase{"Divez", "divez", false},
                                           ProgramCase{"Stampora", "Stampora", true},
                                           ProgramCase{"Dailora", "Dailora", true}),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace divez
