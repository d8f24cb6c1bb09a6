// An Excel workbook written onto a full disk over an older workbook: told
// once, with the file and the cause under one heading; the older workbook
// stays byte for byte and no temporary file is left. With room the whole
// workbook replaces the older one and keeps its permissions.
#include "core/transfer/workbook.h"
#include "support/fixture.h"
#include "support/full_disk.h"
#include "transfer/export_widgets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

const QByteArray kOlderWorkbook = "PK older workbook";

QList<QVariantList> ManyRows()
{
    QList<QVariantList> rows;
    for (int i = 0; i < 2000; ++i)
        rows << QVariantList{i, u"従業員 %1 の長めの名前"_s.arg(i), u"2026/12/%1"_s.arg(1 + i % 28)};
    return rows;
}

class WorkbookOnAFullDisk : public test::FullDiskTest<> {};

TEST_P(WorkbookOnAFullDisk, IsToldUnderOneHeadingAndKeepsTheOlderWorkbook)
{
    const QString path = disk.PathOf(u"s.xlsx"_s);
    ASSERT_TRUE(disk.Place(u"s.xlsx"_s, kOlderWorkbook));
    ASSERT_TRUE(disk.Fill(0));
    Result<> written = Result<>::Ok();
    disk.Hold([&] { written = WriteWorkbook(path, {u"ID"_s, u"氏名"_s, u"日付"_s}, ManyRows()); });
    ASSERT_FALSE(written);
    const QString shown = NotWrittenText(written.error);
    EXPECT_TRUE(shown.startsWith(u"ファイルを作成できませんでした。\n"_s + path + u"\nディスクの空き容量が足りないため、"_s))
        << shown.toStdString();
    EXPECT_EQ(shown.count(u"できませんでした。"_s), 1) << shown.toStdString();
    EXPECT_EQ(test::FileBytes(path), kOlderWorkbook);
    EXPECT_EQ(disk.Names(), QStringList{u"s.xlsx"_s});
}

INSTANTIATE_TEST_SUITE_P(Disks, WorkbookOnAFullDisk, ::testing::ValuesIn(test::kFullDiskKinds),
                         test::FullDiskCaseName);

TEST(WorkbookWithRoom, ReplacesTheOlderWorkbookWholeAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.xlsx"_s);
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(kOlderWorkbook);
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const Result<> written = WriteWorkbook(path, {u"ID"_s, u"氏名"_s, u"日付"_s}, ManyRows());
    ASSERT_TRUE(written) << written.error.toStdString();
    const QByteArray bytes = test::FileBytes(path);
    EXPECT_TRUE(bytes.startsWith("PK\x03\x04"));
    EXPECT_GT(bytes.size(), 10000);
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"s.xlsx"_s});
}

}  // namespace
}  // namespace divez
