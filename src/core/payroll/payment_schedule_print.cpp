#include "core/payroll/payment_schedule_print.h"

#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"

#include <algorithm>
#include <iterator>

namespace divez {

namespace {

qint64 Allowances(const PayHistoryRow& p)
{
    return p.overtimePay + p.earlyPay + p.nightPay + p.specialAllowance;
}

// The rules the texts keep inside: the name column's, the dotted one before
// the bank column, the frame's right edge.
constexpr double kNameLeft = 25;
constexpr double kNameRule = 50;
constexpr double kLastRule = 220;
constexpr double kFrameRight = 270;
// An amount starts no further left than this beyond the end of the amount
// before it (or the name column's rule), so two amounts never read as one.
constexpr double kAmountGap = 2;

void DrawHead(PrintCanvas& c, const PaymentSchedulePrintData& data)
{
    c.SetFont(data.fontName, 9);
    c.SetForeColor(Qt::black);
    c.SetDrawWidth(1);
    PrintInColumn(c, 55, 10, kFrameRight, data.title);
    c.SetDrawStyle(LineStyle::Solid);
    c.Line(20, 25, 270, 25);
    c.Line(50, 15, 50, 185);
    c.DrawRoundedBox(20, 15, 270, 185, 1);
    c.SetDrawStyle(LineStyle::Dot);
    for (int y = 35; y <= 165; y += 10)
        c.Line(20, y, 270, y);
    c.SetDrawStyle(LineStyle::Solid);
    c.Line(20, 175, 270, 175);
    c.SetDrawStyle(LineStyle::Dot);
    c.Line(220, 15, 220, 185);
    c.SetDrawStyle(LineStyle::Solid);
    // Each caption ends before the next one starts and before its rule.
    const std::pair<double, const char16_t*> captions[] = {
        {25, u"従業員氏名"}, {55, u"基本給"},     {68, u"諸手当"}, {79, u"課税対象額"},
        {96, u"通勤手当"},   {110, u"厚生年金"}, {125, u"社会保険等"}, {145, u"所得税"},
        {160, u"住民税"},    {187, u"支給額"},   {205, u"担当ID"}, {225, u"振込先"},
    };
    for (std::size_t i = 0; i < std::size(captions); ++i) {
        const double x = captions[i].first;
        const double rule = i == 0 ? kNameRule : x < kLastRule ? kLastRule : kFrameRight;
        const double next = i + 1 < std::size(captions) ? captions[i + 1].first : kFrameRight;
        PrintInColumn(c, x, 20, std::min(rule, next) - 0.5, QString::fromUtf16(captions[i].second));
    }
}

// The nine amounts and (on detail lines) the duty, right-aligned where their
// column's measuring text would end; an amount too wide for the room up to
// the amount before it is drawn smaller, never cut and never over another.
void DrawAmounts(PrintCanvas& c, double y, const qint64 (&values)[9], const std::optional<int>& dutyId)
{
    static const double anchors[] = {56, 70, 86, 100, 115, 130, 145, 160, 190};
    const QString base = QStringLiteral("基本給");
    const QString other = QStringLiteral("諸手当");
    double left = kNameRule + 1;
    for (int i = 0; i < 9; ++i) {
        const double end = anchors[i] + c.TextWidth(i == 0 ? base : other);
        PrintAmountInColumn(c, left, std::min(end, kLastRule - 0.5), y, GroupedYen(values[i]));
        left = end + kAmountGap;
    }
    if (dutyId)
        PrintAmountInColumn(c, left, std::min(207 + c.TextWidth(other), kLastRule - 0.5), y, GroupedYen(*dutyId));
}

}  // namespace

QString PaymentScheduleTitle(bool perDutyMode, const QString& dutyCaption, const QDate& from, const QDate& to)
{
    const QString period = QStringLiteral("　") + from.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" ～ ") +
                           to.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("　給料支払予定明細表");
    return perDutyMode ? dutyCaption + period : period;
}

QString GroupedYen(qint64 value)
{
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

PaymentScheduleTotals TotalsOf(const QList<PaymentScheduleRow>& rows)
{
    PaymentScheduleTotals t;
    for (const PaymentScheduleRow& row : rows) {
        if (!row.pay)
            continue;
        const PayHistoryRow& p = *row.pay;
        t.basePay += p.basePay;
        t.allowances += Allowances(p);
        t.taxable += p.basePay + Allowances(p);
        t.commuting += p.commuting;
        t.pension += p.pension;
        t.socialInsurance += p.socialInsurance;
        t.incomeTax += p.incomeTax;
        t.residentTax += p.residentTax;
        t.net += p.net;
    }
    return t;
}

void DrawPaymentSchedule(PrintCanvas& c, const PaymentSchedulePrintData& data)
{
    c.SetPaperSize(kPaperA4);
    c.SetOrientation(QPageLayout::Landscape);
    int line = 0;
    for (qsizetype i = 0; i < data.rows.size(); ++i) {
        const PaymentScheduleRow& row = data.rows.at(i);
        if (line == 0)
            DrawHead(c, data);
        const double y = 30 + 10 * line;
        // A long name goes over the lines its 10 mm row holds before it is cut.
        PrintNameInCell(c, kNameLeft, y, kNameRule - 0.5, y - 4.5, y + 4.5, row.name.value_or(QString()));
        const PayHistoryRow p = row.pay.value_or(PayHistoryRow{});
        const qint64 values[9] = {p.basePay, Allowances(p), p.basePay + Allowances(p), p.commuting, p.pension,
                                  p.socialInsurance, p.incomeTax, p.residentTax, p.net};
        DrawAmounts(c, y, values, row.dutyId);
        if (++line == kPaymentScheduleLinesPerPage && i + 1 < data.rows.size()) {
            line = 0;
            c.NewPage();
        }
    }
    if (data.rows.isEmpty())
        DrawHead(c, data);
    const PaymentScheduleTotals t = TotalsOf(data.rows);
    PrintInColumn(c, kNameLeft, 180, kNameRule - 0.5, QStringLiteral("合計"));
    const qint64 totals[9] = {t.basePay,         t.allowances, t.taxable,     t.commuting, t.pension,
                              t.socialInsurance, t.incomeTax,  t.residentTax, t.net};
    DrawAmounts(c, 180, totals, std::nullopt);
}

}  // namespace divez
