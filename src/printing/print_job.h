#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace divez {

class PrintCanvas;
class PrinterCatalog;
struct CurrentPrinter;

// Runs one print job on the current printer: opens the canvas, lets `draw`
// fill it (with the wait cursor) and ends the document. A printer that is
// gone or a job that fails is told to the user in Japanese; false then. Its
// end is told by TellPrintDone (false too when no page went out).
bool RunPrintJob(QWidget* parent, const CurrentPrinter& printer, const PrinterCatalog& catalog,
                 const QString& documentName, const std::function<void(PrintCanvas&)>& draw);

// Tells the user how a print job that ended without a failure went out,
// from the pages it produced: a job that drew no page put nothing on paper
// and wrote no file, and says so (NothingPrintedMessage) rather than report
// a print or a PDF that is not there; a print into a PDF file (`pdfFile`,
// empty for paper) names where the file now is. True when a page went out.
// Every print that tells its end goes through here.
bool TellPrintDone(QWidget* parent, int pagesPrinted, const QString& pdfFile);

// The message at the end of a print to PDF: where the file was written.
QString PdfWrittenMessage(const QString& path);
// The message of a print that produced no page.
QString NothingPrintedMessage();

// "DATE : yyyy/MM/dd   HH:mm:ss" of now, the date line of the lists.
QString PrintDateLine();

}  // namespace divez
