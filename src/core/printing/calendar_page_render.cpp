/*
 * Draws the month calendar on a print canvas: a header with title, time stamp and weekday band,
 * then rows of seven day cells holding shifts, schedule and reservations. The page entry point
 * asks ChooseCalendarRender for one of two ways: fixed row heights on a single page, or compact
 * rows whose height follows the line counts and which may run over several pages. Both draw the
 * header first, since it sets the font name and frame that the cell texts build on. Cells are
 * numbered from 1, week by week.
 */
#include "core/printing/calendar_page_render.h"

#include "core/printing/column_text.h"

#include <QRegularExpression>

#include <algorithm>

namespace divez {

namespace {

// The frame is 280 wide, seven columns of 40. The literal 40.0 in the column positions below
// depends on these two edges.
constexpr double kLeft = 5;
constexpr double kRight = 285;
constexpr double kBottom = 200;
constexpr double kPitch = 3;
constexpr double kCompactTop = 10;

const QColor kBandGrey(224, 224, 224);

// Text starts 2 to the right of the column's left rule: 7 for the first column and 247 for the
// last, where the text room ends at 284.5, just inside the right edge of 285.
double TextX(int column) { return 7 + 40.0 * column; }
// A text of a day cell ends before the cell's right rule.
constexpr double kCellTextRoom = 37.5;

// A stored line break at the end of a text (holiday day lines, people-off
// names) moves nothing on the page: every position is computed afresh.
QString Printable(const QString& text)
{
    QString t = text;
    while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    return t;
}

// A line of a day cell stays inside its day: a long nickname, entry or name
// is drawn smaller and then cut with "…" at its end, never over the next
// day. A reservation line keeps its party ("12名様") whole and shortens the
// name before it.
void PrintText(PrintCanvas& canvas, double x, double y, double size, const QString& text,
               bool reservation = false)
{
    const QString t = Printable(text);
    if (t.isEmpty())
        return;
    canvas.SetFontSize(size);
    ColumnText parts = ColumnText::Cuttable(t);
    // Matches an ending such as "12名様" or a bare "様", with half-width or full-width digits.
    // "田中12名様" splits into the body "田中" and the tail "12名様"; a line without such an ending stays
    // cuttable as a whole.
    static const QRegularExpression party(QStringLiteral("[0-9０-９]*名?様$"));
    if (const QRegularExpressionMatch m = party.match(t); reservation && m.hasMatch()) {
        parts.body = t.left(m.capturedStart());
        parts.tail = m.captured();
    }
    PrintInColumn(canvas, x, y, x + kCellTextRoom, parts);
}

// Puts the style back to solid so that lines drawn afterwards do not come out dotted. The width
// stays at 1.
void Rule(PrintCanvas& canvas, double y, LineStyle style)
{
    canvas.SetDrawWidth(1);
    canvas.SetDrawStyle(style);
    canvas.Line(kLeft, y, kRight, y, Qt::black);
    canvas.SetDrawStyle(LineStyle::Solid);
}

// The text of line `line` (1..shown) of a block that shows `shown` lines of
// a cell holding `count`: the last place says how many lines it stands for.
QString ShownLine(const CalendarCellLines& lines, int cell, int line, int shown, int count)
{
    if (line == shown && count > shown)
        return MoreLinesText(count - shown + 1);
    return lines.At(cell, line);
}

int BlockCount(const CalendarCellLines& lines, int cell) { return std::max(0, lines.LineCount(cell) - 1); }

}  // namespace

QString MoreLinesText(int hiddenLines)
{
    return QStringLiteral(" …他") + QString::number(hiddenLines) + QStringLiteral("件");
}

QString CalendarPageTitle(const CalendarPageHeader& header)
{
    QString title = header.month.toString(QStringLiteral("yyyy/MM")) + QStringLiteral("月　　");
    if (header.perDutyMode)
        title += header.dutyCaption;
    title += header.peopleOff ? QStringLiteral("　休日予定者") : QStringLiteral("　シフト勤務予定表");
    return title;
}

void PrintCalendarHeader(PrintCanvas& canvas, const CalendarPageHeader& header, CalendarHeaderLayout layout)
{
    // The starting values are those of the compact layout. The band's bottom must equal the top of
    // the first week row in the renderers: 10 for compact, 20 for five weeks and 15 for six.
    double titleY = 1, bandTop = 5, bandBottom = 10;
    if (layout == CalendarHeaderLayout::FiveWeeks) {
        titleY = 5;
        bandTop = 10;
        bandBottom = 20;
    } else if (layout == CalendarHeaderLayout::SixWeeks) {
        bandBottom = 15;
    }
    canvas.SetFontName(header.fontName);
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.SetDrawWidth(2);
    canvas.SetFillStyle(FillStyle::Solid);
    canvas.SetFillColor(kBandGrey);
    canvas.Box(kLeft, bandTop, kRight, bandBottom, Qt::black);
    // Without this the body frame would be filled with the band's grey as well.
    canvas.SetFillStyle(FillStyle::Transparent);
    canvas.Box(kLeft, bandBottom, kRight, kBottom, Qt::black);
    canvas.SetDrawWidth(1);
    for (int c = 1; c <= 6; ++c)
        canvas.Line(kLeft + 40.0 * c, bandTop, kLeft + 40.0 * c, kBottom, Qt::black);

    canvas.SetFont(header.fontName, 11);
    // A long duty caption is shortened before it reaches the stamp.
    const QString title = CalendarPageTitle(header);
    const QString duty = header.perDutyMode ? header.dutyCaption : QString();
    // The caption is located inside the finished title, so the text before and after it can be
    // passed apart from it. Without a caption the title is passed as one whole.
    const qsizetype dutyAt = duty.isEmpty() ? -1 : title.indexOf(duty);
    PrintInColumn(canvas, 10, titleY, 229,
                  dutyAt < 0 ? ColumnText::Whole(title)
                             : ColumnText{title.left(dutyAt), duty, title.mid(dutyAt + duty.size()), true});
    canvas.SetFontSize(9);
    PrintWholeInColumn(canvas, 230, titleY, kRight - 0.5,
                       QStringLiteral("DATE : ") + header.printedAt.toString(QStringLiteral("yyyy/MM/dd")) +
                           QStringLiteral("   ") + header.printedAt.toString(QStringLiteral("HH:mm:ss")));
    static const QStringList fromSunday{QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"),
                                        QStringLiteral("水"), QStringLiteral("木"), QStringLiteral("金"),
                                        QStringLiteral("土")};
    for (int c = 0; c < 7; ++c) {
        // With Monday first, column 0 takes index 1 (月) and column 6 wraps round to index 0 (日).
        const int index = header.weekStartsMonday ? (c + 1) % 7 : c;
        canvas.PrintAt(22 + 40.0 * c, bandTop, fromSunday.at(index));
    }
}

// Draws all weeks on one page at fixed heights. Without cells only the header, the frame and the
// rules between weeks appear, which gives an empty form.
void RenderCalendarNormal(PrintCanvas& canvas, const CalendarPageInput& input, int weekRows)
{
    const bool six = weekRows >= 6;
    const int rows = six ? 6 : 5;
    const double firstTop = six ? 15 : 20;
    // Both layouts end their rows at 195 (20 + 5 × 35 or 15 + 6 × 30), so the last week has 5 more
    // down to the frame's bottom at 200.
    const double rowHeight = six ? 30 : 35;
    // The lowest shift line starts 30 below the top of a 35-high row, or 27 below that of a
    // 30-high one, so it begins inside its week.
    const int shiftPlaces = six ? 9 : 10;
    PrintCalendarHeader(canvas, input.header, six ? CalendarHeaderLayout::SixWeeks : CalendarHeaderLayout::FiveWeeks);
    for (int w = 1; w < rows; ++w)
        Rule(canvas, firstTop + rowHeight * w, LineStyle::Solid);
    if (!input.cells)
        return;
    const CalendarCells& cells = *input.cells;
    const int s = cells.maxShiftLines;
    const int p = cells.maxScheduleLines;
    const int r = cells.maxReservationLines;
    for (int w = 0; w < rows; ++w) {
        const double top = firstTop + rowHeight * w;
        for (int c = 0; c < 7; ++c) {
            const int cell = 7 * w + c + 1;
            // Place 0 is the cell's first line. The loop asks for each place whatever the cell
            // holds; PrintText skips an empty text.
            for (int k = 0; k <= shiftPlaces; ++k)
                PrintText(canvas, TextX(c), top + kPitch * k, 9, cells.shifts.At(cell, k));
        }
        if (input.schedule) {
            // The rule sits one pitch below the last shift line and the schedule text 1 lower
            // still: with s = 4 the rule is at 15 and the first schedule line at 16 from the row's
            // top. The same line maximum serves each cell, which keeps the rule straight across
            // the week.
            Rule(canvas, top + kPitch * (s + 1), LineStyle::Dot);
            for (int c = 0; c < 7; ++c) {
                for (int k = 1; k <= p; ++k)
                    PrintText(canvas, TextX(c), top + kPitch * (s + k) + 1, 7, cells.schedule.At(7 * w + c + 1, k));
            }
        }
        if (input.reservations) {
            Rule(canvas, top + kPitch * (s + p + 1) + (six ? 0 : 0.5), LineStyle::Dot);
            for (int c = 0; c < 7; ++c) {
                for (int k = 1; k <= r; ++k)
                    PrintText(canvas, TextX(c), top + kPitch * (s + p + k) + 1, 7,
                              cells.reservations.At(7 * w + c + 1, k), true);
            }
        }
    }
}

// Must agree with the steps RenderCalendarCompact takes down a row. With 5 shift, 2 schedule and 3
// reservation lines and both blocks on, the height is 18 + 8 + 11 = 37.
double CompactRowHeight(int shiftLines, int scheduleLines, int reservationLines, bool schedule, bool reservations)
{
    double h = kPitch * shiftLines + 3;
    if (schedule)
        h += kPitch * scheduleLines + 2;
    if (reservations)
        h += kPitch * reservationLines + 2;
    return h;
}

// Fixed page breaks by line total: 20 or more breaks after rows 2 and 4, 14 to 19 after row 3, 11
// to 13 after row 4, and 10 after row 5, which matters only with six rows. Below 10 there is no
// fixed break.
bool CompactBreakAfterRow(int row, int lineTotal)
{
    switch (row) {
    case 2: return lineTotal >= 20;
    case 3: return lineTotal >= 14 && lineTotal <= 19;
    case 4: return (lineTotal >= 11 && lineTotal <= 13) || lineTotal >= 20;
    case 5: return lineTotal == 10;
    default: return false;
    }
}

void RenderCalendarCompact(PrintCanvas& canvas, const CalendarPageInput& input, int weekRows)
{
    const int rows = weekRows >= 6 ? 6 : 5;
    PrintCalendarHeader(canvas, input.header, CalendarHeaderLayout::Compact);
    if (!input.cells)
        return;
    const CalendarCells& cells = *input.cells;
    // Taken from the cells as they are, so giving up lines below does not change which fixed
    // breaks apply.
    const int lineTotal = cells.LineTotal();
    // The lines a row shows: all of them, unless one row would be taller
    // than the page; then the largest block gives up lines until it fits.
    int s = std::max(0, cells.maxShiftLines);
    int p = input.schedule ? std::max(0, cells.maxScheduleLines) : 0;
    int r = input.reservations ? std::max(0, cells.maxReservationLines) : 0;
    const double room = kBottom - kCompactTop;
    // The room is 190. With 40 shift, 10 schedule and 20 reservation lines the height is 123 + 32
    // + 62 = 217; the shifts drop to 31, which makes exactly 190. On a tie the shifts give way
    // first, then the schedule. The stop at 1 line keeps the loop from running on when nothing is
    // left to take.
    while (CompactRowHeight(s, p, r, input.schedule, input.reservations) > room) {
        int* largest = &s;
        if (p > *largest)
            largest = &p;
        if (r > *largest)
            largest = &r;
        if (*largest <= 1)
            break;
        --*largest;
    }
    const double height = CompactRowHeight(s, p, r, input.schedule, input.reservations);

    double top = kCompactTop;
    for (int w = 1; w <= rows; ++w) {
        // A row that would run past the frame goes to the next page.
        if (w > 1) {
            const bool tableBreak = CompactBreakAfterRow(w - 1, lineTotal);
            // The small tolerance keeps rounding in the summed heights from pushing out a row that
            // fits exactly. At height 37 the fifth row runs from 158 to 195 and stays, while a
            // sixth would end at 232 and moves on.
            if (tableBreak || top + height > kBottom + 0.001) {
                canvas.NewPage();
                // Each new page gets its own header and frame. No rule is drawn above its first
                // row, as the band's lower edge already closes it.
                PrintCalendarHeader(canvas, input.header, CalendarHeaderLayout::Compact);
                top = kCompactTop;
            } else {
                Rule(canvas, top, LineStyle::Solid);
            }
        }
        for (int c = 0; c < 7; ++c) {
            const int cell = 7 * (w - 1) + c + 1;
            const int count = BlockCount(cells.shifts, cell);
            // The cell's first line is printed apart from the block, so it is never replaced by
            // the notice of hidden lines.
            PrintText(canvas, TextX(c), top, 9, cells.shifts.At(cell, 0));
            for (int v = 1; v <= s; ++v)
                PrintText(canvas, TextX(c), top + kPitch * v, 9, ShownLine(cells.shifts, cell, v, s, count));
        }
        // `rule` walks down the row from block to block. Text starts 1.5 below it, and each step
        // of 3 per line plus 2 matches what CompactRowHeight adds for the block, so the last block
        // ends where the next row begins.
        double rule = top + kPitch * s + 3;
        if (input.schedule) {
            Rule(canvas, rule, LineStyle::Dot);
            for (int c = 0; c < 7; ++c) {
                const int cell = 7 * (w - 1) + c + 1;
                const int count = BlockCount(cells.schedule, cell);
                for (int v = 1; v <= p; ++v)
                    PrintText(canvas, TextX(c), rule - 1.5 + kPitch * v, 7,
                              ShownLine(cells.schedule, cell, v, p, count));
            }
            rule += kPitch * p + 2;
        }
        if (input.reservations) {
            Rule(canvas, rule, LineStyle::Dot);
            for (int c = 0; c < 7; ++c) {
                const int cell = 7 * (w - 1) + c + 1;
                const int count = BlockCount(cells.reservations, cell);
                for (int v = 1; v <= r; ++v)
                    PrintText(canvas, TextX(c), rule - 1.5 + kPitch * v, 7,
                              ShownLine(cells.reservations, cell, v, r, count), true);
            }
        }
        top += height;
    }
}

void RenderCalendarPage(PrintCanvas& canvas, const CalendarPageInput& input, int monthWeekRows)
{
    // Without cells the total is 0, and the choice then rests on the number of weeks alone.
    const int total = input.cells ? input.cells->LineTotal() : 0;
    const CalendarRenderChoice choice = ChooseCalendarRender(monthWeekRows, total);
    if (choice.compact)
        RenderCalendarCompact(canvas, input, choice.weekRows);
    else
        RenderCalendarNormal(canvas, input, choice.weekRows);
}

}  // namespace divez
