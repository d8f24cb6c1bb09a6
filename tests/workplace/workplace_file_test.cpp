/*
 * Runs the operations that copy or replace whole workplace files: backup, save-as, new file,
 * compaction and repair. Results are read back over short-lived connections of their own, and
 * hashes taken before and after show that a refused operation left a file untouched.
 * WorkplaceFileLock objects play other programs that have a file open. The later tests add what is
 * harder to time: hot journals left by a crashed writer, and writers that change the source
 * between the steps of a copy. Connections are closed before compaction or repair, which need the
 * file for themselves.
 */
#include "workplace/workplace_file.h"

#include "data/database.h"
#include "data/paths.h"
#include "workplace/file_lock.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <cstdio>

#include <atomic>
#include <chrono>
#include <thread>

namespace divez {
namespace {

// A file that cannot be opened gives an empty array, which differs from the 32-byte hash of an
// existing empty file.
QByteArray Digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Opens a file on its own connection for reading one number.
qint64 CountIn(const QString& path, const QString& sql)
{
    const QString name = QUuid::createUuid().toString();
    // Returns -1 for a file that cannot be opened or a query that fails, a value no row count can
    // have, so a failure is not mistaken for an empty table.
    if (!OpenWorkplaceFile(path, name, true).ok)
        return -1;
    qint64 n = -1;
    {
        // The inner block ends the query and its database handle before the connection is closed;
        // Qt complains about removing a connection that is still in use.
        QSqlQuery q(QSqlDatabase::database(name, false));
        if (q.exec(sql) && q.next())
            n = q.value(0).toLongLong();
    }
    CloseWorkplaceFile(name);
    return n;
}

// SQLite answers with the single row "ok" for a sound file and with a description of the damage
// otherwise. quick_check skips comparing indexes with their tables, which the fuller check in
// IntegrityAsOpened does.
QString QuickCheck(const QString& path)
{
    const QString name = QUuid::createUuid().toString();
    if (!OpenWorkplaceFile(path, name, true).ok)
        return QStringLiteral("cannot open");
    QString result;
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        if (q.exec(QStringLiteral("PRAGMA quick_check")) && q.next())
            result = q.value(0).toString();
    }
    CloseWorkplaceFile(name);
    return result;
}

// ---- Names -----------------------------------------------------------------

TEST(WorkplaceNamesTest, BackupFileNameInAnyFolderWithExactCase)
{
    EXPECT_TRUE(IsBackupFileName(QStringLiteral("/somewhere/Backup.qrd")));
    EXPECT_TRUE(IsBackupFileName(QStringLiteral("Backup.qrd")));
    EXPECT_TRUE(IsBackupFileName(BackupCopyPath()));
    EXPECT_FALSE(IsBackupFileName(QStringLiteral("/somewhere/backup.qrd")));
    EXPECT_FALSE(IsBackupFileName(QStringLiteral("/somewhere/Backup.qrd.old")));
    EXPECT_FALSE(IsBackupFileName(QString()));
}

TEST(WorkplaceNamesTest, TemplateInAnyCaseAndUnderAnyName)
{
    const QString folder = ProgramFolder();
    EXPECT_TRUE(IsTemplatePath(TemplatePath()));
    // The template is recognised in any case, even where the file system tells the two spellings
    // apart, so a name differing just in case cannot slip past the protection.
    EXPECT_TRUE(IsTemplatePath(folder + QStringLiteral("/DIVEZ.QRD")));
    EXPECT_TRUE(IsTemplatePath(folder + QStringLiteral("/./Divez.qrd")));
    EXPECT_FALSE(IsTemplatePath(SamplePath()));

    QTemporaryDir dir;
    // The name alone does not make a template: the same name in another folder is an ordinary
    // file. A link under a different name, on the other hand, leads to the real template and
    // counts.
    EXPECT_FALSE(IsTemplatePath(dir.filePath(QStringLiteral("divez.qrd"))));
    const QString link = dir.filePath(QStringLiteral("looks-harmless.qrd"));
    ASSERT_TRUE(QFile::link(TemplatePath(), link));
    EXPECT_TRUE(IsTemplatePath(link));
}

TEST(WorkplaceNamesTest, SameFileSeesThroughSpellingsAndLinks)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.qrd"));
    QFile(a).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    EXPECT_TRUE(SameFile(a, dir.path() + QStringLiteral("/sub/../a.qrd")));
    EXPECT_TRUE(SameFile(a, dir.path() + QStringLiteral("/./a.qrd")));
    const QString link = dir.filePath(QStringLiteral("link.qrd"));
    ASSERT_TRUE(QFile::link(a, link));
    EXPECT_TRUE(SameFile(a, link));
    // Case matters here, unlike in IsTemplatePath: a.qrd exists and A.qrd is a different name.
    EXPECT_FALSE(SameFile(a, dir.filePath(QStringLiteral("A.qrd"))));
    // Neither exists yet: the same folder and name.
    EXPECT_TRUE(SameFile(dir.filePath(QStringLiteral("new.qrd")),
                         dir.path() + QStringLiteral("/sub/../new.qrd")));
    EXPECT_FALSE(SameFile(dir.filePath(QStringLiteral("new.qrd")),
                          dir.filePath(QStringLiteral("other.qrd"))));
    // An empty path stands for no file, so it is the same as none.
    EXPECT_FALSE(SameFile(a, QString()));
}

// ---- Copies ----------------------------------------------------------------

