#include "workplace/file_lock.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

using Outcome = WorkplaceFileLock::Outcome;

class FileLockTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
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
    EXPECT_EQ(command.DowngradeToShared(), Outcome::Locked);
    EXPECT_EQ(program.AcquireShared(path, 0), Outcome::Locked);
}

TEST_F(FileLockTest, ReleasedWithTheObject)
{
    {
        WorkplaceFileLock scoped;
        ASSERT_EQ(scoped.AcquireShared(path, 0), Outcome::Locked);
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

}  // namespace
}  // namespace divez
