#pragma once

#include "payroll/payroll_run_window.h"

namespace divez {

class SystemPrinterCatalog;
struct CurrentPrinter;

// How the payroll window prints in the program: the print dialog (frmPrinter)
// over the session's current printer, then a job on that printer or PDF
// file. The session, printer and catalog outlive the window; with any of
// them missing the window gets no print service.
PayrollRunWindow::PrintService SystemPrintService(SessionState* session, CurrentPrinter* printer,
                                                  SystemPrinterCatalog* printers);

}  // namespace divez