TEST(BackupCopyTest, CopyOfAFileInUseHoldsEveryCommittedRow)
{
    test::TempWorkplace w(true);
    const qint64 shifts = w.Scalar(QStringLiteral("SELECT count(*) FROM シフト表")).toLongLong();
    ASSERT_GT(shifts, 0);

    // Another program is in the middle of writing.
    const QString other = w.connection() + QStringLiteral("-other");
    ASSERT_TRUE(OpenWorkplaceFile(w.path(), other).ok);
    QSqlDatabase writer = QSqlDatabase::database(other, false);
    // Takes the write lock at once, and the DELETE stays uncommitted while the copy is made. The
    // copy must therefore still hold the `shifts` rows counted before.
    ASSERT_TRUE(Exec(writer, QStringLiteral("BEGIN IMMEDIATE")).ok);
    ASSERT_TRUE(Exec(writer, QStringLiteral("DELETE FROM シフト表")).ok);

    const QString target = w.folder() + QStringLiteral("/Backup.qrd");
    const FileOpResult r = MakeBackupCopy(w.db(), target);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(QuickCheck(target), QStringLiteral("ok"));
    EXPECT_EQ(CountIn(target, QStringLiteral("SELECT count(*) FROM シフト表")), shifts);
    EXPECT_EQ(CountIn(target, QStringLiteral("SELECT count(*) FROM 従業員情報")),
              w.Scalar(QStringLiteral("SELECT count(*) FROM 従業員情報")).toLongLong());
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".copying")));

    EXPECT_TRUE(Exec(writer, QStringLiteral("COMMIT")).ok);
    // Drops the last handle to the connection, so that closing it by name finds nothing still
    // using it.
    writer = QSqlDatabase();
    CloseWorkplaceFile(other);

    // The next copy replaces the old one.
    EXPECT_TRUE(MakeBackupCopyOfFile(w.path(), target).ok());
    // The delete has been committed by now, so a count of 0 proves that the older copy, which held
    // the rows, was really replaced.
    EXPECT_EQ(CountIn(target, QStringLiteral("SELECT count(*) FROM シフト表")), 0);
}

TEST(BackupCopyTest, NeverCopiesAFileOntoItself)
{
    test::TempWorkplace w(true);
    const QByteArray before = Digest(w.path());
    // The target is the open file in another spelling. For a backup this is a success with nothing
    // to do, whereas SaveAsCopy reports SameAsOpenFile for it.
    EXPECT_TRUE(MakeBackupCopy(w.db(), w.folder() + QStringLiteral("/./test.qrd")).ok());
    EXPECT_EQ(Digest(w.path()), before);
}

TEST(BackupCopyTest, ABackupHeldOpenElsewhereIsNotReplaced)
{
    test::TempWorkplace w(true);
    const QString target = w.folder() + QStringLiteral("/Backup.qrd");
    ASSERT_TRUE(MakeBackupCopy(w.db(), target).ok());
    const QByteArray before = Digest(target);
    // Makes the source differ from the backup, so a replacement made in spite of the lock would
    // show in the digest.
    w.Run(QStringLiteral("DELETE FROM 休日"));

    WorkplaceFileLock viewer;
    // A shared lock, as a reader holds it, is enough to block the replacement, because the file
    // under that name would otherwise change beneath the reader.
    ASSERT_EQ(viewer.AcquireShared(target, 0), WorkplaceFileLock::Outcome::Locked);
    EXPECT_EQ(MakeBackupCopy(w.db(), target).status, FileOpStatus::InUse);
    EXPECT_EQ(Digest(target), before);
}

// The backup taken beside the window copies the file the window opened: a
// file renamed over its path since is refused as a replaced file, and the
// last good copy stays.
TEST(BackupCopyTest, AFilePutAtThePathSinceTheOpenIsNotCopied)
{
    test::FileWorkplace w(true);
    test::FileWorkplace other(false);
    const QString target = w.folder() + QStringLiteral("/Backup.qrd");
    const QString connection = QStringLiteral("backup-identity");
    ASSERT_TRUE(OpenWorkplaceFile(w.path(), connection, true));
    const QByteArray opened = OpenedWorkplaceIdentity(connection);
    // With the identity still matching, the copy goes through. This first run also provides the
    // good backup that must survive the refused one.
    ASSERT_TRUE(MakeBackupCopyOfFile(w.path(), target, opened).ok());
    const QByteArray before = Digest(target);
    // Renamed over it as another program does (Qt's own rename keeps an existing file).
    ASSERT_EQ(::rename(QFile::encodeName(other.path()).constData(), QFile::encodeName(w.path()).constData()), 0);
    const FileOpResult copied = MakeBackupCopyOfFile(w.path(), target, opened);
    // Closed before the assertions, as a failing ASSERT leaves the test at once and would leave
    // the connection open.
    CloseWorkplaceFile(connection);
    ASSERT_FALSE(copied.ok());
    EXPECT_TRUE(copied.error.startsWith(QStringLiteral("開いていたファイルが、別のファイルに置き換えられています")))
        << copied.error.toStdString();
    EXPECT_EQ(Digest(target), before);
}

