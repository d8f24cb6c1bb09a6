/*
 * Draws the bonus slip from top to bottom in fixed page coordinates and then ends the print job.
 * The headings come first, then a table of caption and amount lines in the upper box, the net
 * bonus, and the empty lower box. Font and draw style are canvas state, so each text or line uses
 * what was set last before it, and the order of the calls matters.
 */
#include "core/payroll/bonus_slip_print.h"

#include "data/stored_date.h"
#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"

#include <QLocale>

#include <algorithm>

namespace divez {

namespace {

QString Money(qint64 yen)
{
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(yen);
}

// The slip's right-hand rule: no text runs past it.
constexpr double kSlipRight = 184;

}  // namespace

Result<> PrintBonusSlip(PrintCanvas& canvas, const BonusSlip& s, const QString& fontName)
{
    canvas.SetPaperSize(kPaperA4);
    canvas.SetOrientation(QPageLayout::Portrait);
    canvas.SetDrawWidth(1);
    canvas.SetDrawStyle(LineStyle::Solid);

    canvas.SetFont(fontName, 15.75);
    canvas.PrintAt(85, 20, QStringLiteral("賞与明細"));
    canvas.SetFont(fontName, 13);
    PrintInColumn(canvas, 130, 25, kSlipRight, s.companyName);
    canvas.SetFont(fontName, 12);
    // The name may be cut to fit the box; "殿" stays.
    PrintInColumn(canvas, 40, 32, kSlipRight, ColumnText{{}, s.employeeName, QStringLiteral("　　　殿"), true});
    canvas.SetFont(fontName, 10);
    canvas.PrintAt(40, 40, QStringLiteral("日付　"));
    canvas.PrintAt(55, 40, ToShownDate(s.date));

    struct Line {
        QString caption;
        double y;
        qint64 amount;
        const char16_t* reference;
        const char16_t* after;
    };
    // The reference texts are never printed; only their widths are used, to find where each amount
    // ends.
    const Line lines[] = {
        {QStringLiteral("賞与額"), 55, s.bonus, u"基本給料１", u" 円"},
        {QStringLiteral("厚生年金"), 65, s.pension, u"厚生年金１", u" 円"},
        {QStringLiteral("社会保険"), 70, s.socialInsurance, u"社会保険１", u" 円"},
        {QStringLiteral("(課税対象額"), 75, s.taxable, u"課税対象１", u" 円)"},
        {QStringLiteral("所得税"), 80, s.incomeTax, u"源泉徴収１", u" 円"},
        {s.adjustmentLabel, 85, s.adjustment, u"調整額額１", u" 円"},
    };
    // Each amount ends where its reference text placed at 70 would end; a
    // big amount takes the room its caption leaves (the caption is drawn
    // smaller, then cut), and the two never meet.
    constexpr double kGap = 1.5;
    // Suppose the amount ends at 90 and is 15 wide. The caption may then reach 90 - 15 - 1.5 =
    // 73.5, and a caption that fills this room lets the amount start at 75, an exact fit. For a
    // very wide amount the caption still keeps the width of "賞与", and the amount has to fit in
    // what is left.
    for (const Line& l : lines) {
        const QString number = Money(l.amount);
        const double end = 70 + canvas.TextWidth(QString::fromUtf16(l.reference));
        const double captionRight =
            std::max(40 + canvas.TextWidth(QStringLiteral("賞与")), end - canvas.TextWidth(number) - kGap);
        const FittedText caption = PrintInColumn(canvas, 40, l.y, captionRight, l.caption);
        PrintRightInColumn(canvas, 40 + caption.width + kGap, end, l.y, number);
        PrintWholeInColumn(canvas, end, l.y, 109.5, QString::fromUtf16(l.after));
    }
    canvas.DrawRoundedBox(20, 30, 185, 105, 1);

    canvas.SetFont(fontName, 12);
    canvas.PrintAt(120, 95, QStringLiteral("賞与支給額"));
    const QString yenMark = QStringLiteral(" 円");
    // The room for the yen mark is taken off first, so that the mark, which starts where the
    // amount ends, still fits before the right-hand rule.
    const FittedText net = PrintWholeInColumn(canvas, 160, 95, kSlipRight - canvas.TextWidth(yenMark), Money(s.net));
    PrintWholeInColumn(canvas, 160 + net.width, 95, kSlipRight, yenMark);
    canvas.Line(110, 100, 180, 100);
    canvas.SetDrawStyle(LineStyle::Dot);
    canvas.Line(40, 50, 180, 50);
    // Back to solid, or the lower box would be dotted too.
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.DrawRoundedBox(20, 110, 185, 280, 1);
    if (!canvas.EndDoc())
        return Result<>::Fail(canvas.ErrorString().isEmpty() ? QStringLiteral("印刷できませんでした。")
                                                             : canvas.ErrorString());
    return Result<>::Ok();
}

}  // namespace divez
