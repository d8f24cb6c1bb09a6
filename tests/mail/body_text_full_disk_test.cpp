// A body text file saved onto a full disk: the user is told why, and an
// older file of that name stays as it was.

#include "mail/body_text_file.h"
#include "support/fixture.h"
#include "support/full_disk.h"
#include "ui/messages.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

class BodyTextOnAFullDisk : public test::FullDiskTest<> {};

TEST_P(BodyTextOnAFullDisk, IsToldAndKeepsTheOlderFile)
{
    const QString path = disk.PathOf(u"body.txt"_s);
    ASSERT_TRUE(disk.Place(u"body.txt"_s, "older\r\nbody\r\n"));
    ASSERT_TRUE(disk.Fill(0));
    QStringList told;
    const MessageHandler previousMessage = SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        told << r.text;
        return QMessageBox::Yes;  // the replacement of the older file too
    });
    const FileHandler previousFile = SetFileHandler([&](QWidget*, const FileRequest&) { return path; });
    bool saved = true;
    disk.Hold([&] { saved = SaveBodyTextFile(nullptr, disk.Folder(), {u"件名"_s, u"本文\n"_s}); });
    SetMessageHandler(previousMessage);
    SetFileHandler(previousFile);
    EXPECT_FALSE(saved);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().startsWith(u"「"_s + path + u"」に保存できませんでした。\nディスクの空き容量が足りないため、"_s))
        << told.last().toStdString();
    EXPECT_EQ(test::FileBytes(path), QByteArray("older\r\nbody\r\n"));
    EXPECT_EQ(disk.Names(), QStringList{u"body.txt"_s});
}

INSTANTIATE_TEST_SUITE_P(Disks, BodyTextOnAFullDisk,
                         ::testing::ValuesIn(test::kFullDiskKinds), test::FullDiskCaseName);

}  // namespace
}  // namespace divez