// Save-as into a server reads the open workplace anew by its name: a file
// renamed over its path since is refused, and the database stays empty.
TEST(SaveAsTest, IntoAServerCopiesOnlyTheFileTheWindowOpened)
{
    DIVEZ_REQUIRE_SERVER();
    test::FileWorkplace w(true);
    test::FileWorkplace other(false);
    const QString connection = QStringLiteral("save-as-identity");
    ASSERT_TRUE(OpenWorkplaceFile(w.path(), connection));
    const QString target = test::NewServerDatabase();
    // The open connection goes on using the old file, while the path now leads to the other one.
    // Reading anew by name would copy the wrong workplace.
    ASSERT_EQ(::rename(QFile::encodeName(other.path()).constData(), QFile::encodeName(w.path()).constData()), 0);
    const FileOpResult saved = SaveAsCopy(QSqlDatabase::database(connection, false), w.path(), target);
    CloseWorkplaceFile(connection);
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error.contains(QStringLiteral("開いていたファイルが、別のファイルに置き換えられています")))
        << saved.error.toStdString();
    // The refusal has to come before anything is written, so the new database must still be found
    // empty.
    const Result<ServerContent> content = ProbeServer(target);
    ASSERT_TRUE(content) << content.error.toStdString();
    EXPECT_EQ(*content, ServerContent::Empty);
}

TEST(NewFileTest, CopiesTheTemplate)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("new.qrd"));
    const FileOpResult r = NewFileFromTemplate(target, QString());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The template brings one payer row and one duty, the default. Other counts would mean that
    // the copy came from somewhere else.
    EXPECT_EQ(CountIn(target, QStringLiteral("SELECT count(*) FROM 給料支払者")), 1);
    EXPECT_EQ(CountIn(target, QStringLiteral("SELECT count(*) FROM 担当")), 1);
    // A copy that took over the mode of a read-only template could not be edited, and would fail
    // here.
    EXPECT_TRUE(QFileInfo(target).isWritable());
}

TEST(NewFileTest, ReplacesAnExistingFileUnlessInUse)
{
    test::TempWorkplace w(true);
    const QString other = w.folder() + QStringLiteral("/other.qrd");
    ASSERT_TRUE(MakeBackupCopy(w.db(), other).ok());
    const QByteArray before = Digest(other);

    WorkplaceFileLock stampora;
    ASSERT_EQ(stampora.AcquireShared(other, 0), WorkplaceFileLock::Outcome::Locked);
    EXPECT_EQ(NewFileFromTemplate(other, w.path()).status, FileOpStatus::InUse);
    EXPECT_EQ(Digest(other), before);
    // The lock was the sole obstacle: once it is released, the same call replaces the file, and
    // the shifts copied into it earlier are gone.
    stampora.Release();

    ASSERT_TRUE(NewFileFromTemplate(other, w.path()).ok());
    EXPECT_EQ(CountIn(other, QStringLiteral("SELECT count(*) FROM シフト表")), 0);
}

TEST(NewFileTest, RefusesTheTemplateAndTheOpenFile)
{
    test::TempWorkplace w(true);
    const QByteArray templateBefore = Digest(TemplatePath());
    const QByteArray openBefore = Digest(w.path());
    // Both targets are written in a different spelling from the real path, so comparing the
    // strings would miss them and overwrite the template or the open file.
    EXPECT_EQ(NewFileFromTemplate(ProgramFolder() + QStringLiteral("/Divez.QRD"), w.path()).status,
              FileOpStatus::TemplateChosen);
    EXPECT_EQ(NewFileFromTemplate(w.folder() + QStringLiteral("/./test.qrd"), w.path()).status,
              FileOpStatus::SameAsOpenFile);
    EXPECT_EQ(Digest(TemplatePath()), templateBefore);
    EXPECT_EQ(Digest(w.path()), openBefore);
}

TEST(SaveAsTest, CopiesAndKeepsTheOpenFileOpen)
{
    test::TempWorkplace w(true);
    const QString target = w.folder() + QStringLiteral("/saved.qrd");
    ASSERT_TRUE(SaveAsCopy(w.db(), w.path(), target).ok());
    EXPECT_EQ(CountIn(target, QStringLiteral("SELECT count(*) FROM 出勤簿")),
              w.Scalar(QStringLiteral("SELECT count(*) FROM 出勤簿")).toLongLong());
    w.Run(QStringLiteral("DELETE FROM 休日"));  // still usable

    const QString link = w.folder() + QStringLiteral("/link.qrd");
    ASSERT_TRUE(QFile::link(w.path(), link));
    // The link leads back to the open file. Writing through it would replace the very file being
    // read, so it is refused although its name is new.
    EXPECT_EQ(SaveAsCopy(w.db(), w.path(), link).status, FileOpStatus::SameAsOpenFile);
    EXPECT_EQ(SaveAsCopy(w.db(), w.path(), TemplatePath()).status, FileOpStatus::TemplateChosen);
}

// ---- Compaction ------------------------------------------------------------

class CompactTest : public ::testing::Test {
protected:
    // printf pads each number to 500 digits, so the 3000 rows add about 1.5 MB, and as they all
    // start with 0 the DELETE removes them again. SQLite keeps the freed pages in the file, which
    // gives compaction something to return. The rows are counted after the delete, as the expected
    // contents, and the connection is closed because compaction needs the file alone.
    void SetUp() override
    {
        // Fill and empty part of the file so there is space to give back.
        w.Run(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO 予定表 (日付, 開始時刻, 終了時刻, 内容) "
            "SELECT '2024-01-01', '09:00', '10:00', printf('%0500d', i) FROM n;"
            "DELETE FROM 予定表 WHERE 内容 LIKE '0%';"));
        shifts = w.Scalar(QStringLiteral("SELECT count(*) FROM シフト表")).toLongLong();
        book = w.Scalar(QStringLiteral("SELECT count(*) FROM 予定表")).toLongLong();
        CloseWorkplaceFile(w.connection());
    }

    test::TempWorkplace w{true};
    qint64 shifts = 0;
    qint64 book = 0;
};

