// Which screen each form name of the main window's commands opens. A form
// that this build does not have yet opens a placeholder that says so.
#include "printing/core/printer_catalog.h"
#include "shell/about_dialog.h"
#include "shell/admin_login.h"
#include "shell/admin_password_dialog.h"
#include "shell/companion_commands.h"
#include "shell/core/companions.h"
#include "shell/core/help_pages.h"
#include "shell/help_commands.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "shell/messages.h"
#include "shell/printer_settings_dialog.h"
#include "shell/setup_wizard.h"
#include "shell/tax_table_update_dialog.h"
#include "shell/window_controls.h"
#include "shell/duty_choice.h"
#include "shifts/basic_shift_editor.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/day_shift_editor.h"
#include "shifts/day_shift_status_view.h"
#include "shifts/layout_profile.h"
#include "staff/duty_change_dialog.h"
#include "staff/duty_register.h"
#include "staff/employee_card.h"
#include "staff/shift_reassign_dialog.h"
#include "staff/employee_ledger.h"

namespace divez {

namespace {

// The duty chooser as the day views call it: it writes the chosen duty into
// the session and gives it back.
DayDutyChooser SessionDutyChooser(MainWindowState& state)
{
    return [&state](QWidget* parent, std::optional<int> preset) {
        SessionState& session = state.session;
        DutyChooser::Choose(parent, state.duties, &session.Duty, &session.NoDutyChosen, preset);
        return session.Duty;
    };
}

}  // namespace

void MainWindow::OpenDayShiftEditor(const QDate& date, bool readOnly)
{
    SessionState& s = state_->session;
    const EditRights rights = readOnly ? EditRights::ReadOnly() : s.Rights();
    auto* editor = new DayShiftEditor(Database(), ShiftScreenSettings::FromSession(s), rights, date, this);
    editor->SetDutyChooser(SessionDutyChooser(*state_));
    RunModal(editor);
}

bool MainWindow::OpenBuiltInForm(const QString& form)
{
    SessionState& s = state_->session;
    const EditRights rights = s.Rights();
    if (form == QLatin1String("frmTekiyo")) {
        auto* ledger = new EmployeeLedger(Database(), rights, this);
        ledger->SetSharedPeriod(s.Period.From, s.Period.To);
        // A retired or deleted employee's shifts are handed over in the
        // reassignment dialog, over the main window's duty filter.
        ledger->SetReassignHandler([this, ledger, rights](const ShiftReassignRequest& request) {
            const SessionState& session = state_->session;
            ShiftReassignDialog dialog(Database(), rights, PresetsFromLedger(request), session.Duty,
                                       session.PerDutyMode, ledger);
            dialog.exec();
        });
        RunModal(ledger);
        return true;
    }
    if (form == QLatin1String("frmTekiyoSub")) {
        // Screens that have an employee in hand open the card with its key.
        auto* card = new EmployeeCard(Database(), rights, this);
        card->SetEmployeeKey(pendingPresets_.value(QStringLiteral("Text25")).toString());
        RunModal(card);
        return true;
    }
    if (form == QLatin1String("frmKubun")) {
        RunModal(new DutyRegister(Database(), rights, this));
        // The duty pickers follow the register's changes.
        QList<Duty> duties;
        if (DutyRecordset(Database(), &duties))
            state_->duties = duties;
        BindDutyList();
        RefreshDutyScope();
        return true;
    }
    if (form == QLatin1String("frmShiftE")) {
        RunModal(new BasicShiftEditor(Database(), ShiftScreenSettings::FromSession(s), rights, this));
        return true;
    }
    if (form.startsWith(QLatin1String("frmShiftB"))) {
        // The other layouts of the daily schedule show the wide one until
        // they are built.
        auto* screen = new DailyShiftSchedule(Database(), ShiftScreenSettings::FromSession(s), rights, this);
        screen->SetFormOpener([this](const QString& next) { OpenForm(next); });
        screen->SetPresetFormOpener(
            [this](const QString& next, const QVariantMap& presets) { OpenFormWith(next, presets); });
        screen->SetSession(&s);
        RunModal(screen);
        return true;
    }
    if (form == QLatin1String("frmSplashKubun")) {
        RunModal(new DutyChangeDialog(Database(), rights, s.Period, this));
        return true;
    }
    if (form == QLatin1String("frmSplashName")) {
        ShiftReassignPresets presets;
        presets.from = s.Period.From;
        presets.to = s.Period.To;
        RunModal(new ShiftReassignDialog(Database(), rights, presets, s.Duty, s.PerDutyMode, this));
        return true;
    }
    if (form == QLatin1String("frmCalenSplashX")) {
        // Opened from today's panel, the editor is read-only whenever the
        // attendance book is locked.
        const bool attendanceOpen = ControlEnabled(this, QStringLiteral("Command1")).value_or(false);
        OpenDayShiftEditor(pendingPresets_.value(QStringLiteral("DTPicker1"), QDate::currentDate()).toDate(),
                           !rights.CanEdit() || !attendanceOpen);
        return true;
    }
    if (form == QLatin1String("frmCalenSplashZ")) {
        const QDate date = pendingPresets_.value(QStringLiteral("DTPicker1"), QDate::currentDate()).toDate();
        auto* view = new DayShiftStatusView(Database(), ShiftScreenSettings::FromSession(s), date, QColor(), this);
        view->SetDutyChooser(SessionDutyChooser(*state_));
        RunModal(view);
        return true;
    }
    if (form == QLatin1String("frmSplashA")) {
        // Asked from a schedule screen: the outcome goes to the session,
        // where the screen reads it back.
        std::optional<int> preset;
        if (pendingPresets_.contains(QStringLiteral("dbcShift.BoundText")))
            preset = pendingPresets_.value(QStringLiteral("dbcShift.BoundText")).toInt();
        DutyChooser::Choose(this, state_->duties, &s.Duty, &s.NoDutyChosen, preset);
        return true;
    }
    if (form == QLatin1String("frmPassword") || form == QLatin1String("frmLogin")) {
        SettingsStore store;
        auto* dialog = new AdminPasswordDialog(store, s, this);
        connect(dialog, &QDialog::accepted, this,
                [this, dialog] { ApplyAdminPasswordSaved(this, dialog->Options()); });
        RunModal(dialog);
        return true;
    }
    if (form == QLatin1String("frmWiz")) {
        RunModal(new SetupWizard(Database(), s, width() * 15, [this](const QString& f) { OpenForm(f); }, this));
        return true;
    }
    if (form == QLatin1String("frmPrinterP")) {
        RunModal(new PrinterSettingsDialog(s, state_->printer, state_->printers, this));
        return true;
    }
    if (form == QLatin1String("frmAbout")) {
        RunModal(new AboutDialog(this));
        return true;
    }
    if (form == QLatin1String("TaxTableUpdate")) {
        RunModal(new TaxTableUpdateDialog(this));
        return true;
    }
    if (form == QLatin1String("Stampora")) {
        LaunchCompanionProgram(this, TimeCardProgram());
        return true;
    }
    if (form == QLatin1String("Dailora")) {
        LaunchCompanionProgram(this, TodaysShiftProgram());
        return true;
    }
    if (form == QLatin1String("ShortcutStampora")) {
        DesktopShortcut(this, TimeCardShortcutName(), TimeCardProgram());
        return true;
    }
    if (form == QLatin1String("ShortcutDailora")) {
        DesktopShortcut(this, TodaysShiftShortcutName(), TodaysShiftProgram());
        return true;
    }
    if (form == QLatin1String("HelpMain")) {
        OpenHelpFile(ContentsHelpFile());
        return true;
    }
    if (form == QLatin1String("HelpProcedure")) {
        OpenHelpFile(WorkStepsHelpFile());
        return true;
    }
    if (form == QLatin1String("HelpSupport")) {
        OpenSupportPage();
        return true;
    }
    return false;
}

}  // namespace divez
