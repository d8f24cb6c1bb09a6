// The built divez starts and paints whatever the desktop's session bus is
// (none at all, or one that refuses), and a second start hands over to the
// first and ends at once: the start's connection to the bus, made beside the
// window's build, never holds either.
#include "data/paths.h"
#include "support/fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

struct BusCase {
    const char* name;
    const char* address;  // nullptr: no session bus named at all
};

// Waits until the program's log has the line of the main window's first paint.
bool WaitForFirstPaint(const QString& log, QProcess& program, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly) &&
            QString::fromUtf8(file.readAll()).contains(u"起動: 主画面の最初の描画の終わり"_s))
            return true;
        program.waitForFinished(20);
    }
    return false;
}

class StartSessionBusTest : public ::testing::TestWithParam<BusCase> {};

TEST_P(StartSessionBusTest, PaintsAndHandsOverWhateverTheBus)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath(u"run"_s));
    QFile::setPermissions(home.filePath(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner);
    test::TempWorkplace file(true);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"DIVEZ_USER_DIR"_s, home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, home.filePath(u"run"_s));
    env.insert(u"DIVEZ_TIMING"_s, u"1"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    if (GetParam().address)
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(GetParam().address).arg(home.path()));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(ProgramFile(u"divez"_s), {file.path()});
    ASSERT_TRUE(first.waitForStarted(10000));
    EXPECT_TRUE(WaitForFirstPaint(QDir(home.path()).filePath(u"divez.log"_s), first, 20000))
        << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(ProgramFile(u"divez"_s), {file.path()});
    ASSERT_TRUE(second.waitForStarted(10000));
    EXPECT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished(5000);
    }

    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buses, StartSessionBusTest,
    ::testing::Values(BusCase{"NoneNamed", nullptr},
                      // A socket path with nothing listening: the connection is refused.
                      BusCase{"Refused", "unix:path=%1/no-bus-here"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
