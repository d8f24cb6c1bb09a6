/*
 * Lists the printers and their papers, tells whether one can print, and opens the canvas a
 * document is drawn on. PDF output stands in the list as one more printer, recognised by the name
 * PdfPrinterName returns. SystemPrinterCatalog can read the list ahead on a thread; its queries go
 * through Settle, which joins that thread first, so the two do not overlap. OpenPrintCanvas asks
 * UnavailableText about a real printer before creating its canvas, then applies the paper that
 * Capabilities reports. The remaining functions turn paper codes, tray codes and font names into
 * text or simple answers.
 */
#include "core/printing/printer_catalog.h"

#include "core/printing/print_queues.h"
#include "data/program_log.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPrinterInfo>

#include <array>
#include <cmath>
#include <thread>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

// Names of the Windows paper constants 1-118, without their prefix.
constexpr std::array<const char*, 118> kPaperConstantNames = {
    "LETTER", "LETTERSMALL", "TABLOID", "LEDGER", "LEGAL", "STATEMENT", "EXECUTIVE", "A3", "A4",
    "A4SMALL", "A5", "B4", "B5", "FOLIO", "QUARTO", "10X14", "11X17", "NOTE", "ENV_9", "ENV_10",
    "ENV_11", "ENV_12", "ENV_14", "CSHEET", "DSHEET", "ESHEET", "ENV_DL", "ENV_C5", "ENV_C3",
    "ENV_C4", "ENV_C6", "ENV_C65", "ENV_B4", "ENV_B5", "ENV_B6", "ENV_ITALY", "ENV_MONARCH",
    "ENV_PERSONAL", "FANFOLD_US", "FANFOLD_STD_GERMAN", "FANFOLD_LGL_GERMAN", "ISO_B4",
    "JAPANESE_POSTCARD", "9X11", "10X11", "15X11", "ENV_INVITE", "RESERVED_48", "RESERVED_49",
    "LETTER_EXTRA", "LEGAL_EXTRA", "TABLOID_EXTRA", "A4_EXTRA", "LETTER_TRANSVERSE",
    "A4_TRANSVERSE", "LETTER_EXTRA_TRANSVERSE", "A_PLUS", "B_PLUS", "LETTER_PLUS", "A4_PLUS",
    "A5_TRANSVERSE", "B5_TRANSVERSE", "A3_EXTRA", "A5_EXTRA", "B5_EXTRA", "A2", "A3_TRANSVERSE",
    "A3_EXTRA_TRANSVERSE", "DBL_JAPANESE_POSTCARD", "A6", "JENV_KAKU2", "JENV_KAKU3",
    "JENV_CHOU3", "JENV_CHOU4", "LETTER_ROTATED", "A3_ROTATED", "A4_ROTATED", "A5_ROTATED",
    "B4_JIS_ROTATED", "B5_JIS_ROTATED", "JAPANESE_POSTCARD_ROTATED",
    "DBL_JAPANESE_POSTCARD_ROTATED", "A6_ROTATED", "JENV_KAKU2_ROTATED", "JENV_KAKU3_ROTATED",
    "JENV_CHOU3_ROTATED", "JENV_CHOU4_ROTATED", "B6_JIS", "B6_JIS_ROTATED", "12X11", "JENV_YOU4",
    "JENV_YOU4_ROTATED", "P16K", "P32K", "P32KBIG", "PENV_1", "PENV_2", "PENV_3", "PENV_4",
    "PENV_5", "PENV_6", "PENV_7", "PENV_8", "PENV_9", "PENV_10", "P16K_ROTATED", "P32K_ROTATED",
    "P32KBIG_ROTATED", "PENV_1_ROTATED", "PENV_2_ROTATED", "PENV_3_ROTATED", "PENV_4_ROTATED",
    "PENV_5_ROTATED", "PENV_6_ROTATED", "PENV_7_ROTATED", "PENV_8_ROTATED", "PENV_9_ROTATED",
    "PENV_10_ROTATED"};

