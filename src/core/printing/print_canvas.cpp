/*
 * Turns drawing calls given in millimetres into PrintOp records and sends them to a paged Qt
 * device or to a list in memory. The text and shape methods of PrintCanvas fill an op and pass it
 * to Emit, which first starts the job or the page breaks still owed and then calls the back end's
 * Draw, so drawing is what moves the page state. EndDoc and EndRun close the job through
 * FinishJob, or through AbortJob after a failure. PainterCanvas can draw a PDF in memory and
 * release it when complete; RecordingCanvas keeps the ops. Both paint through PaintPrintOp.
 */
#include "core/printing/print_canvas.h"

#include "core/printing/print_queues.h"
#include "data/file_writer.h"
#include "data/program_log.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

// A point is 1/72 inch, so a 9 pt em comes to 3.175 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;

// The default print face, as the settings store it.
const QString& DefaultFaceName()
{
    static const QString name = u"ＭＳ ゴシック"_s;
    return name;
}

// The device the recording canvas measures real fonts on: 1200 dpi.
const QImage& FontReference()
{
    // Built once, on first use. One pixel is enough because font metrics read just the resolution:
    // 1200 / 0.0254 rounds to 47244 dots per metre. RecordingCanvas divides by the same 1200, so
    // the two figures must change together.
    static const QImage reference = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(1200 / 0.0254));
        image.setDotsPerMeterY(qRound(1200 / 0.0254));
        return image;
    }();
    return reference;
}

// Folds the three kinds of line break into one. The pair "\r\n" has to go first, or it would turn
// into two breaks and add an empty line. An empty text still yields one empty line, which
// PrintLine relies on when it takes the last one.
QStringList SplitLines(const QString& text)
{
    QString t = text;
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

}  // namespace

QSizeF PageSetup::SizeMm() const
{
    const QSizeF s = size.size(QPageSize::Millimeter);
    // Landscape swaps the sides: A4 goes from 210 x 297 to 297 x 210 mm.
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

void InstallPrintFontSubstitutes()
{
    // The substitution table belongs to the whole process, so a single fill serves every canvas,
    // also when canvases are built on several threads at once.
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitution(u"ＭＳ ゴシック"_s, u"IPAGothic"_s);
        QFont::insertSubstitution(u"ＭＳ Ｐゴシック"_s, u"IPAPGothic"_s);
        QFont::insertSubstitution(u"ＭＳ 明朝"_s, u"IPAMincho"_s);
        QFont::insertSubstitution(u"ＭＳ Ｐ明朝"_s, u"IPAPMincho"_s);
        // The same faces under their ASCII names, as some settings files hold them.
        QFont::insertSubstitution(u"MS Gothic"_s, u"IPAGothic"_s);
        QFont::insertSubstitution(u"MS PGothic"_s, u"IPAPGothic"_s);
        QFont::insertSubstitution(u"MS Mincho"_s, u"IPAMincho"_s);
        QFont::insertSubstitution(u"MS PMincho"_s, u"IPAPMincho"_s);
    });
}

// Fills in for missing settings: an empty name gives the default face and a size of zero or less
// gives 9 pt. Measuring with real fonts and painting both come through here, so a change to the
// font moves both alike.
QFont ToQFont(const PrintFont& font)
{
    QFont f(font.name.isEmpty() ? DefaultFaceName() : font.name);
    f.setPointSizeF(font.size > 0 ? font.size : 9.0);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Without kerning, a character's advance does not depend on its neighbour, which keeps columns
    // of figures even.
    f.setKerning(false);
    return f;
}

