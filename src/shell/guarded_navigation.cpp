/*
 * Decides whether a command of the main window may open its screen, which form that screen is, and
 * which of its controls the login leaves usable. A fixed table ties a control's name to a staff
 * requirement and to either a fixed form or a family whose form depends on window width and time
 * axis. The staff check comes before opening: it reads the number of active employees and, when
 * there are too few, tells the user and offers the employee ledger. Edit rights are applied to a
 * screen that already exists, through lists of control names chosen by form. Nothing here keeps
 * state between calls; the table never changes once built.
 */
#include "shell/guarded_navigation.h"

#include "data/database.h"
#include "data/storage_failure.h"
#include "ui/messages.h"
#include "shell/window_controls.h"
#include "chart/layout_profile.h"
#include "staff/employee_store.h"

#include <QWidget>

namespace divez {

// Gives no value both when no database is open and when the count fails, so a caller cannot tell
// these apart. MinimumStaffGuard reads the count itself for that reason: it has to report a failed
// read instead of taking it for missing staff.
std::optional<int> ActiveEmployeeQuery(const QSqlDatabase& db)
{
    // EnsureConnected must run before isOpen, since it can renew a connection that an outage
    // closed; asked first, isOpen would turn such a connection away.
    if (!db.isValid() || !EnsureConnected(db) || !db.isOpen())
        return std::nullopt;
    const Result<int> count = CountActiveEmployees(db);
    // The test asks whether the read succeeded, not whether the number is nonzero: a workplace
    // without staff gives 0, not an empty optional.
    return count ? std::optional<int>(*count) : std::nullopt;
}

QString StaffGuardMessage(StaffGuard guard)
{
    switch (guard) {
    case StaffGuard::TwoWhilePayrollShown:
        return QStringLiteral("退職者を除く２名以上の従業員の登録が必要です。従業員台帳に登録してください。");
    case StaffGuard::OneAlways:
        return QStringLiteral("従業員情報が登録されていませんので登録してください。");
    case StaffGuard::None:
        break;
    }
    return {};
}

// An unknown count fails both staff requirements. With the payroll panel shown,
// TwoWhilePayrollShown refuses a count of 1 and passes 2; OneAlways passes from 1 and ignores the
// panel.
bool StaffGuardPasses(StaffGuard guard, bool payrollPanelShown, std::optional<int> activeEmployees)
{
    switch (guard) {
    case StaffGuard::None:
        return true;
    case StaffGuard::TwoWhilePayrollShown:
        // While locked the shift screens open read-only whatever the staff.
        if (!payrollPanelShown)
            return true;
        return activeEmployees && *activeEmployees > 1;
    case StaffGuard::OneAlways:
        return activeEmployees && *activeEmployees != 0;
    }
    return true;
}

// Returns true when the screen may open. Each false has already been explained to the user, so the
// caller needs no message of its own.
bool MinimumStaffGuard(QWidget* parent, const QSqlDatabase& db, StaffGuard guard, bool payrollPanelShown,
                       const std::function<void()>& openLedger)
{
    // These two exits come before any database access, so a screen that needs no count opens even
    // while the server cannot be reached.
    if (guard == StaffGuard::None)
        return true;
    if (guard == StaffGuard::TwoWhilePayrollShown && !payrollPanelShown)
        return true;
    std::optional<int> active;  // no workplace open: none
    if (db.isValid()) {
        // A count that could not be read is no shop without staff: the
        // screen does not open, and the ledger is not offered for people
        // already there. A server connection an outage left closed is one
        // such: it is renewed first, and one that cannot be is told.
        const auto notRead = [parent](const QString& failure) {
            Caution(parent, QStringLiteral("従業員の登録件数を読み込めませんでした。\n") + ShownFailure(failure));
            return false;
        };
        if (const DbResult connected = EnsureConnected(db); !connected)
            return notRead(connected.error);
        if (db.isOpen()) {
            const Result<int> count = CountActiveEmployees(db);
            if (!count)
                return notRead(count.error);
            active = *count;
        }
    }
    if (StaffGuardPasses(guard, payrollPanelShown, active))
        return true;
    // The answer stays false even if employees are registered in the ledger just opened: the count
    // is not read again, and the command has to be started anew.
    Inform(parent, StaffGuardMessage(guard));
    if (openLedger)
        openLedger();
    return false;
}

QString ChooseNavigationLayout(NavigationFamily family, int mainWidthTwips, const QString& axisChoice)
{
    const bool wideAxis = AxisOfChoice(axisChoice) == TimeAxis::Wide;
    switch (family) {
    case NavigationFamily::DailySchedule:
        return ChooseLayoutVariant(ScreenFamily::Daily, wideAxis, mainWidthTwips);
    case NavigationFamily::EmployeeSchedule:
        return ChooseLayoutVariant(ScreenFamily::Employee, wideAxis, mainWidthTwips);
    case NavigationFamily::WorkRecordTable: {
        // Width alone, with the base-hour bounds: take the width digit of the
        // base-hour daily form (frmShiftB<d>x).
        const QString daily = ChooseLayoutVariant(ScreenFamily::Daily, false, mainWidthTwips);
        // The digit is the last character but one: "frmShiftB2x" gives "2" and so "frmShiftA2".
        // This relies on every daily form name ending in a digit and one letter.
        return QStringLiteral("frmShiftA") + daily.at(daily.size() - 2);
    }
    case NavigationFamily::None:
        break;
    }
    return {};
}

// Where a form's two lists differ, the second only adds names to the first. A form without an
// entry gives no value, and the overload taking a form name then leaves its screen untouched.
std::optional<EditRightsControls> EditRightsControlsFor(const QString& form)
{
    const QStringList dailyNarrow{QStringLiteral("dbcName"), QStringLiteral("DataGrid1"),
                                  QStringLiteral("cmdMasterCancel"), QStringLiteral("Command8")};
    if (form == u"frmShiftB3x" || form == u"frmShiftB3z" || form == u"frmShiftB1x" || form == u"frmShiftB1z") {
        const QStringList r = dailyNarrow + QStringList{QStringLiteral("Command6")};
        return EditRightsControls{r, r};
    }
    if (form == u"frmShiftB2x" || form == u"frmShiftB2z")
        return EditRightsControls{dailyNarrow, dailyNarrow};
    // The length is tested first because at(9) and at(10) need all 11 characters. "frmShiftC1z"
    // matches with "1" and "z"; a shorter name stops at the length test.
    if (form.size() == 11 && form.startsWith(u"frmShiftC") && QStringView(u"312").contains(form.at(9)) &&
        (form.at(10) == u'x' || form.at(10) == u'z')) {
        const QStringList r{QStringLiteral("cmdMasterCancel"), QStringLiteral("Command8")};
        return EditRightsControls{r, r + QStringList{QStringLiteral("dbcName")}};
    }
    if (form == u"frmCalendarA")
        return EditRightsControls{{QStringLiteral("Command4")}, {QStringLiteral("Command4")}};
    if (form == u"frmShiftX") {
        const QStringList r{QStringLiteral("Command8"), QStringLiteral("Command5")};
        return EditRightsControls{r, r};
    }
    if (form == u"frmShiftH") {
        const QStringList r{QStringLiteral("cmdMasterCancel"), QStringLiteral("Command1")};
        return EditRightsControls{r, r + QStringList{QStringLiteral("dbcName"), QStringLiteral("Command2")}};
    }
    return std::nullopt;
}

// The order matters, as a later step overrides an earlier one. With an admin password set and the
// admin logged in, the restricted controls are disabled and the full list is then enabled. With no
// password and neither login flag set, every control keeps its state.
void ApplyEditRightsPresets(QWidget* screen, const EditRightsControls& controls, const LoginState& login)
{
    if (!screen)
        return;
    if (login.HasAdminPassword())
        SetControlsEnabled(screen, controls.restricted, false);
    if (login.AdminLoggedIn)
        SetControlsEnabled(screen, controls.full, true);
    if (login.AdminLoggedOut)
        SetControlsEnabled(screen, controls.restricted, false);
}

void ApplyEditRightsPresets(QWidget* screen, const QString& formName, const LoginState& login)
{
    if (const auto controls = EditRightsControlsFor(formName))
        ApplyEditRightsPresets(screen, *controls, login);
}

const QList<NavigationCommand>& NavigationCommands()
{
    using P = CommandPreset;
    using G = StaffGuard;
    using F = NavigationFamily;
    // An entry has either a family and an empty form, or family None and a fixed form;
    // FormOfCommand relies on this. Being static, the list outlives its callers, so pointers into
    // it stay valid.
    static const QList<NavigationCommand> commands{
        {QStringLiteral("Command5"), QStringLiteral("シフト表　（  日  別    ）　"), G::TwoWhilePayrollShown,
         F::DailySchedule, {}, {P::EditRights}},
        {QStringLiteral("Command9"), QStringLiteral("シフト表　（ 従業員別 ）"), G::TwoWhilePayrollShown,
         F::EmployeeSchedule, {}, {P::EditRights}},
        {QStringLiteral("Command6"), QStringLiteral("勤務実績表"), G::None, F::WorkRecordTable, {}, {}},
        {QStringLiteral("Command15"), QStringLiteral("シフト表　（ カレンダー）　"), G::TwoWhilePayrollShown,
         F::None, QStringLiteral("frmCalendarA"), {P::EditRights, P::TodayDate}, true},
        {QStringLiteral("Command19"), QStringLiteral("シフト表一括登録"), G::TwoWhilePayrollShown, F::None,
         QStringLiteral("frmShiftX"), {P::EditRights}},
        {QStringLiteral("mnuCalenD2"), QStringLiteral("曜日別シフト勤務表(&W)"), G::TwoWhilePayrollShown,
         F::None, QStringLiteral("frmCalendarD2"), {}},
        {QStringLiteral("mnuDelete"), QStringLiteral("シフト勤務予定表　休日希望日を削除(&D)"),
         G::TwoWhilePayrollShown, F::None, QStringLiteral("frmShiftH"), {P::EditRights}},
        {QStringLiteral("mnuOldNew"), QStringLiteral("シフト勤務予定表　従業員氏名一括変更(&O)"),
         G::TwoWhilePayrollShown, F::None, QStringLiteral("frmSplashName"), {P::SharedPeriod}},
        {QStringLiteral("Command1"), QStringLiteral("出勤簿"), G::OneAlways, F::None, QStringLiteral("frmInput"), {}},
        {QStringLiteral("Command17"), QStringLiteral("従業員台帳"), G::None, F::None, QStringLiteral("frmTekiyo"), {}},
        {QStringLiteral("Command2"), QStringLiteral("給料明細作成"), G::None, F::None,
         QStringLiteral("DialogPrintAA"), {}},
        {QStringLiteral("Command10"), QStringLiteral("従業員別　給料明細作成"), G::None, F::None,
         QStringLiteral("DialogPrintB"), {}},
        {QStringLiteral("Command3"), QStringLiteral("詳細設定"), G::None, F::None, QStringLiteral("DialogSetting"),
         {P::CalculationUnit}},
    };
    return commands;
}

// Compares the whole name, case included, and gives null for a control not in the table, so the
// result must be tested before use.
const NavigationCommand* FindNavigationCommand(const QString& control)
{
    for (const NavigationCommand& c : NavigationCommands()) {
        if (c.control == control)
            return &c;
    }
    return nullptr;
}

QString FormOfCommand(const NavigationCommand& command, int mainWidthTwips, const QString& axisChoice)
{
    if (command.family == NavigationFamily::None)
        return command.form;
    return ChooseNavigationLayout(command.family, mainWidthTwips, axisChoice);
}

}  // namespace divez