// Descriptions of the paper codes 1-41.
const QStringList& PaperDescriptions()
{
    // The position carries the meaning: code n is entry n - 1, so code 9 finds the A4 text at
    // index 8. A line inserted or removed in the middle would shift the descriptions after it.
    static const QStringList texts = {
        u"レター、8 1/2 x 11 インチ"_s,
        u"レター スモール、8 1/2 x 11 インチ"_s,
        u"タブロイド、11 x 17 インチ"_s,
        u"レジャー、17 x 11 インチ"_s,
        u"リーガル、8 1/2 x 14 インチ"_s,
        u"ステートメント、5 1/2 x 8 1/2 インチ"_s,
        u"エグゼクティブ、7 1/2 x 10 1/2 インチ"_s,
        u"A3、297 x 420 mm"_s,
        u"A4、210 x 297 mm"_s,
        u"A4 Small、210 x 297 mm"_s,
        u"A5、148 x 210 mm"_s,
        u"B4、250 x 354 mm"_s,
        u"B5、182 x 257 mm"_s,
        u"フォリオ、8 1/2 x 13 インチ"_s,
        u"クォート、215 x 275 mm"_s,
        u"10 x 14 インチ"_s,
        u"11 x 17 インチ"_s,
        u"ノート、8 1/2 x 11 インチ"_s,
        u"封筒 #9、3 7/8 x 8 7/8 インチ"_s,
        u"封筒 #10、4 1/8 x 9 1/2 インチ"_s,
        u"封筒 #11、4 1/2 x 10 3/8 インチ"_s,
        u"封筒 #12、4 1/2 x 11 インチ"_s,
        u"封筒 #14、5 x 11 1/2 インチ"_s,
        u"C サイズ シート"_s,
        u"D サイズ シート"_s,
        u"E サイズ シート"_s,
        u"封筒 DL、110 x 220 mm"_s,
        u"封筒 C5、162 x 229 mm"_s,
        u"封筒 C3、324 x 458 mm"_s,
        u"封筒 C4、229 x 324 mm"_s,
        u"封筒 C6、114 x 162 mm"_s,
        u"封筒 C65、114 x 229 mm"_s,
        u"封筒 B4、250 x 353 mm"_s,
        u"封筒 B5、176 x 250 mm"_s,
        u"封筒 B6、176 x 125 mm"_s,
        u"封筒、110 x 230 mm"_s,
        u"封筒 Monarch、3 7/8 x 7 1/2 インチ"_s,
        u"封筒、3 5/8 x 6 1/2 インチ"_s,
        u"U.S. スタンダード ファンフォールド、14 7/8 x 11 インチ"_s,
        u"ドイツ スタンダード ファンフォールド、8 1/2 x 12 インチ"_s,
        u"ドイツ リーガル ファンフォールド、8 1/2 x 13 インチ"_s,
    };
    return texts;
}

// Papers offered for PDF output: the sizes the print-outs use.
const QList<QPageSize::PageSizeId>& PdfPapers()
{
    // Capabilities lists the papers in this order, and its default for PDF output, A4, should stay
    // among them.
    static const QList<QPageSize::PageSizeId> ids = {
        QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::B4, QPageSize::B5,
        QPageSize::JisB4, QPageSize::JisB5, QPageSize::Letter, QPageSize::Legal,
        QPageSize::Postcard, QPageSize::DoublePostcard, QPageSize::EnvelopeChou3,
        QPageSize::EnvelopeChou4, QPageSize::EnvelopeKaku2, QPageSize::EnvelopeKaku3,
        QPageSize::EnvelopeYou4};
    return ids;
}

// Stands for a paper without a Windows code. PaperCodeLabel also uses it as a border: unnamed
// codes below it are UNKNOWN, from it upwards USER.
constexpr int kUserPaperCode = 256;

}  // namespace

QString PdfPrinterName()
{
    // Both label and key: the functions below compare device names with this exact text to tell
    // PDF output from a queue.
    return u"PDF ファイル"_s;
}

QString PrinterCatalog::UnavailableText(const QString& deviceName) const
{
    // This base version knows only the list of names, so an empty name and an unlisted one are
    // both reported as missing.
    if (deviceName == PdfPrinterName() || (!deviceName.isEmpty() && PrinterNames().contains(deviceName)))
        return {};
    return QueueProblemText(deviceName, QueueCondition::Missing);
}

QString FallbackPrinterName(const PrinterListing& listing)
{
    const QString& preferred = listing.defaultName;
    // The default counts only while it is in the list. With names {"A", "B"} and default "C" the
    // result is "A"; an empty list gives an empty string, as value(0) does not fail.
    return !preferred.isEmpty() && listing.names.contains(preferred) ? preferred : listing.names.value(0);
}

QString FallbackPrinterName(const PrinterCatalog& catalog)
{
    return FallbackPrinterName(PrinterListing{catalog.PrinterNames(), catalog.DefaultPrinterName()});
}

// ---------------------------------------------------------- system catalog

