// What the programs find wrong with a file that does not open: each kind of
// bad file is named by its cause, in Japanese, and looking never changes it.
#include "workplace/file_trouble.h"

#include "data/database.h"
#include "support/bad_files.h"
#include "support/fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace divez {
namespace {

using test::BadFileKind;

struct TroubleCase {
    BadFileKind kind;
    FileTrouble expected;
    const char* words;  // what the line must say
};

class FileTroubleTest : public ::testing::TestWithParam<TroubleCase> {
protected:
    void SetUp() override { SetBusyBudgetMs(200); }
    void TearDown() override { SetBusyBudgetMs(0); }
    test::TempWorkplace sound{true};
};

TEST_P(FileTroubleTest, NamesTheCauseAndLeavesTheFileAsItWas)
{
    const TroubleCase& c = GetParam();
    if (c.kind == BadFileKind::ReadOnly && ::geteuid() == 0)
        GTEST_SKIP() << "file modes do not bind the superuser";
    test::BadFile bad(c.kind, sound.path(), sound.folder() + QStringLiteral("/bad.qrd"));
    ASSERT_TRUE(bad.ok());
    const QByteArray before = test::FileDigest(bad.path());
    const bool journal = QFile::exists(bad.path() + QStringLiteral("-journal"));

    const FileTroubleFinding finding = ClassifyFileTrouble(bad.path(), /*needsWrite=*/true);
    EXPECT_EQ(int(finding.kind), int(c.expected));
    const QString line = FileTroubleText(finding);
    EXPECT_TRUE(line.contains(QString::fromUtf8(c.words))) << line.toStdString();
    EXPECT_FALSE(test::HasDriverSentence(line)) << line.toStdString();
    EXPECT_EQ(OpenFailureCause(bad.path(), QStringLiteral("file is not a database"), true), line);

    EXPECT_EQ(test::FileDigest(bad.path()), before);
    EXPECT_EQ(QFile::exists(bad.path() + QStringLiteral("-journal")), journal);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, FileTroubleTest,
    ::testing::Values(TroubleCase{BadFileKind::Empty, FileTrouble::Empty, "ファイルが空です"},
                      TroubleCase{BadFileKind::Truncated, FileTrouble::Truncated, "途中で切れています"},
                      TroubleCase{BadFileKind::Random, FileTrouble::NotDatabase, "データベースではありません"},
                      TroubleCase{BadFileKind::OtherSchema, FileTrouble::OtherSchema, "別のプログラムのデータベース"},
                      TroubleCase{BadFileKind::OlderLayout, FileTrouble::OlderLayout, "古い形式のファイルです（次のテーブルがありません: 担当）"},
                      TroubleCase{BadFileKind::Damaged, FileTrouble::Damaged, "破損しています"},
                      TroubleCase{BadFileKind::Locked, FileTrouble::Busy, "書き込み中です"},
                      TroubleCase{BadFileKind::HotJournal, FileTrouble::HotJournal, "書き込みの途中です"},
                      TroubleCase{BadFileKind::ReadOnly, FileTrouble::ReadOnly, "読み取り専用"}),
    [](const ::testing::TestParamInfo<TroubleCase>& info) {
        return std::string(test::BadFileKindName(info.param.kind));
    });

TEST(FileTroubleCauseTest, ASoundFileLeavesTheProgramsOwnReasonOrAGeneralLine)
{
    test::TempWorkplace sound{true};
    EXPECT_EQ(ClassifyFileTrouble(sound.path()).kind, FileTrouble::None);
    EXPECT_EQ(OpenFailureCause(sound.path(), QStringLiteral("在職中の従業員が多すぎます。")),
              QStringLiteral("在職中の従業員が多すぎます。"));
    // SQLite's own English never reaches the user.
    EXPECT_EQ(OpenFailureCause(sound.path(), QStringLiteral("no such table: 給料支払者")),
              QStringLiteral("ファイルの内容を読み込めませんでした。"));
    EXPECT_EQ(ClassifyFileTrouble(sound.folder() + QStringLiteral("/none.qrd")).kind, FileTrouble::Missing);
    EXPECT_EQ(ClassifyFileTrouble(sound.folder()).kind, FileTrouble::NotReadable);
}

// A named pipe given as the workplace is told as what it is, without
// reading from it (which would wait for a writer forever).
TEST(FileTroubleCauseTest, ANamedPipeIsNoWorkplaceFile)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("p.qrd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const FileTroubleFinding finding = ClassifyFileTrouble(pipe);
    EXPECT_EQ(finding.kind, FileTrouble::NotAFile);
    EXPECT_EQ(OpenFailureCause(pipe, QString()),
              QStringLiteral("ワークプレースのファイルではありません（名前付きパイプや装置などの特殊なファイルです）。"
                             "ワークプレースのファイル（.qrd）を指定してください。"));
}

}  // namespace
}  // namespace divez
