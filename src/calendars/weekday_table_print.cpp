#include "calendars/weekday_table_print.h"

#include "calendars/weekday_table_cells.h"
#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"

#include <algorithm>

namespace divez {

namespace {

// The frame, the weekday band and the day columns' rules. The rules leave
// out the part from `gapTop` to `gapBottom`, where the totals stand, so that
// none runs through a name, a caption or a figure there.
void DrawHeader(PrintCanvas& c, const WeekdayPrintData& d, double gapTop = 195, double gapBottom = 195)
{
    c.SetDrawWidth(2);
    c.FilledBox(5, 10, 285, 15, QColor(224, 224, 224));
    c.Box(5, 10, 285, 15, Qt::black);
    c.Box(5, 15, 285, 195, Qt::black);
    c.SetDrawWidth(1);
    for (int x = 45; x <= 245; x += 40) {
        c.Line(x, 10, x, std::max(gapTop, 15.0), Qt::black);
        if (gapBottom < 195)
            c.Line(x, gapBottom, x, 195, Qt::black);
    }
    c.SetFont(d.fontName, 11);
    PrintInColumn(c, 10, 5, 229, d.title);
    c.SetFontSize(9);
    c.PrintAt(230, 1, d.dateLine);
    for (int column = 0; column < 7; ++column)
        c.PrintAt(22 + 40 * column, 15, WeekdayMark(WeekdayOfColumn(column, d.weekStartsMonday)));
}

// The totals heading, its rule and one line per employee from `top` down.
double DrawTotals(PrintCanvas& c, const WeekdayPrintData& d, double top)
{
    c.SetFontSize(9);
    const double lineHeight = c.TextHeight();
    c.PrintAt(24, top, QStringLiteral("氏名　　　　　勤務日数　勤務時間　　　残業時間　早朝時間　深夜時間　"));
    double y = top + lineHeight;
    c.PrintAt(24, y, QString(71, QLatin1Char('-')));
    for (const EmployeeHourTotals& t : d.totals) {
        y += lineHeight;
        if (y + lineHeight > 195) {
            // A long staff list goes on to the next page.
            c.NewPage();
            DrawHeader(c, d, 15, 195);
            c.SetFontSize(9);
            y = 20;
        }
        // Each total stays under its heading: a long name is shortened
        // before the day count, with a gap that keeps its mark from reading
        // as part of the count; a big number is drawn smaller.
        PrintInColumn(c, 24, y, 48, t.name);
        PrintWholeInColumn(c, 50, y, 64.5, PlainNumber(t.sums.days));
        PrintWholeInColumn(c, 65, y, 89.5, PlainNumber(t.sums.worked));
        PrintWholeInColumn(c, 90, y, 104.5, PlainNumber(t.sums.overtime));
        PrintWholeInColumn(c, 105, y, 119.5, PlainNumber(t.sums.early));
        PrintWholeInColumn(c, 120, y, 134.5, PlainNumber(t.sums.night));
    }
    return y + lineHeight;
}

}  // namespace

int OverfullPrintWeekday(const WeekdayPrintData& d)
{
    for (int weekday = 1; weekday <= 7; ++weekday) {
        if (d.lines[weekday - 1].size() > kWeekdayPrintLineLimit)
            return weekday;
    }
    return 0;
}

void DrawWeekdayTable(PrintCanvas& c, const WeekdayPrintData& d)
{
    // Laid out on A4: a queue whose own paper is Letter would cut it.
    c.SetPaperSize(kPaperA4);
    c.SetOrientation(QPageLayout::Landscape);
    c.SetFont(d.fontName, 9);
    const double lineHeight = c.TextHeight();
    int lineCount = 0;
    for (int column = 0; column < 7; ++column) {
        const QStringList& lines = d.lines[WeekdayOfColumn(column, d.weekStartsMonday) - 1];
        lineCount = qMax(lineCount, qMin(static_cast<int>(lines.size()), kWeekdayPrintLineLimit));
    }
    // The totals stand at 100 mm, or below the last line of a weekday that
    // reaches down to them; on a page of their own when the rest of the page
    // is too short. The day columns' rules stop above them and go on below.
    double top = qMax(100.0, 15 + 3.0 * (lineCount + 1) + 2);
    const bool ownPage = top + 3 * lineHeight > 195;
    const double totalsEnd = top + lineHeight * double(d.totals.size() + 2);
    if (ownPage)
        DrawHeader(c, d);
    else
        DrawHeader(c, d, top - 0.5, std::min(195.0, totalsEnd + 0.5));
    c.SetFontSize(9);
    for (int column = 0; column < 7; ++column) {
        const QStringList& lines = d.lines[WeekdayOfColumn(column, d.weekStartsMonday) - 1];
        const int count = qMin(static_cast<int>(lines.size()), kWeekdayPrintLineLimit);
        for (int k = 1; k <= count; ++k) {
            if (!lines.at(k - 1).isEmpty())
                PrintInColumn(c, 7 + 40 * column, 15 + 3 * k, 44.5 + 40 * column, lines.at(k - 1));
        }
    }
    if (ownPage) {
        c.NewPage();
        DrawHeader(c, d, 15, 195);
        top = 20;
    }
    DrawTotals(c, d, top);
}

}  // namespace divez
