#pragma once

#include "payroll/payroll_run_window.h"

namespace divez {

class SystemPrinterCatalog;
struct CurrentPrinter;

// The payroll list print of the payroll window: the print dialog, then the
// list of the window's period on the current printer (or PDF file). The
// session, printer and catalog outlive the window.
PayrollRunWindow::PrintCommand PayrollListCommand(const QSqlDatabase& db, SessionState* session,
                                                  CurrentPrinter* printer, SystemPrinterCatalog* printers);

}  // namespace divez
