// What the whole-file layer does with a workplace named by a server URI
// when no server needs to answer: no lock file, no file looked at, the
// server's own work refused in Japanese, one key per workplace.
#include "workplace/file_lock.h"
#include "workplace/file_trouble.h"
#include "workplace/single_instance.h"
#include "workplace/workplace_connect.h"
#include "workplace/workplace_file.h"
#include "workplace/workplace_messages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// A server nobody listens on: a socket folder without a socket.
QString UnreachableUri(const QTemporaryDir& dir)
{
    return u"postgresql://staff@/shop?host="_s + dir.path();
}

// Every entry under `folder`, to see that nothing was made there.
QStringList Entries(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

// Runs with the working folder in a fresh folder, where a lock file made
// from a URI's text ("postgresql:/...lock") would land.
class InFreshFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QTemporaryDir work;
    QTemporaryDir socketFolder;

private:
    QString previous_;
};

TEST_F(InFreshFolder, ALockOnAServerMakesNoFile)
{
    const QString uri = UnreachableUri(socketFolder);
    WorkplaceFileLock lock;
    EXPECT_EQ(lock.AcquireShared(uri, 0), WorkplaceFileLock::Outcome::Unavailable);
    EXPECT_EQ(lock.AcquireExclusive(uri), WorkplaceFileLock::Outcome::Unavailable);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_TRUE(Entries(work.path()).isEmpty()) << Entries(work.path()).join(u' ').toStdString();
    EXPECT_TRUE(Entries(socketFolder.path()).isEmpty());
}

TEST_F(InFreshFolder, ConnectingToAServerThatDoesNotAnswerMakesNoLockFile)
{
    const QString uri = UnreachableUri(socketFolder);
    WorkplaceFileLock lock;
    ConnectRequest request;
    request.path = uri;
    request.connectionName = u"server-connect-unreachable"_s;
    request.backupTarget = work.filePath(u"Backup.qrd"_s);
    const ConnectOutcome outcome = ConnectWorkplace(request, lock);
    EXPECT_EQ(outcome.failedStep, ConnectStep::Connection);
    EXPECT_FALSE(outcome.error.isEmpty());
    // Not the file's words: there is no file to be missing.
    EXPECT_FALSE(outcome.error.contains(u"ファイルが見つかりません"_s)) << outcome.error.toStdString();
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(outcome.backupAttempted);
    EXPECT_TRUE(Entries(work.path()).isEmpty()) << Entries(work.path()).join(u' ').toStdString();
    EXPECT_TRUE(Entries(socketFolder.path()).isEmpty());
    CloseWorkplaceFile(request.connectionName);
}

TEST(ServerWholeFileTest, CompactionIsTheServersWork)
{
    const FileOpResult result = CompactWorkplaceFile(u"postgresql://staff@db.example.jp/shop"_s);
    EXPECT_EQ(result.status, FileOpStatus::ServerWork);
    EXPECT_EQ(result.error, kMsgServerMaintenance);
    EXPECT_EQ(result.error,
              u"サーバー上のワークプレースの最適化と修復は、サーバーの管理者が行ないます"
              "（このプログラムからは行ないません）。"_s);
}

TEST(ServerWholeFileTest, RepairIsTheServersWorkAndWritesNoCopy)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"copy.qrd"_s);
    const FileOpResult result = RepairWorkplaceFile(u"postgresql://staff@db.example.jp/shop"_s, copy);
    EXPECT_EQ(result.status, FileOpStatus::ServerWork);
    EXPECT_EQ(result.error, kMsgServerMaintenance);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

TEST(ServerWholeFileTest, AServerIsNoBackupTemplateOrSampleFile)
{
    EXPECT_FALSE(IsBackupFileName(u"postgresql://staff@db.example.jp/Backup.qrd"_s));
    EXPECT_FALSE(IsTemplatePath(u"postgresql://staff@db.example.jp/divez.qrd"_s));
    EXPECT_FALSE(IsSamplePath(u"postgresql://staff@db.example.jp/sample.qrd"_s));
    EXPECT_FALSE(IsReadOnlyWorkplace(u"postgresql://staff@db.example.jp/shop"_s));
}