TEST_F(CompactTest, KeepsEveryRowAndShrinks)
{
    const qint64 before = QFileInfo(w.path()).size();
    const FileOpResult r = CompactWorkplaceFile(w.path());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Checked together with the row counts below: a smaller file alone could also mean lost data.
    EXPECT_LT(QFileInfo(w.path()).size(), before);
    EXPECT_EQ(CountIn(w.path(), QStringLiteral("SELECT count(*) FROM シフト表")), shifts);
    EXPECT_EQ(CountIn(w.path(), QStringLiteral("SELECT count(*) FROM 予定表")), book);
    EXPECT_EQ(QuickCheck(w.path()), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(w.path() + QStringLiteral(".compacting")));
}

TEST_F(CompactTest, AStaleWorkFileIsRemovedFirst)
{
    QFile stale(w.path() + QStringLiteral(".compacting"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // Not a database at all, so compaction can neither reuse the file nor add to it and has to
    // remove it first.
    stale.write("left over from a crash");
    stale.close();
    EXPECT_TRUE(CompactWorkplaceFile(w.path()).ok());
    EXPECT_EQ(CountIn(w.path(), QStringLiteral("SELECT count(*) FROM シフト表")), shifts);
}

TEST_F(CompactTest, AFailureKeepsTheOriginal)
{
    const QByteArray before = Digest(w.path());
    // A work file that cannot be removed stops the compaction.
    ASSERT_TRUE(QDir().mkpath(w.path() + QStringLiteral(".compacting/blocked")));
    // A folder with another one inside now has the work file's name, and removing a file does not
    // remove that. The failure must come before the original is touched.
    EXPECT_EQ(CompactWorkplaceFile(w.path()).status, FileOpStatus::Failed);
    EXPECT_EQ(Digest(w.path()), before);
    EXPECT_EQ(CountIn(w.path(), QStringLiteral("SELECT count(*) FROM シフト表")), shifts);
}

TEST_F(CompactTest, RefusedWhileAnotherProgramIsConnected)
{
    const QByteArray before = Digest(w.path());
    WorkplaceFileLock stampora;
    ASSERT_EQ(stampora.AcquireShared(w.path(), 0), WorkplaceFileLock::Outcome::Locked);
    EXPECT_EQ(CompactWorkplaceFile(w.path()).status, FileOpStatus::InUse);
    EXPECT_EQ(Digest(w.path()), before);
}

TEST_F(CompactTest, AFileThatIsNoDatabaseIsLeftAlone)
{
    QFile junk(w.folder() + QStringLiteral("/junk.qrd"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes without a database header: compaction must fail on reading them and not put an
    // empty database in their place.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    const QByteArray before = Digest(junk.fileName());
    EXPECT_FALSE(CompactWorkplaceFile(junk.fileName()).ok());
    EXPECT_EQ(Digest(junk.fileName()), before);
}

// ---- Repair ----------------------------------------------------------------

// A file of the older layout: own duties, shifts on them, no 担当ID in 出勤簿,
// no 雇用保険料率, a payment schedule of its own.
class RepairTest : public ::testing::Test {
protected:
    // Builds the older layout from a current file. Shifts with an even ID go to duty 7, so the
    // tests can later find them by ID alone. The counts and the list of shift IDs are taken after
    // these changes and before the connection is closed for the repair.
    void SetUp() override
    {
        w.Run(QStringLiteral(
            "UPDATE シフト表 SET 担当ID = 7 WHERE ID % 2 = 0;"
            "INSERT INTO 給料支払予定 (ID, 氏名ID, 氏名) VALUES (1, 1, 'x');"
            "ALTER TABLE 出勤簿 DROP COLUMN 担当ID;"
            "ALTER TABLE 従業員情報 DROP COLUMN 雇用保険料率;"));
        for (const QString& t : RepairCopiedTables())
            counts << w.Scalar(QStringLiteral("SELECT count(*) FROM ") + t).toLongLong();
        // The inner ORDER BY fixes the order in which group_concat sees the rows. Comparing the
        // IDs themselves, and not just their number, shows that a repair does not renumber the
        // shifts.
        shiftIds = w.Scalar(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM シフト表 "
                                           "ORDER BY ID)"))
                       .toString();
        CloseWorkplaceFile(w.connection());
        userCopy = w.folder() + QStringLiteral("/before-repair.qrd");
    }

    test::TempWorkplace w{true};
    // Row counts in the order of RepairCopiedTables, so entry i belongs to table i of that list.
    QList<qint64> counts;
    QString shiftIds;
    QString userCopy;
};

TEST_F(RepairTest, RebuildsOnTheTemplateKeepingTheData)
{
    const FileOpResult r = RepairWorkplaceFile(w.path(), userCopy);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();

    // The user's copy is the file as it was before.
    EXPECT_EQ(CountIn(userCopy, QStringLiteral("SELECT count(*) FROM シフト表 WHERE 担当ID = 7")),
              CountIn(w.path(), QStringLiteral("SELECT count(*) FROM シフト表 WHERE ID % 2 = 0")));
    // The payment schedule is not carried over by the repair, so its row survives just in the
    // user's copy; the repaired file is checked for 0 further down.
    EXPECT_EQ(CountIn(userCopy, QStringLiteral("SELECT count(*) FROM 給料支払予定")), 1);
    EXPECT_EQ(QuickCheck(w.path()), QStringLiteral("ok"));
    for (int i = 0; i < RepairCopiedTables().size(); ++i) {
        EXPECT_EQ(CountIn(w.path(), QStringLiteral("SELECT count(*) FROM ") +
                                        RepairCopiedTables()[i]),
                  counts[i])
            << RepairCopiedTables()[i].toStdString();
    }
    const QString name = QUuid::createUuid().toString();
    ASSERT_TRUE(OpenWorkplaceFile(w.path(), name, true).ok);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        auto scalar = [&db](const char* sql) {
            QSqlQuery q(db);
            return q.exec(QString::fromUtf8(sql)) && q.next() ? q.value(0) : QVariant();
        };
        EXPECT_EQ(scalar("SELECT group_concat(ID) FROM (SELECT ID FROM シフト表 ORDER BY ID)")
                      .toString(),
                  shiftIds);
        // IS NOT 0 counts NULL as well, which a comparison with <> would silently pass over. Every
        // shift has to end up with the default duty.
        EXPECT_EQ(scalar("SELECT count(*) FROM シフト表 WHERE 担当ID IS NOT 0").toInt(), 0);
        // The duties come from the template, which knows just the default one. This is why the
        // shifts cannot keep duty 7: it would point to nothing.
        EXPECT_EQ(scalar("SELECT group_concat(担当ID || ':' || 担当) FROM 担当").toString(),
                  QStringLiteral("0:指定なし"));
        EXPECT_EQ(scalar("SELECT count(*) FROM 給料支払予定").toInt(), 0);
        EXPECT_EQ(scalar("SELECT count(*) FROM 出勤簿 WHERE 担当ID IS NOT 0").toInt(), 0);
        EXPECT_EQ(scalar("SELECT count(*) FROM 従業員情報 WHERE 雇用保険料率 IS NOT 0").toInt(), 0);
        EXPECT_EQ(scalar("SELECT 会社名 FROM 給料支払者").toString(),
                  QStringLiteral("カフェ・サンプル"));
    }
    CloseWorkplaceFile(name);
    EXPECT_FALSE(QFileInfo::exists(w.path() + QStringLiteral(".repairing")));
}

TEST_F(RepairTest, RepairingTwiceGivesTheSameRows)
{
    ASSERT_TRUE(RepairWorkplaceFile(w.path(), userCopy).ok());
    const qint64 shifts = CountIn(w.path(), QStringLiteral("SELECT count(*) FROM シフト表"));
    // The second run reads a file already in the new layout and writes its copy to a path that
    // exists by now. An unchanged count shows that rows are neither doubled nor lost.
    ASSERT_TRUE(RepairWorkplaceFile(w.path(), userCopy).ok());
    EXPECT_EQ(CountIn(w.path(), QStringLiteral("SELECT count(*) FROM シフト表")), shifts);
}

TEST_F(RepairTest, RefusesTheOwnPathAndTheTemplate)
{
    const QByteArray original = Digest(w.path());
    // Keeping the user's copy under the file's own path would overwrite the source with itself, so
    // this is refused before anything is written, as is the template.
    EXPECT_EQ(RepairWorkplaceFile(w.path(), w.folder() + QStringLiteral("/./test.qrd")).status,
              FileOpStatus::SameAsOpenFile);
    EXPECT_EQ(RepairWorkplaceFile(w.path(), ProgramFolder() + QStringLiteral("/DIVEZ.qrd")).status,
              FileOpStatus::TemplateChosen);
    EXPECT_EQ(Digest(w.path()), original);
}

TEST_F(RepairTest, ASourceLackingATableFailsBeforeTheOriginalIsTouched)
{
    const QString name = QUuid::createUuid().toString();
    ASSERT_TRUE(OpenWorkplaceFile(w.path(), name).ok);
    ASSERT_TRUE(Exec(QSqlDatabase::database(name, false), QStringLiteral("DROP TABLE 休日")).ok);
    CloseWorkplaceFile(name);
    // Taken after the table is dropped, so it describes the incomplete file that the failed repair
    // has to leave as it is.
    const QByteArray original = Digest(w.path());

    EXPECT_EQ(RepairWorkplaceFile(w.path(), userCopy).status, FileOpStatus::SourceIncomplete);
    EXPECT_EQ(Digest(w.path()), original);
    EXPECT_FALSE(QFileInfo::exists(w.path() + QStringLiteral(".repairing")));
}

TEST_F(RepairTest, RefusedWhileAnotherProgramIsConnected)
{
    const QByteArray original = Digest(w.path());
    WorkplaceFileLock dailora;
    ASSERT_EQ(dailora.AcquireShared(w.path(), 0), WorkplaceFileLock::Outcome::Locked);
    EXPECT_EQ(RepairWorkplaceFile(w.path(), userCopy).status, FileOpStatus::InUse);
    EXPECT_EQ(Digest(w.path()), original);
    // The lock is asked for before the first write: a refused repair does not even leave the
    // user's copy behind.
    EXPECT_FALSE(QFileInfo::exists(userCopy));
}

// ---- Replacing a file that a crashed writer left behind --------------------

bool RunRaw(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Leaves `path` as a program that died in the middle of a write leaves it:
// some pages of the file already overwritten and the hot journal beside it,
// which the next read-write open rolls back into whatever file has the name.
void LeaveCrashedWrite(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const QString journal = path + QStringLiteral("-journal");
    const QString savedFile = path + QStringLiteral(".crashed");
    const QString savedJournal = path + QStringLiteral(".crashed-journal");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
    // The DELETE mode makes SQLite use a rollback journal beside the file, which this scenario
    // depends on. The 40 rows of 3000 random bytes come to about 120 kB, more than the tiny cache
    // set below can hold.
    ASSERT_TRUE(RunRaw(db, "PRAGMA journal_mode=DELETE; CREATE TABLE IF NOT EXISTS pad(x);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 40) INSERT INTO pad SELECT randomblob(3000) FROM n;"));
    // A tiny page cache makes the change spill into the file before commit.
    ASSERT_TRUE(RunRaw(db, "PRAGMA cache_size=1; BEGIN; UPDATE pad SET x = randomblob(3000);"));
    ASSERT_GT(QFileInfo(journal).size(), 0);
    // File and journal have to be copied while the transaction is open, when the file holds half
    // of the change and the journal still holds the old pages.
    ASSERT_TRUE(QFile::copy(path, savedFile));
    ASSERT_TRUE(QFile::copy(journal, savedJournal));
    // Ends the live transaction cleanly and removes its journal, so the connection can be closed.
    // The saved pair then takes the original names; QFile::rename does not overwrite, so those
    // names must be free.
    ASSERT_TRUE(RunRaw(db, "ROLLBACK;"));
    sqlite3_close(db);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(savedFile, path));
    ASSERT_TRUE(QFile::rename(savedJournal, journal));
}

// The integrity of a file opened as the programs open it (read-write, so a
// journal beside it is rolled back first).
QString IntegrityAsOpened(const QString& path)
{
    const QString name = QUuid::createUuid().toString();
    // Error texts are returned in place of "ok", so a failed comparison shows the cause in its
    // message.
    if (const DbResult opened = OpenWorkplaceFile(path, name, false); !opened)
        return opened.error;
    QString result;
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
            result = q.value(0).toString();
        else
            result = q.lastError().text();
    }
    CloseWorkplaceFile(name);
    return result;
}

TEST(CrashedWriterTest, TheLeftJournalIsHot)
{
    // The premise of the cases below: opening the left file changes it.
    test::TempWorkplace w(true);
    const QString target = w.folder() + QStringLiteral("/crashed.qrd");
    ASSERT_TRUE(QFile::copy(w.path(), target));
    LeaveCrashedWrite(target);
    const QByteArray before = Digest(target);
    EXPECT_EQ(IntegrityAsOpened(target), QStringLiteral("ok"));
    // The changed digest proves that the open wrote the old pages back, and the missing journal
    // that the rollback was completed.
    EXPECT_NE(Digest(target), before);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-journal")));
}

struct ReplaceCase {
    const char* label;
    // Replaces `target` by a copy from the open workplace `w`.
    FileOpResult (*run)(const test::TempWorkplace& w, const QString& target);
};

// Four ways to put a new file over `target`. They are driven through one signature, so both tests
// below cover each operation against the same leftovers.
const ReplaceCase kReplaceCases[] = {
    {"SaveAs",
     [](const test::TempWorkplace& w, const QString& t) { return SaveAsCopy(w.db(), w.path(), t); }},
    {"BackupOfOpenFile",
     [](const test::TempWorkplace& w, const QString& t) { return MakeBackupCopy(w.db(), t); }},
    {"BackupOfClosedFile",
     [](const test::TempWorkplace& w, const QString& t) { return MakeBackupCopyOfFile(w.path(), t); }},
    {"NewFile",
     [](const test::TempWorkplace& w, const QString& t) { return NewFileFromTemplate(t, w.path()); }},
};

class ReplaceOverCrashedTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceOverCrashedTest, AStaleJournalOfTheTargetNeverReachesTheNewFile)
{
    test::TempWorkplace w(true);
    const QString target = w.folder() + QStringLiteral("/target.qrd");
    ASSERT_TRUE(QFile::copy(w.path(), target));
    LeaveCrashedWrite(target);
    // If the journal stayed beside the target, the next open would write pages of the old file
    // into the new one and damage it.
    ASSERT_TRUE(GetParam().run(w, target).ok());
    EXPECT_EQ(IntegrityAsOpened(target), QStringLiteral("ok"));
    // The table pad was created just in the crashed file, so finding it here would mean that old
    // pages had come through.
    EXPECT_EQ(CountIn(target, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'pad'")),
              0);
}

TEST_P(ReplaceOverCrashedTest, AStaleJournalOfALeftWorkFileIsRemovedWithIt)
{
    test::TempWorkplace w(true);
    const QString target = w.folder() + QStringLiteral("/target.qrd");
    // This is the name the copy is built under before it takes the target's name. A crash during
    // an earlier copy can leave both this file and its journal.
    const QString work = target + QStringLiteral(".copying");
    ASSERT_TRUE(QFile::copy(w.path(), work));
    LeaveCrashedWrite(work);
    ASSERT_TRUE(GetParam().run(w, target).ok());
    EXPECT_EQ(IntegrityAsOpened(target), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("-journal")));
}

