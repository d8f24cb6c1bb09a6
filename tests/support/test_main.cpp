// Every test case runs with its own settings, data, user and runtime folders,
// made before the case starts and removed after it, so no case sees another's
// settings or files and the cases pass in any order (--gtest_shuffle).
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <cstdio>
#include <memory>

namespace {

void MakePrivateFolder(const QString& path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Points the environment and Qt's settings paths at a fresh folder per case.
class PrivateFoldersPerCase : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        home_ = std::make_unique<QTemporaryDir>();
        const QString root = home_->path();
        const QString config = root + QStringLiteral("/config");
        MakePrivateFolder(config);
        MakePrivateFolder(root + QStringLiteral("/data"));
        MakePrivateFolder(root + QStringLiteral("/run"));
        qputenv("HOME", root.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
        qputenv("DIVEZ_USER_DIR", (root + QStringLiteral("/user")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/run")).toLocal8Bit());
        qputenv("DIVEZ_PROGRAM_DIR", programDir_);
        // QSettings keeps the folders it found first; point it at this case's.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    }

    void OnTestEnd(const ::testing::TestInfo&) override { home_.reset(); }

    QByteArray programDir_;

private:
    std::unique_ptr<QTemporaryDir> home_;
};

// Says at the start of each run which order a shuffled run takes, so that a
// failure that depends on the order can be replayed exactly.
class ShuffleSeed : public ::testing::EmptyTestEventListener {
public:
    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override
    {
        if (!GTEST_FLAG_GET(shuffle))
            return;
        const QByteArray shard = qgetenv("GTEST_SHARD_INDEX");
        const QByteArray shards = qgetenv("GTEST_TOTAL_SHARDS");
        std::printf("Shuffled with seed %d: replay with --gtest_shuffle --gtest_random_seed=%d%s\n",
                    unit.random_seed(), unit.random_seed(),
                    shard.isEmpty() ? ""
                                    : QByteArray(" and GTEST_SHARD_INDEX=" + shard + " GTEST_TOTAL_SHARDS=" + shards)
                                          .constData());
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QByteArray programDir = qgetenv("DIVEZ_PROGRAM_DIR");
    if (programDir.isEmpty())
        programDir = DIVEZ_TEST_PROGRAM_DIR;
    // The application object is made with folders of its own too, so nothing
    // it reads at start-up comes from the real user's home.
    QTemporaryDir startHome;
    qputenv("HOME", startHome.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (startHome.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (startHome.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("DIVEZ_USER_DIR", (startHome.path() + QStringLiteral("/user")).toLocal8Bit());
    MakePrivateFolder(startHome.path() + QStringLiteral("/run"));
    qputenv("XDG_RUNTIME_DIR", (startHome.path() + QStringLiteral("/run")).toLocal8Bit());
    qputenv("DIVEZ_PROGRAM_DIR", programDir);
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    auto* folders = new PrivateFoldersPerCase;
    folders->programDir_ = programDir;
    ::testing::UnitTest::GetInstance()->listeners().Append(folders);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ShuffleSeed);
    // A run on the test server without PostgreSQL installed proves nothing:
    // it says so loudly, and fails under CI, where the server must be there.
    if (divez::test::ServerRun() && !divez::test::ServerAvailable()) {
        const bool ci = qEnvironmentVariable("CI") == QStringLiteral("true");
        std::fprintf(stderr, "\n*** The server run of these tests needs PostgreSQL (initdb, pg_ctl): %s ***\n\n",
                     ci ? "FAILED under CI" : "NOT RUN");
        return ci ? 1 : 0;
    }
    return RUN_ALL_TESTS();
}
