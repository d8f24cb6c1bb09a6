// The save question every exported or printed file goes through: the name,
// the ending, and the question before an existing file is replaced.
#include "ui/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// One pass through the save question. Names are relative to the fixture's temporary folder, and
// messages is the exact list of texts expected, so an empty list means nothing may be asked.
struct SaveCase {
    const char* name;
    const char16_t* chosen;   // what the file dialog returns; empty: cancelled
    bool exists;              // a file of the final name is there already
    QMessageBox::StandardButton answer;
    const char16_t* result;   // the name handed back; empty: nothing to write
    QStringList messages;
};

// Stands in for the file dialog and the message box: both handlers answer from the case and record
// what they were asked.
class SaveFileTest : public ::testing::TestWithParam<SaveCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousFiles = SetFileHandler([this](QWidget*, const FileRequest& r) {
            requests << r;
            const QString chosen = QString::fromUtf16(GetParam().chosen);
            // An empty name must stay empty to mean cancelled; dir.filePath would turn it into the
            // folder's own path.
            return chosen.isEmpty() ? QString() : dir.filePath(chosen);
        });
        previousMessages = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages << r.text;
            // Only a request that offers No is a choice with something to lose, so only there is
            // the default checked.
            if (r.buttons & QMessageBox::No) {
                EXPECT_EQ(r.defaultButton, QMessageBox::No);  // Enter keeps the file
            }
            return GetParam().answer;
        });
    }
    void TearDown() override
    {
        // The handlers capture this fixture, so they must be gone before it is destroyed.
        SetFileHandler(previousFiles);
        SetMessageHandler(previousMessages);
    }

    QTemporaryDir dir;
    QList<FileRequest> requests;
    QStringList messages;
    FileHandler previousFiles;
    MessageHandler previousMessages;
};

TEST_P(SaveFileTest, AsksBeforeReplacing)
{
    const SaveCase& c = GetParam();
    const QString result = QString::fromUtf16(c.result);
    // The file on disk is list.pdf whatever the case chose. ExistingFileYes chooses "list", so the
    // question appears only if the ending is added before the look for an existing file.
    if (c.exists) {
        QFile f(dir.filePath(u"list.pdf"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Open is passed on purpose: the request that reaches the handler must say Save all the same.
    const QString path = AskSaveFileName(nullptr, {FileDialogMode::Open, u"PDF ファイルに印刷"_s, dir.path(),
                                                   u"PDF ファイル (*.pdf)"_s},
                                         u"pdf"_s);
    // An assertion, since requests[0] is read next; it also proves that the name is asked for
    // once, even after a No.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].mode, FileDialogMode::Save);  // always a save dialog
    EXPECT_EQ(path, result.isEmpty() ? QString() : dir.filePath(result));
    EXPECT_EQ(messages, c.messages);
    if (c.exists) {
        QFile f(dir.filePath(u"list.pdf"_s));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "old");  // asking writes nothing
    }
}

// Compared whole, line break included, so a change of wording has to be made here too.
const QString kQuestion = u"指定した名前のファイルが存在します。\n上書きしますか？"_s;

// LIST.PDF shows that the ending is compared without regard to case; otherwise it would come back
// as LIST.PDF.pdf. Where no message is expected, the answer column is never used.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFileTest,
    ::testing::Values(SaveCase{"Cancelled", u"", false, QMessageBox::Yes, u"", {}},
                      SaveCase{"NewNameGetsItsEnding", u"list", false, QMessageBox::Yes, u"list.pdf", {}},
                      SaveCase{"EndingInCapitalsIsKept", u"LIST.PDF", false, QMessageBox::Yes, u"LIST.PDF", {}},
                      SaveCase{"ExistingFileNo", u"list.pdf", true, QMessageBox::No, u"", {kQuestion}},
                      SaveCase{"ExistingFileYes", u"list", true, QMessageBox::Yes, u"list.pdf", {kQuestion}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveFile, AFolderOfTheChosenNameIsToldAndNotReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.pdf"_s));
    const FileHandler previousFiles =
        SetFileHandler([&](QWidget*, const FileRequest&) { return dir.filePath(u"folder.pdf"_s); });
    QStringList messages;
    const MessageHandler previousMessages = SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        messages << r.text;
        // Yes to everything: were the folder offered for replacement, this answer would accept it
        // and a path would come back.
        return QMessageBox::Yes;
    });
    // An expectation and not an assertion, so that a failure still reaches the two lines that put
    // the handlers back; they refer to locals of this test.
    EXPECT_TRUE(AskSaveFileName(nullptr, {FileDialogMode::Save, {}, {}, {}}, u"pdf"_s).isEmpty());
    SetFileHandler(previousFiles);
    SetMessageHandler(previousMessages);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"フォルダ"_s));
    EXPECT_TRUE(QFileInfo(dir.filePath(u"folder.pdf"_s)).isDir());
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Where the file dialogs start: never the program's working directory.
struct StartCase {
    const char* name;
    QString asked;     // "<tmp>" stands for an existing folder
    QString expected;  // "<home>" for the home folder
};

class DialogStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(DialogStartTest, StartsInAnExistingFolderOrHome)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The placeholders are filled in at run time, because the temporary folder has no name until
    // the test makes it: "<tmp>/給与.pdf" becomes that file name inside dir.
    auto expand = [&dir](QString text) {
        return text.replace(u"<tmp>"_s, dir.path()).replace(u"<home>"_s, QDir::homePath());
    };
    FileRequest seen;
    const FileHandler previous = SetFileHandler([&seen](QWidget*, const FileRequest& r) {
        seen = r;
        // The empty name cancels the dialog; only the request that reached the handler matters
        // here.
        return QString();
    });
    AskFileName(nullptr, {FileDialogMode::Save, u"保存"_s, expand(GetParam().asked), {}});
    SetFileHandler(previous);
    EXPECT_EQ(seen.folder, expand(GetParam().expected));
}

// A missing folder is replaced by home while a proposed file name is kept:
// /nonexistent/gone/印刷.pdf becomes 印刷.pdf under home, but /nonexistent/gone/ has no name to keep
// and gives home alone. An existing folder passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Folders, DialogStartTest,
    ::testing::Values(StartCase{"Empty", u""_s, u"<home>"_s},
                      StartCase{"RelativeProposal", u"シフト表.csv"_s, u"<home>/シフト表.csv"_s},
                      StartCase{"VanishedFolder", u"/nonexistent/gone/"_s, u"<home>"_s},
                      StartCase{"VanishedFolderProposal", u"/nonexistent/gone/印刷.pdf"_s,
                                u"<home>/印刷.pdf"_s},
                      StartCase{"ExistingFolder", u"<tmp>"_s, u"<tmp>"_s},
                      StartCase{"ProposalInExistingFolder", u"<tmp>/給与.pdf"_s, u"<tmp>/給与.pdf"_s}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