QColor ColorFromColorRef(quint32 colorRef)
{
    // The low byte is red: 0xFF8000 gives red 0, green 128, blue 255. The top byte is ignored.
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// ---------------------------------------------------------------- PrintCanvas

PrintCanvas::PrintCanvas()
{
    InstallPrintFontSubstitutes();
    font_.name = DefaultFaceName();
}

PrintCanvas::~PrintCanvas() = default;

bool PrintCanvas::SetPaperSize(int windowsPaperCode)
{
    // The code has to survive the way to a Qt page id and back. One that Qt maps to nothing, or to
    // a size with another Windows code, is refused and the old paper stays.
    const QPageSize size = QPageSize(QPageSize::id(windowsPaperCode));
    if (windowsPaperCode <= 0 || !size.isValid() || size.windowsId() != windowsPaperCode)
        return false;
    setup_.size = size;
    return true;
}

void PrintCanvas::SetPageSize(const QPageSize& size)
{
    if (size.isValid())
        setup_.size = size;
}

void PrintCanvas::SetOrientation(QPageLayout::Orientation orientation)
{
    setup_.orientation = orientation;
}

void PrintCanvas::SetFont(const QString& name, double size, bool bold)
{
    SetFontName(name);
    SetFontSize(size);
    font_.bold = bold;
}

void PrintCanvas::SetFontName(const QString& name)
{
    font_.name = name.isEmpty() ? DefaultFaceName() : name;
}

void PrintCanvas::SetFontSize(double size)
{
    // Zero, a negative value and NaN all fail this test, and the size already set stays.
    if (size > 0)
        font_.size = size;
}

void PrintCanvas::SetFontBold(bool bold) { font_.bold = bold; }
void PrintCanvas::SetFontItalic(bool italic) { font_.italic = italic; }
void PrintCanvas::SetFontUnderline(bool underline) { font_.underline = underline; }

// Makes sure there is a page to draw on. The first call starts the job, which brings page 1 with
// it; later calls work off the breaks NewPage has counted. Once a start has failed, further calls
// return false until the job is closed or dropped.
bool PrintCanvas::EnsurePage()
{
    if (failed_)
        return false;
    if (!jobStarted_) {
        // Set before StartJob is tried, so that after a failed start FinishWholeJob and KillDoc
        // still call AbortJob and the back end can let go of what it had opened.
        jobStarted_ = true;
        pendingBreaks_ = 0;
        page_ = 1;
        if (!StartJob(setup_)) {
            failed_ = true;
            // The back end's own reason goes first; this general text is used when there is none.
            if (error_.isEmpty())
                error_ = u"印刷を開始できませんでした。"_s;
            return false;
        }
        return true;
    }
    // Each owed break becomes a page, so two NewPage calls after page 1 leave page 2 blank and put
    // the next op on page 3. The pages take the set-up in force now, not the one at the time of
    // NewPage.
    while (pendingBreaks_ > 0) {
        --pendingBreaks_;
        ++page_;
        if (!StartPage(setup_)) {
            failed_ = true;
            return false;
        }
    }
    return true;
}

// The way by which ops reach the back end. After a failure they are dropped without a word here;
// EndDoc or EndRun reports it.
void PrintCanvas::Emit(PrintOp op)
{
    if (!EnsurePage())
        return;
    // Has to follow EnsurePage, which moves page_. If the last document of a run ended on job page
    // 3, the first op of the next one lands on page 4 and docFirstPage_ becomes 4.
    if (!docDrawn_) {
        docDrawn_ = true;
        docFirstPage_ = page_;
    }
    op.page = page_;
    Draw(op);
}

int PrintCanvas::Page() const
{
    // Between two documents of a run the pending break belongs to the next document, so the answer
    // is already 1.
    if (!jobStarted_ || (inRun_ && !docDrawn_))
        return 1;
    // With a document that began on job page 4, page_ at 5 and one break pending, this gives 5 + 1
    // - 3 = 3.
    return page_ + pendingBreaks_ - (inRun_ ? docFirstPage_ - 1 : 0);
}

// The first line starts at the current position and later ones at x = 0. Nothing here watches the
// bottom of the page; breaking pages is up to the caller.
void PrintCanvas::Print(const QString& text)
{
    const QStringList lines = SplitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            currentX_ = 0;
            // Steps down by the height of the line just left, not of the one about to be printed.
            currentY_ += Measure(font_, lines[i - 1]).height();
        }
        const QSizeF size = Measure(font_, lines[i]);
        // An empty line moves the position but sends no op, so printing an empty text does not
        // start a job or a page.
        if (!lines[i].isEmpty()) {
            PrintOp op;
            op.kind = PrintOp::Kind::Text;
            op.x1 = currentX_;
            op.y1 = currentY_;
            op.x2 = currentX_ + size.width();
            op.y2 = currentY_ + size.height();
            op.text = lines[i];
            op.font = font_;
            op.colour = foreColour_;
            Emit(op);
        }
        currentX_ += size.width();
    }
}

void PrintCanvas::PrintLine(const QString& text)
{
    Print(text);
    const QStringList lines = SplitLines(text);
    currentX_ = 0;
    // Print has already stepped down for the breaks inside the text, so the height of the last
    // line is what remains.
    currentY_ += Measure(font_, lines.last()).height();
}

void PrintCanvas::PrintAt(double x, double y, const QString& text)
{
    MoveTo(x, y);
    Print(text);
}

double PrintCanvas::TextWidth(const QString& text) const
{
    double widest = 0;
    for (const QString& line : SplitLines(text))
        widest = std::max(widest, Measure(font_, line).width());
    return widest;
}

double PrintCanvas::TextHeight(const QString& text) const
{
    double height = 0;
    // An empty line counts with its full height, so the result matches the way Print and PrintLine
    // step down.
    for (const QString& line : SplitLines(text))
        height += Measure(font_, line).height();
    return height;
}

