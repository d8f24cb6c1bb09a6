#include "shell/window_controls.h"

#include "shell/admin_login.h"
#include "workplace/session_state.h"
#include "workplace/settings.h"
#include "chart/today_panel.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QWidget>

namespace divez {
namespace {

// True when `object` belongs to `window` itself and not to a dialog the
// window owns (a dialog's controls reuse the main window's names).
bool BelongsToWindow(const QObject* object, const QWidget* window)
{
    for (const QObject* p = object->parent(); p; p = p->parent()) {
        if (p == window)
            return true;
        if (qobject_cast<const QDialog*>(p))
            return false;
    }
    return false;
}

}  // namespace

QObject* FindControl(QWidget* window, const QString& name)
{
    if (!window || name.isEmpty())
        return nullptr;
    const QList<QObject*> found = window->findChildren<QObject*>(name);
    for (QObject* o : found) {
        if (qobject_cast<QWidget*>(o) || qobject_cast<QAction*>(o)) {
            if (BelongsToWindow(o, window))
                return o;
        }
    }
    return nullptr;
}

bool SetControlEnabled(QWidget* window, const QString& name, bool enabled)
{
    QObject* o = FindControl(window, name);
    if (auto* menu = qobject_cast<QMenu*>(o)) {
        menu->menuAction()->setEnabled(enabled);
        return true;
    }
    if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setEnabled(enabled);
        return true;
    }
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setEnabled(enabled);
        return true;
    }
    return false;
}

bool SetControlVisible(QWidget* window, const QString& name, bool visible)
{
    QObject* o = FindControl(window, name);
    if (auto* menu = qobject_cast<QMenu*>(o)) {
        menu->menuAction()->setVisible(visible);
        return true;
    }
    if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setVisible(visible);
        return true;
    }
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setVisible(visible);
        return true;
    }
    return false;
}

void SetControlsEnabled(QWidget* window, const QStringList& names, bool enabled)
{
    for (const QString& name : names)
        SetControlEnabled(window, name, enabled);
}

std::optional<bool> ControlEnabled(QWidget* window, const QString& name)
{
    QObject* o = FindControl(window, name);
    if (auto* menu = qobject_cast<QMenu*>(o))
        return menu->menuAction()->isEnabled();
    if (auto* w = qobject_cast<QWidget*>(o))
        return !w->testAttribute(Qt::WA_Disabled);
    if (auto* a = qobject_cast<QAction*>(o))
        return a->isEnabled();
    return std::nullopt;
}

std::optional<bool> ControlShown(QWidget* window, const QString& name)
{
    QObject* o = FindControl(window, name);
    if (auto* menu = qobject_cast<QMenu*>(o))
        return menu->menuAction()->isVisible();
    if (auto* w = qobject_cast<QWidget*>(o))
        return !w->isHidden();
    if (auto* a = qobject_cast<QAction*>(o))
        return a->isVisible();
    return std::nullopt;
}

QString ToolbarButtonName(int position)
{
    static const char16_t* const keys[] = {u"印刷", u"予定表", u"予約表", u"出勤簿入力",
                                           u"従業員情報", u"一括メール送信", u"エクスポート"};
    if (position < 2 || position > 14 || position % 2 != 0)
        return {};
    return QStringLiteral("Toolbar1_") + QString::fromUtf16(keys[position / 2 - 1]);
}