INSTANTIATE_TEST_SUITE_P(Operations, ReplaceOverCrashedTest, ::testing::ValuesIn(kReplaceCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(BackupCopyTest, TheCopyKeepsTheModeOfTheOriginal)
{
    test::TempWorkplace w(true);
    const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser |
                                            QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(w.path(), shared));
    const QString target = w.folder() + QStringLiteral("/Backup.qrd");
    ASSERT_TRUE(MakeBackupCopyOfFile(w.path(), target).ok());
    // Qt reports the owner and the current user in separate digits. `shared` is 0x6660, and the
    // mask drops the owner digit, leaving 0x0660: read and write for user and group, nothing for
    // others.
    EXPECT_EQ(QFile::permissions(target) & 0x0777, shared & 0x0777);
}

// ---- A copy taken in steps --------------------------------------------------

constexpr int kPadRows = 3000;
// Rows added by one successful ImpatientWriter::Write; the final count is checked against kPadRows
// plus this number for each write.
constexpr int kRowsPerWrite = 5;

// Grows the open workplace by a few thousand pages, so a copy of it takes
// many steps.
void AddPadding(const test::TempWorkplace& w)
{
    // 3000 rows of 3000 random bytes make about 9 MB. The table must exist before ImpatientWriter
    // is used, as its statement both reads and fills it.
    w.Run(QStringLiteral("CREATE TABLE pad(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                         "SELECT i + 1 FROM n WHERE i < %1) INSERT INTO pad "
                         "SELECT randomblob(3000) FROM n;")
              .arg(kPadRows));
}