namespace {

QStringList SystemPrinterNames()
{
    RefreshPrintServiceAddress();
    QStringList names = QPrinterInfo::availablePrinterNames();
    // A queue that happens to bear the PDF entry's name is dropped, so the name is unique and
    // means PDF output. The entry goes last and keeps the list from being empty, which also gives
    // FallbackPrinterName something to return.
    names.removeAll(PdfPrinterName());
    names << PdfPrinterName();
    return names;
}

QString SystemDefaultPrinterName()
{
    // Repeated here although SystemPrinterNames does it too, because DefaultPrinterName comes here
    // without reading the names.
    RefreshPrintServiceAddress();
    return QPrinterInfo::defaultPrinterName();
}

}  // namespace

// Touches no member of the catalog, which lets the read-ahead thread call it while the catalog is
// in use elsewhere.
PrinterListing ReadSystemPrinterListing()
{
    PrinterListing listing;
    listing.names = SystemPrinterNames();
    listing.defaultName = SystemDefaultPrinterName();
    return listing;
}

// The thread of the read ahead and what it found; `listing` is written by
// the thread alone and read only once it has been joined.
struct SystemPrinterCatalog::ReadAheadThread {
    PrinterListing listing;
    std::thread thread;
};

// Constructor and destructor are defined here, below ReadAheadThread, because the unique_ptr to it
// needs the complete type.
SystemPrinterCatalog::SystemPrinterCatalog() = default;

SystemPrinterCatalog::~SystemPrinterCatalog()
{
    // Destroying a std::thread that has not been joined ends the program, so the destructor waits
    // for the read to finish.
    Settle();
}

void SystemPrinterCatalog::ReadAhead()
{
    // Settle and TakeReadAhead leave the flag set, so later calls do not start a second read.
    if (readAheadStarted_)
        return;
    readAheadStarted_ = true;
    readAhead_ = std::make_unique<ReadAheadThread>();
    // The thread gets a pointer to the heap object and a copy of the reader, not `this`. A later
    // SetListingReader therefore does not disturb a read under way.
    PrinterListing* listing = &readAhead_->listing;
    readAhead_->thread = std::thread([listing, reader = listingReader_] {
        // With no reader set, or one that returns nothing, the system is asked directly.
        std::optional<PrinterListing> read = reader ? reader() : std::nullopt;
        *listing = read ? std::move(*read) : ReadSystemPrinterListing();
    });
}

void SystemPrinterCatalog::SetListingReader(std::function<std::optional<PrinterListing>()> reader)
{
    // Has an effect only before ReadAhead, which copies the reader. The reader runs on the
    // read-ahead thread, so what it uses must allow that.
    listingReader_ = std::move(reader);
}

bool SystemPrinterCatalog::ReadAheadStarted() const
{
    // Stays true once the read has finished; it does not tell whether the thread is still running.
    return readAheadStarted_;
}

// Blocks until the read ahead is done and moves its result to `listing_`; without a pending read
// it returns at once. It changes members without a lock although it is const, so the catalog has
// to be used from one thread at a time.
void SystemPrinterCatalog::Settle() const
{
    if (!readAhead_)
        return;
    readAhead_->thread.join();
    // Must follow the join, which guarantees that the thread has finished writing the listing.
    listing_ = std::move(readAhead_->listing);
    readAhead_.reset();
}

std::optional<PrinterListing> SystemPrinterCatalog::TakeReadAhead()
{
    Settle();
    // Gives the listing out once: the exchange empties `listing_`, where a plain move would leave
    // an optional that still holds a moved-from value. The result is nullopt on a second call or
    // when no read ahead was started.
    return std::exchange(listing_, std::nullopt);
}

QStringList SystemPrinterCatalog::PrinterNames() const
{
    Settle();
    // Reads the names afresh and does not use `listing_`, so a printer added since the read ahead
    // shows up.
    return SystemPrinterNames();
}

PrinterCapabilities SystemPrinterCatalog::Capabilities(const QString& deviceName) const
{
    Settle();
    PrinterCapabilities caps;
    QList<QPageSize> sizes;
    QPageSize defaultSize;
    if (deviceName == PdfPrinterName()) {
        for (QPageSize::PageSizeId id : PdfPapers())
            sizes << QPageSize(id);
        defaultSize = QPageSize(QPageSize::A4);
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(deviceName);
        // An unknown printer gets untouched capabilities with empty paper lists, not an error.
        if (info.isNull())
            return caps;
        sizes = info.supportedPageSizes();
        defaultSize = info.defaultPageSize();
    }
    // paperCodes and paperNames grow together, so the same index means the same paper in both.
    // Several sizes can share kUserPaperCode, so a code alone need not identify an entry.
    for (const QPageSize& size : sizes) {
        const int code = size.windowsId();
        caps.paperCodes << (code > 0 ? code : kUserPaperCode);
        caps.paperNames << size.name();
    }
    // A paper chosen through SetDefaultPaper takes precedence over the printer's own default, for
    // PDF output too.
    if (const auto chosen = chosenPaper_.constFind(deviceName); chosen != chosenPaper_.cend())
        defaultSize = QPageSize(QPageSize::id(chosen.value()));
    // Without a valid default size, paperCode and physicalSizeMm keep their initial values, and
    // OpenPrintCanvas then sets a paper only if that code is above 0.
    if (defaultSize.isValid()) {
        caps.paperCode = defaultSize.windowsId() > 0 ? defaultSize.windowsId() : kUserPaperCode;
        caps.physicalSizeMm = defaultSize.size(QPageSize::Millimeter);
    }
    return caps;
}

