// What a run of the program killed part way leaves beside its files (a
// copy's or a compaction's work file, the careful writer's temporary file, a
// copy's private folder) is cleared by the next start; what is not the
// program's, and what another running instance is still writing, stays.
#include "workplace/file_lock.h"
#include "workplace/workplace_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// The length is given because the text has a NUL as its 16th byte, where a plain conversion would
// stop. It adds up as 15 characters, the NUL, 15 more and the literal's own terminator: 32.
const QByteArray kLeftoverSqliteHeader("SQLite format 3\0 and then pages", 32);

struct Leftover {
    const char* name;
    QByteArray bytes;
    int minutesOld;
    // Last and defaulted, so rows for plain files can leave it out.
    bool folder = false;
};

struct LeftoverCase {
    const char* name;
    Leftover file;
    bool removed;
    bool targetLocked = false;  // a whole-file command of another instance runs on its file
};

// Sets access and modification time back, so 30 minutes means 1800 seconds before now. An ASSERT
// in a helper leaves only the helper; the calling test goes on.
void AgeLeftover(const QString& path, int minutes)
{
    const time_t when = std::time(nullptr) - time_t(minutes) * 60;
    const struct timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

class LeftoverWorkFiles : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(LeftoverWorkFiles, AreClearedOnlyWhenTheyAreThePrograms)
{
    QTemporaryDir dir;
    const LeftoverCase& c = GetParam();
    const QString path = dir.filePath(QString::fromUtf8(c.file.name));
    // A folder case holds one work.qrd inside. Both are aged, the folder last, because creating a
    // file in it renews the folder's own modification time.
    if (c.file.folder) {
        ASSERT_TRUE(QDir().mkpath(path));
        QFile inside(path + u"/work.qrd"_s);
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        inside.write(c.file.bytes);
        inside.close();
        AgeLeftover(path + u"/work.qrd"_s, c.file.minutesOld);
    } else {
        // The file closes with this block, before it is aged below; a later flush would make it
        // look new again.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file.bytes);
    }
    AgeLeftover(path, c.file.minutesOld);
    WorkplaceFileLock command;
    if (c.targetLocked) {
        // Cutting at the last dot turns work.qrd.compacting into work.qrd, the file whose lock the
        // other instance would hold. The lock object is declared outside the block so that it
        // still holds during the clearing.
        const QString target = path.left(path.lastIndexOf(u'.'));
        ASSERT_EQ(command.AcquireExclusive(target), WorkplaceFileLock::Outcome::Locked);
    }
    const QStringList removed = ClearLeftoverWorkFiles(dir.path());
    EXPECT_EQ(QFileInfo::exists(path), !c.removed) << removed.join(u' ').toStdString();
    // The returned list must agree with the disk: it names a removed path and does not name one
    // that stayed.
    EXPECT_EQ(removed.contains(path), c.removed) << removed.join(u' ').toStdString();
}

// Two rules show in the rows. A .compacting or .copying file goes at age 0 if it is empty or
// starts as a SQLite file, unless its target is locked; a note with other content stays even after
// 60 minutes. The .divez- names are judged by age: 30 minutes old goes, 0 or 1 minute stays. The
// prefix alone is not enough, as the last row shows.
const LeftoverCase kLeftoverCases[] = {
    {"KilledCompaction", {"work.qrd.compacting", kLeftoverSqliteHeader, 0}, true},
    {"KilledSaveAsCopy", {"copy.qrd.copying", kLeftoverSqliteHeader, 0}, true},
    {"EmptyWorkFileOfAKilledBackup", {"Backup.qrd.copying", QByteArray(), 0}, true},
    {"CompactionAnotherInstanceRuns", {"work.qrd.compacting", kLeftoverSqliteHeader, 0}, false, true},
    {"ANoteOfTheUsersNamedLikeAWorkFile", {"notes.copying", "my notes", 60}, false},
    {"WritersTemporaryFileOfAKilledRun", {".divez-write-AbC123", "half an export", 30}, true},
    {"WorkbooksTemporaryFileOfAKilledRun", {".divez-write-AbC123.xlsx", "PK half", 30}, true},
    {"WritersTemporaryFileBeingWritten", {".divez-write-AbC123", "an export on its way", 1}, false},
    {"CopyFolderOfAKilledRun", {".divez-copy-AbC123", kLeftoverSqliteHeader, 30, true}, true},
    {"CopyFolderBeingWritten", {".divez-copy-AbC123", kLeftoverSqliteHeader, 0, true}, false},
    {"SomethingElseWithThePrefix", {".divez-write-notours", "x", 60}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, LeftoverWorkFiles, ::testing::ValuesIn(kLeftoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeftoverWorkFilesJournal, GoesWithItsWorkFile)
{
    QTemporaryDir dir;
    const QString work = dir.filePath(u"work.qrd.compacting"_s);
    for (const QString& path : QStringList{work, work + u"-journal"_s}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kLeftoverSqliteHeader);
    }
    ClearLeftoverWorkFiles(dir.path());
    // Hidden entries are listed too, so nothing with a leading dot can remain unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

}  // namespace
}  // namespace divez