// Another program writing the file while the copy runs, on a connection of
// its own that never waits for a lock: a write that meets the copy's lock
// fails at once instead of waiting for it.
class ImpatientWriter {
public:
    explicit ImpatientWriter(const QString& path)
    {
        opened_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                                  SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        // A timeout of 0 switches waiting off, so a lock held by the copy shows as an immediate
        // error and not as a mere delay.
        sqlite3_busy_timeout(db_, 0);
    }
    // SQLite can hand out a handle even when opening fails, so it is closed whatever `opened_`
    // says; closing a null handle does nothing.
    ~ImpatientWriter() { sqlite3_close(db_); }
    // The object owns the handle. A copy would close it a second time.
    ImpatientWriter(const ImpatientWriter&) = delete;
    ImpatientWriter& operator=(const ImpatientWriter&) = delete;

    bool Write()
    {
        // The inner SELECT serves just to supply five rows, and randomblob gives each a new value.
        // It needs at least that many rows in pad, or fewer would be added than the final count
        // expects.
        const QByteArray sql = QStringLiteral("INSERT INTO pad SELECT randomblob(3000) FROM "
                                              "(SELECT 1 FROM pad LIMIT %1)")
                                   .arg(kRowsPerWrite)
                                   .toUtf8();
        if (opened_ && sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        lastError_ = QString::fromUtf8(sqlite3_errmsg(db_));
        return false;
    }
    const QString& lastError() const { return lastError_; }

private:
    sqlite3* db_ = nullptr;
    bool opened_ = false;
    QString lastError_;
};

// Whether the copy reads through the connection that is already open or opens the file anew by its
// path.
enum class CopySource { OpenConnection, ClosedFile };
enum class WritesDuringCopy { None, OnceMidway, AfterEveryStep };

struct SteppedCase {
    const char* label;
    CopySource source;
    WritesDuringCopy writes;
};

const SteppedCase kSteppedCases[] = {
    {"QuietFile", CopySource::ClosedFile, WritesDuringCopy::None},
    {"OneWriteFromAnotherProgram", CopySource::ClosedFile, WritesDuringCopy::OnceMidway},
    {"OneWriteWhileCopyingTheOpenConnection", CopySource::OpenConnection,
     WritesDuringCopy::OnceMidway},
    {"AWriteAfterEveryStep", CopySource::ClosedFile, WritesDuringCopy::AfterEveryStep},
};

class SteppedBackupTest : public ::testing::TestWithParam<SteppedCase> {
protected:
    // The observer refers to local variables of the test by reference. It has to be removed even
    // when an assertion ends the test early, or a later copy would call into variables that no
    // longer exist.
    void TearDown() override { SetBackupStepObserver({}); }
};

TEST_P(SteppedBackupTest, WritersGetInBetweenStepsAndTheCopyIsOneWholeState)
{
    const SteppedCase& c = GetParam();
    test::TempWorkplace w(true);
    AddPadding(w);
    // At least eight steps, so the third one, after which the single write happens, lies well
    // inside the copy.
    ASSERT_GE(w.Scalar(QStringLiteral("PRAGMA page_count")).toLongLong(), 8 * kBackupStepPages);

    ImpatientWriter writer(w.path());
    int steps = 0;
    int writes = 0;
    QStringList refused;
    // Called between two steps, so some pages are copied and some remain. The step that finishes
    // the copy makes no call, which the expected counts below allow for.
    SetBackupStepObserver([&](int remaining, int pageCount) {
        ++steps;
        EXPECT_GT(remaining, 0);
        EXPECT_LT(remaining, pageCount);
        const bool write = c.writes == WritesDuringCopy::AfterEveryStep ||
                           (c.writes == WritesDuringCopy::OnceMidway && steps == 3);
        if (!write)
            return;
        // Failures are collected rather than asserted here, so the copy runs to its end and the
        // messages appear together afterwards.
        if (writer.Write())
            ++writes;
        else
            refused << writer.lastError();
    });
    const QString target = w.folder() + QStringLiteral("/Backup.qrd");
    const FileOpResult r = c.source == CopySource::ClosedFile
                               ? MakeBackupCopyOfFile(w.path(), target)
                               : MakeBackupCopy(w.db(), target);
    SetBackupStepObserver({});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();

    // Every write went in between two steps without waiting for the copy.
    EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char('\n')).toStdString();
    const int pages = int(w.Scalar(QStringLiteral("PRAGMA page_count")).toLongLong());
    // Division rounded up. If a step were 100 pages, 801 pages would need (801 + 99) / 100 = 9
    // steps, and a quiet copy would call the observer 8 times.
    const int stepsOfOnePass = (pages + kBackupStepPages - 1) / kBackupStepPages;
    EXPECT_GE(steps, 2);
    switch (c.writes) {
    case WritesDuringCopy::None:
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(steps, stepsOfOnePass - 1);  // the last step ends the copy
        break;
    case WritesDuringCopy::OnceMidway:
        EXPECT_EQ(writes, 1);
        // The write started the copy over: more steps than one quiet pass.
        EXPECT_GT(steps, stepsOfOnePass - 1);
        // Three steps before the write and a fresh pass after it give 3 + (n - 1) calls. For n = 9
        // that is 11, more than the 8 of a quiet pass and below the limit of 18.
        EXPECT_LE(steps, 2 * stepsOfOnePass);
        break;
    case WritesDuringCopy::AfterEveryStep:
        // Each write starts the copy over; after the allowed restarts the
        // rest is copied in one step, so the copy ends all the same.
        EXPECT_EQ(steps, kBackupCopyRestarts + 1);
        EXPECT_EQ(writes, steps);
        break;
    }

