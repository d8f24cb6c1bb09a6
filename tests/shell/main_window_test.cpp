#include "shell/core/settings.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "shell/messages.h"
#include "support/fixture.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace divez {
namespace {

// Answers every message box with its default and records the texts.
class MessageRecorder {
public:
    MessageRecorder()
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            texts.append(r.text);
            return answer;
        });
    }
    ~MessageRecorder() { SetMessageHandler(previous_); }
    QStringList texts;
    QMessageBox::StandardButton answer = QMessageBox::Ok;

private:
    MessageHandler previous_;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez")).clear(); }
};

TEST_F(MainWindowTest, OpensTheGivenFileAndShowsItsCompany)
{
    test::TempWorkplace wp(true);
    MessageRecorder messages;
    MainWindow window({QLatin1Char('"') + wp.path() + QLatin1Char('"')});
    window.Activate();
    EXPECT_TRUE(window.IsDatabaseOpen());
    EXPECT_EQ(window.DatabasePath(), wp.path());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kovaro　　Version 3.0"));
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("カフェ・サンプル"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label18"))->text(), QStringLiteral("FILE NAME : test.qrd"));
    EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("Command23"))->isVisibleTo(&window));
    EXPECT_EQ(window.State().employees.count(), 7);
    EXPECT_EQ(window.State().duties.size(), 3);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QStringLiteral("\n")).toStdString();
    // Start-up leaves the remembered file alone when one is given.
    EXPECT_TRUE(SettingsStore().Read(keys::cdbFileName).isEmpty());
    window.grab().save(QStringLiteral("/tmp/divez_main_window.png"));
}

TEST_F(MainWindowTest, MissingFileFailsWithRecoveryButtons)
{
    MessageRecorder messages;
    MainWindow window({QStringLiteral("/nonexistent/x.qrd")});
    EXPECT_FALSE(window.IsDatabaseOpen());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts.first(), QStringLiteral("データベースの接続に失敗しました。ファイル名を変更してください。"));
    for (const char* name : {"Command23", "Command4", "Command26"})
        EXPECT_TRUE(window.findChild<QPushButton*>(QString::fromLatin1(name))->isVisibleTo(&window)) << name;
    EXPECT_FALSE(window.findChild<QMenu*>(QStringLiteral("mnuShift"))->menuAction()->isEnabled());
    EXPECT_TRUE(window.findChild<QMenu*>(QStringLiteral("mnuHelp"))->menuAction()->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent/x.qrd")));
}

TEST_F(MainWindowTest, SettingsOnlyStateIsReadEvenWhenTheFileFails)
{
    SettingsStore settings;
    settings.Write(keys::CmbStartTime, QStringLiteral("午前５時"));
    settings.Write(keys::StartTime, 5);
    settings.Write(keys::Check3, CheckBox::Ticked);
    settings.Sync();
    MessageRecorder messages;
    {
        MainWindow window({QStringLiteral("/nonexistent/x.qrd")});
        EXPECT_EQ(window.State().session.BaseHour, 5);
        EXPECT_TRUE(window.State().session.PerDutyMode);
        window.close();
    }
    // Shutting down after a failed start keeps the per-duty setting.
    EXPECT_EQ(SettingsStore().Read(keys::Check3), CheckBox::Ticked);
    EXPECT_EQ(SettingsStore().Read(keys::StartTime), 5);
}

struct MenuCase {
    const char* name;
    const char* caption;
    const char* shortcut;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

const MenuCase kMenus[] = {
    {"mnuNew", "新規作成(&N)", "Ctrl+N"},
    {"mnuOpen", "開く(&O)", "Ctrl+O"},
    {"mnuSave", "名前を付けて保存(&S)", ""},
    {"mnuBackup", "バックアップファイルを開く(&B)", ""},
    {"mnuBackupFile", "バックアップファイルを作成しない(&Z)", ""},
    {"mnuApoint", "予約表（&A)", ""},
    {"mnuDenQuit", "終了(&X)", ""},
    {"mnuShitB", "日別シフト勤務予定表(&S)", "Ctrl+A"},
    {"mnuCalendar", "シフト勤務予定表カレンダー形式(&C)", "Ctrl+B"},
    {"mnuExportM", "Micosoft Outlook 予定表形式インポート用ファイルの作成(&H)", ""},
    {"mnuInput", "出勤簿の入力(&I)", "Ctrl+I"},
    {"mnuPrint", "給料明細の作成(&W)", "Ctrl+P"},
    {"mnuPreNouhin", "従業員台帳の編集(&O)　　　　　", "Ctrl+C"},
    {"mnuEdate", "カレンダーの日付を基準時刻（既定値午前０時）で表示する(&Q)", ""},
    {"mnuMailer", "ﾒｰﾙ送信はMicrosoft Outllookを使う(&C)", ""},
    {"mnuDataBase", "データベースの最適化(&C)", ""},
    {"mnuAbout", "ﾊﾞｰｼﾞｮﾝ情報(&A)", ""},
};

class MainWindowMenuTest : public MainWindowTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MainWindowMenuTest, EntryHasCaptionAndShortcut)
{
    test::TempWorkplace wp(true);
    MessageRecorder messages;
    MainWindow window({wp.path()});
    const MenuCase c = GetParam();
    QAction* action = window.Command(QString::fromLatin1(c.name));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(action->shortcut().toString(), QString::fromLatin1(c.shortcut));
}

INSTANTIATE_TEST_SUITE_P(Entries, MainWindowMenuTest, ::testing::ValuesIn(kMenus),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
