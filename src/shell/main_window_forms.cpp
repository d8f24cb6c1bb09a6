// Which screen each form name of the main window's commands opens. A form
// that this build does not have yet opens a placeholder that says so.
#include "printing/core/printer_catalog.h"
#include "shell/about_dialog.h"
#include "shell/companion_commands.h"
#include "shell/core/companions.h"
#include "shell/core/help_pages.h"
#include "shell/help_commands.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "shell/messages.h"
#include "shell/printer_settings_dialog.h"
#include "shell/tax_table_update_dialog.h"
#include "shifts/basic_shift_editor.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/layout_profile.h"
#include "staff/duty_change_dialog.h"
#include "staff/duty_register.h"
#include "staff/shift_reassign_dialog.h"
#include "staff/employee_ledger.h"

namespace divez {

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
    if (form == QLatin1String("frmShiftB3x")) {
        // The other layouts of the daily schedule show the same screen until
        // they are built.
        auto* screen = new DailyShiftSchedule(Database(), ShiftScreenSettings::FromSession(s), rights, this);
        screen->SetFormOpener([this](const QString& next) { OpenForm(next); });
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
