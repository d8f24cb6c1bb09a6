/*
 * Plays several program starts inside one process. The first SingleInstance of a name becomes
 * primary and listens on a local socket; a later one of that name becomes secondary, and its
 * ActivateFirst makes the first run its handler or bring back its window. Both ends share one
 * thread, so the tests wait through the Qt event loop, as a blocking wait would keep the listener
 * from being served. The tests use different program names to keep their sockets apart. The last
 * test points XDG_RUNTIME_DIR at unsuitable folders and reads the program log for the reason
 * given.
 */
#include "workplace/single_instance.h"
#include "data/program_log.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLocalSocket>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Processes events while it polls, so the listener in this same thread gets its turn. Gives up
// after 3 seconds and then returns false.
bool WaitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 3000);
}

// Leaves a socket file with nobody listening on it, as a crashed instance does.
void LeaveStaleSocket(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less, because the size leaves out the terminating null: the zeroed addr must keep
    // at least one zero byte after the copied path.
    ASSERT_LT(native.size(), static_cast<qsizetype>(sizeof(addr.sun_path)));
    std::memcpy(addr.sun_path, native.constData(), native.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Binding creates the socket file. Without a listen call nobody can connect, and closing the
    // descriptor does not unlink the file, so the path stays behind.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
}

TEST(SingleInstance, NameIsPerProgramAndUser)
{
    const QString name = SingleInstance::ServerName(u"Stampora"_s);
    EXPECT_TRUE(QFileInfo(name).isAbsolute());
    EXPECT_TRUE(name.endsWith(u"Stampora-"_s + QString::number(::getuid()))) << name.toStdString();
    EXPECT_NE(name, SingleInstance::ServerName(u"Dailora"_s));
}

TEST(SingleInstance, SecondStartActivatesTheFirst)
{
    SingleInstance first(u"GuardTest"_s);
    ASSERT_TRUE(first.IsPrimary());
    EXPECT_FALSE(first.IsSecondary());
    int activations = 0;
    first.SetActivationHandler([&] { ++activations; });

    SingleInstance second(u"GuardTest"_s);
    ASSERT_TRUE(second.IsSecondary());
    EXPECT_FALSE(second.IsPrimary());
    EXPECT_TRUE(second.ActivateFirst());
    // The handler may run only once events are processed, so the count is awaited instead of read
    // straight after ActivateFirst.
    EXPECT_TRUE(WaitFor([&] { return activations == 1; }));

    // A third start does the same; the first goes on listening.
    SingleInstance third(u"GuardTest"_s);
    ASSERT_TRUE(third.IsSecondary());
    EXPECT_TRUE(third.ActivateFirst());
    EXPECT_TRUE(WaitFor([&] { return activations == 2; }));
}

TEST(SingleInstance, ProgramsDoNotSeeEachOther)
{
    SingleInstance stampora(u"GuardStampora"_s);
    SingleInstance dailora(u"GuardDailora"_s);
    EXPECT_TRUE(stampora.IsPrimary());
    EXPECT_TRUE(dailora.IsPrimary());
}

TEST(SingleInstance, FirstInstanceOnlyHearsTheActivateWord)
{
    SingleInstance first(u"GuardWords"_s);
    ASSERT_TRUE(first.IsPrimary());
    int activations = 0;
    first.SetActivationHandler([&] { ++activations; });

    // These miss the word in different ways: other text, wrong case throughout, wrong case in the
    // last letter alone, and one letter too many in front. A prefix, suffix or case-blind
    // comparison would let one of them through.
    const QByteArray refused[] = {"hello", "ACTIVATE", "activatE", "/etc/passwd\n", "xactivate"};
    for (const QByteArray& message : refused) {
        QLocalSocket peer;
        peer.connectToServer(SingleInstance::ServerName(u"GuardWords"_s));
        ASSERT_TRUE(peer.waitForConnected(2000));
        peer.write(message);
        peer.flush();
        // The listener hangs up on anything that is not the word (both ends
        // run in this process, so wait through the event loop).
        EXPECT_TRUE(WaitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }))
            << message.constData();
    }
    {
        // Half the word and gone: nothing happens either.
        QLocalSocket peer;
        peer.connectToServer(SingleInstance::ServerName(u"GuardWords"_s));
        ASSERT_TRUE(peer.waitForConnected(2000));
        peer.write("activ");
        peer.flush();
        QTest::qWait(100);
        peer.disconnectFromServer();
    }
    // An absence cannot be awaited by a condition, so a fixed time passes in which a late
    // activation would still be counted.
    QTest::qWait(300);
    EXPECT_EQ(activations, 0);

    // After five refused messages and one cut short, the real word must still work. This also
    // shows that the zero above did not come from a listener that had stopped.
    SingleInstance second(u"GuardWords"_s);
    ASSERT_TRUE(second.ActivateFirst());
    EXPECT_TRUE(WaitFor([&] { return activations == 1; }));
}

