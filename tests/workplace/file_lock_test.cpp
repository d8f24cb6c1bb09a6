/*
 * Exercises the lock that programs sharing a workplace file take beside it: shared holders
 * coexist, and an exclusive holder must be alone. Each WorkplaceFileLock object plays a separate
 * program, although all of them live in one process, so conflicts must arise between objects and
 * not only between processes. The lock is a file of its own, at LockPathFor of the workplace path,
 * which appears with the first holder and goes with the last.
 */
#include "workplace/file_lock.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

using Outcome = WorkplaceFileLock::Outcome;

class FileLockTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Initialised from dir, so dir must stay declared above it. Only the path is made here; the
    // workplace file does not exist unless a test creates it.
    QString path = dir.filePath(QStringLiteral("shop.qrd"));
};

TEST_F(FileLockTest, SharedLocksLiveTogether)
{
    WorkplaceFileLock a, b;
    EXPECT_EQ(a.AcquireShared(path, 0), Outcome::Locked);
    EXPECT_EQ(b.AcquireShared(path, 0), Outcome::Locked);
    EXPECT_TRUE(QFileInfo::exists(WorkplaceFileLock::LockPathFor(path)));
    EXPECT_TRUE(a.IsHeld());
    EXPECT_FALSE(a.IsExclusive());
}

TEST_F(FileLockTest, ExclusiveIsRefusedWhileAnotherProgramIsConnected)
{
    WorkplaceFileLock other, command;
    ASSERT_EQ(other.AcquireShared(path, 0), Outcome::Locked);
    // A refused attempt leaves the object holding nothing, so the same object can try again once
    // the other one has released.
    EXPECT_EQ(command.AcquireExclusive(path), Outcome::Busy);
    EXPECT_FALSE(command.IsHeld());
    other.Release();
    EXPECT_EQ(command.AcquireExclusive(path), Outcome::Locked);
    EXPECT_TRUE(command.IsExclusive());
}

TEST_F(FileLockTest, ConnectingWaitsOutAWholeFileCommandThenGivesUp)
{
    WorkplaceFileLock command, program;
    ASSERT_EQ(command.AcquireExclusive(path), Outcome::Locked);
    EXPECT_EQ(program.AcquireShared(path, 100), Outcome::Busy);
    // The downgrade gives up exclusiveness but not the hold: program then gets in without waiting
    // while command is still connected.
    EXPECT_EQ(command.DowngradeToShared(), Outcome::Locked);
    EXPECT_EQ(program.AcquireShared(path, 0), Outcome::Locked);
}

TEST_F(FileLockTest, ReleasedWithTheObject)
{
    {
        WorkplaceFileLock scoped;
        ASSERT_EQ(scoped.AcquireShared(path, 0), Outcome::Locked);
        // The move hands the hold over, so scoped must report nothing held. The Busy below shows
        // that the lock survived the move, and the end of the block that the destructor of the new
        // owner frees it.
        WorkplaceFileLock moved = std::move(scoped);
        EXPECT_FALSE(scoped.IsHeld());
        EXPECT_TRUE(moved.IsHeld());
        WorkplaceFileLock command;
        EXPECT_EQ(command.AcquireExclusive(path), Outcome::Busy);
    }
    WorkplaceFileLock command;
    EXPECT_EQ(command.AcquireExclusive(path), Outcome::Locked);
}

TEST_F(FileLockTest, NoLockFileInAMissingFolder)
{
    WorkplaceFileLock lock;
    EXPECT_EQ(lock.AcquireShared(dir.filePath(QStringLiteral("missing/shop.qrd")), 0),
              Outcome::Unavailable);
    EXPECT_FALSE(lock.IsHeld());
}

TEST_F(FileLockTest, TheLastHolderRemovesTheLockFile)
{
    const QString lockFile = WorkplaceFileLock::LockPathFor(path);
    WorkplaceFileLock a, b;
    ASSERT_EQ(a.AcquireShared(path, 0), Outcome::Locked);
    ASSERT_EQ(b.AcquireShared(path, 0), Outcome::Locked);
    a.Release();
    EXPECT_TRUE(QFileInfo::exists(lockFile));  // still held by b
    WorkplaceFileLock command;
    // The refused exclusive attempt must not count as a holder, or the lock file would outlive the
    // release by b.
    EXPECT_EQ(command.AcquireExclusive(path), Outcome::Busy);
    b.Release();
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    // A fresh lock file works as before.
    EXPECT_EQ(command.AcquireExclusive(path), Outcome::Locked);
    EXPECT_EQ(a.AcquireShared(path, 0), Outcome::Busy);
}

TEST_F(FileLockTest, TheLockFileTakesTheWorkplaceFilesAccessRights)
{
    QFile workplace(path);
    ASSERT_TRUE(workplace.open(QIODevice::WriteOnly));
    workplace.close();
    const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser |
                                            QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(path, shared));
    WorkplaceFileLock lock;
    ASSERT_EQ(lock.AcquireShared(path, 0), Outcome::Locked);
    // In Qt's permission flags 0x0777 covers user, group and other and leaves out the separate
    // owner digit, so 0x6660 is compared as 0x0660.
    EXPECT_EQ(QFile::permissions(WorkplaceFileLock::LockPathFor(path)) & 0x0777, shared & 0x0777);
}

}  // namespace
}  // namespace divez
