// Causes of failed reads and writes that are neither a full disk nor a
// read-only folder: a path that is a folder, a file that is no database, a
// database a newer program wrote. Each is told as what it is, with advice
// that fits it.
#include "data/storage_failure.h"

#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QString kRepair = u"データベースの修復"_s;

TEST(FileCausesTest, APathThatIsAFolderIsToldAsAFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"willbedir.txt"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& words : {u"Is a directory"_s, QString(), u"Unknown error"_s}) {
        SCOPED_TRACE(words.toStdString());
        const QString shown = FileFailureText(folder, words, u"エクスポート"_s);
        EXPECT_TRUE(shown.startsWith(u"指定の名前はフォルダーの名前のため"_s)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"予期しないエラー"_s)) << shown.toStdString();
    }
}

// A copy of a workplace file with its header's version bytes set: 18 the
// version a writer must know, 19 the one a reader must know.
QString WithVersions(const QTemporaryDir& dir, const QString& source, char write, char read)
{
    const QString path = dir.filePath(u"newer-%1-%2.qrd"_s.arg(int(write)).arg(int(read)));
    EXPECT_TRUE(QFile::copy(source, path));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_TRUE(f.seek(18));
    EXPECT_EQ(f.write(QByteArray{1, write} + QByteArray{1, read}), 2);
    return path;
}

// What SQLite answers a statement on `path`, told as the program tells it.
QString Told(const QString& path, const QString& sql)
{
    QString told;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"file-causes"_s);
        db.setDatabaseName(path);
        if (!db.open()) {
            told = StorageFailureText(db, u"テスト"_s);
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                told = StorageFailureText(q, u"テスト"_s);
        }
    }
    QSqlDatabase::removeDatabase(u"file-causes"_s);
    return told;
}

TEST(FileCausesTest, ADatabaseOfANewerProgramIsToldAsSoAtEveryWrite)
{
    test::FileWorkplace wp(true);
    QTemporaryDir dir;
    const QString newerWriter = WithVersions(dir, wp.path(), 3, 1);
    EXPECT_EQ(NewerFormatOf(newerWriter), NewerFormat::ReadOnly);
    EXPECT_TRUE(Told(newerWriter, u"SELECT COUNT(*) FROM シフト表"_s).isEmpty());
    const QString write = Told(newerWriter, u"DELETE FROM シフト表"_s);
    EXPECT_EQ(write, NewerFormatText(NewerFormat::ReadOnly));
    EXPECT_TRUE(write.contains(u"新しい形式のデータベース"_s)) << write.toStdString();
    EXPECT_FALSE(write.contains(u"書き込み権限"_s)) << write.toStdString();
    EXPECT_EQ(StorageCauseIn(write), StorageCause::ReadOnly);
    EXPECT_TRUE(NeedsItsOwnRemedy(StorageCauseIn(write)));

    const QString newerReader = WithVersions(dir, wp.path(), 3, 3);
    EXPECT_EQ(NewerFormatOf(newerReader), NewerFormat::Unreadable);
    const QString read = Told(newerReader, u"SELECT COUNT(*) FROM シフト表"_s);
    EXPECT_EQ(read, NewerFormatText(NewerFormat::Unreadable));
    EXPECT_FALSE(read.contains(u"データベースではありません"_s)) << read.toStdString();

    EXPECT_EQ(NewerFormatOf(wp.path()), NewerFormat::None);
    EXPECT_EQ(NewerFormatOf(dir.path()), NewerFormat::None);
}

TEST(FileCausesTest, AFileThatIsNoDatabaseIsNotCalledDamagedNorSentToTheRepair)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bogus.qrd"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    const QString told = StorageFailureText(SQLITE_NOTADB, u"file is not a database"_s, path, u"テスト"_s);
    EXPECT_EQ(told, u"このファイルはデータベースではありません（中身が別の形式のデータです）。"_s);
    EXPECT_FALSE(told.contains(kRepair)) << told.toStdString();
    EXPECT_EQ(StorageCauseIn(told), StorageCause::Damaged);
    // Damaged pages stay told as damage, with the repair as their advice.
    const QString damaged = StorageFailureText(SQLITE_CORRUPT, u"database disk image is malformed"_s, path);
    EXPECT_TRUE(damaged.contains(kRepair)) << damaged.toStdString();
}

}  // namespace
}  // namespace divez
