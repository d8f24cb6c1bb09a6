#pragma once

#include "core/printing/rounded_box.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPrinter;
class QPainter;
class QPaintDevice;

namespace divez {

// Windows paper codes that the print-outs set themselves.
inline constexpr int kPaperA4 = 9;
inline constexpr int kPaperJapanesePostcard = 43;

// Line styles by the printer's draw-style codes (0 solid, 2 dotted, ...).
enum class LineStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Invisible = 5,
                       InsideSolid = 6 };
// Fill style of boxes: 0 solid (filled with the fill colour), 1 transparent.
enum class FillStyle { Solid = 0, Transparent = 1 };

// A print font as the print-outs name it: a Windows face name ("ＭＳ ゴシック")
// and a size in points. The face goes through the font substitutes, so the
// stored name stays what the settings hold.
struct PrintFont {
    QString name;
    double size = 9.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const PrintFont&, const PrintFont&) = default;
};

// Paper and orientation of one page.
struct PageSetup {
    QPageSize size{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Page size in millimetres with the orientation applied.
    QSizeF SizeMm() const;
};

// One drawing call as it reaches the back end. All coordinates are
// millimetres from the top-left corner of the printable page.
struct PrintOp {
    enum class Kind { Text, Line, Box, FilledBox, Arc, Image };
    Kind kind = Kind::Line;
    int page = 0;  // 1-based page of the job
    // Text: top-left corner (x1, y1) and the measured bottom-right (x2, y2).
    // Line, Box, FilledBox, Image: the two corners. Arc: centre in (x1, y1).
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double radius = 0, startAngle = 0, endAngle = 0;  // Arc, radians
    QString text;
    PrintFont font;           // Text
    QColor colour{Qt::black}; // stroke, text or (FilledBox) fill colour
    int lineWidth = 1;        // printer pixels
    LineStyle lineStyle = LineStyle::Solid;
    bool filled = false;      // Box: inside filled with fillColour
    QColor fillColour{Qt::black};
    QImage image;             // Image: drawn scaled into the rectangle
};

// Maps the Windows face names the settings and print-outs use to the
// installed IPA fonts. Safe to call more than once.
void InstallPrintFontSubstitutes();

// The QFont for a print font (size in points, resolved against the device
// it is used on).
QFont ToQFont(const PrintFont& font);

// A colour given as a Windows COLORREF (red in the low byte, then green, blue).
QColor ColorFromColorRef(quint32 colorRef);

// The width of one printer pixel in millimetres: line widths are given in
// printer pixels of a 600 dpi printer, which is what the layouts were drawn
// for.
inline constexpr double kPrinterPixelMm = 25.4 / 600.0;

// The print surface every print-out draws on, in millimetres from the
// top-left corner of the printable page, with the vocabulary of the classic
// printer object: a current position where text is placed by its top-left
// corner, a font by name and size, a pen width and style, fill settings,
// lines, boxes, arcs, new page and end of document.
//
// The job starts with the first drawing, so a print-out that draws nothing
// produces no page; a NewPage takes effect only when something is drawn after
// it, so a NewPage just before EndDoc adds no blank page. Page set-up changes
// hold from the next page that starts. One canvas is used by one thread.
class PrintCanvas : public ArcLineSurface {
public:
    ~PrintCanvas() override;
    PrintCanvas(const PrintCanvas&) = delete;
    PrintCanvas& operator=(const PrintCanvas&) = delete;

    // --- Page set-up ---
    // A Windows paper code (9 = A4, 43 = Japanese postcard, ...); a code Qt
    // does not know leaves the paper as it was and returns false.
    bool SetPaperSize(int windowsPaperCode);
    void SetPageSize(const QPageSize& size);
    void SetOrientation(QPageLayout::Orientation orientation);
    const PageSetup& Setup() const { return setup_; }

    // --- Font and colours ---
    void SetFont(const QString& name, double size, bool bold = false);
    void SetFontName(const QString& name);
    void SetFontSize(double size);
    void SetFontBold(bool bold);
    void SetFontItalic(bool italic);
    void SetFontUnderline(bool underline);
    const PrintFont& Font() const { return font_; }
    void SetForeColor(const QColor& colour) { foreColour_ = colour; }
    QColor ForeColor() const { return foreColour_; }

    // --- Pen and fill ---
    void SetDrawWidth(int pixels) { drawWidth_ = pixels < 1 ? 1 : pixels; }
    int DrawWidth() const { return drawWidth_; }
    void SetDrawStyle(LineStyle style) { drawStyle_ = style; }
    LineStyle DrawStyle() const { return drawStyle_; }
    void SetFillColor(const QColor& colour) { fillColour_ = colour; }
    QColor FillColor() const { return fillColour_; }
    void SetFillStyle(FillStyle style) { fillStyle_ = style; }
    FillStyle GetFillStyle() const { return fillStyle_; }

