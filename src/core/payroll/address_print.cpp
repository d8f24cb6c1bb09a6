/*
 * Draws a postcard or envelope page: first the address block, then an optional rich-text body.
 * DrawAddressPage sets up the sheet, has the layout model produce the address steps, plays them on
 * the canvas and passes the body rectangle to DrawBodyText. The canvas carries the cursor, font
 * and colour from one step to the next, so the steps must run in order. PrinterPhysicalOffset
 * measures a printer's margins in the form the page's offset takes. Twips and layout pixels are
 * converted to millimetres before they reach the canvas.
 */
#include "core/payroll/address_print.h"

#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"
#include "core/printing/printer_catalog.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QTextLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace divez {

namespace {

// The body is laid out at this resolution and its positions are then converted to millimetres; one
// layout pixel is about 0.02 mm.
constexpr double kLayoutDpi = 1200.0;

double TwipsToMm(double twips) { return twips / kTwipsPerMm; }
double LayoutPxToMm(double px) { return px * 25.4 / kLayoutDpi; }

}  // namespace

QPageSize AddressPaperSize(AddressPaperKind kind)
{
    switch (kind) {
    case AddressPaperKind::Postcard:
        return QPageSize(QPageSize::Postcard);
    case AddressPaperKind::StandardEnvelope:
        return QPageSize(QPageSize::EnvelopeChou3);
    case AddressPaperKind::EnvelopeA5:
        return QPageSize(QPageSize::EnvelopeC5);
    case AddressPaperKind::EnvelopeA4:
        return QPageSize(QPageSize::EnvelopeKaku2);
    }
    // Reached only by a value outside the enum.
    return QPageSize(QPageSize::Postcard);
}

PhysicalOffset PrinterPhysicalOffset(const CurrentPrinter& printer, const QPageSize& paper)
{
    // Without a real device to ask, the margins count as zero, and the layout then works from the
    // paper's corner.
    if (printer.IsPdf() || printer.deviceName.isEmpty())
        return {};
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.deviceName);
    if (info.isNull())
        return {};
    QPrinter device(info, QPrinter::HighResolution);
    // The paper has to be set before measuring, since a printer's margins can differ from one
    // paper size to another.
    device.setPageSize(paper);
    // Measured as the print-outs draw: on the whole sheet, from its corner.
    SetUpWholeSheet(device);
    const QRectF paperRect = device.paperRect(QPrinter::DevicePixel);
    const QRectF pageRect = device.pageRect(QPrinter::DevicePixel);
    PhysicalOffset offset;
    // The margin is the distance between the two corners. Each axis uses its own resolution, as a
    // printer's horizontal and vertical dpi can differ.
    offset.x = DevicePixelsToTwips(pageRect.left() - paperRect.left(), device.logicalDpiX());
    offset.y = DevicePixelsToTwips(pageRect.top() - paperRect.top(), device.logicalDpiY());
    return offset;
}

namespace {

// A line of the block: its leading blanks place it (they keep the model's
// size, so the text starts where the layout puts it); the rest is fitted
// into the room up to `right` (smaller, then cut with a mark, never past
// the edge). The name's closing "　様" stays whole.
void PrintAddressLine(PrintCanvas& canvas, const QString& text, double right)
{
    if (canvas.CurrentX() + canvas.TextWidth(text) <= right) {
        canvas.PrintLine(text);
        return;
    }
    qsizetype blanks = 0;
    // Only U+0020 counts as a leading blank, the character Spaces() indents with; an ideographic
    // space belongs to the text.
    while (blanks < text.size() && text.at(blanks) == QLatin1Char(' '))
        ++blanks;
    const double x = canvas.CurrentX() + canvas.TextWidth(text.left(blanks));
    const double y = canvas.CurrentY();
    ColumnText parts = ColumnText::Cuttable(text.mid(blanks));
    const QString sama = AddressNameTail();
    if (parts.body.endsWith(sama) && parts.body.size() > sama.size()) {
        parts.body.chop(sama.size());
        parts.tail = sama;
    }
    // A line of blanks draws nothing but still moves the cursor down below. The column's right
    // edge is never left of its start, even when the indent alone passes `right`.
    if (!parts.Joined().isEmpty())
        PrintInColumn(canvas, x, y, std::max(right, x), parts);
    // The cursor is set by hand from the saved `y`, so the next line does not depend on where
    // PrintInColumn left it.
    canvas.SetCurrentX(0);
    canvas.SetCurrentY(y + canvas.TextHeight());
}

}  // namespace

