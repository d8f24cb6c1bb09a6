#pragma once

// The administrator lock of the main window: the login frame's button
// (cmdOK with the password box txtPassword), the two layouts it switches
// between, and the state the window starts in.
//
// The functions work on the main window's controls by name (see
// window_controls.h) and on the session's login state; the password is only
// ever compared through password.h, never kept or shown in clear.

#include "workplace/session_state.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace divez {

class SettingsStore;

QString LockedLoginCaption();  // "管理者ログイン(&L)": the frame offers a login
QString OpenLoginCaption();    // "管理者ログアウト(&L)": the frame offers a logout
QString WrongPasswordMessage();
QString LoginMessageTitle();   // "管理者ログイン"

// Sizes of the panel areas in each layout, in twips. A locked window has no
// payroll frame, so the shift frame and today's timeline grow into its room.
struct LoginLayoutGeometry {
    int frame5Height = 0;
    int frame8Height = 0;
    int picture2Height = 0;   // today's timeline viewport
    int list1Top = 0;
    int vscroll2Height = 0;
    int vscroll2Maximum = 0;  // rows to scroll
    int frame9Top = 0;        // the small time-card frame
    bool operator==(const LoginLayoutGeometry&) const = default;
};
LoginLayoutGeometry LoggedInGeometry();   // 3135 / 3135 / 2415 / 2640 / 2175 / 15 / 6000
LoginLayoutGeometry LoggedOutGeometry();  // 5055 / 5055 / 4215 / 4440 / 3940 / 10 / 6760

// The controls the login switches on, and the ones a logout switches off
// (before the logout options give some back). Menus by their menu names,
// toolbar buttons by ToolbarButtonName().
const QStringList& LoggedInEnabledControls();
const QStringList& LoggedOutDisabledControls();

// The two layouts. The logout options are read afresh by the caller each
// time (ReadLogoutOptions) so a change in the password dialog counts at the
// next logout.
void ApplyLoggedInLayout(QWidget* window);
void ApplyLoggedOutLayout(QWidget* window, const LogoutOptions& options);

// While the window loads, before a file is opened: with a password set the
// window starts locked (without moving the focus or the scroll range), else
// it starts open with the logout caption.
void ApplyStartupLoginState(QWidget* window, const LoginState& login, const LogoutOptions& options);

enum class LoginOutcome { LoggedIn, LoggedOut, WrongPassword };

// The login frame's button: logs out when the window is open, else checks
// the typed password and logs in. A wrong password shows the message,
// leaves the typed text selected and changes nothing. A clear password left
// by an older version is replaced by its hash once it has matched.
LoginOutcome ToggleAdminLogin(QWidget* window, SessionState& session, SettingsStore& store);

// After the password dialog saved its options: the time-card button and the
// mail menu entry follow the options at once.
void ApplyAdminPasswordSaved(QWidget* window, const LogoutOptions& options);

}  // namespace divez
