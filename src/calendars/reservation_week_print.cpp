/*
 * Draws reservations on A4 in two layouts: a period list, portrait or landscape, that follows the
 * order of its rows, and a portrait week that goes through seven days and picks out the rows for
 * each. Both move a slot offset y down the page by 10 per row and, once it passes the last slot
 * top, start a page and draw the frame and headings again. One routine prints the fields of a row
 * for both, so a change to its columns or font sizes shows in either layout.
 */
#include "calendars/reservation_week_print.h"

#include "calendars/reservation_cells.h"
#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"

#include <algorithm>

namespace divez {

namespace {

using C = ReservationColumn;
// Slot tops run 2, 12, ... 262 in portrait. A slot's rule lies at y + 13 and its two text lines at
// y + 15 and y + 18, so the last slot ends at 262 + 10 + 13 = 285, the frame's bottom.
constexpr int kPageTop = 2;
constexpr int kLastSlotTop = 265;

// True for a start that carries the after-midnight marker. The missing-value test has to come
// first, because the start is dereferenced after it.
bool Marked(const ReservationRow& row)
{
    const auto& start = row.At(C::Start);
    return !IsMissingValue(start) && start->startsWith(QLatin1Char('e'));
}

// The page's right edge and its last slot top: the landscape list has room
// for ten columns and 18 rows, the portrait pages for seven and 27.
struct PageShape {
    bool landscape = false;
    double right() const { return landscape ? 285 : 200; }
    double bottom() const { return landscape ? 195 : 285; }
    int lastSlotTop() const { return landscape ? 175 : kLastSlotTop; }
};

// The font family is set here alone; the row code changes only the size, so a header has to be
// drawn before any row. It leaves size 9 and a solid line of width 1.
void DrawHeader(PrintCanvas& canvas, const QString& fontName, const QDate& from, const QDate& to,
                const QString& dateLine, PageShape shape = {})
{
    canvas.SetFont(fontName, 11);
    canvas.PrintAt(10, 5, QStringLiteral("　予約表　期間 ") + from.toString(QStringLiteral("yyyy/MM/dd")) +
                              QStringLiteral(" ～ ") + to.toString(QStringLiteral("yyyy/MM/dd")));
    canvas.SetFontSize(9);
    canvas.PrintAt(shape.landscape ? 230 : 150, 5, dateLine);
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.SetDrawWidth(2);
    canvas.DrawRoundedBox(10, 10, shape.right(), shape.bottom(), 1);
    canvas.SetDrawWidth(1);
    // The right limits in PrintRow stop 0.5 short of these rules (49.5 for 50, 97.5 for 98), so a
    // rule can't move without them.
    QList<double> rules{30.0, 50.0, 98.0, 113.0, 128.0, 160.0};
    if (shape.landscape)
        rules << 190.0 << 210.0 << 235.0;
    for (double x : rules)
        canvas.Line(x, 10, x, shape.bottom());
    canvas.PrintAt(13, 11, QStringLiteral("日　付"));
    canvas.PrintAt(31, 11, QStringLiteral("予約時間"));
    canvas.PrintAt(55, 11, QStringLiteral("ご予約名"));
    canvas.PrintAt(99, 11, QStringLiteral("人数"));
    canvas.SetFontSize(4);
    canvas.PrintAt(105, 12, QStringLiteral(" (最低人数)"));
    canvas.SetFontSize(9);
    canvas.PrintAt(116, 11, QStringLiteral("座席"));
    canvas.PrintAt(shape.landscape ? 130 : 131, 11, QStringLiteral("内容／料金"));
    canvas.PrintAt(163, 11, QStringLiteral("備考"));
    if (shape.landscape) {
        canvas.PrintAt(192, 11, QStringLiteral("ご担当者名"));
        canvas.PrintAt(212, 11, QStringLiteral("TEL／携帯"));
        canvas.PrintAt(240, 11, QStringLiteral("ご住所"));
    }
}

void DrawHeader(PrintCanvas& canvas, const ReservationWeekList& list)
{
    DrawHeader(canvas, list.fontName, list.weekStart, list.weekStart.addDays(6), list.dateLine);
}

// Opens a day in the week list. The rule ends at 200, the portrait frame's right edge.
void DayStart(PrintCanvas& canvas, int y, const QDate& day, int width = 2)
{
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.SetDrawWidth(width);
    canvas.Line(10, y + 13, 200, y + 13);
    canvas.SetDrawWidth(1);
    canvas.SetFontSize(9);
    PrintWholeInColumn(canvas, 12, y + 15, 29.5, WeekListDateText(day));
}

// A field of the two lines of a slot: set over both lines from x, each
// ending at its right; smaller, and only then cut with "…", when it does not
// fit (never over the next column).
void TwoLines(PrintCanvas& canvas, double x, int y, double right1, double right2, const QString& text)
{
    // The limits become widths counted from x: a name at 52 gets 45.5 on its first line and 41.5
    // on its second.
    const FittedLines fitted = FitColumnLines(canvas, text, {right1 - x, right2 - x});
    for (qsizetype i = 0; i < fitted.lines.size(); ++i)
        PrintFittedText(canvas, x, y + 15 + 3 * double(i),
                        FittedText{fitted.lines.at(i), fitted.size, 0, fitted.smaller, false});
}

// The dotted rule starts at 30, leaving the date column open so that a day's rows read as one
// group. The period list passes false, having drawn its own rule already.
void PrintRow(PrintCanvas& canvas, int y, const ReservationRow& row, bool ruleAbove, PageShape shape = {})
{
    if (ruleAbove) {
        canvas.SetDrawStyle(LineStyle::Dot);
        canvas.SetDrawWidth(1);
        canvas.Line(30, y + 13, 200, y + 13);
        canvas.SetDrawStyle(LineStyle::Solid);
    }
    canvas.SetFontSize(9);
    if (const auto time = ShownStartTime(row))
        PrintWholeInColumn(canvas, 32, y + 15, 49.5, *time);
    auto present = [&row](C c) { return !IsMissingValue(row.At(c)); };
    // The landscape list leaves an end of "00:00" blank; the portrait pages
    // print it as any other end.
    if (present(C::End) && !(shape.landscape && row.Text(C::End) == QLatin1String("00:00")))
        PrintWholeInColumn(canvas, 41, y + 18, 49.5, row.Text(C::End));
    if (present(C::Name)) {
        // The name over both lines, the second ending before its "様".
        TwoLines(canvas, 52, y, 97.5, 93.5, row.Text(C::Name));
        canvas.SetFontSize(8);
        canvas.PrintAt(94, y + 18, QStringLiteral("様"));
        canvas.SetFontSize(9);
    }
    if (present(C::PartyMax)) {
        const QString party = row.Text(C::PartyMax);
        const double end = canvas.RightAlignedX(92, QStringLiteral("最大人数"), party) + canvas.TextWidth(party);
        const FittedText printed = PrintRightInColumn(canvas, 98.5, end, y + 15, party);
        canvas.SetFontSize(8);
        // The suffix starts at the number's aligned end or, if the number is too wide for that,
        // after its printed width from 98.5, so the two don't overlap.
        PrintWholeInColumn(canvas, std::max(end, 98.5 + printed.width), y + 15, 112.5, QStringLiteral("名様"));
        canvas.SetFontSize(9);
    }
    if (present(C::PartyMin)) {
        // Aligned with the opening bracket only; the closing one is added at printing and falls
        // outside the alignment.
        const QString open = QStringLiteral("(") + row.Text(C::PartyMin);
        PrintWholeInColumn(canvas, std::max(98.5, canvas.RightAlignedX(97, QStringLiteral("最低人数"), open)), y + 18,
                           112.5, open + QStringLiteral(")"));
    }
    if (present(C::Seat))
        TwoLines(canvas, 114, y, 127.5, 127.5, row.Text(C::Seat));
    // Price and content share the slot's second line, so the price goes first and the content
    // stops 1 before it: a price ending at 158 and 12 wide leaves the content up to 145.
    double contentRight2 = 159.5;
    if (present(C::Price)) {
        const QString price = row.Text(C::Price);
        const double end = canvas.RightAlignedX(152, QStringLiteral("料金"), price) + canvas.TextWidth(price);
        const FittedText printed = PrintRightInColumn(canvas, 128.5, std::min(end, 159.5), y + 18, price);
        contentRight2 = std::min(end, 159.5) - printed.width - 1;
    }
    if (present(C::Content))
        TwoLines(canvas, 129, y, 159.5, contentRight2, row.Text(C::Content));
    const double remarksRight = shape.landscape ? 189.5 : shape.right() - 0.5;
    if (present(C::Remarks))
        TwoLines(canvas, 162, y, remarksRight, remarksRight, row.Text(C::Remarks));
    // The remaining columns lie beyond the portrait frame. The week list passes no shape and so
    // stops here too.
    if (!shape.landscape)
        return;
    if (present(C::Staff))
        TwoLines(canvas, 192, y, 209.5, 209.5, row.Text(C::Staff));
    if (present(C::Tel))
        PrintWholeInColumn(canvas, 212, y + 15, 234.5, row.Text(C::Tel));
    if (present(C::Mobile))
        PrintWholeInColumn(canvas, 212, y + 18, 234.5, row.Text(C::Mobile));
    if (present(C::Address1))
        PrintInColumn(canvas, 237, y + 15, shape.right() - 0.5, row.Text(C::Address1));
    if (present(C::Address2))
        PrintInColumn(canvas, 237, y + 18, shape.right() - 0.5, row.Text(C::Address2));
}

}  // namespace

// Headings are drawn with the first row of a page, so an empty list sets up the paper but prints
// nothing.
void DrawReservationList(PrintCanvas& canvas, const ReservationListPrint& list)
{
    const PageShape shape{list.landscape};
    canvas.SetPaperSize(kPaperA4);
    canvas.SetOrientation(list.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    auto rule = [&](int y, LineStyle style, int width) {
        canvas.SetDrawStyle(style);
        canvas.SetDrawWidth(width);
        canvas.Line(10, y + 13, shape.right(), y + 13);
        canvas.SetDrawStyle(LineStyle::Solid);
        canvas.SetDrawWidth(1);
    };
    int y = kPageTop;
    QDate previous;
    for (qsizetype i = 0; i < list.rows.size(); ++i) {
        const ReservationRow& row = list.rows[i];
        // A new page only for a further row, so a full last page adds none.
        if (y > shape.lastSlotTop()) {
            canvas.NewPage();
            y = kPageTop;
        }
        if (y == kPageTop)
            DrawHeader(canvas, list.fontName, list.from, list.to, list.dateLine, shape);
        const bool newDate = i == 0 || row.date != previous;
        // A date group opens with a thin solid rule, at a page top too; the
        // thick rule marks a group carried over to a new page (and the
        // document's first row, which closes the headings).
        if (newDate && i > 0)
            rule(y, LineStyle::Solid, 1);
        else if (y == kPageTop)
            rule(y, LineStyle::Solid, 2);
        else
            rule(y, LineStyle::Dot, 1);
        // A group carried over a page break gets its date again at the top.
        if (newDate || y == kPageTop) {
            canvas.SetFontSize(9);
            PrintWholeInColumn(canvas, 12, y + 15, 29.5, WeekListDateText(row.date));
        }
        PrintRow(canvas, y, row, false, shape);
        previous = row.date;
        y += 10;
    }
    // The dotted rule that closes the last row (on the frame's edge when the
    // page is full).
    if (!list.rows.isEmpty())
        rule(y, LineStyle::Dot, 1);
}

QString WeekListDateText(const QDate& day)
{
    // Monday is day 1 in Qt, hence the - 1. The date must be valid: an invalid one gives day 0, an
    // index before the table.
    static const char16_t* const names[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    return day.toString(QStringLiteral("MM/dd (")) + QString::fromUtf16(names[day.dayOfWeek() - 1]) +
           QStringLiteral(")");
}

void DrawReservationWeekList(PrintCanvas& canvas, const ReservationWeekList& list)
{
    canvas.SetPaperSize(kPaperA4);
    canvas.SetOrientation(QPageLayout::Portrait);
    // Drawn before any row is looked at, so a week without reservations still gets its frame and
    // seven dates.
    DrawHeader(canvas, list);
    int y = kPageTop;
    for (int k = 0; k < 7; ++k) {
        const QDate day = list.weekStart.addDays(k);
        if (y > kLastSlotTop) {
            canvas.NewPage();
            y = kPageTop;
            DrawHeader(canvas, list);
        }
        DayStart(canvas, y, day);
        int onPage = 0;
        auto print = [&](const ReservationRow& row) {
            // A break within a day repeats the headings and the date. Resetting onPage keeps the
            // dotted rule off the solid one that DayStart has just drawn.
            if (y > kLastSlotTop) {
                canvas.NewPage();
                y = kPageTop;
                DrawHeader(canvas, list);
                DayStart(canvas, y, day);
                onPage = 0;
            }
            PrintRow(canvas, y, row, onPage > 0);
            y += 10;
            ++onPage;
        };
        bool ownRows = false;
        // Rows marked as after midnight go under the following day, ahead of its own. The first
        // day therefore takes them from the day before weekStart, which the list has to contain
        // for them to appear, and those dated on the seventh day are not printed.
        if (list.midnightNextDay)
            for (const ReservationRow& row : list.rows)
                if (row.date == day.addDays(-1) && Marked(row))
                    print(row);
        for (const ReservationRow& row : list.rows) {
            if (row.date != day)
                continue;
            ownRows = true;
            if (list.midnightNextDay && Marked(row))
                continue;
            print(row);
        }
        if (!ownRows)
            y += 10;
    }
}

}  // namespace divez
