#pragma once

// What stands between a main-window command and the screen it opens: the
// minimum-staff guard, the choice of layout variant, and the editing rights
// preset on the screen before it is shown. The command table says, for each
// button and menu entry, which of them apply.

#include "workplace/session_state.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace divez {

// The active employees (氏名ID not 0, not retired): their number, or
// nothing when the query failed.
std::optional<int> ActiveEmployeeQuery(const QSqlDatabase& db);

enum class StaffGuard {
    None,
    TwoWhilePayrollShown,  // shift screens: two active employees, checked only while Frame4 shows
    OneAlways,             // the attendance book: one active employee, always checked
};

QString StaffGuardMessage(StaffGuard guard);
// Whether a command may go on; a failed count counts as too few employees.
bool StaffGuardPasses(StaffGuard guard, bool payrollPanelShown, std::optional<int> activeEmployees);

// The guard itself: passes, or shows its message (title "Information") and
// runs `openLedger` (the employee ledger, modally); the command then ends
// without opening its screen. Returns whether the screen may open. A count
// that could not be read (a server down or silent, its connection left
// closed by an outage and not renewed, a file held) is said to be unread
// (Caution) and neither the screen nor the ledger opens: only a workplace
// not open at all counts as one without staff.
bool MinimumStaffGuard(QWidget* parent, const QSqlDatabase& db, StaffGuard guard, bool payrollPanelShown,
                       const std::function<void()>& openLedger);

// ---- Layout variants -------------------------------------------------------

enum class NavigationFamily {
    None,             // a fixed form
    DailySchedule,    // frmShiftB{3,1,2}{x,z}
    EmployeeSchedule, // frmShiftC{3,1,2}{x,z}
    WorkRecordTable,  // frmShiftA{3,1,2}: width alone, base-hour bounds
};

// The form of a family for the main window's width (twips) and axis text.
QString ChooseNavigationLayout(NavigationFamily family, int mainWidthTwips, const QString& axisChoice);

// ---- Editing rights on the opened screen ------------------------------------

// The controls of a screen that the login governs: R is disabled while the
// administrator may not edit, F is enabled after a login.
struct EditRightsControls {
    QStringList restricted;  // R
    QStringList full;        // F (R and, on some screens, more)
};

// The sets of a form; nothing for a screen without editing presets.
std::optional<EditRightsControls> EditRightsControlsFor(const QString& formName);

// The three presets, each only when its condition holds, later ones winning:
// a password is set → disable R; logged in → enable F; logged out → disable R.
// Applied after the screen is created and before it is shown.
void ApplyEditRightsPresets(QWidget* screen, const EditRightsControls& controls, const LoginState& login);
// The same for a form by name; nothing happens for a form without presets.
void ApplyEditRightsPresets(QWidget* screen, const QString& formName, const LoginState& login);

// ---- The command table ----------------------------------------------------

enum class CommandPreset {
    None,
    EditRights,      // the presets above
    TodayDate,       // the calendar's date picker DTPicker1 = today (with its EditRights)
    SharedPeriod,    // DTPicker1/DTPicker2 = the main window's period
    CalculationUnit, // the dialog's Combo1 = the main window's Combo1
};

struct NavigationCommand {
    QString control;  // "Command5", "mnuCalenD2"
    QString caption;
    StaffGuard guard = StaffGuard::None;
    NavigationFamily family = NavigationFamily::None;
    QString form;     // the fixed form when family is None
    QList<CommandPreset> presets;
    // The calendar applies its rights before the guard runs; every other
    // command guards first.
    bool presetsBeforeGuard = false;
};

const QList<NavigationCommand>& NavigationCommands();
const NavigationCommand* FindNavigationCommand(const QString& control);

// The form a command opens now.
QString FormOfCommand(const NavigationCommand& command, int mainWidthTwips, const QString& axisChoice);

}  // namespace divez