    // --- Current position ---
    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    void SetCurrentX(double x) { currentX_ = x; }
    void SetCurrentY(double y) { currentY_ = y; }
    void MoveTo(double x, double y) { currentX_ = x; currentY_ = y; }

    // --- Text ---
    // Prints the text with its top-left corner at the current position and
    // leaves the position directly behind it on the same line. A line break
    // in the text starts the next line at the left edge, one text height down.
    void Print(const QString& text);
    // Print, then move to the left edge one line down.
    void PrintLine(const QString& text = {});
    void PrintAt(double x, double y, const QString& text);
    // Width and height of a text in the current font, in millimetres (the
    // widest line and all lines of a text with line breaks).
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text = QStringLiteral("A")) const;
    // From the top of a line of text to its baseline in the current font, in
    // millimetres: texts of two sizes share a baseline when the smaller one
    // is placed lower by the difference of their ascents.
    double TextAscent() const;
    // Where a right-aligned value starts so that it ends where the measuring
    // text placed at the anchor would end: anchor + w(measuring) − w(value).
    double RightAlignedX(double anchor, const QString& measuringText, const QString& value) const;
    // Prints the value at (RightAlignedX(...), y).
    void PrintRightAligned(double anchor, const QString& measuringText, double y,
                           const QString& value);

    // --- Shapes --- (the stroke colour defaults to the fore colour)
    void Line(double x1, double y1, double x2, double y2);
    void Line(double x1, double y1, double x2, double y2, const QColor& colour) override;
    // The outline in the colour; filled with the fill colour when the fill
    // style is solid.
    void Box(double x1, double y1, double x2, double y2);
    void Box(double x1, double y1, double x2, double y2, const QColor& colour);
    // The whole box filled with the colour (outline included).
    void FilledBox(double x1, double y1, double x2, double y2, const QColor& colour);
    // A picture scaled into the rectangle (x1, y1)-(x2, y2).
    void DrawImage(double x1, double y1, double x2, double y2, const QImage& image);
    void Arc(double cx, double cy, double radius, double startAngle, double endAngle,
             const QColor& colour) override;
    void DrawRoundedBox(double left, double top, double right, double bottom, double radius,
                        const QColor& colour = Qt::black);

    // --- Document ---
    void NewPage();
    // Ends the job. False when the job could not be started or written.
    // Inside a run it ends one document only (see BeginRun).
    bool EndDoc();
    // Drops the job (a PDF file being written is removed). Inside a run the
    // pages already drawn cannot be taken back: the document ends where it
    // is and the run counts it as failed.
    void KillDoc();
    bool JobStarted() const { return jobStarted_; }
    // The page being drawn (1 before anything is drawn), counting pending
    // page breaks; inside a run, the page of the current document.
    int Page() const;
    // Pages the last finished job produced (0: nothing was printed).
    int PagesPrinted() const { return pagesPrinted_; }
    QString ErrorString() const { return error_; }

    // --- A run of several documents ---
    // A print run that prints several documents (the books of all
    // employees, the slips of a period, copies, envelopes) makes one job of
    // them: one printer job, one PDF file. Between BeginRun and EndRun an
    // EndDoc closes one document; the next document starts on a new page of
    // the same job and counts its pages from 1 again. EndRun ends the job.
    void BeginRun();
    bool InRun() const { return inRun_; }
    // Ends the run's job. True only when every page of every document was
    // written and no document was dropped (a run that drew nothing is true;
    // DocumentsInRun() tells it apart).
    bool EndRun();
    // Ends the run after its drawing, which went well when `drawn`: true
    // only when that and the job's writing did. A job that could not be
    // written puts the canvas's reason in `error`; a drawing failure keeps
    // the caller's own reason there.
    bool EndRunAfter(bool drawn, QString* error);
    // Documents ended (EndDoc) with at least one page in the current run.
    int DocumentsInRun() const { return runDocuments_; }

protected:
    PrintCanvas();

    // Back-end hooks. StartJob begins the job with its first page.
    virtual bool StartJob(const PageSetup& firstPage) = 0;
    virtual bool StartPage(const PageSetup& page) = 0;
    virtual void Draw(const PrintOp& op) = 0;
    virtual bool FinishJob() = 0;
    virtual void AbortJob() = 0;
    // The advance width and line height of a single-line text, in mm.
    virtual QSizeF Measure(const PrintFont& font, const QString& line) const = 0;
    // The ascent of the font, in mm.
    virtual double MeasureAscent(const PrintFont& font) const = 0;

    void SetError(const QString& error) { error_ = error; }

private:
    bool EnsurePage();
    void Emit(PrintOp op);
    // Finishes (or, after a failure, drops) the whole job and resets the
    // job state; false when it could not be written.
    bool FinishWholeJob();
    // Closes the current document of a run; the next starts on a new page.
    void CloseRunDocument();
    PrintOp StrokeOp(PrintOp::Kind kind, double x1, double y1, double x2, double y2,
                     const QColor& colour) const;