double PrintCanvas::TextAscent() const
{
    return MeasureAscent(font_);
}

double PrintCanvas::RightAlignedX(double anchor, const QString& measuringText,
                                  const QString& value) const
{
    // With the anchor at 50, a measuring text 10 mm wide and a value 6 mm wide, the value starts
    // at 54 and ends at 60. A value wider than the measuring text starts left of the anchor. Both
    // are measured in the current font, so set that first.
    return anchor + TextWidth(measuringText) - TextWidth(value);
}

void PrintCanvas::PrintRightAligned(double anchor, const QString& measuringText, double y,
                                    const QString& value)
{
    PrintAt(RightAlignedX(anchor, measuringText, value), y, value);
}

// Copies the pen width and style as they are now, so later changes to the canvas do not reach an
// op already made. The page number stays 0 until Emit fills it in.
PrintOp PrintCanvas::StrokeOp(PrintOp::Kind kind, double x1, double y1, double x2, double y2,
                              const QColor& colour) const
{
    PrintOp op;
    op.kind = kind;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.colour = colour;
    op.lineWidth = drawWidth_;
    op.lineStyle = drawStyle_;
    return op;
}

void PrintCanvas::Line(double x1, double y1, double x2, double y2)
{
    Line(x1, y1, x2, y2, foreColour_);
}

void PrintCanvas::Line(double x1, double y1, double x2, double y2, const QColor& colour)
{
    Emit(StrokeOp(PrintOp::Kind::Line, x1, y1, x2, y2, colour));
    // The position moves to the end point even when Emit dropped the op after a failure, so layout
    // code that reads it back goes on as usual.
    MoveTo(x2, y2);
}

void PrintCanvas::Box(double x1, double y1, double x2, double y2)
{
    Box(x1, y1, x2, y2, foreColour_);
}

void PrintCanvas::Box(double x1, double y1, double x2, double y2, const QColor& colour)
{
    PrintOp op = StrokeOp(PrintOp::Kind::Box, x1, y1, x2, y2, colour);
    // The fill settings are read at the time of the call. The outline is drawn in either case, by
    // the pen.
    op.filled = fillStyle_ == FillStyle::Solid;
    op.fillColour = fillColour_;
    Emit(op);
    MoveTo(x2, y2);
}

void PrintCanvas::FilledBox(double x1, double y1, double x2, double y2, const QColor& colour)
{
    // The pen settings are carried along, but the painting of this kind uses the fill colour
    // alone, so line width and style have no effect on it.
    PrintOp op = StrokeOp(PrintOp::Kind::FilledBox, x1, y1, x2, y2, colour);
    op.filled = true;
    op.fillColour = colour;
    Emit(op);
    MoveTo(x2, y2);
}

void PrintCanvas::DrawImage(double x1, double y1, double x2, double y2, const QImage& image)
{
    // A null image returns before Emit and therefore starts no job. Unlike the other shapes, a
    // picture leaves the current position where it was.
    if (image.isNull())
        return;
    PrintOp op = StrokeOp(PrintOp::Kind::Image, x1, y1, x2, y2, Qt::black);
    op.image = image;
    Emit(op);
}

void PrintCanvas::Arc(double cx, double cy, double radius, double startAngle, double endAngle,
                      const QColor& colour)
{
    // Both corners hold the centre; the extent of the arc lies in the radius and the two angles,
    // given in radians.
    PrintOp op = StrokeOp(PrintOp::Kind::Arc, cx, cy, cx, cy, colour);
    op.radius = radius;
    op.startAngle = startAngle;
    op.endAngle = endAngle;
    Emit(op);
    MoveTo(cx, cy);
}

void PrintCanvas::DrawRoundedBox(double left, double top, double right, double bottom,
                                 double radius, const QColor& colour)
{
    // The qualifier is needed: without it the name would find this member instead of the free
    // function. The figures are narrowed to float on the way.
    divez::DrawRoundedBox(*this, float(left), float(top), float(right), float(bottom),
                          float(radius), colour);
}

// Counts a break instead of starting a page; EnsurePage makes the page when something is drawn.
// The position returns to the corner even when no break was counted.
void PrintCanvas::NewPage()
{
    // Nothing drawn yet (in a run: in this document): there is no page to end.
    if (jobStarted_ && (!inRun_ || docDrawn_))
        ++pendingBreaks_;
    currentX_ = 0;
    currentY_ = 0;
}

