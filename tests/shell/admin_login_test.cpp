#include "shell/admin_login.h"
#include "shell/admin_password_dialog.h"
#include "workplace/password.h"
#include "workplace/settings.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "ui/messages.h"
#include "chart/today_panel.h"
#include "shell/window_controls.h"
#include "support/fixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>

#include <gtest/gtest.h>

namespace divez {
namespace {

class Messages {
public:
    Messages()
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            requests.append(r);
            return answer;
        });
    }
    ~Messages() { SetMessageHandler(previous_); }
    QList<MessageRequest> requests;
    QMessageBox::StandardButton answer = QMessageBox::Ok;

private:
    MessageHandler previous_;
};

class AdminLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez")).clear();
        window = std::make_unique<MainWindow>(QStringList{wp.path()});
        // The window's own panel, or one added for the layouts to size.
        panel = window->findChild<TodayPanel*>();
        if (!panel)
            panel = new TodayPanel(window->centralWidget());
    }

    bool Enabled(const QString& name) { return ControlEnabled(window.get(), name).value_or(false); }
    bool Shown(const QString& name) { return ControlShown(window.get(), name).value_or(false); }
    QString Caption() { return window->findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(); }
    QLineEdit* PasswordBox() { return window->findChild<QLineEdit*>(QStringLiteral("txtPassword")); }
    SessionState& Session() { return window->State().session; }

    test::TempWorkplace wp{true};
    Messages messages;
    std::unique_ptr<MainWindow> window;
    TodayPanel* panel = nullptr;
    SettingsStore store;
};

TEST_F(AdminLoginTest, EveryNamedControlExistsOnTheMainWindow)
{
    // Names the window lacks would silently stay as they are; these are the
    // ones the window has today (Check2 and the rows picture arrive with
    // their own parts).
    for (const QString& name : LoggedOutDisabledControls())
        EXPECT_TRUE(FindControl(window.get(), name)) << name.toStdString();
    for (const QString& name : LoggedInEnabledControls())
        EXPECT_TRUE(FindControl(window.get(), name)) << name.toStdString();
    for (int position : {2, 4, 6, 8, 10, 12, 14})
        EXPECT_TRUE(FindControl(window.get(), ToolbarButtonName(position))) << position;
}

TEST_F(AdminLoginTest, LogoutAndLoginToggleTheCommandSets)
{
    ASSERT_FALSE(Session().Login.HasAdminPassword());
    EXPECT_EQ(ToggleAdminLogin(window.get(), Session(), store), LoginOutcome::LoggedOut);
    for (const QString& name : LoggedOutDisabledControls())
        EXPECT_FALSE(Enabled(name)) << name.toStdString();
    for (int position : {8, 10, 12, 14})
        EXPECT_FALSE(Enabled(ToolbarButtonName(position))) << position;
    EXPECT_FALSE(Enabled(QStringLiteral("Label20")));
    EXPECT_FALSE(Shown(QStringLiteral("Frame4")));
    EXPECT_FALSE(Shown(QStringLiteral("Frame9")));
    EXPECT_EQ(Caption(), LockedLoginCaption());
    EXPECT_TRUE(Enabled(QStringLiteral("lblLabels1")));
    EXPECT_EQ(panel->RowScroll()->maximum(), 10);
    EXPECT_FALSE(Session().Rights().CanEdit());
    // What stays usable while locked.
    for (const char* name : {"Command5", "Command9", "Command15", "Check3", "dbcShift", "Label14", "Label19",
                             "mnuOption", "mnuTool", "mnuHelp", "Toolbar1"})
        EXPECT_TRUE(Enabled(QString::fromLatin1(name))) << name;
    for (int position : {2, 4, 6})
        EXPECT_TRUE(Enabled(ToolbarButtonName(position))) << position;

    // No password: an empty box logs in again.
    PasswordBox()->setText(QString());
    EXPECT_EQ(ToggleAdminLogin(window.get(), Session(), store), LoginOutcome::LoggedIn);
    for (const QString& name : LoggedInEnabledControls())
        EXPECT_TRUE(Enabled(name)) << name.toStdString();
    for (int position : {8, 10, 12, 14})
        EXPECT_TRUE(Enabled(ToolbarButtonName(position))) << position;
    EXPECT_TRUE(Enabled(QStringLiteral("Label20")));
    EXPECT_TRUE(Shown(QStringLiteral("Frame4")));
    EXPECT_FALSE(Shown(QStringLiteral("Frame9")));
    EXPECT_EQ(Caption(), OpenLoginCaption());
    EXPECT_FALSE(Enabled(QStringLiteral("lblLabels1")));
    EXPECT_EQ(panel->RowScroll()->maximum(), 15);
    EXPECT_TRUE(Session().Rights().CanEdit());
    EXPECT_TRUE(messages.requests.isEmpty());
}