void PlayAddressSteps(PrintCanvas& canvas, const QList<AddressStep>& steps, double right)
{
    for (const AddressStep& step : steps) {
        switch (step.kind) {
        case AddressStep::Kind::Font:
            canvas.SetFont(step.font, step.size);
            break;
        case AddressStep::Kind::BlankLines:
            // A count of 0 leaves the cursor alone, so it does not return to the left edge either.
            // The line height is that of the current font, which is why a Font step has to come
            // before the blank lines it sizes.
            if (step.count > 0) {
                canvas.SetCurrentX(0);
                canvas.SetCurrentY(canvas.CurrentY() + step.count * canvas.TextHeight());
            }
            break;
        case AddressStep::Kind::Line:
            PrintAddressLine(canvas, step.text, right);
            break;
        case AddressStep::Kind::Text:
            canvas.Print(step.text);
            break;
        }
    }
}

namespace {

// A picture of the body stands on the line's base line, at the size the
// editor shows it (its own size when the format gives none).
void DrawBodyPicture(PrintCanvas& canvas, const QTextDocument& doc, const QTextImageFormat& format, double xMm,
                     double lineTopMm, double ascentMm)
{
    const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
    // The resource may hold a ready image or the encoded bytes of one, so both are tried. A
    // picture that gives neither is skipped and its place in the line stays empty.
    QImage image = resource.value<QImage>();
    if (image.isNull())
        image = QImage::fromData(resource.toByteArray());
    if (image.isNull())
        return;
    // Sizes in the editor are screen pixels (96 per inch).
    constexpr double kMmPerScreenPx = 25.4 / 96.0;
    double width = format.width() > 0 ? format.width() : image.width();
    double height = format.height() > 0 ? format.height() : image.height();
    // With only one side given, the other follows the picture's proportions: a 400 x 300 image
    // with width 200 gets height 150.
    if (format.width() > 0 && !(format.height() > 0))
        height = image.height() * width / image.width();
    else if (format.height() > 0 && !(format.width() > 0))
        width = image.width() * height / image.height();
    const double widthMm = width * kMmPerScreenPx;
    const double heightMm = height * kMmPerScreenPx;
    // The line's ascent leads from its top to the base line; taking off the picture's height puts
    // the lower edge there.
    const double top = lineTopMm + ascentMm - heightMm;
    canvas.DrawImage(xMm, top, xMm + widthMm, top + heightMm, image);
}

}  // namespace

