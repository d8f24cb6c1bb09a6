#include "workplace/single_instance.h"
#include "support/fixture.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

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
    ASSERT_LT(native.size(), static_cast<qsizetype>(sizeof(addr.sun_path)));
    std::memcpy(addr.sun_path, native.constData(), native.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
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
    QTest::qWait(300);
    EXPECT_EQ(activations, 0);

    SingleInstance second(u"GuardWords"_s);
    ASSERT_TRUE(second.ActivateFirst());
    EXPECT_TRUE(WaitFor([&] { return activations == 1; }));
}

TEST(SingleInstance, StaleSocketAfterCrashIsReplaced)
{
    const QString path = SingleInstance::ServerName(u"GuardStale"_s);
    LeaveStaleSocket(path);
    ASSERT_TRUE(QFileInfo::exists(path));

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
    EXPECT_TRUE(second.ActivateFirst());
    QTest::qWait(200);  // must not touch the deleted window
}

}  // namespace
}  // namespace divez
