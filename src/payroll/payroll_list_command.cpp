/*
 * Gives the payroll window a ready-made command for printing its list. The returned closure shows
 * the print dialog, reads the rows of the window's period, opens a canvas on the chosen printer
 * and prints. Each of these stages returns on a refusal or failure, so printing starts only with
 * confirmed settings, rows that were read and an open canvas.
 */
#include "payroll/payroll_list_command.h"

#include "payroll/core/payroll_list_print.h"
#include "printing/core/print_canvas.h"
#include "printing/core/printer_catalog.h"
#include "printing/print_dialog.h"
#include "ui/messages.h"

#include <QApplication>

namespace divez {

PayrollRunWindow::PrintCommand PayrollListCommand(const QSqlDatabase& db, SessionState* session,
                                                  CurrentPrinter* printer, SystemPrinterCatalog* printers)
{
    return [db, session, printer, printers](PayrollRunWindow& window) {
        if (!session || !printer || !printers) {
            Inform(&window, QStringLiteral("この印刷は、まだ用意されていません。"));
            return;
        }
        {
            // The result of exec() is not used: the answer is read from the session's
            // PrintConfirmed once this block has destroyed the dialog.
            PrintDialog dialog(*session, *printer, *printers, &window);
            dialog.exec();
        }
        if (!session->PrintConfirmed)
            return;
        QList<PayrollListRow> rows;
        if (const DbResult r = ReadPayrollListRows(db, window.Period(), rows); !r) {
            Caution(&window, QStringLiteral("給料支払明細を読み込めませんでした。\n") + r.error);
            return;
        }
        QString error;
        std::unique_ptr<PrintCanvas> canvas =
            OpenPrintCanvas(*printer, *printers, QStringLiteral("給料支払明細"), &error);
        if (!canvas) {
            Caution(&window, error);
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const Result<> printed = PrintPayrollList(*canvas, window.Period(), rows, session->PrintFontName);
        QApplication::restoreOverrideCursor();
        if (!printed)
            Caution(&window, QStringLiteral("印刷できませんでした。\n") + printed.error);
    };
}

}  // namespace divez
