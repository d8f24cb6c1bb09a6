/*
 * Bundles the print dialog, the opening of a canvas and the PDF target into the callbacks of one
 * print service. All of them work on the same printer object, so a canvas opened after the dialog
 * uses that object as it then stands.
 */
#include "payroll/payroll_print_service.h"

#include "core/printing/print_canvas.h"
#include "core/printing/printer_catalog.h"
#include "printing/print_dialog.h"

namespace divez {

PayrollRunWindow::PrintService SystemPrintService(SessionState* session, CurrentPrinter* printer,
                                                  SystemPrinterCatalog* printers)
{
    // An empty service has no callbacks; its Confirm() then tells the user that nothing can be
    // printed.
    if (!session || !printer || !printers)
        return {};
    PayrollRunWindow::PrintService service;
    service.confirm = [session, printer, printers](QWidget& parent) {
        PrintDialog dialog(*session, *printer, *printers, &parent);
        // The pay run's own name and period (other screens: their title).
        if (const auto* run = qobject_cast<const PayrollRunWindow*>(parent.window()))
            dialog.ProposePdfName(PdfFileProposal(run->windowTitle(), run->Period().from, run->Period().to));
        dialog.exec();
        return session->PrintConfirmed;
    };
    service.open = [printer, printers](const QString& documentName, QString* error) {
        return OpenPrintCanvas(*printer, *printers, documentName, error);
    };
    // Read at the time of the call, not when the service is built.
    service.pdfFile = [printer] { return printer->PdfTarget(); };
    return service;
}

}  // namespace divez