// Common end for EndDoc outside a run and for EndRun. A job that was never started counts as a
// success with 0 pages. The error text is left alone, so the caller can still read it after the
// reset.
bool PrintCanvas::FinishWholeJob()
{
    bool ok = !failed_;
    pagesPrinted_ = 0;
    if (jobStarted_) {
        if (!failed_) {
            ok = FinishJob();
            // Read before the reset below sets page_ back to 0.
            pagesPrinted_ = ok ? page_ : 0;
        } else {
            AbortJob();
        }
    }
    jobStarted_ = false;
    failed_ = false;
    docDrawn_ = false;
    docFirstPage_ = 1;
    page_ = 0;
    pendingBreaks_ = 0;
    currentX_ = 0;
    currentY_ = 0;
    return ok;
}

void PrintCanvas::CloseRunDocument()
{
    // A document that drew nothing is not counted and owes no break, so it leaves no blank page in
    // the run.
    if (docDrawn_) {
        ++runDocuments_;
        // Trailing page breaks of the document are dropped; the next
        // document begins on a page of its own.
        pendingBreaks_ = 1;
    }
    docDrawn_ = false;
    currentX_ = 0;
    currentY_ = 0;
}

// Outside a run this ends the job. Inside one the job stays open and failed_ is kept, so after a
// failed page start the later documents report false as well, until EndRun clears it.
bool PrintCanvas::EndDoc()
{
    if (!inRun_)
        return FinishWholeJob();
    const bool ok = !failed_;
    // Worked out before CloseRunDocument clears docDrawn_. A document on job pages 4 to 6 gives 6
    // - 4 + 1 = 3.
    pagesPrinted_ = ok && docDrawn_ ? page_ - docFirstPage_ + 1 : 0;
    if (!ok)
        runDocFailed_ = true;
    CloseRunDocument();
    return ok;
}

// Outside a run the back end's job is dropped and the state goes back to that of a fresh job,
// while paper, font and pen settings stay. Inside a run just the current document is closed.
void PrintCanvas::KillDoc()
{
    if (inRun_) {
        // Pages already handed to the job stay in it; the run is told.
        if (docDrawn_ || failed_)
            runDocFailed_ = true;
        pagesPrinted_ = 0;
        CloseRunDocument();
        return;
    }
    if (jobStarted_)
        AbortJob();
    jobStarted_ = false;
    failed_ = false;
    docDrawn_ = false;
    docFirstPage_ = 1;
    page_ = 0;
    pendingBreaks_ = 0;
    pagesPrinted_ = 0;
    currentX_ = 0;
    currentY_ = 0;
}

// Clears the run's own records. With docDrawn_ false, Page() answers 1 until the run's first
// drawing.
void PrintCanvas::BeginRun()
{
    inRun_ = true;
    runDocFailed_ = false;
    runDocuments_ = 0;
    docDrawn_ = false;
}

bool PrintCanvas::EndRun()
{
    if (!inRun_)
        return FinishWholeJob();
    inRun_ = false;
    // Taken before FinishWholeJob, which clears failed_. One dropped document makes the result
    // false even when the file itself was written.
    const bool documentsWhole = !runDocFailed_ && !failed_;
    const bool written = FinishWholeJob();
    runDocFailed_ = false;
    return written && documentsWhole;
}

bool PrintCanvas::EndRunAfter(bool drawn, QString* error)
{
    // Called whatever `drawn` says, so the job is closed and the canvas leaves the run after a
    // failed drawing too.
    const bool written = EndRun();
    if (drawn && !written && error)
        *error = ErrorString();
    return drawn && written;
}

// ------------------------------------------------------------- painting ops

