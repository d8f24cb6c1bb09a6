// The main program started on a file that cannot be used (the file named on
// the command line, or the one it last used): the start-up failure text is
// kept and the next line names what is wrong with the file.
#include "data/database.h"
#include "shell/main_window.h"
#include "support/bad_files.h"
#include "support/fixture.h"
#include "ui/messages.h"

#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::BadFileKind;

struct StartCase {
    BadFileKind kind;
    const char* cause;  // the start of the second line
    // Whether the first line's advice to change the file name fits the
    // cause (a file that is no workplace), or only its first sentence stays
    // (the cause advises a repair, waiting, a whole copy).
    bool nameAdvice;
};

class BadFileStartTest : public ::testing::TestWithParam<StartCase> {
protected:
    void SetUp() override
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez")).clear();
        SetBusyBudgetMs(200);
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            texts << r.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageHandler(previous_);
        SetBusyBudgetMs(0);
    }
    QStringList texts;

private:
    MessageHandler previous_;
};

TEST_P(BadFileStartTest, StartingOnItNamesTheCause)
{
    test::TempWorkplace sound(true);
    test::BadFile bad(GetParam().kind, sound.path(), sound.folder() + QStringLiteral("/店.qrd"));
    ASSERT_TRUE(bad.ok());
    const QByteArray before = test::FileDigest(bad.path());
    {
        MainWindow window({bad.path()});
        EXPECT_FALSE(window.IsDatabaseOpen());
    }
    const QString head = GetParam().nameAdvice
                             ? QStringLiteral("データベースの接続に失敗しました。ファイル名を変更してください。\n")
                             : QStringLiteral("データベースの接続に失敗しました。\n");
    ASSERT_FALSE(texts.isEmpty());
    const QString& shown = texts.last();
    EXPECT_TRUE(shown.startsWith(head + QString::fromUtf8(GetParam().cause))) << shown.toStdString();
    static const QRegularExpression english(QStringLiteral("[A-Za-z][a-z]+ [a-z]{2,}"));
    EXPECT_FALSE(english.match(shown).hasMatch()) << shown.toStdString();
    bad.Release();
    EXPECT_EQ(test::FileDigest(bad.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, BadFileStartTest,
    ::testing::Values(StartCase{BadFileKind::Empty, "ファイルが空です", true},
                      StartCase{BadFileKind::Truncated, "ファイルが途中で切れています", false},
                      StartCase{BadFileKind::Random, "このファイルはデータベースではありません", true},
                      StartCase{BadFileKind::OtherSchema, "このファイルは別のプログラムのデータベースです", true},
                      StartCase{BadFileKind::OlderLayout, "古い形式のファイルです", false},
                      StartCase{BadFileKind::Locked, "他のプログラムがこのファイルに書き込み中です", false}),
    [](const ::testing::TestParamInfo<StartCase>& info) {
        return std::string(test::BadFileKindName(info.param.kind));
    });

TEST(BadFileStart, AMissingFileIsNamedAsMissing)
{
    QStringList texts;
    const MessageHandler previous = SetMessageHandler([&texts](QWidget*, const MessageRequest& r) {
        texts << r.text;
        return QMessageBox::Ok;
    });
    {
        MainWindow window({QStringLiteral("/nonexistent/x.qrd")});
    }
    SetMessageHandler(previous);
    EXPECT_EQ(texts, QStringList{QStringLiteral("データベースの接続に失敗しました。ファイル名を変更してください。\n"
                                                "ファイルが見つかりません（移動または削除された可能性があります）。")});
}

}  // namespace
}  // namespace divez