TEST_F(AdminLoginTest, PasswordIsComparedExactly)
{
    Session().Login.AdminPasswordHash = HashPassword(QStringLiteral("Kovaro1"));
    ApplyStartupLoginState(window.get(), Session().Login, Session().Logout);
    EXPECT_EQ(Caption(), LockedLoginCaption());
    EXPECT_TRUE(Enabled(QStringLiteral("lblLabels1")));
    EXPECT_FALSE(Shown(QStringLiteral("Frame4")));
    EXPECT_FALSE(Enabled(QStringLiteral("Command17")));

    for (const QString& wrong : {QStringLiteral("kovaro1"), QStringLiteral("Ｋovaro1"), QString()}) {
        PasswordBox()->setText(wrong);
        EXPECT_EQ(ToggleAdminLogin(window.get(), Session(), store), LoginOutcome::WrongPassword);
        ASSERT_FALSE(messages.requests.isEmpty());
        EXPECT_EQ(messages.requests.last().text, QStringLiteral("パスワードが正しくありません。もう一度入力してください !"));
        EXPECT_EQ(messages.requests.last().title, QStringLiteral("管理者ログイン"));
        EXPECT_EQ(messages.requests.last().icon, QMessageBox::NoIcon);
        EXPECT_EQ(PasswordBox()->text(), wrong);
        EXPECT_EQ(PasswordBox()->selectedText(), wrong);
        EXPECT_FALSE(Session().Login.AdminLoggedIn);
    }
    PasswordBox()->setText(QStringLiteral("Kovaro1"));
    EXPECT_EQ(ToggleAdminLogin(window.get(), Session(), store), LoginOutcome::LoggedIn);
    EXPECT_TRUE(PasswordBox()->text().isEmpty());
    EXPECT_TRUE(Enabled(QStringLiteral("Command17")));
    EXPECT_EQ(ToggleAdminLogin(window.get(), Session(), store), LoginOutcome::LoggedOut);
    EXPECT_FALSE(Enabled(QStringLiteral("Command17")));
}

TEST_F(AdminLoginTest, LockedStartKeepsCaptionAndScrollRange)
{
    Session().Login.AdminPasswordHash = QStringLiteral("clear-from-old-version");
    ApplyStartupLoginState(window.get(), Session().Login, Session().Logout);
    EXPECT_EQ(Caption(), LockedLoginCaption());
    EXPECT_EQ(panel->RowScroll()->maximum(), 15);
    EXPECT_FALSE(Shown(QStringLiteral("Frame4")));
    EXPECT_FALSE(Enabled(QStringLiteral("mnuPass")));
}

TEST_F(AdminLoginTest, NoPasswordStartOffersLogout)
{
    ApplyStartupLoginState(window.get(), Session().Login, Session().Logout);
    EXPECT_EQ(Caption(), OpenLoginCaption());
    EXPECT_FALSE(Enabled(QStringLiteral("lblLabels1")));
    EXPECT_FALSE(Shown(QStringLiteral("Frame9")));
    EXPECT_TRUE(Shown(QStringLiteral("Frame4")));
}