namespace {

QPen MakePen(const PrintOp& op, double dotsPerMm)
{
    if (op.lineStyle == LineStyle::Invisible)
        return QPen(Qt::NoPen);
    // One printer pixel is 0.0423 mm: 2 dots at 1200 dpi, but 0.16 dots at 96 dpi, which the limit
    // below raises to 1.
    const double widthMm = op.lineWidth * kPrinterPixelMm;
    // Never thinner than one device dot, so low-resolution images still show it.
    const double width = std::max(widthMm * dotsPerMm, 1.0);
    QPen pen(op.colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash patterns are counted in pen widths; the lengths below are in mm
    // so a dotted rule looks the same whatever the line width.
    auto pattern = [&](std::initializer_list<double> mm) {
        // Qt wants dashes and gaps in turn, counted in pen widths. At 1200 dpi with a pen of 2
        // dots, 1.2 mm is 56.7 dots and so 28.35 units. Entries are held at 0.5 or more, so a
        // thick pen keeps its dashes and gaps from vanishing.
        QList<qreal> units;
        for (double v : mm)
            units << std::max(v * dotsPerMm / width, 0.5);
        pen.setDashPattern(units);
    };
    switch (op.lineStyle) {
    case LineStyle::Dash: pattern({1.2, 0.6}); break;
    case LineStyle::Dot: pattern({0.3, 0.5}); break;
    case LineStyle::DashDot: pattern({1.2, 0.5, 0.3, 0.5}); break;
    case LineStyle::DashDotDot: pattern({1.2, 0.5, 0.3, 0.5, 0.3, 0.5}); break;
    // Solid and InsideSolid keep the solid pen; Invisible has already returned above.
    default: break;
    }
    return pen;
}

}  // namespace

// Scales the coordinates itself and leaves the painter's transform alone. Fonts are given in
// points and resolve against the device, so a scaled painter would enlarge them twice.
void PaintPrintOp(QPainter& painter, const PrintOp& op, double dotsPerMmX, double dotsPerMmY)
{
    auto pt = [&](double x, double y) { return QPointF(x * dotsPerMmX, y * dotsPerMmY); };
    // Paired with restore() at the end, so the font, pen, brush and hints of one op do not leak
    // into the next. Cases must leave by break, not by return.
    painter.save();
    switch (op.kind) {
    case PrintOp::Kind::Text: {
        painter.setFont(ToQFont(op.font));
        painter.setPen(op.colour);
        const QFontMetricsF fm = painter.fontMetrics();
        QPointF at = pt(op.x1, op.y1);
        // The op holds the top of the text while drawText wants the baseline, hence the step down
        // by the ascent.
        at.ry() += fm.ascent();
        painter.drawText(at, op.text);
        break;
    }
    case PrintOp::Kind::Line:
        painter.setPen(MakePen(op, dotsPerMmX));
        painter.drawLine(pt(op.x1, op.y1), pt(op.x2, op.y2));
        break;
    case PrintOp::Kind::Box: {
        // The corners may come in either order; normalising avoids a rectangle of negative width
        // or height.
        const QRectF rect = QRectF(pt(op.x1, op.y1), pt(op.x2, op.y2)).normalized();
        // Filled first, so that the outline lies on top of the fill.
        if (op.filled)
            painter.fillRect(rect, op.fillColour);
        painter.setPen(MakePen(op, dotsPerMmX));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        break;
    }
    case PrintOp::Kind::FilledBox: {
        const QRectF rect = QRectF(pt(op.x1, op.y1), pt(op.x2, op.y2)).normalized();
        painter.fillRect(rect, op.fillColour);
        break;
    }
    case PrintOp::Kind::Image:
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(pt(op.x1, op.y1), pt(op.x2, op.y2)).normalized(), op.image);
        break;
    case PrintOp::Kind::Arc: {
        // Written this way round so that NaN is turned away together with zero and negative radii.
        if (!(op.radius > 0))
            break;
        // A radius for each axis keeps the arc round on paper when the device has different
        // resolutions across and down.
        const double rx = op.radius * dotsPerMmX;
        const double ry = op.radius * dotsPerMmY;
        const QPointF c = pt(op.x1, op.y1);
        const QRectF bounds(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
        constexpr double kDegrees = 180.0 / std::numbers::pi;
        QPainterPath path;
        // Moves to the start of the arc first; arcTo alone would join it to the path's origin with
        // a straight line. Qt counts in degrees, so the radians are converted.
        path.arcMoveTo(bounds, op.startAngle * kDegrees);
        path.arcTo(bounds, op.startAngle * kDegrees, ArcSpan(op.startAngle, op.endAngle) * kDegrees);
        painter.setPen(MakePen(op, dotsPerMmX));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        break;
    }
    }
    painter.restore();
}

// -------------------------------------------------------------- PainterCanvas

struct PainterCanvas::Owned {
    QString path;  // of a PDF file
    // The PDF is drawn into memory and reaches its file only whole, through
    // the careful writer: a full disk or a cut write then never stands in
    // the place of an older file of that name, and is never told as saved.
    // Declared before the writer, which draws into it until its end.
    QBuffer pdf;
    // The file's writer, opened as the job starts: a folder that takes no
    // file is told before anything is drawn.
    std::unique_ptr<FileWriter> file;
    std::unique_ptr<QPagedPaintDevice> device;
    // A job for a print queue: drawn into a PDF file of its own in a
    // folder that goes with the canvas, then handed to the queue.
    QString queue;
    QString title;
    std::unique_ptr<QTemporaryDir> spool;
    // The paper of the job's first page, noted in StartJob and passed to the queue with the
    // finished file.
    QPageSize firstPaper;
};

PainterCanvas::PainterCanvas(QPagedPaintDevice* device) : PainterCanvas(device, nullptr) {}

// `device` is not owned through this pointer. When `owned` is given, the device lives inside it;
// otherwise the caller must keep the device alive as long as the canvas.
PainterCanvas::PainterCanvas(QPagedPaintDevice* device, std::unique_ptr<Owned> owned)
    : owned_(std::move(owned)), device_(device)
{
    // Every device draws on the whole sheet: the forms are laid out from
    // the paper's corner, and a printer's unprintable edge is the print
    // system's business (it knows the printer's own offset), not a reason
    // for the form to move.
    if (auto* printer = dynamic_cast<QPrinter*>(device_))
        SetUpWholeSheet(*printer);
}

void SetUpWholeSheet(QPrinter& printer)
{
    // Full-page mode comes before the margins, because in the standard mode Qt holds margins to
    // the printer's minimum and could refuse zero.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

std::unique_ptr<PainterCanvas> PainterCanvas::ForPdfFile(const QString& path, const QString& title)
{
    // The path is just noted here; the file is opened when the job starts.
    auto owned = std::make_unique<Owned>();
    owned->path = path;
    return FromOwned(std::move(owned), title);
}

std::unique_ptr<PainterCanvas> PainterCanvas::FromOwned(std::unique_ptr<Owned> owned, const QString& title)
{
    // The writer keeps the address of the buffer. That address holds although `owned` is moved
    // below, because moving the pointer does not move the object.
    auto writer = std::make_unique<QPdfWriter>(&owned->pdf);
    writer->setResolution(1200);
    writer->setCreator(u"divez"_s);
    if (!title.isEmpty())
        writer->setTitle(title);
    // The plain pointer is taken before ownership passes to `owned`.
    QPdfWriter* device = writer.get();
    owned->device = std::move(writer);
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<PainterCanvas>(new PainterCanvas(device, std::move(owned)));
}

std::unique_ptr<PainterCanvas> PainterCanvas::ForPrinter(const QString& printerName,
                                                         const QString& documentName)
{
    // The queue gets the very file the PDF output would write: one way of
    // drawing for both, so a form through a queue lands where it lands in
    // the PDF file, and the hand-over is ours, so the queue's answer is read.
    auto owned = std::make_unique<Owned>();
    owned->queue = printerName;
    owned->title = documentName;
    // Whether the folder could be made is checked in StartJob, where there is an error text to
    // set.
    owned->spool = std::make_unique<QTemporaryDir>();
    return FromOwned(std::move(owned), documentName);
}

PainterCanvas::~PainterCanvas()
{
    // The painter has to end while its device still exists. FinishJob is not called here, so a job
    // left open is neither committed to its file nor handed to a queue.
    if (painter_ && painter_->isActive())
        painter_->end();
}

// Call it before painting begins or before newPage(): a paged device applies a new layout to the
// page that starts next.
void PainterCanvas::ApplySetup(const PageSetup& setup)
{
    device_->setPageSize(setup.size);
    device_->setPageOrientation(setup.orientation);
    device_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Checks what can fail early, sets the paper, opens the output and then begins painting. After a
// false return the base class marks the job failed, and AbortJob clears up whatever was opened.
bool PainterCanvas::StartJob(const PageSetup& firstPage)
{
    if (!device_) {
        SetError(u"印刷先がありません。"_s);
        return false;
    }
    if (owned_ && owned_->spool && !owned_->spool->isValid()) {
        LogFailure(u"プリンタ「%1」への印刷"_s.arg(owned_->queue), owned_->spool->errorString());
        SetError(u"プリンタ「%1」に送る印刷データを一時フォルダに作れませんでした。\n"
                 u"ディスクの空きを確かめてから、もう一度印刷してください。"_s.arg(owned_->queue));
        return false;
    }
    ApplySetup(firstPage);
    if (owned_) {
        owned_->firstPaper = firstPage.size;
        // Each job is a file of its own: what an earlier job drew is gone.
        owned_->pdf.close();
        // The close above is needed, since QBuffer ignores setData while it is open.
        owned_->pdf.setData(QByteArray());
        owned_->pdf.open(QIODevice::WriteOnly);
        if (!owned_->path.isEmpty()) {
            owned_->file = std::make_unique<FileWriter>(owned_->path, u"PDF ファイルの保存"_s);
            if (const Result<> opened = owned_->file->Open(); !opened) {
                SetError(u"PDF ファイル「%1」を保存できませんでした。\n%2"_s.arg(owned_->path, opened.error));
                owned_->file.reset();
                return false;
            }
        }
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(device_)) {
        SetError(owned_ && !owned_->path.isEmpty() ? u"PDF ファイル「%1」に書き込めません。"_s.arg(owned_->path)
                        : u"プリンタで印刷を開始できませんでした。"_s);
        painter_.reset();
        return false;
    }
    // Set once for the job; the save and restore in PaintPrintOp bring the hints back after each
    // op.
    painter_->setRenderHint(QPainter::Antialiasing, true);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    return true;
}

bool PainterCanvas::StartPage(const PageSetup& page)
{
    ApplySetup(page);
    if (!device_->newPage()) {
        SetError(u"新しいページを始められませんでした。"_s);
        return false;
    }
    return true;
}

void PainterCanvas::Draw(const PrintOp& op)
{
    if (!painter_)
        return;
    // Dots per millimetre for each axis: 1200 dpi gives about 47.24.
    PaintPrintOp(*painter_, op, device_->logicalDpiX() / 25.4, device_->logicalDpiY() / 25.4);
}

bool PainterCanvas::FinishJob()
{
    if (!painter_)
        return false;
    // Ending the painter writes the closing part of the PDF, so the buffer is complete only after
    // this line.
    const bool ok = painter_->end();
    painter_.reset();
    if (auto* printer = dynamic_cast<QPrinter*>(device_); printer && printer->printerState() == QPrinter::Error) {
        SetError(u"印刷中にエラーが発生しました。"_s);
        return false;
    }
    // For a device the caller owns, the painter's result is all there is to report.
    if (!owned_)
        return ok;
    owned_->pdf.close();
    const QByteArray& bytes = owned_->pdf.data();
    // A writer that stopped part way leaves no end-of-file mark.
    const bool whole = ok && bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
    if (!owned_->path.isEmpty()) {
        if (!whole) {
            owned_->file.reset();
            LogFailure(u"PDF ファイルの保存"_s, u"the PDF writer gave %1 bytes without an end: %2"_s
                                                      .arg(bytes.size()).arg(owned_->path));
            SetError(u"PDF ファイル「%1」を作れませんでした。もう一度印刷してください。"_s.arg(owned_->path));
            return false;
        }
        FileWriter* file = owned_->file.get();
        Result<> saved = file ? file->Write(bytes) : Result<>::Fail(u"PDF ファイルの保存が始まっていません。"_s);
        // `saved` can be true only when there is a writer, so `file` is not null here. Commit is
        // skipped when the write failed.
        if (saved)
            saved = file->Commit();
        owned_->file.reset();
        if (!saved) {
            SetError(u"PDF ファイル「%1」を保存できませんでした。\n%2"_s.arg(owned_->path, saved.error));
            return false;
        }
        return true;
    }
    if (owned_->spool) {
        if (!whole) {
            SetError(u"プリンタ「%1」に送る印刷データを作れませんでした。"_s.arg(owned_->queue));
            return false;
        }
        return HandToQueue();
    }
    return ok;
}

// Writes the finished PDF into the spool folder and passes its path to the queue. Success means
// that the queue took the job, not that paper has come out.
bool PainterCanvas::HandToQueue()
{
    const QString file = owned_->spool->filePath(u"job.pdf"_s);
    if (const Result<> saved = WriteWholeFile(file, owned_->pdf.data(), u"プリンタ「%1」への印刷"_s.arg(owned_->queue));
        !saved) {
        SetError(u"プリンタ「%1」に送る印刷データを一時フォルダに作れませんでした。\n%2"_s.arg(owned_->queue, saved.error));
        return false;
    }
    const QueueHandOver outcome = HandPdfToQueue(owned_->queue, file, owned_->title, owned_->firstPaper);
    if (!outcome.Taken()) {
        SetError(QueueProblemText(owned_->queue, outcome.condition));
        return false;
    }
    return true;
}

void PainterCanvas::AbortJob()
{
    // Abort comes before the painter's end(), which would otherwise finish the print job in the
    // normal way.
    if (auto* printer = dynamic_cast<QPrinter*>(device_))
        printer->abort();
    if (painter_ && painter_->isActive())
        painter_->end();
    painter_.reset();
    // A dropped job never reaches its file: an older file of that name
    // stays as it was, and a queue gets nothing.
    if (owned_) {
        owned_->file.reset();
        owned_->pdf.close();
        owned_->pdf.setData(QByteArray());
    }
}

QSizeF PainterCanvas::Measure(const PrintFont& font, const QString& line) const
{
    // Built on the output device, so points resolve at its resolution and the widths match what is
    // painted. Dots become millimetres by 25.4 / dpi: 600 dots at 1200 dpi are 12.7 mm.
    const QFontMetricsF fm(ToQFont(font), device_);
    return QSizeF(fm.horizontalAdvance(line) * 25.4 / device_->logicalDpiX(),
                  fm.height() * 25.4 / device_->logicalDpiY());
}

double PainterCanvas::MeasureAscent(const PrintFont& font) const
{
    const QFontMetricsF fm(ToQFont(font), device_);
    return fm.ascent() * 25.4 / device_->logicalDpiY();
}

// ------------------------------------------------------------ RecordingCanvas

RecordingCanvas::RecordingCanvas(Metric metric) : metric_(metric) {}

double RecordingCanvas::CellWidthMm(const QString& line, double pointSize)
{
    const double em = pointSize * kMmPerPoint;
    double width = 0;
    // Goes by code points, so a character stored as a surrogate pair counts once. ASCII and the
    // half-width forms U+FF61 to U+FF9F take half an em: two ASCII letters and one kanji at 9 pt
    // give 1.5875 x 2 + 3.175 = 6.35 mm.
    for (char32_t c : line.toUcs4()) {
        const bool half = c <= 0x7F || (c >= 0xFF61 && c <= 0xFF9F);
        width += half ? em / 2 : em;
    }
    return width;
}

QSizeF RecordingCanvas::Measure(const PrintFont& font, const QString& line) const
{
    // The cell metric looks at the size alone; face, bold and italic make no difference.
    if (metric_ == Metric::Cells)
        return QSizeF(CellWidthMm(line, font.size), font.size * kMmPerPoint);
    const QFontMetricsF fm(ToQFont(font), &FontReference());
    return QSizeF(fm.horizontalAdvance(line) * 25.4 / 1200, fm.height() * 25.4 / 1200);
}

double RecordingCanvas::MeasureAscent(const PrintFont& font) const
{
    // Cells: the baseline a fixed share of the em down, as the Japanese
    // faces have it.
    if (metric_ == Metric::Cells)
        return font.size * kMmPerPoint * 0.88;
    const QFontMetricsF fm(ToQFont(font), &FontReference());
    return fm.ascent() * 25.4 / 1200;
}

bool RecordingCanvas::StartJob(const PageSetup& firstPage)
{
    pages_.clear();
    pages_ << firstPage;
    // Ops of earlier jobs stay in the list while page numbers begin again at 1. This mark keeps
    // OpsOnPage from mixing the pages of two jobs.
    jobFirstOp_ = ops_.size();
    return true;
}

bool RecordingCanvas::StartPage(const PageSetup& page)
{
    pages_ << page;
    return true;
}

void RecordingCanvas::Draw(const PrintOp& op)
{
    ops_ << op;
}

bool RecordingCanvas::FinishJob()
{
    ++jobsFinished_;
    return true;
}

void RecordingCanvas::AbortJob()
{
    // Cuts the list back to where this job began. Ops of earlier jobs stay, but the page set-ups
    // go, so RenderPage gives a null image until another job starts.
    ops_.resize(jobFirstOp_);
    pages_.clear();
}

// Meant for between jobs: the base class's job state is not reset, and emptying the pages in
// mid-job would break the match between page numbers and this list.
void RecordingCanvas::Clear()
{
    ops_.clear();
    pages_.clear();
    jobsFinished_ = 0;
    jobFirstOp_ = 0;
}

QList<PrintOp> RecordingCanvas::OpsOnPage(int page) const
{
    QList<PrintOp> result;
    // Looks at the latest job alone; a page number it does not have gives an empty list.
    for (qsizetype i = jobFirstOp_; i < ops_.size(); ++i)
        if (ops_[i].page == page)
            result << ops_[i];
    return result;
}

QImage RecordingCanvas::RenderPage(int page, double dpi) const
{
    // A page outside the last job gives a null image, which SavePagePng takes as failure.
    if (page < 1 || page > pages_.size())
        return {};
    const QSizeF mm = pages_[page - 1].SizeMm();
    const double dotsPerMm = dpi / 25.4;
    // Rounded up so the last part of a dot is not cut off: A4 at 96 dpi is 793.7 x 1122.5, which
    // makes 794 x 1123.
    QImage image(qCeil(mm.width() * dotsPerMm), qCeil(mm.height() * dotsPerMm),
                 QImage::Format_RGB32);
    // Set before the painter is made, since the text's point sizes resolve against the image's
    // resolution. At 96 dpi this is 3780 dots per metre.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const PrintOp& op : OpsOnPage(page))
        PaintPrintOp(painter, op, dotsPerMm, dotsPerMm);
    painter.end();
    return image;
}

bool RecordingCanvas::SavePagePng(int page, const QString& path, double dpi) const
{
    const QImage image = RenderPage(page, dpi);
    if (image.isNull())
        return false;
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    // The picture is encoded in memory first, so a failed encoding stops before the file at `path`
    // is touched.
    return image.save(&png, "PNG") && WriteWholeFile(path, png.data(), u"ページの画像の保存"_s);
}

}  // namespace divez
