// The whole-file copies (the backup, 名前を付けて保存) onto a disk that is
// full, over an older copy of that name: refused with the cause the user can
// act on, the older copy byte for byte as it was and nothing else left; with
// room the copy replaces the older one whole.
#include "workplace/file_trouble.h"
#include "workplace/workplace_file.h"
#include "support/fixture.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>

#include "data/storage_failure.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

struct CopyRoad {
    const char* name;
    bool saveAs;  // else the backup
};

FileOpResult CopyBy(const CopyRoad& road, const test::FileWorkplace& w, const QString& target)
{
    return road.saveAs ? SaveAsCopy(w.db(), w.path(), target) : MakeBackupCopy(w.db(), target);
}

const QByteArray kOlderCopyBytes = "an older copy of the workplace";

const CopyRoad kCopyRoads[] = {{"Backup", false}, {"SaveAs", true}};

class WholeCopyOnAFullDisk
    : public test::FullDiskTest<std::tuple<CopyRoad, test::FullDiskKind>, 256 * 1024> {};

TEST_P(WholeCopyOnAFullDisk, IsRefusedWithItsCauseAndKeepsTheOlderCopy)
{
    const CopyRoad& road = std::get<0>(GetParam());
    test::FileWorkplace w(true);
    const QString target = disk.PathOf(u"copy.qrd"_s);
    ASSERT_TRUE(disk.Place(u"copy.qrd"_s, kOlderCopyBytes));
    ASSERT_TRUE(disk.Fill(8192)) << "free: " << disk.FreeBytes();
    FileOpResult copied = FileOpResult::Ok();
    disk.Hold([&] { copied = CopyBy(road, w, target); });
    ASSERT_FALSE(copied.ok());
    const QString cause = CopyFailureCause(copied.error, target);
    EXPECT_TRUE(cause.startsWith(u"ディスクの空き容量が足りないため、"_s)) << copied.error.toStdString() << "\n"
                                                                             << cause.toStdString();
    EXPECT_EQ(test::FileBytes(target), kOlderCopyBytes);
    EXPECT_EQ(disk.Names(), QStringList{u"copy.qrd"_s});
}

INSTANTIATE_TEST_SUITE_P(Disks, WholeCopyOnAFullDisk,
                         ::testing::Combine(::testing::ValuesIn(kCopyRoads), ::testing::ValuesIn(test::kFullDiskKinds)),
                         test::FullDiskRowCaseName<CopyRoad>);

// データベースの最適化 of a workplace on a full disk: refused with the cause,
// the file byte for byte as it was, no work file left.
class CompactionOnAFullDisk : public test::FullDiskTest<test::FullDiskKind, 512 * 1024> {};

TEST_P(CompactionOnAFullDisk, IsRefusedWithItsCauseAndKeepsTheFile)
{
    test::FileWorkplace w(true);
    const QByteArray bytes = test::FileBytes(w.path());
    ASSERT_TRUE(disk.Place(u"work.qrd"_s, bytes));
    ASSERT_TRUE(disk.Fill(8192)) << "free: " << disk.FreeBytes();
    const QString path = disk.PathOf(u"work.qrd"_s);
    FileOpResult compacted = FileOpResult::Ok();
    disk.Hold([&] { compacted = CompactWorkplaceFile(path); });
    ASSERT_FALSE(compacted.ok());
    const QString cause = CopyFailureCause(compacted.error, path);
    EXPECT_TRUE(cause.startsWith(u"ディスクの空き容量が足りないため、"_s)) << compacted.error.toStdString();
    EXPECT_EQ(test::FileBytes(path), bytes);
    EXPECT_EQ(disk.Names(), QStringList{u"work.qrd"_s});
}

INSTANTIATE_TEST_SUITE_P(Disks, CompactionOnAFullDisk, ::testing::ValuesIn(test::kFullDiskKinds),
                         test::FullDiskCaseName);

class WholeCopyWithRoom : public ::testing::TestWithParam<CopyRoad> {};

// An older copy of the name, to be replaced.
void WriteOlderCopy(const QString& target)
{
    QFile older(target);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    ASSERT_EQ(older.write(kOlderCopyBytes), kOlderCopyBytes.size());
}

TEST_P(WholeCopyWithRoom, ReplacesTheOlderCopyWhole)
{
    test::FileWorkplace w(true);
    const QString target = w.folder() + u"/copy.qrd"_s;
    ASSERT_NO_FATAL_FAILURE(WriteOlderCopy(target));
    const FileOpResult copied = CopyBy(GetParam(), w, target);
    ASSERT_TRUE(copied.ok()) << copied.error.toStdString();
    EXPECT_TRUE(test::FileBytes(target).startsWith(QByteArray("SQLite format 3\0", 16)));
    EXPECT_FALSE(QFile::exists(target + u".copying"_s));
}

// An older copy the user made read-only is not replaced: refused as such.
TEST_P(WholeCopyWithRoom, AReadOnlyOlderCopyIsRefusedAsSuch)
{
    test::FileWorkplace w(true);
    const QString target = w.folder() + u"/copy.qrd"_s;
    ASSERT_NO_FATAL_FAILURE(WriteOlderCopy(target));
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const FileOpResult copied = CopyBy(GetParam(), w, target);
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_FALSE(copied.ok());
    EXPECT_TRUE(CopyFailureCause(copied.error, target).startsWith(u"ファイルまたはそのフォルダーが読み取り専用のため、"_s))
        << copied.error.toStdString();
    EXPECT_EQ(test::FileBytes(target), kOlderCopyBytes);
    EXPECT_FALSE(QFile::exists(target + u".copying"_s));
}

// An older copy made immutable refuses the rename that would replace it:
// the system's reason is the cause, with the file named, and no advice
// about another file.
TEST_P(WholeCopyWithRoom, AnImmutableOlderCopyIsRefusedWithTheSystemsReason)
{
    test::FileWorkplace w(true);
    const QString target = w.folder() + u"/Backup.qrd"_s;
    ASSERT_NO_FATAL_FAILURE(WriteOlderCopy(target));
    if (!test::SetImmutable(target, true))
        GTEST_SKIP() << "no immutable files here";
    const FileOpResult copied = CopyBy(GetParam(), w, target);
    test::SetImmutable(target, false);
    ASSERT_FALSE(copied.ok());
    const QString cause = CopyFailureCause(copied.error, target);
    EXPECT_FALSE(cause.isEmpty()) << copied.error.toStdString();
    EXPECT_NE(StorageCauseIn(cause), StorageCause::None) << cause.toStdString();
    EXPECT_TRUE(cause.contains(QDir::toNativeSeparators(target))) << cause.toStdString();
    EXPECT_FALSE(cause.contains(u".ldb"_s)) << cause.toStdString();
    EXPECT_EQ(test::FileBytes(target), kOlderCopyBytes);
    EXPECT_FALSE(QFile::exists(target + u".copying"_s));
}

INSTANTIATE_TEST_SUITE_P(Roads, WholeCopyWithRoom, ::testing::ValuesIn(kCopyRoads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
