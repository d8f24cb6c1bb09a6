/*
 * Checks that a file is either replaced whole or left as it was, by way of FileWriter,
 * WriteWholeFile and ReplaceWithFile. A FileWriter gathers its bytes in a temporary file in the
 * target's folder; Commit puts that file at the path, while Cancel or the writer's end drops it.
 * The first part runs this on a disk with a set room left, the rest in a fresh temporary folder
 * for each test. The tests read the target back and list the folder, where a leftover shows as an
 * extra name.
 */
#include "data/file_writer.h"
#include "data/program_log.h"
#include "support/fixture.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

using test::FullDiskKind;

// Each row's number lands after its line break, at the head of the next row, so the rows differ
// and a piece lost or written twice shows when the bytes are compared. The loop overshoots and the
// cut brings the text to the exact size; a size of 0 gives an empty array.
QByteArray FileRows(qsizetype size)
{
    QByteArray bytes;
    for (int row = 0; bytes.size() < size; ++row)
        bytes += "108\t2026/12/01\t1\t3\t佐藤　花子\t09:00\t17:00\t60\t7\r\n" + QByteArray::number(row);
    bytes.truncate(size);
    return bytes;
}

struct DiskCase {
    const char* name;
    qint64 free;         // bytes left on the disk
    qsizetype older;     // bytes of an older file of the same name (0: none)
    qsizetype size;      // bytes of the new file
    qsizetype piece;     // written in pieces of this size through the buffer (0: one write)
    bool fits;
};

// The long file is 262144 + 20000 = 282144 bytes: 278528 free bytes fall 3616 short, 294912 leave
// 12768 over. FullDiskOverOlderFile asks for fewer bytes than the older file holds, 300 against
// 397, and must still fail, since the older file keeps its room until the new one has taken its
// place.
const DiskCase kDiskCases[] = {
    // A few KB onto 4 KB free: the file does not fit, and no part of it
    // stands at the path as if it had been written.
    {"SmallFileOnto4KFree", 4096, 0, 7618, 0, false},
    // A full disk with an older file of the name: told, the older file whole.
    {"FullDiskOverOlderFile", 0, 397, 300, 0, false},
    {"FewKBOverOlderFileOnto4KFree", 4096, 397, 7618, 0, false},
    // A long file whose chunks fit but whose last piece does not.
    {"LongFileLastPieceDoesNotFit", 256 * 1024 + 16384, 0, 256 * 1024 + 20000, 1000, false},
    {"LongFileOverOlderFile", 256 * 1024 + 16384, 5000, 256 * 1024 + 20000, 1000, false},
    // What fits is written whole.
    {"SmallFileThatFits", 8192, 0, 7618, 0, true},
    {"LongFileThatFits", 256 * 1024 + 32768, 0, 256 * 1024 + 20000, 1000, true},
};

class FileWriterOnAFullDisk : public test::FullDiskTest<std::tuple<DiskCase, FullDiskKind>, 1024 * 1024> {};

