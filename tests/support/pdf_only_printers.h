#pragma once

#include "core/printing/printer_catalog.h"

namespace divez::test {

// A machine whose one printer is the PDF file, on A4 only: a print job run
// through it writes a PDF and asks no printer of the system.
class PdfOnlyPrinters : public PrinterCatalog {
public:
    QStringList PrinterNames() const override { return {PdfPrinterName()}; }
    PrinterCapabilities Capabilities(const QString&) const override
    {
        PrinterCapabilities caps;
        caps.paperCodes = {9};
        caps.paperNames = {QStringLiteral("A4")};
        caps.maxCopies = 1;
        caps.paperCode = 9;
        caps.physicalSizeMm = QSizeF(210, 297);
        return caps;
    }
    bool SetDefaultPaper(const QString&, int) override { return true; }
    bool HasPropertySheet(const QString&) const override { return false; }
};

}  // namespace divez::test
