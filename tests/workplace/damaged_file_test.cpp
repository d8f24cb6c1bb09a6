// A workplace file with damaged pages: found at open, opened for reading
// only, never written, never copied over the last good backup.
#include "workplace/workplace_connect.h"

#include "data/database.h"
#include "workplace/file_lock.h"
#include "workplace/workplace_file.h"
#include "support/fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

namespace divez {
namespace {

// The pay-slip history's page sits in the middle of the sample file; none of
// the loads at open reads it, so only the check finds the damage.
const QString kDamagedTable = QStringLiteral("給料明細履歴");

class DamagedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last good backup, taken while the file was sound.
        ASSERT_TRUE(MakeBackupCopyOfFile(w.path(), backup).ok());
        goodBackup = test::FileDigest(backup);
        ASSERT_GT(test::DamageTablePage(w.path(), kDamagedTable), 2);
        damagedBytes = test::FileDigest(w.path());
    }
    void TearDown() override { DisconnectWorkplace(name, lock); }

    ConnectRequest Request()
    {
        ConnectRequest r;
        r.path = w.path();
        r.connectionName = name;
        r.backupTarget = backup;
        r.lockWaitMs = 0;
        return r;
    }
    QSqlDatabase Db() const { return QSqlDatabase::database(name, false); }

    test::TempWorkplace w{true};
    QString backup = w.folder() + QStringLiteral("/Backup.qrd");
    QByteArray goodBackup;
    QByteArray damagedBytes;
    QString name = QUuid::createUuid().toString();
    WorkplaceFileLock lock;
};

TEST_F(DamagedFileTest, ConnectingFindsItAndOpensItReadOnly)
{
    const ConnectOutcome o = ConnectWorkplace(Request(), lock);
    ASSERT_TRUE(o.ok()) << o.error.toStdString();
    EXPECT_TRUE(o.damaged);
    EXPECT_FALSE(o.damageFindings.isEmpty());
    EXPECT_TRUE(o.readOnly);
    // What the loads read is there to look at.
    EXPECT_GT(o.employees.count(), 0);
    EXPECT_EQ(o.duties.size(), 3);
    // No copy over the last good backup, no schema upgrade.
    EXPECT_FALSE(o.backupAttempted);
    EXPECT_FALSE(o.backupFailed);
    EXPECT_TRUE(o.backupSkipped);
    EXPECT_TRUE(o.upgrade.added.isEmpty());
}

struct WriteCase {
    const char* label;
    const char* sql;
};

class DamagedFileWriteTest : public DamagedFileTest,
                             public ::testing::WithParamInterface<WriteCase> {};

const WriteCase kWrites[] = {
    {"an_edit", "UPDATE 従業員情報 SET 氏名 = '書き換え' WHERE 氏名ID = 1"},
    {"a_stamp", "INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 出勤時刻) VALUES (90001, '2026-03-10', 1, '09:00')"},
    {"a_shift", "DELETE FROM シフト表"},
};

TEST_P(DamagedFileWriteTest, NothingIsWrittenIntoItAndTheBackupStays)
{
    ASSERT_TRUE(ConnectWorkplace(Request(), lock).ok());
    EXPECT_FALSE(Exec(Db(), QString::fromUtf8(GetParam().sql)).ok);
    {
        // Inside a write transaction, as the screens write.
        WriteTransaction transaction(Db());
        EXPECT_FALSE(Exec(Db(), QString::fromUtf8(GetParam().sql)).ok);
    }
    DisconnectWorkplace(name, lock);
    EXPECT_EQ(test::FileDigest(w.path()), damagedBytes);
    EXPECT_EQ(test::FileDigest(backup), goodBackup);
}

INSTANTIATE_TEST_SUITE_P(Writes, DamagedFileWriteTest, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(DamagedFileTest, ASoundFileOpensWritableAsBefore)
{
    test::TempWorkplace sound(true);
    const CheckedOpen opened = OpenCheckedWorkplaceFile(sound.path(), name, false);
    ASSERT_TRUE(opened.result.ok) << opened.result.error.toStdString();
    EXPECT_FALSE(opened.damaged);
    EXPECT_FALSE(opened.readOnly);
    EXPECT_TRUE(Exec(Db(), QStringLiteral("UPDATE 従業員情報 SET 氏名 = 'x' WHERE 氏名ID = 1")).ok);
}

TEST_F(DamagedFileTest, ACheckedOpenForWritingFallsBackToReadingOnly)
{
    const CheckedOpen opened = OpenCheckedWorkplaceFile(w.path(), name, false);
    ASSERT_TRUE(opened.result.ok) << opened.result.error.toStdString();
    EXPECT_TRUE(opened.damaged);
    EXPECT_TRUE(opened.readOnly);
    EXPECT_FALSE(Exec(Db(), QStringLiteral("DELETE FROM 担当")).ok);
    CloseWorkplaceFile(name);
    EXPECT_EQ(test::FileDigest(w.path()), damagedBytes);
}

TEST_F(DamagedFileTest, NoCopyOfItReplacesTheLastGoodBackup)
{
    const FileOpResult fromFile = MakeBackupCopyOfFile(w.path(), backup);
    EXPECT_EQ(fromFile.status, FileOpStatus::SourceDamaged);
    EXPECT_EQ(test::FileDigest(backup), goodBackup);
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".copying")));

    ASSERT_TRUE(OpenCheckedWorkplaceFile(w.path(), name, true).result.ok);
    EXPECT_EQ(MakeBackupCopy(Db(), backup).status, FileOpStatus::SourceDamaged);
    EXPECT_EQ(test::FileDigest(backup), goodBackup);
    const QString copy = w.folder() + QStringLiteral("/copy.qrd");
    EXPECT_EQ(SaveAsCopy(Db(), w.path(), copy).status, FileOpStatus::SourceDamaged);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(test::FileDigest(w.path()), damagedBytes);
}

TEST_F(DamagedFileTest, TheMessageNamesTheFileAndTheLastGoodBackup)
{
    // The message points at the automatic backup in the user's folder.
    ASSERT_TRUE(MakeBackupCopyOfFile(test::TempWorkplace(true).path(), BackupCopyPath()).ok());
    const QString text = DamagedFileMessage(w.path());
    EXPECT_TRUE(text.startsWith(QStringLiteral("ファイルが破損しています。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(w.path()));
    EXPECT_TRUE(text.contains(QStringLiteral("読み取り専用")));
    EXPECT_TRUE(text.contains(BackupCopyPath()));
    EXPECT_TRUE(text.contains(QStringLiteral("バックアップファイルを開く")));

    ASSERT_TRUE(QFile::remove(BackupCopyPath()));
    const QString withoutBackup = DamagedFileMessage(w.path());
    EXPECT_FALSE(withoutBackup.contains(BackupCopyPath()));
    EXPECT_TRUE(withoutBackup.contains(QStringLiteral("バックアップファイルはありません")));
}

}  // namespace
}  // namespace divez
