// What the programs find wrong with a file that does not open: each kind of
// bad file is named by its cause, in Japanese, and looking never changes it.
#include "workplace/file_trouble.h"

#include "data/database.h"
#include "data/storage_failure.h"
#include "workplace/workplace_connect.h"
#include "support/bad_files.h"
#include "support/fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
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

// A workplace a newer program wrote: told as such when it cannot be read,
// and, for a program that must write, when it can only be read.
TEST(FileTroubleCauseTest, ANewerProgramsFileIsToldAsANewerFormat)
{
    test::TempWorkplace sound{true};
    QTemporaryDir dir;
    const auto withVersions = [&](char write, char read) {
        const QString path = dir.filePath(QStringLiteral("v%1%2.qrd").arg(int(write)).arg(int(read)));
        EXPECT_TRUE(QFile::copy(sound.path(), path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(18));
        const char bytes[2] = {write, read};
        EXPECT_EQ(f.write(bytes, 2), 2);
        return path;
    };
    const QString unreadable = withVersions(3, 3);
    EXPECT_EQ(ClassifyFileTrouble(unreadable).kind, FileTrouble::NewerFormat);
    const QString line = OpenFailureCause(unreadable, QStringLiteral("file is not a database"));
    EXPECT_TRUE(line.contains(QStringLiteral("新しい形式のデータベース"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("新しい版のプログラムで開いてください"))) << line.toStdString();

    const QString readOnly = withVersions(3, 1);
    EXPECT_EQ(ClassifyFileTrouble(readOnly).kind, FileTrouble::None);
    EXPECT_EQ(ClassifyFileTrouble(readOnly, /*needsWrite=*/true).kind, FileTrouble::NewerWriter);
    const QString writeLine = FileTroubleText(ClassifyFileTrouble(readOnly, true));
    EXPECT_TRUE(writeLine.contains(QStringLiteral("書き込めません"))) << writeLine.toStdString();
    EXPECT_FALSE(writeLine.contains(QStringLiteral("書き込み権限"))) << writeLine.toStdString();
}

// The first line of a failed open asks to check the file name only where
// the cause under it is about which file it is.
struct HeadingCase {
    const char* cause;
    bool keepsNameAdvice;
};

class OpenFailureHeadingTest : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(OpenFailureHeadingTest, FitsTheAdviceUnderIt)
{
    const QString heading = QStringLiteral("データベースの接続に失敗しました。ファイル名を変更してください。");
    const QString shown = OpenFailureHeading(heading, QString::fromUtf8(GetParam().cause));
    EXPECT_EQ(shown, GetParam().keepsNameAdvice ? heading : QStringLiteral("データベースの接続に失敗しました。"));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, OpenFailureHeadingTest,
    ::testing::Values(
        HeadingCase{"このファイルはデータベースではありません（中身が別の形式のデータです）。", true},
        HeadingCase{"このファイルは別のプログラムのデータベースです（このシステムのテーブルがありません）。", true},
        HeadingCase{"ファイルが見つかりません（移動または削除された可能性があります）。", true},
        HeadingCase{"ファイルを読み取れません（フォルダーであるか、読み取る権限がありません）。", true},
        HeadingCase{"ファイルが空です（0 バイト）。保存やコピーが最後まで終わらなかった可能性があります。", true},
        HeadingCase{"ファイルの内容を読み込めませんでした。", true},
        HeadingCase{"", true},
        HeadingCase{"古い形式のファイルです（次のテーブルがありません: 担当）。メインプログラムの「データベースの修復(R)」を行なってください。", false},
        HeadingCase{"\nファイルが破損しています。\n/x/店.qrd\n\n正常だったときのバックアップファイルはありません。", false},
        HeadingCase{"ファイルが途中で切れています（中身が足りません）。コピーや保存が最後まで終わらなかった可能性があります。", false},
        HeadingCase{"他のプログラムがこのファイルに書き込み中です。しばらく待ってから、もう一度開いてください。", false},
        HeadingCase{"このファイルは、このプログラムより新しい形式のデータベースです（新しい版のプログラムで書き込まれています）。"
                    "このプログラムでは開けません。新しい版のプログラムで開いてください。", false}));

// A repair of a file it cannot read at all says what the file is, and
// neither advises the repair that just failed nor names a copy never made.
TEST(RepairFailureCauseTest, AFileThatIsNoDatabaseIsToldWithoutTheRepairsOwnAdvice)
{
    QTemporaryDir dir;
    const QString bogus = dir.filePath(QStringLiteral("bogus.qrd"));
    {
        QFile f(bogus);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    const QString copy = dir.filePath(QStringLiteral("bogus-backup.qrd"));
    const QString error = QStringLiteral("ファイルが破損しています（読み取れない部分があります）。"
                                         "メインプログラムの「データベースの修復(R)」を行なってください。");
    const QString cause = RepairFailureCause(bogus, error, copy, false);
    EXPECT_TRUE(cause.startsWith(QStringLiteral("このファイルはデータベースではありません"))) << cause.toStdString();
    EXPECT_FALSE(cause.contains(QStringLiteral("「データベースの修復(R)」を行なって"))) << cause.toStdString();
    EXPECT_FALSE(cause.contains(QStringLiteral("書き込み先"))) << cause.toStdString();

    // A sound workplace whose repair failed on the way: its cause without
    // the circle, the copy named only once it was written.
    test::TempWorkplace sound{true};
    const QString full = QStringLiteral("ディスクの空き容量が足りないため、ファイルに書き込めませんでした。"
                                        "ディスクの不要なファイルを削除して空き容量を増やしてから、もう一度実行してください。");
    EXPECT_EQ(RepairFailureCause(sound.path(), full, copy, false), full);
    EXPECT_TRUE(RepairFailureCause(sound.path(), full, copy, true).contains(QStringLiteral("（書き込み先: ")));
    EXPECT_EQ(RepairFailureCause(sound.path(), error, copy, false),
              QStringLiteral("ファイルが破損しています（読み取れない部分があります）。"));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A workplace whose recorded layout version is above the one this program
// writes was made by a newer program: it reads, is told as a newer
// program's file, and nothing of this program is written into it (SQLite
// alone would take the writes).
TEST(NewerLayoutTest, AHigherLayoutVersionOpensForReadingOnlyAndIsToldAsNewer)
{
    test::FileWorkplace wp{true};
    wp.Run(QStringLiteral("PRAGMA user_version = %1").arg(kWorkplaceLayoutVersion + 99));
    const QString connection = QStringLiteral("newer-layout");
    const CheckedOpen opened = OpenCheckedWorkplaceFile(wp.path(), connection, false);
    ASSERT_TRUE(opened.result) << opened.result.error.toStdString();
    const QByteArray before = test::FileDigest(wp.path());
    {
        const QSqlDatabase db = QSqlDatabase::database(connection, false);
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM 従業員情報")) && q.next());
        const DbResult written = Exec(db, QStringLiteral("DELETE FROM 出勤簿"));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error, NewerFormatText(NewerFormat::ReadOnly));
    }
    CloseWorkplaceFile(connection);
    EXPECT_EQ(test::FileDigest(wp.path()), before);
    EXPECT_EQ(NewerFormatOf(wp.path()), NewerFormat::ReadOnly);
    EXPECT_EQ(ClassifyFileTrouble(wp.path(), /*needsWrite=*/true).kind, FileTrouble::NewerWriter);
    // The version this program writes is no newer one.
    wp.Run(QStringLiteral("PRAGMA user_version = %1").arg(kWorkplaceLayoutVersion));
    EXPECT_EQ(NewerFormatOf(wp.path()), NewerFormat::None);
}

}  // namespace
}  // namespace divez