    PageSetup setup_;
    PrintFont font_;
    QColor foreColour_{Qt::black};
    QColor fillColour_{Qt::black};
    FillStyle fillStyle_ = FillStyle::Transparent;
    int drawWidth_ = 1;
    LineStyle drawStyle_ = LineStyle::Solid;
    double currentX_ = 0;
    double currentY_ = 0;

    bool jobStarted_ = false;
    bool failed_ = false;
    bool inRun_ = false;
    bool runDocFailed_ = false;  // a document of the run was dropped or failed
    bool docDrawn_ = false;      // the current document of the run has a page
    int docFirstPage_ = 1;       // job page on which the current document began
    int runDocuments_ = 0;
    int page_ = 0;
    int pendingBreaks_ = 0;
    int pagesPrinted_ = 0;
    QString error_;
};

// Puts a printer in the set-up every print-out uses: the whole sheet is the
// page (full-page mode, no margins), its origin the paper's corner, and Qt
// accounts for the printer's physical offset.
void SetUpWholeSheet(QPrinter& printer);

// Draws through QPainter on a printer or a PDF writer. Coordinates are turned
// into device units here rather than by scaling the painter, so point sizes
// are not scaled a second time.
class PainterCanvas final : public PrintCanvas {
public:
    // Draws on a device the caller owns (a QPrinter or QPdfWriter), on the
    // whole sheet: the origin is the top-left corner of the paper.
    explicit PainterCanvas(QPagedPaintDevice* device);
    // A PDF file at `path` (A4 until the print-out sets otherwise).
    static std::unique_ptr<PainterCanvas> ForPdfFile(const QString& path,
                                                     const QString& title = {});
    // The print queue of that name; the job carries the document name. The
    // job is drawn exactly as a PDF file is and handed to the queue when it
    // ends; EndDoc is false, with the queue's answer in words for the user,
    // when the queue did not take it (refusing, removed, no print service).
    static std::unique_ptr<PainterCanvas> ForPrinter(const QString& printerName,
                                                     const QString& documentName = {});
    ~PainterCanvas() override;

protected:
    bool StartJob(const PageSetup& firstPage) override;
    bool StartPage(const PageSetup& page) override;
    void Draw(const PrintOp& op) override;
    bool FinishJob() override;
    void AbortJob() override;
    QSizeF Measure(const PrintFont& font, const QString& line) const override;
    double MeasureAscent(const PrintFont& font) const override;

private:
    struct Owned;
    PainterCanvas(QPagedPaintDevice* device, std::unique_ptr<Owned> owned);
    static std::unique_ptr<PainterCanvas> FromOwned(std::unique_ptr<Owned> owned, const QString& title);
    void ApplySetup(const PageSetup& setup);
    bool HandToQueue();

    std::unique_ptr<Owned> owned_;
    QPagedPaintDevice* device_;
    std::unique_ptr<QPainter> painter_;
};

// Keeps every drawing call, for tests that compare a print-out with its
// layout figures and for looking at pages as images.
class RecordingCanvas final : public PrintCanvas {
public:
    // How text is measured. Cells: a fixed cell per character (half-width
    // characters half an em, all others one em; one em high), so positions
    // are exact and independent of the installed fonts. Fonts: the real
    // metrics of the substituted fonts at 1200 dpi.
    enum class Metric { Cells, Fonts };
    explicit RecordingCanvas(Metric metric = Metric::Cells);

    // The ops of every job drawn so far (a second job appends, pages count
    // anew).
    const QList<PrintOp>& Ops() const { return ops_; }
    QList<PrintOp> OpsOnPage(int page) const;
    // Page set-ups of the pages of the last job, page 1 first.
    const QList<PageSetup>& Pages() const { return pages_; }
    int JobsFinished() const { return jobsFinished_; }
    void Clear();

    // Draws one recorded page (1-based) on a white image at `dpi`.
    QImage RenderPage(int page, double dpi = 96) const;
    bool SavePagePng(int page, const QString& path, double dpi = 96) const;

    // Cell metric of a text in points, in millimetres.
    static double CellWidthMm(const QString& line, double pointSize);

protected:
    bool StartJob(const PageSetup& firstPage) override;
    bool StartPage(const PageSetup& page) override;
    void Draw(const PrintOp& op) override;
    bool FinishJob() override;
    void AbortJob() override;
    QSizeF Measure(const PrintFont& font, const QString& line) const override;
    double MeasureAscent(const PrintFont& font) const override;

private:
    Metric metric_;
    QList<PrintOp> ops_;
    QList<PageSetup> pages_;
    int jobsFinished_ = 0;
    qsizetype jobFirstOp_ = 0;
};

// Paints one op on a painter whose device has the given dots per millimetre.
// Shared by the printer back end and page images.
void PaintPrintOp(QPainter& painter, const PrintOp& op, double dotsPerMmX, double dotsPerMmY);

}  // namespace divez
