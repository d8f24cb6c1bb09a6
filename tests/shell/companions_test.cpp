#include "shell/companion_commands.h"
#include "ui/server_connect_dialog.h"
#include "data/server_address.h"
#include "workplace/settings.h"
#include "workplace/companions.h"
#include "ui/messages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "support/fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Records every message instead of showing it.
class MessageRecorder {
public:
    MessageRecorder()
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& request) {
            requests.push_back(request);
            return QMessageBox::Ok;
        });
    }
    ~MessageRecorder() { SetMessageHandler(previous_); }

    std::vector<MessageRequest> requests;

private:
    MessageHandler previous_;
};

void WriteFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    file.setPermissions(mode);
}

constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

struct PathCase {
    const char* name;
    QString folder;
    QString program;
    QString path;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class CompanionPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(CompanionPathTest, JoinsWithOneSeparator)
{
    EXPECT_EQ(CompanionProgramPath(GetParam().program, GetParam().folder), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompanionPathTest,
    ::testing::Values(PathCase{"Folder", u"/opt/divez/bin"_s, u"Stampora"_s, u"/opt/divez/bin/Stampora"_s},
                      PathCase{"TrailingSeparator", u"/opt/divez/bin/"_s, u"Dailora"_s, u"/opt/divez/bin/Dailora"_s},
                      PathCase{"Root", u"/"_s, u"Stampora"_s, u"/Stampora"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompanionLaunchTest, StartsTheProgramBesideTheMainProgram)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(u"started"_s);
    WriteFile(dir.filePath(u"Stampora"_s),
              "#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + "'\n", kExecutable);
    // A program of the same name on PATH must never be the one started.
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    MessageRecorder messages;
    EXPECT_TRUE(LaunchCompanionProgram(nullptr, TimeCardProgram(), dir.path()));
    qputenv("PATH", oldPath);
    EXPECT_TRUE(messages.requests.empty());

    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(marker) && timer.elapsed() < 10000)
        QThread::msleep(20);
    QThread::msleep(50);
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().trimmed(), "0");  // no arguments
}

// The main program hands the file it has open to the companion on the
// command line, so a file given to it on its own command line (and never
// stored as the last file) is the one the time card opens.
TEST(CompanionLaunchTest, TheOpenFileGoesOnTheCommandLine)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(u"arguments"_s);
    WriteFile(dir.filePath(u"Stampora"_s),
              "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker.toUtf8() + "'\n", kExecutable);
    const QString workplace = u"/home/店長/shop files/本店.qrd"_s;
    MessageRecorder messages;
    EXPECT_TRUE(LaunchCompanionProgram(nullptr, TimeCardProgram(), dir.path(), workplace));
    EXPECT_TRUE(messages.requests.empty());

    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(marker) && timer.elapsed() < 10000)
        QThread::msleep(20);
    QThread::msleep(50);
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), u"--workplace-file|"_s + workplace + u'|');
}

// The password divez connected with (typed and not saved, or given in the
// address it was started with) reaches the companion through an inherited
// pipe: never on its command line, never written to a file.
TEST(CompanionLaunchTest, TheServerPasswordGoesThroughAPipeNeverTheCommandLine)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(u"arguments"_s);
    const QString got = dir.filePath(u"password"_s);
    WriteFile(dir.filePath(u"Stampora"_s),
              "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker.toUtf8() +
                  ".part'\nfd=\nwhile [ $# -gt 0 ]; do [ \"$1\" = --password-fd ] && fd=$2; shift; done\n"
                  // By its path: the shell's own redirection takes one digit only,
                  // and the pipe is on a higher descriptor when the test has
                  // many files open.
                  "[ -n \"$fd\" ] && cat \"/dev/fd/$fd\" > '" + got.toUtf8() + "'\n"
                  "mv '" + marker.toUtf8() + ".part' '" + marker.toUtf8() + "'\n",
              kExecutable);
    const QString password = u"Himitsu-9"_s;
    const Result<ServerAddress> typed = ParseServerAddress(u"postgresql://staff:Himitsu-9@db.example.jp/shop"_s);
    ASSERT_TRUE(typed.ok);
    ASSERT_TRUE(KeepServerPassword(*typed, false));
    MessageRecorder messages;
    EXPECT_TRUE(LaunchCompanionProgram(nullptr, TimeCardProgram(), dir.path(), u"postgresql://staff@db.example.jp/shop"_s));
    EXPECT_TRUE(messages.requests.empty());

    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(marker) && timer.elapsed() < 10000)
        QThread::msleep(20);
    QFile arguments(marker);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(arguments.readAll());
    EXPECT_TRUE(line.startsWith(u"--workplace-file|postgresql://staff@db.example.jp/shop|--password-fd|"_s))
        << line.toStdString();
    EXPECT_FALSE(line.contains(password));
    EXPECT_EQ(test::FileBytes(got), password.toUtf8());
    EXPECT_FALSE(test::FileBytes(SettingsStore().FilePath()).contains(password.toUtf8()));
}

