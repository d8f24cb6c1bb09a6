// A file that cannot be used, opened by each of the three programs as a
// person does: the main program's open command, the time card at its start
// and at a stamp, the viewer when it is shown. Each keeps its own first line
// and names the cause on the next, in Japanese; none changes the file.
#include "app/app_driver.h"

#include "data/database.h"
#include "dailora/dailora_window.h"
#include "stampora/time_card_window.h"
#include "support/bad_files.h"
#include "workplace/settings.h"
#include "workplace/workplace_messages.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace divez {
namespace {

using test::BadFileKind;
using test::Find;

// What a program does with one kind: fails with the cause's words on the
// line after its own failure text, or opens the file (it can finish a
// half-done write, or reads what is readable) and, with `says`, tells so.
struct Reaction {
    bool opens = false;
    const char* says = nullptr;
};
Reaction Fails(const char* cause) { return {false, cause}; }
Reaction Opens(const char* says = nullptr) { return {true, says}; }

struct BadFileCase {
    BadFileKind kind;
    Reaction divez;
    Reaction stampora;
    Reaction dailora;
};

// The first line of the main program's and the viewer's failed open: its
// advice to check the file name stands where the file may be the wrong one
// (no workplace in it); where the cause advises otherwise (waiting, a
// repair, a whole copy) only its first sentence does.
const QString kConnectFailedFirst = QStringLiteral("データベースの接続に失敗しました。");
QString ConnectHead(BadFileKind kind)
{
    const bool nameAdvice = kind == BadFileKind::Empty || kind == BadFileKind::Random || kind == BadFileKind::OtherSchema;
    return nameAdvice ? kMsgConnectFailed : kConnectFailedFirst;
}

class BadFileOpenTest : public ::testing::TestWithParam<BadFileCase> {
protected:
    void SetUp() override
    {
        if (GetParam().kind == BadFileKind::ReadOnly && ::geteuid() == 0)
            GTEST_SKIP() << "file modes do not bind the superuser";
        // A held lock ends in its message without the user's half minute.
        SetBusyBudgetMs(300);
        bad = std::make_unique<test::BadFile>(GetParam().kind, app.workplace().path(),
                                              app.OutputPath(QStringLiteral("店の勤務.qrd")));
        ASSERT_TRUE(bad->ok());
        before = test::FileDigest(bad->path());
        app.ClearMessages();
    }
    void TearDown() override { SetBusyBudgetMs(0); }

    // The message that starts with `head`, or an empty string.
    QString MessageStartingWith(const QString& head) const
    {
        for (const test::ShownMessage& m : app.Messages()) {
            if (m.text.startsWith(head))
                return m.text;
        }
        return {};
    }
    bool AnyMessageSays(const char* words) const
    {
        for (const QString& text : app.MessageTexts()) {
            if (text.contains(QString::fromUtf8(words)))
                return true;
        }
        return false;
    }
    // An opened file: no failure text, and what it says when it says anything.
    void ExpectOpened(const QString& head, const Reaction& r)
    {
        EXPECT_TRUE(MessageStartingWith(head).isEmpty()) << Shown();
        if (r.says) {
            EXPECT_TRUE(AnyMessageSays(r.says)) << Shown();
        }
    }
    std::string Shown() const { return app.MessageTexts().join(QStringLiteral("\n---\n")).toStdString(); }

    void ExpectCause(const QString& text, const QString& head, const char* words)
    {
        ASSERT_FALSE(text.isEmpty()) << Shown();
        EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
        const QString cause = text.mid(head.size());
        ASSERT_TRUE(cause.startsWith(QLatin1Char('\n'))) << text.toStdString();
        EXPECT_TRUE(cause.contains(QString::fromUtf8(words))) << text.toStdString();
        EXPECT_FALSE(test::LooksEnglish(cause)) << text.toStdString();
    }

