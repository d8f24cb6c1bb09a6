// The import's column mapping saved into a user folder on a full disk: told
// with its cause, and the mapping saved before stays as it was.

#include "core/transfer/column_mapping.h"
#include "data/paths.h"
#include "support/fixture.h"
#include "support/full_disk.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

class ColumnMappingOnAFullDisk : public test::FullDiskTest<> {};

TEST_P(ColumnMappingOnAFullDisk, IsToldAndKeepsTheOlderMapping)
{
    const QByteArray userFolder = qgetenv("DIVEZ_USER_DIR");
    qputenv("DIVEZ_USER_DIR", QFile::encodeName(disk.Folder()));
    ColumnMapping mapping(MappingSize(MappingKind::Shift), MappingEntry{u"日付"_s, 1});
    ASSERT_TRUE(SaveColumnMapping(MappingKind::Shift, mapping));
    const QString path = MappingFilePath(MappingKind::Shift);
    const QByteArray older = test::FileBytes(path);
    ASSERT_TRUE(disk.Fill(0));
    mapping[0] = {u"勤務日"_s, 2};
    Result<> saved;
    disk.Hold([&] { saved = SaveColumnMapping(MappingKind::Shift, mapping); });
    qputenv("DIVEZ_USER_DIR", userFolder);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error.startsWith(MappingFileName(MappingKind::Shift) +
                                       u" を書き込めませんでした。\nディスクの空き容量が足りないため、"_s))
        << saved.error.toStdString();
    EXPECT_FALSE(older.isEmpty());
    EXPECT_EQ(test::FileBytes(path), older);
}

INSTANTIATE_TEST_SUITE_P(Disks, ColumnMappingOnAFullDisk,
                         ::testing::ValuesIn(test::kFullDiskKinds), test::FullDiskCaseName);

}  // namespace
}  // namespace divez
