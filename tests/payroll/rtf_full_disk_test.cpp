// A slip template saved onto a full disk: told with its cause, and the older
// template of that name stays as it was.

#include "core/payroll/rtf_document.h"
#include "support/fixture.h"
#include "support/full_disk.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

class RtfOnAFullDisk : public test::FullDiskTest<> {};

TEST_P(RtfOnAFullDisk, IsToldAndKeepsTheOlderFile)
{
    const QByteArray older = "{\\rtf1 older}";
    ASSERT_TRUE(disk.Place(u"body.rtf"_s, older));
    ASSERT_TRUE(disk.Fill(0));
    QTextDocument doc;
    QTextCursor(&doc).insertText(u"宛名"_s);
    Result<> saved;
    disk.Hold([&] { saved = SaveRtfFile(disk.PathOf(u"body.rtf"_s), doc); });
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error.startsWith(u"ファイル「body.rtf」に書き込めませんでした。\nディスクの空き容量が足りないため、"_s))
        << saved.error.toStdString();
    EXPECT_EQ(test::FileBytes(disk.PathOf(u"body.rtf"_s)), older);
    EXPECT_EQ(disk.Names(), QStringList{u"body.rtf"_s});
}

INSTANTIATE_TEST_SUITE_P(Disks, RtfOnAFullDisk,
                         ::testing::ValuesIn(test::kFullDiskKinds), test::FullDiskCaseName);

}  // namespace
}  // namespace divez
