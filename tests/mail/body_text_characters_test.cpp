// A body text file with a character CP932 cannot hold: the user is asked
// before saving; UTF-8 keeps it and reads back, CP932 changes only it.

#include "mail/body_text_file.h"
#include "support/fixture.h"
#include "ui/messages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

struct BodyCase {
    const char* name;
    QMessageBox::StandardButton answer;
    // True means SaveBodyTextFile must return true and leave a file; false means it must return
    // false and no file may exist at the path.
    bool written;
    // Ends with one line break more than turning \n into CRLF gives: the saved 𠮷野家〜\n reads back
    // with \r\n\r\n. Cancel leaves it empty, as that case returns before reading.
    QString bodyBack;  // the body read back
};

class BodyTextCharacters : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyTextCharacters, AreAskedAboutBeforeSaving)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"body.txt"_s);
    QStringList asked;
    const MessageHandler previousMessage = SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        asked << r.text;
        return GetParam().answer;
    });
    const FileHandler previousFile = SetFileHandler([&](QWidget*, const FileRequest&) { return path; });
    const bool saved = SaveBodyTextFile(nullptr, dir.path(), {u"件名"_s, u"𠮷野家〜\n"_s});
    // Both handlers capture locals by reference, so the old ones go back before the first ASSERT,
    // whose early return would leave them dangling.
    SetMessageHandler(previousMessage);
    SetFileHandler(previousFile);
    EXPECT_EQ(saved, GetParam().written);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(u"2行目「𠮷野家〜」：𠮷\n"_s)) << asked.first().toStdString();
    if (!GetParam().written) {
        EXPECT_FALSE(QFile::exists(path));
        return;
    }
    const BodyText back = ReadBodyTextBytes(test::FileBytes(path));
    EXPECT_EQ(back.subject, u"件名"_s);
    EXPECT_EQ(back.body, GetParam().bodyBack);
}

INSTANTIATE_TEST_SUITE_P(Answers, BodyTextCharacters,
                         ::testing::Values(BodyCase{"Utf8", QMessageBox::Yes, true, u"𠮷野家〜\r\n\r\n"_s},
                                           BodyCase{"Cp932", QMessageBox::No, true, u"?野家～\r\n\r\n"_s},
                                           BodyCase{"Cancel", QMessageBox::Cancel, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
