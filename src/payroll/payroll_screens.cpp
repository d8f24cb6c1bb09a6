/*
 * Fills a table that maps screen names to functions, so that a dialog is built when its function
 * is called and not at registration. Such a function takes the database, session, rights and
 * parent it needs from the context and returns a new dialog. The lambdas capture nothing, so an
 * entry holds no state between openings. Where a print service is needed from outside, it is set
 * after construction and before the dialog is returned.
 */
#include "payroll/payroll_screens.h"

#include "data/paths.h"
#include "payroll/bonus_slip_dialog.h"
#include "payroll/pay_envelope_dialog.h"
#include "payroll/pay_history_browser.h"
#include "payroll/pay_slip_dialog.h"
#include "payroll/payroll_print_service.h"
#include "payroll/payroll_rules_dialog.h"
#include "payroll/payroll_run_window.h"
#include "ui/screen_requests.h"
#include "payroll/shift_pay_summary.h"
#include "ui/screen_table.h"

namespace divez {

namespace {

// The pay slip, bonus slip, pay history and envelope screens.
void RegisterSlipScreens(ScreenTable& table)
{
    table.Add(QStringLiteral("DialogPrintB"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        auto* dialog = new EmployeePaySlipDialog(c.db, c.session, c.rights, c.opener, ProgramFolder(), c.parent);
        dialog->SetPrintService(SystemPrintService(c.session, c.printer, c.printers));
        return dialog;
    });
    table.Add(QStringLiteral("DialogPrintC"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        auto* dialog = new BonusSlipDialog(c.db, c.session, c.rights, c.opener, ProgramFolder(), c.parent);
        dialog->SetPrintService(SystemPrintService(c.session, c.printer, c.printers));
        return dialog;
    });
    table.Add(QStringLiteral("DialogPrintD"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        auto* dialog = new PayEnvelopeDialog(c.db, c.session, c.parent);
        dialog->SetPrintService(SystemPrintService(c.session, c.printer, c.printers));
        // The one entry here that reads its request: a request of another kind gives null, and the
        // dialog then stays as its constructor left it.
        if (const auto* request = r.As<PayEnvelopeRequest>())
            dialog->Apply(*request);
        return dialog;
    });
    table.Add(QStringLiteral("frmRireki1"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        auto* browser = new PayHistoryBrowser(c.db, c.session, c.rights, c.parent);
        browser->SetPrintService(SystemPrintService(c.session, c.printer, c.printers));
        return browser;
    });
}

}  // namespace

void RegisterPayrollScreens(ScreenTable& table)
{
    table.Add(QStringLiteral("DialogPrintAA"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        auto* window = new PayrollRunWindow(c.db, c.session, c.rights, c.opener, ProgramFolder(), c.parent);
        window->SetPrintService(SystemPrintService(c.session, c.printer, c.printers));
        return window;
    });
    table.Add(QStringLiteral("DialogSetting"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        // The folder comes after the parent here, the reverse of the pay slip and run window
        // constructors.
        return new PayrollRulesDialog(c.db, c.session, c.rights, c.parent, ProgramFolder());
    });
    RegisterSlipScreens(table);
    table.Add(QStringLiteral("frmShiftF"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        // No print service is set: the summary builds its own print function from the context's
        // printers. It loads the monthly tax table from this folder.
        return new ShiftPaySummary(c, ProgramFolder(), c.parent);
    });
}

}  // namespace divez
