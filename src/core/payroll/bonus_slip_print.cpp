#include "core/payroll/bonus_slip_print.h"

#include "data/stored_date.h"
#include "core/printing/print_canvas.h"

#include <QLocale>

namespace divez {

namespace {

QString Money(qint64 yen)
{
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(yen);
}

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
    canvas.PrintAt(130, 25, s.companyName);
    canvas.SetFont(fontName, 12);
    canvas.PrintAt(40, 32, s.employeeName + QStringLiteral("　　　殿"));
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
    const Line lines[] = {
        {QStringLiteral("賞与額"), 55, s.bonus, u"基本給料１", u" 円"},
        {QStringLiteral("厚生年金"), 65, s.pension, u"厚生年金１", u" 円"},
        {QStringLiteral("社会保険"), 70, s.socialInsurance, u"社会保険１", u" 円"},
        {QStringLiteral("(課税対象額"), 75, s.taxable, u"課税対象１", u" 円)"},
        {QStringLiteral("所得税"), 80, s.incomeTax, u"源泉徴収１", u" 円"},
        {s.adjustmentLabel, 85, s.adjustment, u"調整額額１", u" 円"},
    };
    for (const Line& l : lines) {
        canvas.PrintAt(40, l.y, l.caption);
        const QString number = Money(l.amount);
        const double x = canvas.RightAlignedX(70, QString::fromUtf16(l.reference), number);
        canvas.PrintAt(x, l.y, number + QString::fromUtf16(l.after));
    }
    canvas.DrawRoundedBox(20, 30, 185, 105, 1);

    canvas.SetFont(fontName, 12);
    canvas.PrintAt(120, 95, QStringLiteral("賞与支給額"));
    canvas.PrintAt(160, 95, Money(s.net) + QStringLiteral(" 円"));
    canvas.Line(110, 100, 180, 100);
    canvas.SetDrawStyle(LineStyle::Dot);
    canvas.Line(40, 50, 180, 50);
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.DrawRoundedBox(20, 110, 185, 280, 1);
    if (!canvas.EndDoc())
        return Result<>::Fail(canvas.ErrorString().isEmpty() ? QStringLiteral("印刷できませんでした。")
                                                             : canvas.ErrorString());
    return Result<>::Ok();
}

}  // namespace divez