bool SystemPrinterCatalog::SetDefaultPaper(const QString& deviceName, int paperCode)
{
    if (!PrinterNames().contains(deviceName))
        return false;
    const QPageSize size(QPageSize::id(paperCode));
    // The code must survive the way to a Qt size and back: 9 becomes A4 and A4 gives 9 again. A
    // code that Qt maps to another paper's code is refused, or Capabilities would report a
    // different code from the one chosen.
    if (paperCode <= 0 || !size.isValid() || size.windowsId() != paperCode)
        return false;
    // The choice is kept in this object and replaces an earlier one for the same name; the queue's
    // own settings are not changed.
    chosenPaper_.insert(deviceName, paperCode);
    return true;
}

bool SystemPrinterCatalog::HasPropertySheet(const QString& deviceName) const
{
    Settle();
    return deviceName != PdfPrinterName() && !QPrinterInfo::printerInfo(deviceName).isNull();
}

QString SystemPrinterCatalog::DefaultPrinterName() const
{
    Settle();
    return SystemDefaultPrinterName();
}

// The base catalog does not ask any queue, so it never announces a wait.
QString PrinterCatalog::WaitingText(const QString&) const { return {}; }

QString SystemPrinterCatalog::WaitingText(const QString& deviceName) const
{
    if (deviceName.isEmpty() || deviceName == PdfPrinterName())
        return {};
    Settle();
    // Only a stopped queue is a matter of waiting. Conditions that prevent the hand-over are
    // reported by UnavailableText, so both have to be asked for the full picture.
    if (CheckQueue(deviceName) != QueueCondition::Stopped)
        return {};
    return u"プリンタ「%1」は停止しています。\n"
           u"印刷は受け付けられますが、プリンタの管理でプリンタが再開されるまで印刷されずに待ちます。"_s
        .arg(deviceName);
}

QString SystemPrinterCatalog::UnavailableText(const QString& deviceName) const
{
    if (deviceName == PdfPrinterName())
        return {};
    Settle();
    // With the service down its queues are absent from the list as well, so a missing name alone
    // does not tell the cause; PrintServiceRunning separates the two.
    if (deviceName.isEmpty() || !PrinterNames().contains(deviceName)) {
        return QueueProblemText(deviceName, PrintServiceRunning() ? QueueCondition::Missing
                                                                  : QueueCondition::ServiceDown);
    }
    QString detail;
    const QueueCondition condition = CheckQueue(deviceName, &detail);
    // Empty for Stopped as well as Ready: a stopped queue still takes the job, so printing may go
    // on and nothing is logged.
    const QString problem = QueueProblemText(deviceName, condition);
    if (!problem.isEmpty())
        LogFailure(u"プリンタ「%1」の状態"_s.arg(deviceName), detail);
    return problem;
}

std::unique_ptr<PrintCanvas> OpenPrintCanvas(const CurrentPrinter& printer,
                                             const PrinterCatalog& catalog,
                                             const QString& documentName, QString* error)
{
    // Lets each failure be a single return: it stores the reason if the caller wants it and yields
    // the null canvas that signals failure.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return std::unique_ptr<PrintCanvas>();
    };
    std::unique_ptr<PainterCanvas> canvas;
    if (printer.IsPdf()) {
        // A PDF needs no queue check, only a file to write to.
        if (printer.pdfFile.isEmpty())
            return fail(u"PDF ファイルの保存先が選ばれていません。"_s);
        canvas = PainterCanvas::ForPdfFile(printer.pdfFile, documentName);
    } else {
        // The queue is asked before anything is drawn; its answer to the
        // hand-over itself is read when the job ends.
        if (const QString problem = catalog.UnavailableText(printer.deviceName); !problem.isEmpty())
            return fail(problem);
        canvas = PainterCanvas::ForPrinter(printer.deviceName, documentName);
    }
    // The paper is set before the caller gets the canvas, so it is in place when drawing begins.
    // It includes a choice made through SetDefaultPaper.
    const int paper = catalog.Capabilities(printer.deviceName).paperCode;
    if (paper > 0)
        canvas->SetPaperSize(paper);
    return canvas;
}