TEST_P(FileWriterOnAFullDisk, TellsTheCauseAndLeavesTheOlderFileWhole)
{
    const auto& [c, kind] = GetParam();
    const QString name = u"shift.txt"_s;
    // OLD is as long as 108, so the older file keeps its size while its bytes differ from the new
    // one's.
    const QByteArray older = FileRows(c.older).replace("108", "OLD");
    if (c.older > 0) {
        ASSERT_TRUE(disk.Place(name, older));
    }
    // Filled only after the older file is placed, so that c.free is the room left for the new file
    // alone.
    ASSERT_TRUE(disk.Fill(c.free)) << "free: " << disk.FreeBytes();
    QFile::remove(ProgramLogPath());
    const QByteArray bytes = FileRows(c.size);
    Result<> written;
    disk.Hold([&] {
        FileWriter file(disk.PathOf(name), u"エクスポート"_s);
        if (c.piece == 0) {
            written = file.Write(bytes);
        } else {
            // A fresh Result<> has to count as success, or this loop would not start. The 282144
            // bytes go in as 282 pieces of 1000 and one of 144, and the first failed write ends
            // the loop.
            for (qsizetype at = 0; at < bytes.size() && written; at += c.piece) {
                file.Buffer().append(bytes.mid(at, c.piece));
                written = file.WriteIfFull();
            }
        }
        // Bytes still in the buffer after the last WriteIfFull go out with Commit, so a full disk
        // may first show here. After a failed write there is no Commit, and the temporary file
        // must go when the writer does.
        if (written)
            written = file.Commit();
    });
    if (c.fits) {
        ASSERT_TRUE(written) << written.error.toStdString();
        EXPECT_TRUE(test::FileBytes(disk.PathOf(name)) == bytes);
        EXPECT_EQ(disk.Names(), QStringList{name});
        return;
    }
    ASSERT_FALSE(written) << "a file that does not fit was told as written";
    EXPECT_TRUE(written.error.startsWith(u"ディスクの空き容量が足りないため、"_s)) << written.error.toStdString();
    if (c.older > 0) {
        EXPECT_TRUE(test::FileBytes(disk.PathOf(name)) == older) << "the older file was not left whole";
        EXPECT_EQ(disk.Names(), QStringList{name}) << "the temporary file was left behind";
    } else {
        EXPECT_TRUE(disk.Names().isEmpty()) << disk.Names().join(u" "_s).toStdString();
    }
    if (kind == FullDiskKind::Tmpfs) {
        // The system's own words are kept in the log, never on the screen.
        const QString log = QString::fromUtf8(test::FileBytes(ProgramLogPath()));
        EXPECT_TRUE(log.contains(u"[エクスポート]"_s) && log.contains(qt_error_string(ENOSPC))) << log.toStdString();
        EXPECT_FALSE(written.error.contains(qt_error_string(ENOSPC)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileWriterOnAFullDisk,
                         ::testing::Combine(::testing::ValuesIn(kDiskCases),
                                            ::testing::ValuesIn(test::kFullDiskKinds)),
                         test::FullDiskRowCaseName<DiskCase>);

class FileWriterTest : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return dir_.filePath(name); }
    // Hidden files are listed because the writer's temporary names begin with a dot; folders are
    // left out.
    QStringList Names() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
    QTemporaryDir dir_;
};

TEST_F(FileWriterTest, NothingStandsAtThePathUntilTheCommit)
{
    const QString path = PathOf(u"a.txt"_s);
    ASSERT_TRUE(test::FileBytes(path).isEmpty());
    {
        FileWriter file(path);
        ASSERT_TRUE(file.Write("first"));
        EXPECT_FALSE(QFile::exists(path));
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(file.Written(), 5);
    }
    EXPECT_EQ(test::FileBytes(path), "first");
    EXPECT_EQ(Names(), QStringList{u"a.txt"_s});
}

TEST_F(FileWriterTest, LeftWithoutACommitTheOlderFileStaysAndNothingIsLeft)
{
    const QString path = PathOf(u"a.txt"_s);
    ASSERT_TRUE(WriteWholeFile(path, "older"));
    {
        FileWriter file(path);
        ASSERT_TRUE(file.Write("newer, never committed"));
        // The older file and the temporary one beside it. Sharing a folder keeps both on one file
        // system, which a rename needs.
        EXPECT_EQ(Names().size(), 2);
    }
    EXPECT_EQ(test::FileBytes(path), "older");
    EXPECT_EQ(Names(), QStringList{u"a.txt"_s});
    FileWriter cancelled(path);
    ASSERT_TRUE(cancelled.Write("newer"));
    cancelled.Cancel();
    // Cancel is final: a Commit after it fails. The writer is still alive when the folder is
    // listed below, so the temporary file must go without waiting for the destructor.
    EXPECT_FALSE(cancelled.Commit());
    EXPECT_EQ(test::FileBytes(path), "older");
    EXPECT_EQ(Names(), QStringList{u"a.txt"_s});
}

TEST_F(FileWriterTest, AnEmptyFileIsAFile)
{
    const QString path = PathOf(u"empty.txt"_s);
    ASSERT_TRUE(WriteWholeFile(path, "older"));
    FileWriter file(path);
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

struct WriterPlaceCase {
    const char* name;
    const char* path;       // under the case's folder
    const char* cause;      // how the failure begins
};

class FileWriterPlaces : public FileWriterTest, public ::testing::WithParamInterface<WriterPlaceCase> {};

TEST_P(FileWriterPlaces, ThatTakeNoFileAreToldAndGetNothing)
{
    QDir(dir_.path()).mkpath(u"folder.txt"_s);
    const QString path = PathOf(QString::fromUtf8(GetParam().path));
    const Result<> written = WriteWholeFile(path, "bytes");
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error.startsWith(QString::fromUtf8(GetParam().cause))) << written.error.toStdString();
    // folder.txt stands in both cases, but Names lists files only, so any name here would be a
    // temporary file left behind.
    EXPECT_EQ(Names(), QStringList{}) << Names().join(u" "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, FileWriterPlaces,
                         ::testing::Values(WriterPlaceCase{"MissingFolder", "gone/a.txt", "保存先のフォルダーが見つかりません。"},
                                           // The cause's words are the failure text's own; the
                                           // place is never written over.
                                           WriterPlaceCase{"AFolderOfThatName", "folder.txt", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileWriterTest, AReadOnlyFolderIsToldAsSuch)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the administrator writes into any folder";
    }
    QDir(dir_.path()).mkpath(u"locked"_s);
    QFile::setPermissions(PathOf(u"locked"_s), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const Result<> written = WriteWholeFile(PathOf(u"locked/a.txt"_s), "bytes");
    // Write permission comes back before the assertions: a failed ASSERT leaves the test at once,
    // and a file inside a locked folder could not be deleted along with the temporary folder.
    QFile::setPermissions(PathOf(u"locked"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error.startsWith(u"ファイルまたはそのフォルダーが読み取り専用のため、"_s)) << written.error.toStdString();
}

TEST_F(FileWriterTest, AReplacedFileKeepsItsPermissionsAndANewOneGetsTheUsers)
{
    const QString kept = PathOf(u"kept.txt"_s);
    ASSERT_TRUE(WriteWholeFile(kept, "older"));
    ASSERT_TRUE(QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(WriteWholeFile(kept, "newer"));
    // The mask drops the owner digit of Qt's flags (0x6000 here) and keeps user, group and other:
    // 0x0600, so neither the group nor others gained access.
    EXPECT_EQ(QFile::permissions(kept) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);

    // The umask belongs to the whole process, so it is put back straight after the write. With
    // 022, the usual 0666 of a new file becomes 0644.
    const mode_t mask = ::umask(022);
    const QString fresh = PathOf(u"fresh.txt"_s);
    ASSERT_TRUE(WriteWholeFile(fresh, "new"));
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    FileWriter shortcut(PathOf(u"run.desktop"_s));
    shortcut.SetPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadOther | QFileDevice::ExeOther);
    ASSERT_TRUE(shortcut.Write("[Desktop Entry]\n"));
    ASSERT_TRUE(shortcut.Commit());
    ASSERT_EQ(::stat(QFile::encodeName(PathOf(u"run.desktop"_s)).constData(), &st), 0);
    // 4+2+1 for the owner, 0 for the group, 4+1 for others: the bits asked for, with the group's
    // gap left as it is.
    EXPECT_EQ(st.st_mode & 0777, 0705u);
}

TEST_F(FileWriterTest, ALinkIsFollowedAndStaysALink)
{
    const QString target = PathOf(u"real.txt"_s);
    const QString link = PathOf(u"link.txt"_s);
    ASSERT_TRUE(WriteWholeFile(target, "older"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(WriteWholeFile(link, "newer"));
    // A rename onto the link's own path would turn the link into a plain file, so the writer has
    // to find the target first.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::FileBytes(target), "newer");
}

// A whole file made by another writer takes the older one's place in one
// rename, with the older file's permissions; a link is followed.
TEST_F(FileWriterTest, AFinishedFileReplacesTheOlderOneWithItsPermissions)
{
    const QString target = PathOf(u"本体.qrd"_s);
    const QString made = PathOf(u".本体.new.qrd"_s);
    ASSERT_TRUE(WriteWholeFile(target, "older"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    ASSERT_TRUE(WriteWholeFile(made, "newer"));
    // The two modes must differ for the check below to tell them apart: 0600 at the end shows that
    // the target's mode was carried over to the made file.
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0644), 0);
    const Result<> replaced = ReplaceWithFile(made, target);
    ASSERT_TRUE(replaced) << replaced.error.toStdString();
    EXPECT_EQ(test::FileBytes(target), "newer");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The made file was moved, not copied: its name is gone, which is why it is written again
    // before the next replacement.
    EXPECT_EQ(Names(), QStringList{u"本体.qrd"_s});

    const QString link = PathOf(u"link.qrd"_s);
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(WriteWholeFile(made, "newest"));
    ASSERT_TRUE(ReplaceWithFile(made, link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::FileBytes(target), "newest");
}

// What cannot be put in place is told in Japanese; the older file and the
// made one both stay as they were, for the caller to remove the made one.
TEST_F(FileWriterTest, AFileThatCannotReplaceTheTargetLeavesBothAsTheyWere)
{
    const QString made = PathOf(u"made.qrd"_s);
    ASSERT_TRUE(WriteWholeFile(made, "newer"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(u"フォルダー.qrd"_s));
    const Result<> onFolder = ReplaceWithFile(made, PathOf(u"フォルダー.qrd"_s));
    EXPECT_FALSE(onFolder);
    EXPECT_FALSE(onFolder.error.isEmpty());
    EXPECT_FALSE(onFolder.error.contains(qt_error_string(EISDIR))) << onFolder.error.toStdString();
    EXPECT_TRUE(QFileInfo(PathOf(u"フォルダー.qrd"_s)).isDir());
    EXPECT_EQ(test::FileBytes(made), "newer");

    const QString target = PathOf(u"本体.qrd"_s);
    ASSERT_TRUE(WriteWholeFile(target, "older"));
    // A source that is not there must fail without the target being touched.
    const Result<> missing = ReplaceWithFile(PathOf(u"gone.qrd"_s), target);
    EXPECT_FALSE(missing);
    EXPECT_EQ(test::FileBytes(target), "older");
}

}  // namespace
}  // namespace divez