TEST(SingleInstance, StaleSocketAfterCrashIsReplaced)
{
    const QString path = SingleInstance::ServerName(u"GuardStale"_s);
    LeaveStaleSocket(path);
    ASSERT_TRUE(QFileInfo::exists(path));

    // The socket file exists but refuses connections. Its mere existence must not make this start
    // secondary, or no start would succeed after a crash.
    SingleInstance first(u"GuardStale"_s);
    EXPECT_FALSE(first.IsSecondary());
    ASSERT_TRUE(first.IsPrimary());
    int activations = 0;
    first.SetActivationHandler([&] { ++activations; });

    SingleInstance second(u"GuardStale"_s);
    ASSERT_TRUE(second.IsSecondary());
    EXPECT_TRUE(second.ActivateFirst());
    EXPECT_TRUE(WaitFor([&] { return activations == 1; }));
}

TEST(SingleInstance, NameIsFreeAgainAfterTheFirstEnds)
{
    {
        SingleInstance first(u"GuardRestart"_s);
        ASSERT_TRUE(first.IsPrimary());
    }
    // Ending the first instance has to remove the socket file as well, so a normal restart does
    // not meet a stale one.
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::ServerName(u"GuardRestart"_s)));
    SingleInstance next(u"GuardRestart"_s);
    EXPECT_TRUE(next.IsPrimary());
}

TEST(SingleInstance, ActivateFirstFailsWithoutAFirstInstance)
{
    SingleInstance only(u"GuardAlone"_s);
    EXPECT_FALSE(only.ActivateFirst());
}

TEST(SingleInstance, MinimisedWindowIsRestoredAndKeepsItsMaximisedState)
{
    QMainWindow window;
    window.showMaximized();
    // Adds the minimised flag to the maximised one. Restoring by setting a plain normal state
    // would drop both, which the last check of this test catches.
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(window.isMinimized());

    SingleInstance first(u"GuardWindow"_s);
    ASSERT_TRUE(first.IsPrimary());
    first.SetWindow(&window);

    SingleInstance second(u"GuardWindow"_s);
    ASSERT_TRUE(second.ActivateFirst());
    EXPECT_TRUE(WaitFor([&] { return !window.isMinimized(); }));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
}

TEST(SingleInstance, WindowClosedBeforeActivationIsIgnored)
{
    SingleInstance first(u"GuardGone"_s);
    {
        QMainWindow window;
        first.SetWindow(&window);
    }
    SingleInstance second(u"GuardGone"_s);
    // The listener outlives the window, so the hand-over itself still succeeds; just the step that
    // raises the window has nothing to act on.
    EXPECT_TRUE(second.ActivateFirst());
    QTest::qWait(200);  // must not touch the deleted window
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A runtime folder the user does not own, or one others may enter, is
// never used for the hand-over's socket: another account could take the
// name first or hear the word. The log says why it was left alone.
TEST(SingleInstanceFolderTest, ARuntimeFolderOfAnotherUserIsNeverUsedAndTheLogSaysWhy)
{
    QTemporaryDir dir;
    const QString runtime = dir.filePath(u"run"_s);
    ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    // The order matters. The first case gives the folder away and leaves its mode at 0700, so
    // ownership alone is wrong; the second takes it back before opening it to all, so the mode
    // alone is wrong. Giving a folder to another user needs root rights.
    const struct {
        const char* name;
        std::function<bool()> spoil;
    } cases[] = {
        {"owned by nobody", [&] { return ::chown(QFile::encodeName(runtime).constData(), 65534, 65534) == 0; }},
        {"open to all", [&] {
             return ::chown(QFile::encodeName(runtime).constData(), ::getuid(), ::getgid()) == 0 &&
                    ::chmod(QFile::encodeName(runtime).constData(), 0777) == 0;
         }},
    };
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.spoil());
        // Starts each case with no log, so the reason found below cannot come from the case
        // before.
        QFile::remove(ProgramLogPath());
        const QString name = SingleInstance::ServerName(u"GuardForeign"_s);
        EXPECT_FALSE(name.startsWith(runtime)) << name.toStdString();
        const QString log = QString::fromUtf8(test::FileBytes(ProgramLogPath()));
        EXPECT_TRUE(log.contains(runtime)) << log.toStdString();
        EXPECT_TRUE(log.contains(u"引き渡しなしで起動します"_s) || log.contains(u"このフォルダーは使わず"_s))
            << log.toStdString();
        // Whatever stands in, the start still works, alone or handing over.
        SingleInstance first(u"GuardForeign"_s);
        if (first.IsPrimary()) {
            SingleInstance second(u"GuardForeign"_s);
            EXPECT_TRUE(second.IsSecondary());
        }
        // QDir leaves sockets out of a listing unless System is given. The check runs while
        // `first` is still alive, when a socket of its own would be there to see.
        EXPECT_TRUE(QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    }
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    ::chown(QFile::encodeName(runtime).constData(), ::getuid(), ::getgid());
    // A null value means the variable was not set at all, which differs from set but empty, so it
    // is removed again instead of being set to nothing.
    if (before.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", before);
}

}  // namespace
}  // namespace divez
