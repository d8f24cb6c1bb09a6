#include "payroll/payroll_screens.h"

#include "data/paths.h"
#include "payroll/payroll_print_service.h"
#include "payroll/payroll_rules_dialog.h"
#include "payroll/payroll_run_window.h"
#include "payroll/shift_pay_summary.h"
#include "ui/screen_table.h"

namespace divez {

void RegisterPayrollScreens(ScreenTable& table)
{
    table.Add(QStringLiteral("DialogPrintAA"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        auto* window = new PayrollRunWindow(c.db, c.session, c.rights, c.opener, ProgramFolder(), c.parent);
        window->SetPrintService(SystemPrintService(c.session, c.printer, c.printers));
        return window;
    });
    table.Add(QStringLiteral("DialogSetting"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new PayrollRulesDialog(c.db, c.session, c.rights, c.parent);
    });
    table.Add(QStringLiteral("frmShiftF"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new ShiftPaySummary(c, ProgramFolder(), c.parent);
    });
}

}  // namespace divez
