// The access rights of every file the programs make beside a workplace file:
// the owner's alone from the first byte, whatever the umask, and a copy never
// readable by more users than its original.
#include "workplace/workplace_file.h"

#include "data/database.h"
#include "workplace/file_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace divez {
namespace {

// Gives the permission bits, set-id and sticky bits included, or -1 when the file cannot be
// examined. No expected mode is negative, so a missing file fails the comparison.
int Mode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// The process's umask for the length of one case.
class UmaskScope {
public:
    // umask sets the new mask and returns the old one in a single call. The mask belongs to the
    // whole process, so without the destructor it would leak into later tests.
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t previous_;
};

// A connection of the test's own on a file, closed with the scope.
class Connection {
public:
    // Qt keeps connections in a registry by name, so a fresh UUID lets several be open at once
    // without replacing one another. A failed open is only recorded in ok, which the test must
    // check.
    explicit Connection(const QString& path) : name_(QUuid::createUuid().toString())
    {
        ok = OpenWorkplaceFile(path, name_).ok;
    }
    ~Connection() { CloseWorkplaceFile(name_); }
    // The false asks Qt only to look the connection up, not to open it if it is closed.
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    bool ok = false;

private:
    QString name_;
};

struct UmaskCase {
    const char* label;
    mode_t mask;
};

// A plain 0666 creation would come out as 0600, 0644 and 0664 under these masks. Only the first
// gives the wanted mode by itself, so the other two show that the programs set it.
const UmaskCase kUmasks[] = {
    {"umask_077", 077},
    {"umask_022", 022},
    {"umask_002", 002},
};

class FileModesTest : public ::testing::TestWithParam<UmaskCase> {
protected:
    QString File(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

TEST_P(FileModesTest, NewFileSaveAsCopyBackupAndLockAreTheOwnersAlone)
{
    // Declared first and kept in a named variable, so the mask holds until the end of the body; an
    // unnamed temporary would restore it at once.
    const UmaskScope umask(GetParam().mask);
    const QString made = File("shop.qrd");
    ASSERT_TRUE(NewFileFromTemplate(made, {}).ok());
    EXPECT_EQ(Mode(made), 0600);

    WorkplaceFileLock lock;
    ASSERT_EQ(lock.AcquireShared(made, 0), WorkplaceFileLock::Outcome::Locked);
    EXPECT_EQ(Mode(WorkplaceFileLock::LockPathFor(made)), 0600);

    {
        Connection open(made);
        ASSERT_TRUE(open.ok);
        const QString copy = File("shop copy.qrd");
        ASSERT_TRUE(SaveAsCopy(open.db(), made, copy).ok());
        EXPECT_EQ(Mode(copy), 0600);
        const QString backup = File("Backup.qrd");
        ASSERT_TRUE(MakeBackupCopy(open.db(), backup).ok());
        EXPECT_EQ(Mode(backup), 0600);
    }
    // A folder of its own keeps this backup from landing on the Backup.qrd made above, whose 0600
    // could hide a wrong mode for a new file.
    const QString background = File("other/Backup.qrd");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("other")));
    ASSERT_TRUE(MakeBackupCopyOfFile(made, background).ok());
    EXPECT_EQ(Mode(background), 0600);

    // The connection closed with the block above and the shared lock goes here, so the compaction
    // runs on a file that the test no longer holds.
    lock.Release();
    ASSERT_TRUE(CompactWorkplaceFile(made).ok());
    EXPECT_EQ(Mode(made), 0600);
}

TEST_P(FileModesTest, ACopyIsNeverWiderThanItsOriginal)
{
    const UmaskScope umask(GetParam().mask);
    const QString original = File("private.qrd");
    ASSERT_TRUE(NewFileFromTemplate(original, {}).ok());
    // Files left readable by everybody, by an earlier version or by hand.
    const QString oldCopy = File("old copy.qrd");
    const QString oldBackup = File("Backup.qrd");
    for (const QString& wide : {oldCopy, oldBackup}) {
        ASSERT_TRUE(NewFileFromTemplate(wide, {}).ok());
        // Sets 0644 outright, so both targets start readable by everybody under each umask, 077
        // included.
        ASSERT_TRUE(QFile::setPermissions(wide, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    Connection open(original);
    ASSERT_TRUE(open.ok);
    ASSERT_TRUE(SaveAsCopy(open.db(), original, oldCopy).ok());
    // The target existed with 0644 and the original has 0600: a copy takes the narrower rights and
    // does not keep those of the file it replaces.
    EXPECT_EQ(Mode(oldCopy), 0600);
    ASSERT_TRUE(MakeBackupCopy(open.db(), oldBackup).ok());
    EXPECT_EQ(Mode(oldBackup), 0600);
}

TEST_P(FileModesTest, ReplacingAFileTheUserWidenedKeepsItsRights)
{
    const UmaskScope umask(GetParam().mask);
    const QString shared = File("shared.qrd");
    ASSERT_TRUE(NewFileFromTemplate(shared, {}).ok());
    const QFileDevice::Permissions group = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(shared, group));
    ASSERT_TRUE(NewFileFromTemplate(shared, {}).ok());  // overwritten on the user's word
    // Here the replaced file's own rights win. With umask 077 a freshly created file could not
    // have the group bits, so 0660 shows that they were put back.
    EXPECT_EQ(Mode(shared), 0660);
    ASSERT_TRUE(CompactWorkplaceFile(shared).ok());
    EXPECT_EQ(Mode(shared), 0660);
    WorkplaceFileLock lock;
    ASSERT_EQ(lock.AcquireShared(shared, 0), WorkplaceFileLock::Outcome::Locked);
    // The lock file follows its workplace file to 0660, so the group that may write the one can
    // also open the other.
    EXPECT_EQ(Mode(WorkplaceFileLock::LockPathFor(shared)), 0660);
}

TEST_P(FileModesTest, ThePrivateFileCopyIsTheOwnersAlone)
{
    const UmaskScope umask(GetParam().mask);
    const QString target = File("sample.qrd");
    ASSERT_TRUE(CopyPrivateFile(SamplePath(), target));
    EXPECT_EQ(Mode(target), 0600);
    EXPECT_FALSE(CopyPrivateFile(SamplePath(), target));  // never over an existing file
    EXPECT_FALSE(CopyPrivateFile(File("missing.qrd"), File("copy.qrd")));
    // A copy whose source is missing must fail without leaving an empty target behind.
    EXPECT_FALSE(QFileInfo::exists(File("copy.qrd")));
}

INSTANTIATE_TEST_SUITE_P(Umasks, FileModesTest, ::testing::ValuesIn(kUmasks),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
