#pragma once

// The main window's controls by their control names, and the two
// whole-window states: every command that needs the database switched off
// (no usable file) or on again (a file was opened).
//
// Controls are looked up by objectName: a widget, a menu (its title entry)
// or an action (a menu entry or a toolbar button). A name that the window
// does not have is skipped, so a layout applies whatever exists. Controls of
// dialogs the window happens to own are never touched.

#include <QString>
#include <QStringList>

#include <optional>

class QObject;
class QWidget;

namespace divez {

struct SessionState;

QObject* FindControl(QWidget* window, const QString& name);

// False when the window has no control of that name.
bool SetControlEnabled(QWidget* window, const QString& name, bool enabled);
bool SetControlVisible(QWidget* window, const QString& name, bool visible);
void SetControlsEnabled(QWidget* window, const QStringList& names, bool enabled);

// The control's own state (not the one it inherits from a disabled frame or
// a hidden parent); nothing when the window has no such control.
std::optional<bool> ControlEnabled(QWidget* window, const QString& name);
std::optional<bool> ControlShown(QWidget* window, const QString& name);

// The toolbar's buttons by position (separators count, as in the toolbar
// table): 2 print, 4 schedule book, 6 reservation book, 8 attendance book,
// 10 employee ledger, 12 mail, 14 export. Empty for other positions.
QString ToolbarButtonName(int position);

// Every control that needs a usable database, in the order of the
// window's areas: login, file, duty, shift, panel labels, payroll and
// settings, toolbar, menus.
const QStringList& DatabaseCommandControls();

// No usable database: today's timeline is emptied, every database command
// is switched off and the small time-card frame is hidden. The caller shows
// the recovery buttons itself.
void DisableAllCommands(QWidget* window);

// A file was opened: the database commands are switched on again, the
// time-card frame is shown, and a window without editing rights (a password
// set and nobody logged in, or a logout) stays locked: the logged-out layout.
void EnableAllCommands(QWidget* window, const SessionState& session);

// A file opened for reading only: the ファイル menu stays open for what
// leads to a writable file (名前を付けて保存, 開く, 新規作成, サーバーに接続,
// 終了), its commands that read or change the workplace's data stay off.
void KeepFileMenuForReadOnlyFile(QWidget* window);

}  // namespace divez