TEST_F(AdminLoginTest, LegacyClearPasswordIsHashedOnLogin)
{
    store.Write(keys::LoginPass, QStringLiteral("abc"));
    Session().Login.AdminPasswordHash = QStringLiteral("abc");
    SetControlVisible(window.get(), QStringLiteral("Frame1"), true);
    window->findChild<QGroupBox*>(QStringLiteral("Frame1"))->setTitle(LockedLoginCaption());
    PasswordBox()->setText(QStringLiteral("abc"));
    EXPECT_EQ(ToggleAdminLogin(window.get(), Session(), store), LoginOutcome::LoggedIn);
    EXPECT_TRUE(IsPasswordHash(store.Read(keys::LoginPass)));
    EXPECT_EQ(Session().Login.AdminPasswordHash, store.Read(keys::LoginPass));
    EXPECT_TRUE(PasswordMatches(Session().Login.AdminPasswordHash, QStringLiteral("abc")));
}

struct OptionCase {
    const char* name;
    int mail;
    int timeCard;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class LogoutOptionTest : public AdminLoginTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(LogoutOptionTest, OptionsKeepFeaturesWhileLocked)
{
    const OptionCase& c = GetParam();
    store.Write(keys::LoginCheck1, c.mail);
    store.Write(keys::LoginCheck4, c.timeCard);
    ToggleAdminLogin(window.get(), Session(), store);  // no password: logs out
    const bool mail = c.mail == 1;
    const bool card = c.timeCard == 1;
    EXPECT_EQ(Enabled(QStringLiteral("mnuMail")), mail);
    EXPECT_EQ(Enabled(QStringLiteral("Label20")), mail);
    EXPECT_EQ(Enabled(ToolbarButtonName(12)), mail);
    EXPECT_EQ(Session().MailAllowed, mail);
    EXPECT_EQ(Enabled(QStringLiteral("Command24")), card);
    EXPECT_EQ(Shown(QStringLiteral("Frame9")), card);
    EXPECT_FALSE(Enabled(QStringLiteral("mnuFileOpen")));  // the File menu is locked all the same
}

const OptionCase kOptions[] = {{"None", 0, 0}, {"Mail", 1, 0}, {"TimeCard", 0, 1}, {"Both", 1, 1},
                               {"TwoIsNotOne", 2, 2}};
INSTANTIATE_TEST_SUITE_P(Options, LogoutOptionTest, ::testing::ValuesIn(kOptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdminLoginTest, EnableAllCommandsKeepsTheLock)
{
    DisableAllCommands(window.get());
    for (const QString& name : DatabaseCommandControls())
        EXPECT_FALSE(Enabled(name)) << name.toStdString();
    EXPECT_FALSE(Shown(QStringLiteral("Frame9")));
    EXPECT_TRUE(Enabled(QStringLiteral("mnuHelp")));
    EXPECT_TRUE(Enabled(QStringLiteral("cmdClose")));

    EnableAllCommands(window.get(), Session());
    // Every command, but the password box's caption: the frame offers the
    // logout, so its ﾊﾟｽﾜｰﾄﾞ caption stays greyed.
    for (const QString& name : DatabaseCommandControls())
        EXPECT_EQ(Enabled(name), name != QStringLiteral("lblLabels1")) << name.toStdString();
    // Logged in (no password): the payroll frame alone, not the locked
    // window's time-card frame under it.
    EXPECT_FALSE(Shown(QStringLiteral("Frame9")));
    EXPECT_TRUE(Shown(QStringLiteral("Frame4")));

    // A logout without a password stays a logout.
    Session().Login.LogOut();
    DisableAllCommands(window.get());
    EnableAllCommands(window.get(), Session());
    EXPECT_FALSE(Enabled(QStringLiteral("Command17")));
    Session().Login = LoginState{};

    Session().Login.AdminPasswordHash = HashPassword(QStringLiteral("x"));
    DisableAllCommands(window.get());
    EnableAllCommands(window.get(), Session());
    EXPECT_FALSE(Enabled(QStringLiteral("Command17")));
    EXPECT_FALSE(Shown(QStringLiteral("Frame4")));
    EXPECT_EQ(Caption(), LockedLoginCaption());
}

TEST_F(AdminLoginTest, PasswordDialogStoresOnlyTheHash)
{
    AdminPasswordDialog dialog(SettingsStore(), Session(), window.get());
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("Text1"))->echoMode(), QLineEdit::Password);
    dialog.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("秘密pass"));
    dialog.findChild<QCheckBox*>(QStringLiteral("Check2"))->setChecked(true);
    dialog.findChild<QCheckBox*>(QStringLiteral("Check4"))->setChecked(true);
    ASSERT_TRUE(dialog.Save());
    const QString stored = store.Read(keys::LoginPass);
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("秘密pass")));
    EXPECT_EQ(Session().Login.AdminPasswordHash, stored);
    EXPECT_TRUE(PasswordMatches(stored, QStringLiteral("秘密pass")));
    EXPECT_EQ(store.Read(keys::LoginCheck1), 0);
    EXPECT_EQ(store.Read(keys::LoginCheck2), 1);
    EXPECT_EQ(store.Read(keys::LoginCheck4), 1);
    // Setting a password leaves the window open but takes the rights away.
    EXPECT_FALSE(Session().Rights().CanEdit());

    ApplyLoggedOutLayout(window.get(), ReadLogoutOptions(store));
    SetControlEnabled(window.get(), QStringLiteral("Command24"), false);
    ApplyAdminPasswordSaved(window.get(), dialog.Options());
    EXPECT_TRUE(Enabled(QStringLiteral("Command24")));
}

