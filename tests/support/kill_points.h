#pragma once
// A write killed part-way: a test runs one hidden case of its own program in
// a child process, and the child kills itself with SIGKILL at a point named
// in words: "write:<n>" after its n-th row write, "commit" at the commit,
// "after" once the work is done. The parent then opens the file as the
// programs do.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <csignal>
#include <utility>

namespace divez::test {

inline int& KillWritesLeft()
{
    static int left = 0;
    return left;
}

// In the child: hooks the kill named by `point` into the connection.
inline void ArmKillPoint(sqlite3* handle, const QString& point)
{
    if (point.startsWith(QStringLiteral("write:"))) {
        KillWritesLeft() = point.mid(6).toInt();
        sqlite3_update_hook(
            handle,
            [](void*, int, const char*, const char*, sqlite3_int64) {
                if (--KillWritesLeft() == 0)
                    std::raise(SIGKILL);
            },
            nullptr);
    } else if (point == QStringLiteral("commit")) {
        sqlite3_commit_hook(
            handle,
            [](void*) {
                std::raise(SIGKILL);
                return 0;
            },
            nullptr);
    }
}

// In the child, once the work is done.
inline void KillIfAfter(const QString& point)
{
    if (point == QStringLiteral("after"))
        std::raise(SIGKILL);
}

enum class ChildEnd { Killed, Finished, Failed };

// In the parent: runs the hidden case `testCase` (Suite.DISABLED_Name) of
// this program with `variables` set, whatever shard the parent is.
inline ChildEnd RunKilledChild(const QString& testCase, const QList<std::pair<QString, QString>>& variables)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    env.remove(QStringLiteral("GTEST_FILTER"));
    for (const auto& [name, value] : variables)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + testCase,
                 QStringLiteral("--gtest_brief=1")});
    if (!child.waitForStarted() || !child.waitForFinished(120000))
        return ChildEnd::Failed;
    if (child.exitStatus() == QProcess::CrashExit)
        return ChildEnd::Killed;
    return child.exitCode() == 0 ? ChildEnd::Finished : ChildEnd::Failed;
}

}  // namespace divez::test
