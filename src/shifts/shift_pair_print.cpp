#include "shifts/shift_pair_print.h"

#include "data/stored_time.h"
#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"

#include <algorithm>

namespace divez {
namespace {

constexpr double kFrameLeft = 7;
constexpr double kFrameRight = 197;
constexpr double kFrameTop = 10;
constexpr double kFrameBottom = 275;
constexpr double kLineOffset = 15;   // a line's texts stand at y + 15
constexpr int kLastLineY = 253;      // a line starting below this opens a page
constexpr int kLastGroupY = 251;     // a day group starting below this opens a page
constexpr double kHourPitchMm = 60 * kPairMmPerMinute;

QString DateText(const QDate& date) { return date.toString(QStringLiteral("yyyy/MM/dd")); }

void PrintDate(PrintCanvas& c, int y, const QDate& date)
{
    c.SetFontSize(10);
    c.PrintAt(10, y + kLineOffset, DateText(date));
    c.SetFontSize(8.25);
}

}  // namespace

QString PairPrintTitle(const QDate& from, const QDate& to)
{
    return QStringLiteral("　シフト勤務予定表（シフトの組合せ）　　　期間  ") + DateText(from) +
           QStringLiteral(" ～ ") + DateText(to);
}

void PrintShiftPairHeading(PrintCanvas& c, const PairPrintHeading& h)
{
    c.SetFont(h.fontName, 8.25);
    c.SetForeColor(Qt::black);
    c.DrawRoundedBox(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, 1, Qt::black);
    c.Line(kFrameLeft, 14, kFrameRight, 14);
    for (double x : {30.0, 50.0, 65.0, 80.0})
        c.Line(x, kFrameTop, x, kFrameBottom);
    // Each hour label stands at its own place on the 4.5 mm pitch of the
    // bars, so the labels stay over their hours whatever the font's widths.
    const QStringList labels = PairHourLabels(h.baseHour);
    for (int i = 0; i < labels.size(); ++i)
        c.PrintAt(80 + i * kHourPitchMm, 11, labels.at(i));
    c.SetFontSize(10);
    c.PrintAt(15, 3, PairPrintTitle(h.from, h.to));
    c.SetFontSize(8.25);
    c.PrintAt(155, 5, h.printedAt.date().toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("   ") +
                          h.printedAt.time().toString(QStringLiteral("HH:mm:ss")));
    c.PrintAt(10, 11, QStringLiteral("日付"));
    c.PrintAt(35, 11, QStringLiteral("氏名"));
    c.PrintAt(51, 11, QStringLiteral("出勤時刻"));
    c.PrintAt(66, 11, QStringLiteral("退勤時刻"));
}

void PrintShiftPairs(PrintCanvas& c, const QList<PairLine>& lines, const PairPrintHeading& h)
{
    if (lines.isEmpty())
        return;
    c.SetPaperSize(kPaperA4);
    c.SetOrientation(QPageLayout::Portrait);
    c.SetDrawWidth(1);
    c.SetDrawStyle(LineStyle::Solid);

    QDate groupDate = lines.first().row.date;
    int y = 0;
    for (const PairLine& line : lines) {
        const ShiftRow& r = line.row;
        if (y == 0 || y > kLastLineY) {
            if (y > kLastLineY)
                c.NewPage();
            PrintShiftPairHeading(c, h);
            y = 2;
        }
        bool datePrinted = false;
        if (line.opensDay && r.date != groupDate) {
            y += 2;
            if (y <= kLastGroupY) {
                c.Line(kFrameLeft, y + kLineOffset, kFrameRight, y + kLineOffset);
                y += 2;
            } else {
                c.NewPage();
                PrintShiftPairHeading(c, h);
                y = 2;
            }
            PrintDate(c, y, r.date);
            datePrinted = true;
        }
        if (y == 2 && line.opensDay && !datePrinted)
            PrintDate(c, y, r.date);

        const QString name = r.name.value_or(QString());
        const QString start = WithoutMarker(r.start);
        // Each text ends before the rule on its right: a long name is drawn
        // smaller, then over the next lines of a taller row, and only then
        // cut with "…".
        c.SetFontSize(8.25);
        int taller = 0;
        if (!name.isEmpty())
            taller = PrintNameInRow(c, 31, y + kLineOffset, 49.5, name);
        c.SetFontSize(9);
        PrintWholeInColumn(c, 52, y + kLineOffset, 64.5, start);
        PrintWholeInColumn(c, 67, y + kLineOffset, 79.5, r.end);
        c.SetFontSize(8.25);
        // The duty stands over the axis start; a label of a bar that starts
        // there begins after it.
        double labelLeft = kPairAxisLeftMm;
        if (r.dutyId) {
            const QString duty = QString::number(*r.dutyId);
            c.PrintAt(82, y + kLineOffset, duty);
            labelLeft = 82 + c.TextWidth(duty) + 0.5;
        }

        const PairBar bar = PairBarOf(r.start, r.end, h.baseHour);
        c.SetFillStyle(FillStyle::Solid);
        c.SetFillColor(name.isEmpty() ? QColor(96, 96, 96) : QColor(224, 224, 224));
        c.Box(kPairAxisLeftMm + bar.s, y + kLineOffset, kPairAxisLeftMm + bar.e, y + kLineOffset + 3, Qt::black);
        c.SetFillStyle(FillStyle::Transparent);

        QString times;
        if (bar.s + 108 < kPairFrameRightMm)
            times = QLatin1Char(' ') + start + QLatin1Char('-') + r.end;
        c.SetFontSize(7);
        PrintAxisLabel(c, std::max(kPairAxisLeftMm + 1 + bar.s, labelLeft), y + kLineOffset,
                       std::max(kPairAxisLeftMm + 0.5, labelLeft), kPairFrameRightMm - 1, name, times);
        c.SetFontSize(8.25);
        y += 4 + taller;
        if (line.opensDay)
            groupDate = r.date;
    }
    y += 2;
    c.Line(kFrameLeft, y + kLineOffset, kFrameRight, y + kLineOffset);
}

}  // namespace divez