TEST_F(AdminLoginTest, PasswordDialogAsksBeforeRemovingTheLock)
{
    store.Write(keys::LoginPass, HashPassword(QStringLiteral("x")));
    store.Write(keys::LoginCheck3, 1);
    AdminPasswordDialog dialog(SettingsStore(), Session(), window.get());
    EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("Check3"))->isChecked());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("Text1"))->text().isEmpty());
    messages.answer = QMessageBox::No;
    EXPECT_FALSE(dialog.Save());
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests.first().text, QStringLiteral(" 管理者用パスワードが入力されていません。よろしいですか？"));
    EXPECT_EQ(messages.requests.first().title, QStringLiteral("Caution"));
    EXPECT_TRUE(HasAdminPassword(store));
    messages.answer = QMessageBox::Yes;
    EXPECT_TRUE(dialog.Save());
    EXPECT_FALSE(HasAdminPassword(store));
    EXPECT_FALSE(Session().Login.HasAdminPassword());
}

// A normal-size window keeps its height for the logged-out timeline (the
// timeline takes the room there is) and has it still after the login: no
// gap stays under the shorter timeline.
TEST_F(AdminLoginTest, LoginGivesBackTheHeightTheLogoutTook)
{
    window->showNormal();
    window->resize(800, 568);
    QCoreApplication::processEvents();
    const QSize start = window->size();
    auto* timeline = window->findChild<QWidget*>(QStringLiteral("Picture2"));
    ASSERT_NE(timeline, nullptr);
    const int startHeight = timeline->height();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ToggleAdminLogin(window.get(), Session(), store), LoginOutcome::LoggedOut);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->height(), start.height());
        EXPECT_EQ(ToggleAdminLogin(window.get(), Session(), store), LoginOutcome::LoggedIn);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->size(), start) << round;
        EXPECT_EQ(timeline->height(), startHeight) << round;
    }
}

}  // namespace
}  // namespace divez
