/*
 * Runs a print job from opening the canvas to telling the user how it ended. RunPrintJob opens the
 * canvas, hands it to the caller's draw function and ends the document; a failure at either end is
 * shown with its cause and returns false. A job that ended well goes on to TellPrintDone, which
 * judges it by its page count.
 */
#include "printing/print_job.h"

#include "core/printing/print_canvas.h"
#include "core/printing/printer_catalog.h"
#include "ui/messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>

namespace divez {

bool RunPrintJob(QWidget* parent, const CurrentPrinter& printer, const PrinterCatalog& catalog,
                 const QString& documentName, const std::function<void(PrintCanvas&)>& draw)
{
    QString error;
    auto canvas = OpenPrintCanvas(printer, catalog, documentName, &error);
    if (!canvas) {
        Caution(parent, QStringLiteral("印刷できませんでした。\n") + error);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    draw(*canvas);
    // The pages are counted and the PDF is named only after EndDoc() has succeeded, so a job that
    // broke off is not reported as done.
    const bool ended = canvas->EndDoc();
    QApplication::restoreOverrideCursor();
    if (!ended) {
        Caution(parent, QStringLiteral("印刷できませんでした。\n") + canvas->ErrorString());
        return false;
    }
    return TellPrintDone(parent, canvas->PagesPrinted(), printer.PdfTarget());
}

bool TellPrintDone(QWidget* parent, int pagesPrinted, const QString& pdfFile)
{
    if (pagesPrinted <= 0) {
        Inform(parent, NothingPrintedMessage());
        return false;
    }
    // A job on paper that produced pages returns true without a message.
    if (!pdfFile.isEmpty())
        Inform(parent, PdfWrittenMessage(pdfFile));
    return true;
}

QString NothingPrintedMessage() { return QStringLiteral("印刷するページがありませんでした。何も印刷されていません。"); }

QString PdfWrittenMessage(const QString& path)
{
    // The user chose the name in a dialog some steps ago; the full path
    // tells where to find the file.
    return QStringLiteral("PDF ファイルを保存しました。\n") + QDir::toNativeSeparators(path);
}

QString PrintDateLine()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral("DATE : ") + now.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("   ")
           + now.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace divez