const QStringList& DatabaseCommandControls()
{
    static const QStringList names{
        // login frame
        QStringLiteral("Frame1"), QStringLiteral("cmdOK"), QStringLiteral("txtPassword"),
        QStringLiteral("lblLabels1"),
        // file frame
        QStringLiteral("Frame6"), QStringLiteral("Text1"),
        // duty frame
        QStringLiteral("Frame2"), QStringLiteral("dbcShift"), QStringLiteral("Check3"),
        QStringLiteral("Command21"), QStringLiteral("Label5"),
        // shift frame
        QStringLiteral("Frame5"), QStringLiteral("Command5"), QStringLiteral("Command9"),
        QStringLiteral("Command15"), QStringLiteral("Command19"), QStringLiteral("List1"),
        QStringLiteral("Picture6"),
        // panel labels
        QStringLiteral("Label11"), QStringLiteral("Label12"), QStringLiteral("Label13"),
        QStringLiteral("Label14"), QStringLiteral("Label15"), QStringLiteral("Label16"),
        QStringLiteral("Label17"), QStringLiteral("Label19"), QStringLiteral("Label20"),
        QStringLiteral("Label21"), QStringLiteral("Label22"), QStringLiteral("Label23"),
        // payroll frame and its settings frame
        QStringLiteral("Frame4"), QStringLiteral("Command1"), QStringLiteral("Command2"),
        QStringLiteral("Command6"), QStringLiteral("Command10"), QStringLiteral("Command24"),
        QStringLiteral("Frame3"), QStringLiteral("Command17"), QStringLiteral("Command3"),
        QStringLiteral("Combo1"), QStringLiteral("Combo2"), QStringLiteral("Label6"),
        QStringLiteral("Label8"),
        // toolbar
        QStringLiteral("Toolbar1"),
        // menus
        QStringLiteral("mnuFileOpen"), QStringLiteral("mnuShift"), QStringLiteral("mnuWage"),
        QStringLiteral("mnuSet"), QStringLiteral("mnuOption"), QStringLiteral("mnuTool"),
    };
    return names;
}

void DisableAllCommands(QWidget* window)
{
    if (!window)
        return;
    if (auto* panel = window->findChild<TodayPanel*>())
        panel->ClearRows();
    SetControlsEnabled(window, DatabaseCommandControls(), false);
    SetControlVisible(window, QStringLiteral("Frame9"), false);
}

namespace {

// The ファイル menu's commands that open screens on the workplace's data.
const QStringList& FileMenuDataCommands()
{
    static const QStringList names{
        QStringLiteral("mnuPrintShift"), QStringLiteral("mnuPrintShiftC"), QStringLiteral("mnuAtena2"),
        QStringLiteral("mnuExport"),     QStringLiteral("mnuInportNet"),   QStringLiteral("mnuYotei"),
        QStringLiteral("mnuApoint"),
    };
    return names;
}

}  // namespace

void KeepFileMenuForReadOnlyFile(QWidget* window)
{
    if (!window)
        return;
    SetControlsEnabled(window, FileMenuDataCommands(), false);
    SetControlEnabled(window, QStringLiteral("mnuFileOpen"), true);
}

void EnableAllCommands(QWidget* window, const SessionState& session)
{
    if (!window)
        return;
    SetControlsEnabled(window, DatabaseCommandControls(), true);
    SetControlsEnabled(window, FileMenuDataCommands(), true);
    // The small time-card frame belongs to the locked layout (which shows it
    // when the logout options keep the time card); under the open payroll
    // frame it would show the same button twice.
    SetControlVisible(window, QStringLiteral("Frame9"), false);
    // Also after a logout without a password: opening a file must not hand
    // back commands that the logout took away.
    if (session.FileReadOnly) {
        // Nothing that writes stays usable, whatever the logout options say;
        // saving a copy elsewhere is the way to a writable file.
        ApplyLoggedOutLayout(window, LogoutOptions{});
        SetControlsEnabled(window, {QStringLiteral("mnuDataBase"), QStringLiteral("Command23")},
                           false);
        KeepFileMenuForReadOnlyFile(window);
    } else if (!session.Rights().CanEdit()) {
        ApplyLoggedOutLayout(window, ReadLogoutOptions(SettingsStore()));
    } else {
        // Logged in (or no password at all): the frame offers the logout, and
        // the password box's caption stays greyed as the login left it.
        SetControlsEnabled(window, {QStringLiteral("lblLabels1")}, false);
    }
}

}  // namespace divez
