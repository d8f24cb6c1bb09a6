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
// gone or a job that fails is told to the user in Japanese; false then.
bool RunPrintJob(QWidget* parent, const CurrentPrinter& printer, const PrinterCatalog& catalog,
                 const QString& documentName, const std::function<void(PrintCanvas&)>& draw);

// "DATE : yyyy/MM/dd   HH:mm:ss" of now, the date line of the lists.
QString PrintDateLine();

}  // namespace divez