    test::AppDriver app;
    std::unique_ptr<test::BadFile> bad;
    QByteArray before;
};

TEST_P(BadFileOpenTest, MainProgramOpenNamesTheCause)
{
    const BadFileCase& c = GetParam();
    app.QueueFile(bad->path());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(app.FileRequests().size(), 1);
    const QString failure = MessageStartingWith(kConnectFailedFirst);
    if (c.divez.opens) {
        ExpectOpened(kConnectFailedFirst, c.divez);
        EXPECT_TRUE(app.window().IsDatabaseOpen());
    } else {
        ExpectCause(failure, ConnectHead(c.kind), c.divez.says);
        EXPECT_FALSE(app.window().IsDatabaseOpen());
    }
    bad->Release();
    EXPECT_EQ(test::FileDigest(bad->path()), before);
}

TEST_P(BadFileOpenTest, TimeCardNamesTheCauseAtStartAndAtAStamp)
{
    const BadFileCase& c = GetParam();
    SettingsStore shared;
    ASSERT_TRUE(shared.Write(keys::cdbFileName, bad->path()));
    shared.Sync();
    {
        TimeCardWindow card;
        card.show();
        card.StartUp();
        const QString head = QStringLiteral("データベースのファイルを開けませんでした。");
        if (c.stampora.opens) {
            ExpectOpened(head, c.stampora);
        } else {
            ExpectCause(MessageStartingWith(head), head, c.stampora.says);
            // A stamp says what is wrong with the file, not that nobody was chosen.
            app.ClearMessages();
            test::Click(Find<QPushButton>(&card, QStringLiteral("Command2")));
            // A file held by another program is tried again at the press.
            const QString stampHead = c.kind == BadFileKind::Locked
                                          ? head
                                          : QStringLiteral("データベースに接続されていないため、出勤を記録できません。");
            ExpectCause(MessageStartingWith(stampHead), stampHead, c.stampora.says);
            EXPECT_FALSE(app.MessageTexts().contains(QStringLiteral("従業員氏名が選択されていません。"))) << Shown();
        }
        card.hide();
    }
    bad->Release();
    EXPECT_EQ(test::FileDigest(bad->path()), before);
}

TEST_P(BadFileOpenTest, ViewerNamesTheCause)
{
    const BadFileCase& c = GetParam();
    {
        DailoraWindow viewer;
        viewer.UseWorkplaceFile(bad->path());
        viewer.show();
        QCoreApplication::processEvents();
        // A file being written is opened again for a while before the
        // viewer says why it could not.
        QDeadlineTimer deadline(20000);
        while (viewer.WaitingToOpen() && !deadline.hasExpired())
            QTest::qWait(20);
        EXPECT_FALSE(viewer.WaitingToOpen());
        if (c.dailora.opens)
            ExpectOpened(kConnectFailedFirst, c.dailora);
        else
            ExpectCause(MessageStartingWith(kConnectFailedFirst), ConnectHead(c.kind), c.dailora.says);
        viewer.hide();
    }
    bad->Release();
    EXPECT_EQ(test::FileDigest(bad->path()), before);
}

// A file held by another program when the time card starts is opened again
// at the next press, once the other program let go.
TEST(BadFileRetryTest, TheTimeCardOpensAHeldFileAgainAtTheNextPress)
{
    test::AppDriver app;
    SetBusyBudgetMs(300);
    test::BadFile held(BadFileKind::Locked, app.workplace().path(), app.OutputPath(QStringLiteral("店.qrd")));
    ASSERT_TRUE(held.ok());
    SettingsStore shared;
    ASSERT_TRUE(shared.Write(keys::cdbFileName, held.path()));
    shared.Sync();
    {
        TimeCardWindow card;
        card.show();
        card.StartUp();
        ASSERT_EQ(app.MessageTexts().size(), 1);
        EXPECT_TRUE(app.MessageTexts().first().startsWith(QStringLiteral(
            "データベースのファイルを開けませんでした。\n他のプログラムがこのファイルに書き込み中です。")))
            << app.MessageTexts().first().toStdString();
        EXPECT_TRUE(app.MessageTexts().first().contains(QStringLiteral("もう一度「出勤」か「退勤」を押してください")));
        held.Release();
        app.ClearMessages();
        test::Click(Find<QPushButton>(&card, QStringLiteral("Command2")));
        EXPECT_EQ(app.MessageTexts(),
                  QStringList{QStringLiteral("データベースに接続しました。氏名を選んでから、もう一度「出勤」を押してください。")});
        // Connected now: the press asks for a name as usual.
        app.ClearMessages();
        test::Click(Find<QPushButton>(&card, QStringLiteral("Command2")));
        EXPECT_EQ(app.MessageTexts(), QStringList{QStringLiteral("従業員氏名が選択されていません。")});
        card.hide();
    }
    SetBusyBudgetMs(0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, BadFileOpenTest,
    ::testing::Values(
        BadFileCase{BadFileKind::Empty, Fails("ファイルが空です"), Fails("ファイルが空です"),
                    Fails("ファイルが空です")},
        BadFileCase{BadFileKind::Truncated, Fails("途中で切れています"), Fails("途中で切れています"),
                    Fails("途中で切れています")},
        BadFileCase{BadFileKind::Random, Fails("データベースではありません"), Fails("データベースではありません"),
                    Fails("データベースではありません")},
        BadFileCase{BadFileKind::OtherSchema, Fails("別のプログラムのデータベース"),
                    Fails("別のプログラムのデータベース"), Fails("別のプログラムのデータベース")},
        // The time card needs no duty table.
        BadFileCase{BadFileKind::OlderLayout, Fails("古い形式のファイルです"), Opens(),
                    Fails("古い形式のファイルです")},
        // What can be read is shown, read-only, under the damage message.
        BadFileCase{BadFileKind::Damaged, Opens("ファイルが破損しています"), Opens("ファイルが破損しています"),
                    Opens("ファイルが破損しています")},
        BadFileCase{BadFileKind::Locked, Fails("書き込み中です"), Fails("書き込み中です"), Fails("書き込み中です")},
        // Programs that write finish the half-done write; the viewer cannot.
        BadFileCase{BadFileKind::HotJournal, Opens(), Opens(), Fails("書き込みの途中です")},
        BadFileCase{BadFileKind::ReadOnly, Opens("読み取り専用"), Opens("読み取り専用"), Opens()}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) {
        return std::string(test::BadFileKindName(info.param.kind));
    });

}  // namespace
}  // namespace divez