struct ArgumentCase {
    const char* name;
    QStringList arguments;
    QString file;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class WorkplaceArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(WorkplaceArgumentTest, FindsTheHandedOverFile)
{
    EXPECT_EQ(WorkplaceFileArgument(GetParam().arguments), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkplaceArgumentTest,
    ::testing::Values(
        ArgumentCase{"StartedAlone", {u"/opt/divez/Stampora"_s}, QString()},
        ArgumentCase{"HandedOver", {u"/opt/divez/Stampora"_s, u"--workplace-file"_s, u"/data/本店.qrd"_s},
                     u"/data/本店.qrd"_s},
        ArgumentCase{"OptionWithoutPath", {u"/opt/divez/Stampora"_s, u"--workplace-file"_s}, QString()},
        // The program's own path is never read as the option.
        ArgumentCase{"ProgramNamedLikeTheOption", {u"--workplace-file"_s, u"x.qrd"_s}, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompanionArgumentsTest, NoFileNoArguments)
{
    EXPECT_TRUE(CompanionArguments(QString()).isEmpty());
    EXPECT_EQ(CompanionArguments(u"/data/a.qrd"_s), (QStringList{u"--workplace-file"_s, u"/data/a.qrd"_s}));
}

TEST(CompanionLaunchTest, MissingProgramIsReportedInJapanese)
{
    QTemporaryDir dir;
    MessageRecorder messages;
    EXPECT_FALSE(LaunchCompanionProgram(nullptr, TimeCardProgram(), dir.path()));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(messages.requests[0].text.startsWith(u"タイムカードのプログラム（Stampora）が見つかりません。"_s))
        << messages.requests[0].text.toStdString();
    EXPECT_EQ(LaunchCompanionProgram(TodaysShiftProgram(), dir.path()).status, LaunchStatus::Missing);
}

TEST(CompanionLaunchTest, ProgramThatWillNotStart)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(u"Dailora"_s), "not a program", QFileDevice::ReadOwner);
    MessageRecorder messages;
    EXPECT_FALSE(LaunchCompanionProgram(nullptr, TodaysShiftProgram(), dir.path()));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.startsWith(u"今日のシフトのプログラム（Dailora）を起動できませんでした。"_s));
}

// ---- desktop shortcuts ----

struct ExecCase {
    const char* name;
    QString path;
    QString exec;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const ExecCase& c, std::ostream* os) { *os << c.name; }

class DesktopExecTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(DesktopExecTest, QuotesAndEscapes)
{
    EXPECT_EQ(DesktopExecValue(GetParam().path), GetParam().exec);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DesktopExecTest,
    ::testing::Values(ExecCase{"Plain", u"/opt/divez/bin/Stampora"_s, u"\"/opt/divez/bin/Stampora\""_s},
                      ExecCase{"Space", u"/home/a b/Dailora"_s, u"\"/home/a b/Dailora\""_s},
                      ExecCase{"Japanese", u"/home/山田/Dailora"_s, u"\"/home/山田/Dailora\""_s},
                      ExecCase{"Percent", u"/x/100%/Dailora"_s, u"\"/x/100%%/Dailora\""_s},
                      ExecCase{"QuoteAndDollar", u"/x/\"$y/D"_s, u"\"/x/\\\\\"\\\\$y/D\""_s},
                      ExecCase{"Backslash", u"/x\\y/D"_s, u"\"/x\\\\\\\\y/D\""_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopShortcutTest, WritesAnExecutableEntryWithTheAbsoluteTarget)
{
    QTemporaryDir desktop;
    MessageRecorder messages;
    ASSERT_TRUE(DesktopShortcut(nullptr, TimeCardShortcutName(), TimeCardProgram(),
                                u"/opt/divez/bin"_s, desktop.path()));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, u"デスクトップにショートカットを作成しました。"_s);
    EXPECT_EQ(messages.requests[0].title, u"ショートカットの作成"_s);
    EXPECT_EQ(messages.requests[0].icon, QMessageBox::Information);

    const QString path = desktop.filePath(u"タイムカード.desktop"_s);
    const QFileInfo info(path);
    ASSERT_TRUE(info.exists());
    EXPECT_EQ(info.permissions() & 0x7077,
              QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                       QFileDevice::ExeOther));
    QSettings entry(path, QSettings::IniFormat);
    entry.beginGroup(u"Desktop Entry"_s);
    EXPECT_EQ(entry.value(u"Type"_s).toString(), u"Application"_s);
    EXPECT_EQ(entry.value(u"Name"_s).toString(), u"タイムカード"_s);
    EXPECT_EQ(entry.value(u"Exec"_s).toString(), u"/opt/divez/bin/Stampora"_s);
}

TEST(DesktopShortcutTest, SecondShortcutReplacesTheFirst)
{
    QTemporaryDir desktop;
    MessageRecorder messages;
    ASSERT_TRUE(DesktopShortcut(nullptr, TodaysShiftShortcutName(), TodaysShiftProgram(),
                                u"/old"_s, desktop.path()));
    ASSERT_TRUE(DesktopShortcut(nullptr, TodaysShiftShortcutName(), TodaysShiftProgram(),
                                u"/new/"_s, desktop.path()));
    EXPECT_EQ(messages.requests.size(), 2u);
    EXPECT_EQ(QDir(desktop.path()).entryList(QDir::Files), QStringList{u"今日のシフト.desktop"_s});
    QFile file(desktop.filePath(u"今日のシフト.desktop"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(u"Exec=\"/new/Dailora\"\n"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"/old"_s));
}

TEST(DesktopShortcutTest, MissingDesktopFolderIsAFailureNotASuccess)
{
    QTemporaryDir dir;
    MessageRecorder messages;
    EXPECT_FALSE(DesktopShortcut(nullptr, TimeCardShortcutName(), TimeCardProgram(), dir.path(),
                                 dir.filePath(u"no-desktop"_s)));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].icon, QMessageBox::Warning);
    EXPECT_NE(messages.requests[0].text, u"デスクトップにショートカットを作成しました。"_s);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"no-desktop"_s)));
}

TEST(DesktopShortcutTest, ShortcutThatCannotBeWrittenIsAFailure)
{
    // A folder of the shortcut's name stands in the way: the file cannot be
    // written whatever the user's rights.
    QTemporaryDir desktop;
    ASSERT_TRUE(QDir(desktop.path()).mkdir(u"タイムカード.desktop"_s));
    MessageRecorder messages;
    EXPECT_FALSE(DesktopShortcut(nullptr, TimeCardShortcutName(), TimeCardProgram(), u"/x"_s,
                                 desktop.path()));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(messages.requests[0].text.startsWith(u"デスクトップにショートカットを作成できませんでした。"_s));
    EXPECT_TRUE(QFileInfo(desktop.filePath(u"タイムカード.desktop"_s)).isDir());
}

}  // namespace
}  // namespace divez