// ------------------------------------------------------------------ texts

QString PaperCodeLabel(int paperCode)
{
    QString name;
    // Code 9 gives "A4(9)" and 118, the last named one, "PENV_10_ROTATED(118)". 119 gives
    // "UNKNOWN(119)", as do 0 and negative codes with their own number, and 256 gives "USER(256)".
    if (paperCode >= 1 && paperCode <= int(kPaperConstantNames.size()))
        name = QString::fromLatin1(kPaperConstantNames[size_t(paperCode - 1)]);
    else
        name = paperCode < kUserPaperCode ? u"UNKNOWN"_s : u"USER"_s;
    return name + u'(' + QString::number(paperCode) + u')';
}

QString CopiesLine(int maxCopies)
{
    return u"このプリンターの最大印刷部数は　"_s + QString::number(maxCopies) + u"枚です。"_s;
}

QString PaperSourceText(int binCode)
{
    switch (binCode) {
    case 1: return u"上段のトレーの用紙を使います。"_s;
    case 2: return u"下段のトレーの用紙を使います。"_s;
    case 3: return u"中央のトレーの用紙を使います。"_s;
    case 4: return u"用紙が1枚ずつ手差しで供給されるまで待機します。"_s;
    case 5: return u"封筒フィーダの封筒を使います。"_s;
    case 6: return u"封筒フィーダの封筒が手差しで供給されるまで待機します。"_s;
    case 7: return u"現在の既定値のトレーの用紙を使います。"_s;
    case 8: return u"トラクタフィーダの用紙を使います。"_s;
    case 9: return u"小さいペーパーフィーダの用紙を使います。"_s;
    case 10: return u"大きいペーパーフィーダの用紙を使います。"_s;
    case 11: return u"容量の大きいフィーダの用紙を使います。"_s;
    case 14: return u"カセットカートリッジの用紙を使います。"_s;
    // Codes 12 and 13 are among those without a text, so a caller has to expect an empty string.
    default: return {};
    }
}

// Ties go to the even neighbour: 104.5 becomes 104 and 105.5 becomes 106, where qRound would give
// 105 for the first.
int RoundHalfEven(double value)
{
    return int(std::nearbyint(value));  // the default rounding mode is to nearest, ties to even
}

QString PaperDescription(int paperCode, const QSizeF& physicalSizeMm)
{
    // Codes 1 to 41 use the fixed text and ignore the measured size. Code 70 with 105 x 148 mm
    // falls through to "User Size  H 148 × W 105㎜".
    if (paperCode >= 1 && paperCode <= PaperDescriptions().size())
        return PaperDescriptions()[paperCode - 1];
    // Height first, so each number stands after its letter.
    const QString dims = u"H "_s + QString::number(RoundHalfEven(physicalSizeMm.height())) +
                         u" × W "_s + QString::number(RoundHalfEven(physicalSizeMm.width())) +
                         u"㎜"_s;
    return (paperCode == kUserPaperCode ? u"ユーザー定義サイズ  "_s : u"User Size  "_s) + dims;
}

QString PaperNameFromBlock(const QString& block)
{
    // The text ends at the first NUL and what follows is dropped; a block filled to its end has
    // none and is taken whole.
    const qsizetype nul = block.indexOf(QChar(u'\0'));
    return nul < 0 ? block : block.left(nul);
}

QString PrintFaceFromChosenFamily(const QString& family)
{
    // Removes one leading '@' and leaves any other in the name alone.
    return family.startsWith(u'@') ? family.mid(1) : family;
}

bool IsFixedPitchFace(const QString& face)
{
    InstallPrintFontSubstitutes();
    const QFontMetricsF fm(ToQFont({face, 12}));
    const double narrow = fm.horizontalAdvance(u'i');
    // The test for a positive width matters: if the font reported zero for each letter, the
    // comparisons would all hold and it would pass as fixed pitch. Narrow and wide characters are
    // each compared with 'i', so a single difference settles it.
    return narrow > 0 && qFuzzyCompare(narrow, fm.horizontalAdvance(u'W')) &&
           qFuzzyCompare(narrow, fm.horizontalAdvance(u'.')) &&
           qFuzzyCompare(narrow, fm.horizontalAdvance(u'm'));
}

}  // namespace divez
