#include "shell/admin_login.h"

#include "workplace/password.h"
#include "workplace/settings.h"
#include "ui/messages.h"
#include "chart/today_panel.h"
#include "shell/window_controls.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>

namespace divez {
namespace {

const QString kFrame1 = QStringLiteral("Frame1");
const QString kPassword = QStringLiteral("txtPassword");
const QString kPasswordLabel = QStringLiteral("lblLabels1");

QString LoginCaption(QWidget* window)
{
    if (auto* frame = qobject_cast<QGroupBox*>(FindControl(window, kFrame1)))
        return frame->title();
    return {};
}

void SetLoginCaption(QWidget* window, const QString& caption)
{
    if (auto* frame = qobject_cast<QGroupBox*>(FindControl(window, kFrame1)))
        frame->setTitle(caption);
}

void ClearPasswordBox(QWidget* window)
{
    if (auto* box = qobject_cast<QLineEdit*>(FindControl(window, kPassword)))
        box->clear();
}

bool IsEnabled(QWidget* window, const QString& name)
{
    return ControlEnabled(window, name).value_or(false);
}

// Mail's followers: its panel link, its toolbar button and the Outlook check.
void MailFollowersTakeMailState(QWidget* window)
{
    const bool mail = IsEnabled(window, QStringLiteral("mnuMail"));
    SetControlEnabled(window, QStringLiteral("Label20"), mail);
    SetControlEnabled(window, ToolbarButtonName(12), mail);
    SetControlEnabled(window, QStringLiteral("Check2"), mail);
}

// The sizes that can be applied in a layout-managed window: the timeline's
// height and its row scroll. The frames follow by the layout.
void ApplyGeometry(QWidget* window, const LoginLayoutGeometry& g, bool scrollMaximum)
{
    if (auto* panel = qobject_cast<TodayPanel*>(FindControl(window, QStringLiteral("Picture2"))))
        panel->SetViewportHeight(g.picture2Height);
    if (scrollMaximum) {
        if (auto* bar = qobject_cast<QScrollBar*>(FindControl(window, QStringLiteral("VScroll2"))))
            bar->setMaximum(g.vscroll2Maximum);
    }
}

// The taller timeline of the logged-out layout can make a normal-size
// window grow, also one that is not shown yet (a locked start grows it when
// it is first shown); the logged-in layout gives the window its height of
// before back, or a grey gap would stay under its shorter timeline. The
// height is kept on the window from the first logged-out layout to the login.
const char* const kLoggedInHeight = "divezLoggedInHeight";

bool IsNormalState(const QWidget* window)
{
    return !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

bool HasNormalSize(const QWidget* window) { return window->isVisible() && IsNormalState(window); }

void KeepLoggedInHeight(QWidget* window)
{
    if (IsNormalState(window) && !window->property(kLoggedInHeight).isValid())
        window->setProperty(kLoggedInHeight, window->height());
}

// Lays the window out at once (nested layouts take a round each), so its
// size after a change of the panel heights can be read.
void SettleLayout()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void FocusTimeline(QWidget* window)
{
    if (auto* rows = qobject_cast<QWidget*>(FindControl(window, QStringLiteral("Picture6"))))
        rows->setFocus(Qt::OtherFocusReason);
}

// Steps 2 to 6 of the logged-out layout, shared with the locked start.
void LockCommands(QWidget* window, const LogoutOptions& options)
{
    SetControlsEnabled(window, LoggedOutDisabledControls(), false);
    SetControlVisible(window, QStringLiteral("Frame9"), false);
    if (options.TimeCardStaysUsable()) {
        SetControlEnabled(window, QStringLiteral("Command24"), true);
        SetControlVisible(window, QStringLiteral("Frame9"), true);
    }
    if (options.MailStaysUsable())
        SetControlEnabled(window, QStringLiteral("mnuMail"), true);
    for (int position : {8, 10, 14})
        SetControlEnabled(window, ToolbarButtonName(position), false);
    MailFollowersTakeMailState(window);
}

}  // namespace

QString LockedLoginCaption() { return QStringLiteral("管理者ログイン(&L)"); }
QString OpenLoginCaption() { return QStringLiteral("管理者ログアウト(&L)"); }
QString WrongPasswordMessage() { return QStringLiteral("パスワードが正しくありません。もう一度入力してください !"); }
QString LoginMessageTitle() { return QStringLiteral("管理者ログイン"); }

LoginLayoutGeometry LoggedInGeometry() { return {3135, 3135, 2415, 2640, 2175, 15, 6000}; }
LoginLayoutGeometry LoggedOutGeometry() { return {5055, 5055, 4215, 4440, 3940, 10, 6760}; }

const QStringList& LoggedInEnabledControls()
{
    static const QStringList names{
        QStringLiteral("Command5"), QStringLiteral("Command15"), QStringLiteral("Command9"),
        QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("Command6"),
        QStringLiteral("Command3"), QStringLiteral("Command10"), QStringLiteral("Command17"),
        QStringLiteral("Command19"), QStringLiteral("Command21"), QStringLiteral("Command24"),
        QStringLiteral("Label11"), QStringLiteral("Label12"), QStringLiteral("Label13"),
        QStringLiteral("Label15"), QStringLiteral("Label16"), QStringLiteral("Label17"),
        QStringLiteral("Label21"), QStringLiteral("Label22"), QStringLiteral("Label23"),
        QStringLiteral("Frame3"), QStringLiteral("Toolbar1"), QStringLiteral("Label6"),
        QStringLiteral("Combo1"), QStringLiteral("Combo2"), QStringLiteral("Label8"),
        QStringLiteral("Label5"),
        QStringLiteral("mnuFileOpen"), QStringLiteral("mnuMail"), QStringLiteral("mnuShift"),
        QStringLiteral("mnuSet"), QStringLiteral("mnuWage"), QStringLiteral("mnuPass"),
    };
    return names;
}

const QStringList& LoggedOutDisabledControls()
{
    static const QStringList names{
        QStringLiteral("Command17"), QStringLiteral("Command1"), QStringLiteral("Command2"),
        QStringLiteral("Command6"), QStringLiteral("Command3"), QStringLiteral("Command10"),
        QStringLiteral("Command19"), QStringLiteral("Command21"), QStringLiteral("Command24"),
        QStringLiteral("Frame3"), QStringLiteral("Label6"), QStringLiteral("Combo1"),
        QStringLiteral("Label11"), QStringLiteral("Label12"), QStringLiteral("Label13"),
        QStringLiteral("Label15"), QStringLiteral("Label16"), QStringLiteral("Label17"),
        QStringLiteral("Label21"), QStringLiteral("Label22"), QStringLiteral("Label23"),
        QStringLiteral("Label5"),
        QStringLiteral("mnuFileOpen"), QStringLiteral("mnuMail"), QStringLiteral("mnuShift"),
        QStringLiteral("mnuSet"), QStringLiteral("mnuWage"), QStringLiteral("mnuPass"),
    };
    return names;
}

void ApplyLoggedInLayout(QWidget* window)
{
    if (!window)
        return;
    ClearPasswordBox(window);
    SetControlsEnabled(window, LoggedInEnabledControls(), true);
    MailFollowersTakeMailState(window);
    for (int position : {8, 10, 12, 14})
        SetControlEnabled(window, ToolbarButtonName(position), true);
    SetControlEnabled(window, QStringLiteral("Check2"), true);
    SetControlVisible(window, QStringLiteral("Frame4"), true);
    SetControlVisible(window, QStringLiteral("Frame9"), false);
    ApplyGeometry(window, LoggedInGeometry(), true);
    const QVariant loggedInHeight = window->property(kLoggedInHeight);
    window->setProperty(kLoggedInHeight, QVariant());
    if (loggedInHeight.isValid() && HasNormalSize(window) && window->height() > loggedInHeight.toInt()) {
        // The shorter timeline first lowers the window's minimum height.
        SettleLayout();
        window->resize(window->width(), loggedInHeight.toInt());
    }
    FocusTimeline(window);
    SetLoginCaption(window, OpenLoginCaption());
    SetControlEnabled(window, kPasswordLabel, false);
}

void ApplyLoggedOutLayout(QWidget* window, const LogoutOptions& options)
{
    if (!window)
        return;
    // Before any frame shows or hides: a shown frame can grow the window.
    KeepLoggedInHeight(window);
    ClearPasswordBox(window);
    LockCommands(window, options);
    FocusTimeline(window);
    SetLoginCaption(window, LockedLoginCaption());
    SetControlEnabled(window, kPasswordLabel, true);
    SetControlVisible(window, QStringLiteral("Frame4"), false);
    ApplyGeometry(window, LoggedOutGeometry(), true);
    // The window takes its logged-out size at once, not at some later round.
    if (HasNormalSize(window))
        SettleLayout();
}

void ApplyStartupLoginState(QWidget* window, const LoginState& login, const LogoutOptions& options)
{
    if (!window)
        return;
    if (login.HasAdminPassword()) {
        // Locked from the start: the frame offers the login (its design
        // state), the focus stays and the scroll range keeps its 15.
        KeepLoggedInHeight(window);
        LockCommands(window, options);
        SetLoginCaption(window, LockedLoginCaption());
        SetControlEnabled(window, kPasswordLabel, true);
        SetControlVisible(window, QStringLiteral("Frame4"), false);
        ApplyGeometry(window, LoggedOutGeometry(), false);
        return;
    }
    SetLoginCaption(window, OpenLoginCaption());
    SetControlEnabled(window, kPasswordLabel, false);
    SetControlVisible(window, QStringLiteral("Frame9"), false);
}

LoginOutcome ToggleAdminLogin(QWidget* window, SessionState& session, SettingsStore& store)
{
    const QString caption = LoginCaption(window);
    const bool offersLogin = caption.isEmpty() ? !session.Rights().CanEdit() : caption == LockedLoginCaption();
    if (!offersLogin) {
        session.Login.LogOut();
        ApplyLoggedOutLayout(window, ReadLogoutOptions(store));
        if (session.FileReadOnly)
            KeepFileMenuForReadOnlyFile(window);
        session.MailAllowed = IsEnabled(window, QStringLiteral("mnuMail"));
        return LoginOutcome::LoggedOut;
    }
    auto* box = qobject_cast<QLineEdit*>(FindControl(window, kPassword));
    const QString typed = box ? box->text() : QString();
    const QString stored = session.Login.AdminPasswordHash;
    if (!PasswordMatches(stored, typed)) {
        ShowMessage(window, {QMessageBox::NoIcon, LoginMessageTitle(), WrongPasswordMessage(), QMessageBox::Ok});
        if (box) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
        return LoginOutcome::WrongPassword;
    }
    // A clear password from an older settings file becomes a hash now that
    // it is known; a failed write still lets the administrator in.
    if (!stored.isEmpty() && !IsPasswordHash(stored) && store.Read(keys::LoginPass) == stored) {
        if (SetAdminPassword(store, typed))
            session.Login.AdminPasswordHash = store.Read(keys::LoginPass);
    }
    session.Login.LogIn();
    ApplyLoggedInLayout(window);
    // A file opened for reading stays so for the administrator too.
    if (session.FileReadOnly) {
        LockCommands(window, LogoutOptions{});
        KeepFileMenuForReadOnlyFile(window);
    }
    session.MailAllowed = true;
    return LoginOutcome::LoggedIn;
}

void ApplyAdminPasswordSaved(QWidget* window, const LogoutOptions& options)
{
    if (options.TimeCardStaysUsable())
        SetControlEnabled(window, QStringLiteral("Command24"), true);
    if (options.MailStaysUsable())
        SetControlEnabled(window, QStringLiteral("mnuMail"), true);
}

}  // namespace divez
