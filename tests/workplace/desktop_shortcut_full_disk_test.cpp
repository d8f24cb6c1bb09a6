// A desktop shortcut written onto a full disk: the failure carries its
// cause, and an older shortcut of that name stays as it was; one that fits
// is executable.

#include "support/fixture.h"
#include "support/full_disk.h"
#include "workplace/companions.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// The fixture comes from the shared full-disk harness, and each test body runs once per disk kind
// named in the instantiation below.
class DesktopShortcutOnAFullDisk : public test::FullDiskTest<> {};

TEST_P(DesktopShortcutOnAFullDisk, FailsWithItsCauseAndKeepsTheOlderShortcut)
{
    // The write adds .desktop to the shortcut name itself, so the older file has to carry the full
    // name to stand where the new one will go.
    const QString name = TimeCardShortcutName() + u".desktop"_s;
    const QByteArray older = "[Desktop Entry]\nType=Application\nName=old\n";
    ASSERT_TRUE(disk.Place(name, older));
    ASSERT_TRUE(disk.Fill(0));
    ShortcutOutcome outcome;
    disk.Hold([&] { outcome = WriteDesktopShortcut(disk.Folder(), TimeCardShortcutName(), u"/opt/divez/Stampora"_s); });
    EXPECT_EQ(outcome.status, ShortcutStatus::WriteFailed);
    EXPECT_TRUE(outcome.cause.startsWith(u"ディスクの空き容量が足りないため、"_s)) << outcome.cause.toStdString();
    EXPECT_EQ(test::FileBytes(disk.PathOf(name)), older);
    // The listing must be the older shortcut and nothing else, so a temporary file left behind by
    // the failed write also fails the test.
    EXPECT_EQ(disk.Names(), QStringList{name});
}

INSTANTIATE_TEST_SUITE_P(Disks, DesktopShortcutOnAFullDisk,
                         ::testing::ValuesIn(test::kFullDiskKinds), test::FullDiskCaseName);

TEST(DesktopShortcutWrite, ReplacesTheOlderOneWithAnExecutableEntry)
{
    QTemporaryDir desktop;
    const QString path = DesktopShortcutPath(desktop.path(), TodaysShiftShortcutName());
    {
        // The inner block closes the file, which puts its bytes on disk before the shortcut is
        // written over it.
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("old");
    }
    const ShortcutOutcome outcome = WriteDesktopShortcut(desktop.path(), TodaysShiftShortcutName(), u"/opt/divez/Dailora"_s);
    ASSERT_EQ(outcome.status, ShortcutStatus::Written) << outcome.cause.toStdString();
    EXPECT_TRUE(outcome.cause.isEmpty());
    EXPECT_TRUE(test::FileBytes(path).startsWith("[Desktop Entry]\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits. The older file was created without execute bits, so 0755
    // cannot have been carried over from it.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

}  // namespace
}  // namespace divez