TEST(ServerWholeFileTest, OneServerWorkplaceIsTheSameHoweverItIsWritten)
{
    EXPECT_TRUE(SameFile(u"postgresql://staff@db.example.jp/shop"_s,
                         u"postgres://staff:secret@db.example.jp:5432/shop"_s));
    EXPECT_FALSE(SameFile(u"postgresql://staff@db.example.jp/shop"_s,
                          u"postgresql://staff@db.example.jp/shop2"_s));
    EXPECT_FALSE(SameFile(u"postgresql://staff@db.example.jp/shop"_s,
                          u"postgresql://staff@db.example.jp:5433/shop"_s));
    test::TempWorkplace file;
    EXPECT_FALSE(SameFile(file.path(), u"postgresql://staff@db.example.jp/shop"_s));
}

TEST(ServerWholeFileTest, TheCauseOfAFailedOpenIsTheServersOwn)
{
    const QString uri = u"postgresql://staff@db.example.jp/shop"_s;
    EXPECT_EQ(ClassifyFileTrouble(uri).kind, FileTrouble::None);
    EXPECT_EQ(OpenFailureCause(uri, u"サーバーに接続できませんでした。"_s),
              u"サーバーに接続できませんでした。"_s);
    // A driver's English never comes through.
    const QString cause = OpenFailureCause(uri, u"could not connect to server: Connection refused"_s);
    EXPECT_FALSE(cause.contains(u"connect"_s));
    EXPECT_FALSE(cause.isEmpty());
}

TEST(ServerWholeFileTest, ABackupOfAServerGoesIntoAFile)
{
    const FileOpResult result = MakeBackupCopyOfFile(u"postgresql://staff@db.example.jp/shop"_s,
                                                     u"postgresql://staff@db.example.jp/other"_s);
    EXPECT_FALSE(result.ok());
}

TEST(ServerWholeFileTest, AFailedBackupOfAServerLeavesTheLastCopyAsItWas)
{
    QTemporaryDir sockets;
    QTemporaryDir folder;
    const QString backup = folder.filePath(u"Backup.qrd"_s);
    {
        QFile last(backup);
        ASSERT_TRUE(last.open(QIODevice::WriteOnly));
        last.write("the last good copy");
    }
    const FileOpResult result = MakeBackupCopyOfFile(UnreachableUri(sockets), backup);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(test::FileBytes(backup), QByteArray("the last good copy"));
    // Nothing of the attempt is left beside it.
    EXPECT_EQ(Entries(folder.path()), QStringList{backup});
}

TEST(SingleInstanceKeyTest, AServerIsKeyedByItsPasswordFreeNormalUri)
{
    const QString key = SingleInstance::WorkplaceKey(u"postgres://staff:secret@db.example.jp:5432/shop"_s);
    EXPECT_EQ(key, u"postgresql://staff@db.example.jp/shop"_s);
    EXPECT_FALSE(key.contains(u"secret"_s));
    EXPECT_EQ(key, SingleInstance::WorkplaceKey(u"postgresql://staff@db.example.jp/shop"_s));
    EXPECT_NE(key, SingleInstance::WorkplaceKey(u"postgresql://staff@db.example.jp/shop2"_s));
    EXPECT_EQ(SingleInstance::WorkplaceKey(u"postgresql://staff@db.example.jp:99999/shop"_s), QString());
}

TEST(SingleInstanceKeyTest, AFileIsKeyedByItsCanonicalPath)
{
    test::TempWorkplace file;
    const QString dotted = file.folder() + u"/./"_s + QFileInfo(file.path()).fileName();
    EXPECT_EQ(SingleInstance::WorkplaceKey(dotted), SingleInstance::WorkplaceKey(file.path()));
    EXPECT_EQ(SingleInstance::WorkplaceKey(QString()), QString());
}

}  // namespace
}  // namespace divez
