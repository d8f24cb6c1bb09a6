// An export that cannot be written says why in Japanese, in the sentences
// the workplace file's failures use, whatever words the system gave; the
// system's words go to the program log.

#include "core/transfer/table_file.h"
#include "core/transfer/workbook.h"
#include "data/program_log.h"
#include "data/storage_failure.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

bool HasLatinWords(const QString& text)
{
    static const QRegularExpression words(u"[A-Za-z]{3,}"_s);
    return text.contains(words);
}

struct SystemTextCase {
    const char* name;
    int code;  // the system's error behind the text
    StorageCause cause;
};

void PrintTo(const SystemTextCase& c, std::ostream* os) { *os << c.name; }

class FileFailureTextTest : public ::testing::TestWithParam<SystemTextCase> {};

// Qt's wording and the system's own both name their cause.
TEST_P(FileFailureTextTest, TheSystemsWordsBecomeTheirCause)
{
    const SystemTextCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shift.txt"_s);
    for (const QString& words : {qt_error_string(c.code), QString::fromLocal8Bit(std::strerror(c.code))}) {
        QFile::remove(ProgramLogPath());
        const QString shown = FileFailureText(path, words, u"エクスポート"_s);
        EXPECT_EQ(shown, StorageCauseText(c.cause)) << shown.toStdString();
        EXPECT_FALSE(HasLatinWords(shown)) << shown.toStdString();
        EXPECT_TRUE(QString::fromUtf8(test::FileBytes(ProgramLogPath())).contains(words));
    }
}

const SystemTextCase kSystemTexts[] = {
    {"ReadOnlyFileSystem", EROFS, StorageCause::ReadOnly},
    {"NoRight", EACCES, StorageCause::ReadOnly},
    {"DiskFull", ENOSPC, StorageCause::DiskFull},
    {"QuotaFull", EDQUOT, StorageCause::DiskFull},
    {"DiskFailing", EIO, StorageCause::IoError},
};

INSTANTIATE_TEST_SUITE_P(Causes, FileFailureTextTest, ::testing::ValuesIn(kSystemTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// The writers of the exports: a folder that is not there is told so, in
// Japanese, for the text files and the workbook alike.
TEST(ExportWriteFailure, AMissingFolderIsToldInJapanese)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(u"gone/shift.txt"_s);
    const Result<> written = WriteFileAtomically(text, "a\tb\r\n");
    ASSERT_FALSE(written.ok);
    EXPECT_TRUE(written.error.startsWith(u"ファイルを作成できませんでした。\n"_s + text + u"\n"_s)) << written.error.toStdString();
    EXPECT_TRUE(written.error.endsWith(u"保存先のフォルダーが見つかりません。保存先を確認してから、もう一度実行してください。"_s))
        << written.error.toStdString();
    EXPECT_FALSE(HasLatinWords(written.error.section(u'\n', -1))) << written.error.toStdString();

    const QString book = dir.filePath(u"gone/shift.xlsx"_s);
    const Result<> booked = WriteWorkbook(book, {u"氏名"_s}, {{u"山田"_s}});
    ASSERT_FALSE(booked.ok);
    EXPECT_TRUE(booked.error.startsWith(u"ファイルを作成できませんでした。\n"_s + book + u"\n"_s)) << booked.error.toStdString();
    EXPECT_TRUE(booked.error.endsWith(u"保存先のフォルダーが見つかりません。保存先を確認してから、もう一度実行してください。"_s))
        << booked.error.toStdString();
}

}  // namespace
}  // namespace divez
