// The main window as the one screen opener: every form name goes through the
// screen table that the screen folders fill; a form that this build does not
// have yet opens a placeholder that says so.
#include "attendance/attendance_screens.h"
#include "calendars/calendar_screens.h"
#include "chart/layout_profile.h"
#include "mail/mail_screens.h"
#include "payroll/payroll_screens.h"
#include "payroll/address_screens.h"
#include "printing/printing_screens.h"
#include "shell/about_dialog.h"
#include "shell/admin_login.h"
#include "shell/held_file_gate.h"
#include "shell/admin_password_dialog.h"
#include "shell/companion_commands.h"
#include "shell/duty_choice.h"
#include "shell/help_commands.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "shell/placeholder_screen.h"
#include "shell/setup_wizard.h"
#include "shell/tax_table_update_dialog.h"
#include "shifts/shift_screens.h"
#include "staff/staff_screens.h"
#include "transfer/export_screens.h"
#include "transfer/import_screens.h"
#include "ui/same_look_on_activation.h"
#include "ui/screen_requests.h"
#include "ui/tips_window.h"
#include "workplace/companions.h"
#include "workplace/help_pages.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>

#include <memory>
#include <utility>

namespace divez {

void MainWindow::RegisterScreens()
{
    RegisterStaffScreens(screens_);
    RegisterShiftScreens(screens_);
    RegisterAddressScreens(screens_);
    RegisterAttendanceScreens(screens_);
    RegisterPrintingScreens(screens_);
    RegisterCalendarScreens(screens_);
    RegisterPayrollScreens(screens_);
    RegisterImportScreens(screens_);
    RegisterExportScreens(screens_);
    RegisterMailScreens(screens_);
    RegisterShellScreens();

    // The unit and base-time controls follow the payroll rules dialog.
    if (const ScreenFactory* rulesFactory = screens_.Find(QStringLiteral("DialogSetting"))) {
        const ScreenFactory base = *rulesFactory;
        screens_.Add(QStringLiteral("DialogSetting"), [this, base](const ScreenContext& c, const ScreenRequest& r) {
            QDialog* dialog = base(c, r);
            if (!dialog)
                return dialog;
            connect(dialog, &QDialog::finished, this, [this] {
                const SessionState& s = state_->session;
                const QSignalBlocker unitBlock(combo1_);
                combo1_->setCurrentText(s.CalculationUnit);
                label6_->setText(UnitLabelText(s.CalculationUnit));
                ShowBaseTime();
            });
            // The base time is in force as soon as the dialog has applied a
            // choice (its own handler, connected first, has run): the
            // caption says so at once, and should the rewrite not have
            // reached the file, the base hour goes back to the file's.
            if (auto* baseHourList = dialog->findChild<QComboBox*>(QStringLiteral("Combo2"))) {
                const SessionState& s = state_->session;
                auto inForce = std::make_shared<std::pair<int, QString>>(s.BaseHour, s.AxisChoice);
                connect(baseHourList, &QComboBox::activated, this, [this, inForce] {
                    CheckAppliedBaseHour(inForce->first, inForce->second);
                    *inForce = {state_->session.BaseHour, state_->session.AxisChoice};
                });
            }
            return dialog;
        });
    }

    // The duty pickers follow the register's changes.
    if (const ScreenFactory* registerFactory = screens_.Find(QStringLiteral("frmKubun"))) {
        const ScreenFactory base = *registerFactory;
        screens_.Add(QStringLiteral("frmKubun"), [this, base](const ScreenContext& c, const ScreenRequest& r) {
            QDialog* dialog = base(c, r);
            if (dialog)
                connect(dialog, &QDialog::finished, this, [this] {
                    QList<Duty> duties;
                    if (DutyRecordset(Database(), &duties))
                        state_->duties = duties;
                    BindDutyList();
                    RefreshDutyScope();
                });
            return dialog;
        });
    }
}

// The screens and commands that belong to the main window itself.
void MainWindow::RegisterShellScreens()
{
    screens_.Add(QStringLiteral("frmSplashA"), [this](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        // Asked from a schedule screen: the outcome goes to the session,
        // where the screen reads it back.
        const auto* request = r.As<DutyChoiceRequest>();
        SessionState& s = state_->session;
        DutyChooser::Choose(c.parent, state_->duties, &s.Duty, &s.NoDutyChosen,
                            request ? request->presetDuty : std::nullopt);
        if (request && request->forWholeProgram)
            TakeDutyScopeIntoPicker();
        return nullptr;
    });
    screens_.Add(QStringList{QStringLiteral("frmPassword"), QStringLiteral("frmLogin")},
                 [this](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
                     auto* dialog = new AdminPasswordDialog(SettingsStore(), state_->session, c.parent);
                     connect(dialog, &QDialog::accepted, this,
                             [this, dialog] { ApplyAdminPasswordSaved(this, dialog->Options()); });
                     return dialog;
                 });
    screens_.Add(QStringLiteral("frmWiz"), [this](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new SetupWizard(c.db, state_->session, width() * 15, [this](const QString& f) { OpenForm(f); },
                               c.parent);
    });
    screens_.Add(QStringLiteral("frmAbout"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new AboutDialog(c.parent);
    });
    screens_.Add(QStringLiteral("TaxTableUpdate"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new TaxTableUpdateDialog(c.parent);
    });
    const auto command = [this](const QString& form, std::function<void()> run) {
        screens_.Add(form, [run](const ScreenContext&, const ScreenRequest&) -> QDialog* {
            run();
            return nullptr;
        });
    };
    // The companions open the file open here, also one given on the command
    // line and so never stored as the last file.
    command(QStringLiteral("Stampora"), [this] { LaunchCompanionOnFile(this, TimeCardProgram(), DatabasePath()); });
    command(QStringLiteral("Dailora"), [this] { LaunchCompanionOnFile(this, TodaysShiftProgram(), DatabasePath()); });
    command(QStringLiteral("ShortcutStampora"),
            [this] { DesktopShortcut(this, TimeCardShortcutName(), TimeCardProgram()); });
    command(QStringLiteral("ShortcutDailora"),
            [this] { DesktopShortcut(this, TodaysShiftShortcutName(), TodaysShiftProgram()); });
    // A missing page does nothing visible.
    command(QStringLiteral("HelpMain"), [this] { OpenHelpFile(this, ContentsHelpFile()); });
    command(QStringLiteral("HelpProcedure"), [this] { OpenHelpFile(this, WorkStepsHelpFile()); });
    command(QStringLiteral("HelpSupport"), [this] { OpenSupportPage(this); });
    screens_.Add(QStringLiteral("ConnectionTips"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        auto* tips = new TipsWindow(c.parent);
        tips->SetTips(ConnectionFailureTips());
        return tips;
    });
}

int MainWindow::RunModal(QDialog* screen)
{
    QPointer<QDialog> guard(screen);
    KeepGridsOnActivation(screen);
    ++modalDepth_;
    const int result = screen->exec();
    --modalDepth_;
    delete guard.data();
    // Only when the main window itself is active again: a screen opened from
    // another screen (the duty chooser from a schedule) must not have its
    // outcome overwritten by the main window's own choices.
    if (modalDepth_ == 0)
        Activate();
    return result;
}

void MainWindow::OpenForm(const QString& formName)
{
    Open(formName, ScreenRequest{}, this);
}

void MainWindow::TakeGeometryIntoSession()
{
    MainGeometry& g = state_->session.Geometry;
    g.State = isMinimized() ? WindowState::Minimised : isMaximized() ? WindowState::Maximised : WindowState::Normal;
    if (g.State == WindowState::Normal) {
        g.Width = width() * kTwipsPerPixel;
        g.Height = height() * kTwipsPerPixel;
    }
    if (g.State != WindowState::Minimised) {
        g.Left = x() * kTwipsPerPixel;
        g.Top = y() * kTwipsPerPixel;
    }
}

int MainWindow::Open(const QString& form, const ScreenRequest& request, QWidget* parent)
{
    QWidget* owner = parent ? parent : this;
    // Screens that open at the main window's size read it from the session;
    // it has to be the size the user has given the window by now, not the
    // one it started with.
    if (isVisible())
        TakeGeometryIntoSession();
    const ScreenFactory* factory = screens_.Find(form);
    if (!factory)
        return RunModal(new PlaceholderScreen(form, QString(), owner));
    // A file another program holds is waited for once here, not by each of
    // the screen's reads in turn.
    if (!heldGate_->WaitBeforeOpening(Database()))
        return QDialog::Rejected;
    SessionState& s = state_->session;
    ScreenContext context;
    context.form = form;
    context.db = Database();
    context.session = &s;
    context.rights = s.Rights();
    if (request.Rights() && !request.Rights()->CanEdit())
        context.rights = EditRights::ReadOnly();
    context.opener = this;
    context.parent = owner;
    context.profile = ProfileFor(form);
    context.duties = &state_->duties;
    state_->CheckPrinter();
    context.printers = &state_->printers;
    context.printer = &state_->printer;
    QDialog* screen = (*factory)(context, request);
    if (!screen) {
        if (modalDepth_ == 0)
            Activate();
        return QDialog::Rejected;
    }
    return RunModal(screen);
}

void MainWindow::OpenDayShiftEditor(const QDate& date, bool readOnly)
{
    Open(QStringLiteral("frmCalenSplashX"), DayEditorRequest{date, readOnly}, this);
}

}  // namespace divez