void DrawBodyText(PrintCanvas& canvas, const QTextDocument& body, const BodyTwipsRect& rect)
{
    if (body.isEmpty() || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Works on a copy, because the paint device, margin and width set below would otherwise change
    // the layout of the caller's document.
    std::unique_ptr<QTextDocument> doc(body.clone());
    // The single-pixel image is never drawn on; it only lends its resolution to the layout. 1200
    // dpi are 47244 dots per metre.
    QImage reference(1, 1, QImage::Format_RGB32);
    reference.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
    reference.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
    doc->documentLayout()->setPaintDevice(&reference);
    doc->setDocumentMargin(0);
    // Twips to layout pixels: a width of 5102 twips gives about 4251.7 pixels.
    doc->setTextWidth((rect.right - rect.left) * kLayoutDpi / 1440.0);

    const double leftMm = TwipsToMm(rect.left);
    const double topMm = TwipsToMm(rect.top);
    const double heightMm = TwipsToMm(rect.bottom - rect.top);
    // One band: the lines that reach below it are left out, and the last
    // line that fits gives its place to the mark that says so.
    int fitting = 0;
    bool cut = false;
    // The first pass only counts. Whether the last fitting line must give way to the mark is known
    // only once a line too many has been found, so nothing may be drawn yet.
    for (QTextBlock block = doc->begin(); block.isValid() && !cut; block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        const QPointF blockPos = doc->documentLayout()->blockBoundingRect(block).topLeft();
        for (int l = 0; l < layout->lineCount() && !cut; ++l) {
            const QTextLine line = layout->lineAt(l);
            // The line's lower edge decides; a line that ends exactly at the rectangle's height
            // still fits.
            if (LayoutPxToMm(blockPos.y() + line.y() + line.height()) > heightMm)
                cut = true;
            else
                ++fitting;
        }
    }
    // If ten lines fit and an eleventh does not, nine are printed and the tenth becomes "…". If
    // not even the first fits, this is -1 and nothing is drawn, not even the mark.
    const int printed = cut ? fitting - 1 : fitting;
    const QColor before = canvas.ForeColor();
    int lineNumber = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        const QPointF blockPos = doc->documentLayout()->blockBoundingRect(block).topLeft();
        for (int l = 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            const double lineTop = LayoutPxToMm(blockPos.y() + line.y());
            // Counts lines across blocks in the same way as the first pass, skipping the same
            // blocks; the two loops must stay in step or the mark lands on the wrong line.
            if (lineNumber++ >= printed) {
                if (cut && printed >= 0) {
                    const QFont font = block.charFormat().font();
                    // pointSizeF is -1 for a font sized in pixels, so 10.5 points stand in for it.
                    canvas.SetFontSize(font.pointSizeF() > 0 ? font.pointSizeF() : 10.5);
                    canvas.SetForeColor(Qt::black);
                    canvas.PrintAt(leftMm + LayoutPxToMm(blockPos.x() + line.x()), topMm + lineTop, u"…"_s);
                }
                goto done;
            }
            const int lineStart = line.textStart();
            const int lineEnd = lineStart + line.textLength();
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid())
                    continue;
                const int fStart = fragment.position() - block.position();
                const int fEnd = fStart + fragment.length();
                const int from = std::max(fStart, lineStart);
                const int to = std::min(fEnd, lineEnd);
                if (from >= to)
                    continue;
                if (fragment.charFormat().isImageFormat()) {
                    DrawBodyPicture(canvas, *doc, fragment.charFormat().toImageFormat(),
                                    leftMm + LayoutPxToMm(blockPos.x() + line.cursorToX(from)),
                                    topMm + lineTop, LayoutPxToMm(line.ascent()));
                    continue;
                }
                QString text = fragment.text().mid(from - fStart, to - from);
                // Soft line breaks and object placeholders are characters in the text and could
                // print as stray glyphs, so each becomes a blank.
                text.replace(QChar::LineSeparator, QLatin1Char(' '));
                text.replace(QChar(0xfffc), QLatin1Char(' '));
                // Skipping a blank piece does not shift what follows, since each piece takes its
                // own x from the layout.
                if (text.trimmed().isEmpty())
                    continue;
                const QTextCharFormat format = fragment.charFormat();
                const QFont font = format.font();
                canvas.SetFontName(font.family());
                canvas.SetFontSize(font.pointSizeF() > 0 ? font.pointSizeF() : 10.5);
                canvas.SetFontBold(font.bold());
                canvas.SetFontItalic(font.italic());
                canvas.SetFontUnderline(font.underline());
                // No brush means the text has no colour of its own. Black is set explicitly, or
                // the colour of the previous fragment would remain.
                canvas.SetForeColor(format.foreground().style() == Qt::NoBrush
                                        ? QColor(Qt::black)
                                        : format.foreground().color());
                const double x = LayoutPxToMm(blockPos.x() + line.cursorToX(from));
                canvas.PrintAt(leftMm + x, topMm + lineTop, text);
            }
        }
    }
done:
    // Only the colour is put back; font face, size and style stay as the last drawn text left
    // them.
    canvas.SetForeColor(before);
}

void DrawAddressPage(PrintCanvas& canvas, const AddressPage& page, const QTextDocument* body)
{
    const QPageSize paper = AddressPaperSize(page.kind);
    canvas.SetPageSize(paper);
    canvas.SetOrientation(QPageLayout::Portrait);
    canvas.SetForeColor(Qt::black);
    canvas.MoveTo(0, 0);
    // The block keeps a printer's border clear of the paper's right edge.
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    // Measured from the printable area's corner, so the left margin comes off the paper width: a
    // 100 mm postcard with an offset of 240 twips leaves about 95.8 mm before the edge is taken
    // off.
    const double right = mm.width() - TwipsToMm(page.offset.x) - kAddressEdgeMm;
    PlayAddressSteps(canvas,
                     AddressBlockSteps(page.kind, page.fields, page.addressFont, page.horizontal, page.vertical,
                                       page.offset),
                     right);
    // A null body prints the address alone.
    if (body) {
        // The postcard's 100 x 148 mm become 5669 x 8391 twips; with no offset its body runs from
        // 284 to 5386 across and from 4536 to 8391 down.
        const int w = RoundHalfEvenInt(mm.width() * kTwipsPerMm);
        const int h = RoundHalfEvenInt(mm.height() * kTwipsPerMm);
        DrawBodyText(canvas, *body, BodyRectangle(page.kind, w, h, page.offset));
    }
}

}  // namespace divez
