#pragma once

#include "core/printing/print_canvas.h"

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace divez {

// The name under which "print to a PDF file" is listed among the printers.
// It is always there, so a machine without any printer can still print.
QString PdfPrinterName();

// What the print dialogs show of one printer.
struct PrinterCapabilities {
    QList<int> paperCodes;        // Windows paper codes, in the printer's order
    QStringList paperNames;       // the printer's own names, same order
    std::optional<int> maxCopies; // unknown on Linux printing
    int paperSource = 0;          // Windows paper-bin code; 0 = unknown
    int paperCode = 0;            // the printer's default paper
    QSizeF physicalSizeMm;        // the default paper, portrait, in mm
};

// The installed printers and what they offer. The main window owns one for
// the whole run; dialogs and print-outs borrow it. UI thread only.
class PrinterCatalog {
public:
    virtual ~PrinterCatalog() = default;
    // Device names in the platform's order; PdfPrinterName() is among them.
    virtual QStringList PrinterNames() const = 0;
    virtual PrinterCapabilities Capabilities(const QString& deviceName) const = 0;
    // Makes a paper the printer's default for print-outs that do not set
    // their own. False when the printer or the paper is unknown.
    virtual bool SetDefaultPaper(const QString& deviceName, int paperCode) = 0;
    // Whether the printer has settings of its own to show.
    virtual bool HasPropertySheet(const QString& deviceName) const = 0;
    // The system's default printer, empty when it names none.
    virtual QString DefaultPrinterName() const { return {}; }
    // Why a print to the printer cannot go now, in words for the user that
    // name the printer and the cause; empty when it can. A printer that is
    // not listed is missing.
    virtual QString UnavailableText(const QString& deviceName) const;
    // What a print to the printer will meet although it is taken: a queue
    // that is stopped holds the job until it is started again. Empty when
    // the print goes out at once.
    virtual QString WaitingText(const QString& deviceName) const;
};

// Where a print goes when no printer is chosen: the system's default
// printer, else the first one listed.
QString FallbackPrinterName(const PrinterCatalog& catalog);

// The printers as they were read once: the names in the platform's order
// (the PDF output among them) and the system's default printer.
struct PrinterListing {
    QStringList names;
    QString defaultName;
};
// The same choice made on a listing read earlier.
QString FallbackPrinterName(const PrinterListing& listing);

// The system's printers as SystemPrinterCatalog lists them, asked now.
PrinterListing ReadSystemPrinterListing();

// The printers of the system (CUPS through QPrinterInfo), followed by the
// PDF output. A chosen default paper is kept for the run of the program:
// Linux printing offers no per-user driver defaults that a program may write.
class SystemPrinterCatalog final : public PrinterCatalog {
public:
    SystemPrinterCatalog();
    ~SystemPrinterCatalog() override;
    SystemPrinterCatalog(const SystemPrinterCatalog&) = delete;
    SystemPrinterCatalog& operator=(const SystemPrinterCatalog&) = delete;

    // Reads the printers once on a thread of its own: the first question
    // loads the print libraries and asks the print service, tens of
    // milliseconds the window need not wait for. Only the first call starts
    // a read. While it runs, every question below waits for it first, so
    // the print libraries are never started from two threads at once.
    void ReadAhead();
    bool ReadAheadStarted() const;
    // Where the read ahead takes its listing from instead of asking the
    // print libraries in this process (run on the read's thread; nothing
    // when it found none, and the read then asks here after all). Set
    // before ReadAhead.
    void SetListingReader(std::function<std::optional<PrinterListing>()> reader);
    // The listing of the read ahead, waited for while it is still under
    // way; empty when none was started or it was taken already. It is taken
    // once: the lists the dialogs show are asked again each time.
    std::optional<PrinterListing> TakeReadAhead();

    QStringList PrinterNames() const override;
    PrinterCapabilities Capabilities(const QString& deviceName) const override;
    bool SetDefaultPaper(const QString& deviceName, int paperCode) override;
    bool HasPropertySheet(const QString& deviceName) const override;
    QString DefaultPrinterName() const override;
    // Asks the print service: a queue that refuses jobs, a queue removed
    // and a service that is not running each have their own words.
    QString UnavailableText(const QString& deviceName) const override;
    QString WaitingText(const QString& deviceName) const override;

private:
    // Waits for the read ahead, when one is under way.
    void Settle() const;

    struct ReadAheadThread;
    QHash<QString, int> chosenPaper_;
    std::function<std::optional<PrinterListing>()> listingReader_;
    mutable std::unique_ptr<ReadAheadThread> readAhead_;
    mutable std::optional<PrinterListing> listing_;
    bool readAheadStarted_ = false;
};

// The printer every print-out of the main program is drawn on, and the PDF
// file it writes when the PDF output is the current printer.
struct CurrentPrinter {
    QString deviceName;
    QString pdfFile;
    bool IsPdf() const { return deviceName == PdfPrinterName(); }
    // The file a job on this printer writes: the PDF file, none on paper.
    QString PdfTarget() const { return IsPdf() ? pdfFile : QString(); }
};

// Opens a print job on the current printer with its default paper. Null
// when the printer cannot take a job now (gone, refusing jobs, no print
// service) or, for the PDF output, no file was chosen; `error` then says why
// in words for the user.
std::unique_ptr<PrintCanvas> OpenPrintCanvas(const CurrentPrinter& printer,
                                             const PrinterCatalog& catalog,
                                             const QString& documentName, QString* error = nullptr);

// ---- Texts of the print dialogs -------------------------------------------

// The hidden label of a paper code: the Windows constant's name without its
// prefix and the code, "A4(9)"; "UNKNOWN(200)" below 256, "USER(256)" above.
QString PaperCodeLabel(int paperCode);
// "このプリンターの最大印刷部数は　" n "枚です。"
QString CopiesLine(int maxCopies);
// The paper-source line for a Windows bin code; empty for codes without one.
QString PaperSourceText(int binCode);
// The description of a paper: the fixed text of codes 1-41, else the custom
// line with the page's height and width in whole millimetres.
QString PaperDescription(int paperCode, const QSizeF& physicalSizeMm);
// A paper name block cut at its first NUL; a block without one is whole.
QString PaperNameFromBlock(const QString& block);
// Rounds to the nearest whole number, a half to the even neighbour.
int RoundHalfEven(double value);

// The face kept in PrintFontName for a chosen font family: the vertical
// form's leading "@" dropped.
QString PrintFaceFromChosenFamily(const QString& family);
// Whether a face prints every half-width character in one width (the fixed
// pitch the print layouts count on). Judged by the substituted font.
bool IsFixedPitchFace(const QString& face);

}  // namespace divez