    // The copy holds the state after the last write, whole.
    EXPECT_EQ(IntegrityAsOpened(target), QStringLiteral("ok"));
    // One write gives 3000 + 5 = 3005 rows. A smaller number would mean that the copy kept pages
    // from before the last write.
    EXPECT_EQ(CountIn(target, QStringLiteral("SELECT count(*) FROM pad")),
              kPadRows + kRowsPerWrite * writes);
    EXPECT_EQ(CountIn(target, QStringLiteral("SELECT count(*) FROM pad")),
              w.Scalar(QStringLiteral("SELECT count(*) FROM pad")).toLongLong());
    EXPECT_EQ(CountIn(target, QStringLiteral("SELECT count(*) FROM シフト表")),
              w.Scalar(QStringLiteral("SELECT count(*) FROM シフト表")).toLongLong());
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".copying")));
}

INSTANTIATE_TEST_SUITE_P(Writes, SteppedBackupTest, ::testing::ValuesIn(kSteppedCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- A table added while the copy is taken ---------------------------------

// Another program adding a table to the file and dropping it again, over and
// over, the whole time copies are taken (as a program brings an older file up
// to date at start-up): each copy holds one whole state, with the table or
// without it, and is never refused as lacking a table its state did not have.
class TableAddedDuringCopyTest : public ::testing::TestWithParam<CopySource> {};

// A second thread changes the list of tables while twelve copies are taken one after another. The
// two threads share just the atomic `stop` and `changes`, and the writer opens and closes its own
// SQLite handle inside its thread.
TEST_P(TableAddedDuringCopyTest, EveryCopySucceedsWithTheTablesOfItsState)
{
    test::FileWorkplace w(true);
    const QString target = w.folder() + QStringLiteral("/Backup.qrd");
    // Counted before the writer starts, so it is the number without the extra table; a copy may
    // hold this many or one more.
    const qint64 tables = w.Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")).toLongLong();
    constexpr int kCopies = 12;
    std::atomic<bool> stop{false};
    std::atomic<int> changes{0};
    // A change lands in the gaps the copies leave between their reads.
    std::thread writer([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(w.path()).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr) == SQLITE_OK) {
            // Waiting without sleeping, it holds its claim on the file
            // meanwhile, so the first moment no copy reads is its own.
            sqlite3_busy_handler(
                db,
                [](void* stopped, int) {
                    std::this_thread::yield();
                    // Returning 1 tells SQLite to try again, 0 to give up as busy. Without the
                    // look at `stop`, a writer waiting for a lock could keep the join below from
                    // returning.
                    return static_cast<std::atomic<bool>*>(stopped)->load() ? 0 : 1;
                },
                &stop);
            // Changes just after a statement succeeded, so a refused CREATE or DROP is tried again
            // and the two keep alternating.
            bool present = false;
            while (!stop.load()) {
                const char* sql = present ? "DROP TABLE added" : "CREATE TABLE added(x)";
                if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
                    present = !present;
                    ++changes;
                    // A moment for the copies, as a program bringing its
                    // tables up to date leaves between its changes: with
                    // none, this writer would starve every reader, and a
                    // refusal as busy (right then) is not what this test is
                    // about.
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
        }
        sqlite3_close(db);
    });
    // The copies start once the tables have changed at least once.
    for (int i = 0; i < 5000 && changes.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Errors are gathered instead of asserted inside the loop. A fatal assertion would leave the
    // test before the join, and destroying a thread that is still joinable ends the whole program.
    QStringList refused;
    for (int i = 0; i < kCopies; ++i) {
        const FileOpResult r = GetParam() == CopySource::ClosedFile ? MakeBackupCopyOfFile(w.path(), target)
                                                                    : MakeBackupCopy(w.db(), target);
        if (!r.ok())
            refused << r.error;
    }
    stop = true;
    // The writer has to be finished before the checks below, which compare the copy with the live
    // file and read the final number of changes.
    writer.join();
    EXPECT_TRUE(refused.isEmpty()) << refused.size() << " of " << kCopies << " copies refused:\n"
                                   << refused.join(QLatin1Char('\n')).toStdString();
    // The wait before the copies gives up after 5000 rounds of about a millisecond, so this makes
    // sure that the writer changed something at all.
    EXPECT_GT(changes.load(), 0);
    // The last copy is whole, with or without the table.
    EXPECT_EQ(IntegrityAsOpened(target), QStringLiteral("ok"));
    EXPECT_EQ(CountIn(target, QStringLiteral("SELECT count(*) FROM シフト表")),
              w.Scalar(QStringLiteral("SELECT count(*) FROM シフト表")).toLongLong());
    const qint64 copied = CountIn(target, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
    EXPECT_TRUE(copied == tables || copied == tables + 1) << copied;
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".copying")));
}

INSTANTIATE_TEST_SUITE_P(Sources, TableAddedDuringCopyTest,
                         ::testing::Values(CopySource::ClosedFile, CopySource::OpenConnection),
                         [](const auto& info) {
                             return std::string(info.param == CopySource::ClosedFile ? "FileNotOpenHere"
                                                                                     : "OpenConnection");
                         });

}  // namespace
}  // namespace divez
