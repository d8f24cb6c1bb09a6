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
// gone or a job that fails is told to the user in Japanese; false then. A
// print to PDF ends with PdfWrittenMessage.
bool RunPrintJob(QWidget* parent, const CurrentPrinter& printer, const PrinterCatalog& catalog,
                 const QString& documentName, const std::function<void(PrintCanvas&)>& draw);

// The message at the end of a print to PDF: where the file was written.
// RunPrintJob shows it after a PDF job that ended well.
QString PdfWrittenMessage(const QString& path);

// "DATE : yyyy/MM/dd   HH:mm:ss" of now, the date line of the lists.
QString PrintDateLine();

}  // namespace divez
