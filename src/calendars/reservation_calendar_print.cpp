/*
 * Turns the month's reservation rows into cell texts and draws them as a ruled month grid over as
 * many landscape pages as they need. BuildReservationCalendarPage fills the cells by day position,
 * a caption first and then one line for each row of that day, and leaves the heading's weekday
 * order, font and date line for its caller to set. DrawReservationCalendar then works down the
 * week rows with a running y, calling DrawHeader again for each further page.
 */
#include "calendars/reservation_calendar_print.h"

#include "calendars/reservation_cells.h"
#include "data/holidays.h"
#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"

namespace divez {

namespace {

// Page geometry in mm. Seven columns of 40 between 5 and 285 fill the width exactly, so changing
// one of kLeft, kRight or kColumn means changing the others.
constexpr double kLeft = 5;
constexpr double kRight = 285;
constexpr double kBottom = 195;
constexpr double kLinePitch = 3;
constexpr double kColumn = 40;

// `band` is the y where the grey heading ends and the first week row starts. The font size of 9
// and the line width of 1 set on the way stay in force for the cell lines drawn afterwards.
void DrawHeader(PrintCanvas& canvas, const ReservationCalendarPage& page, double band)
{
    canvas.SetFontName(page.fontName);
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.SetDrawWidth(2);
    canvas.SetFillColor(QColor(224, 224, 224));
    canvas.SetFillStyle(FillStyle::Solid);
    canvas.Box(kLeft, 10, kRight, band, Qt::black);
    canvas.SetFillStyle(FillStyle::Transparent);
    canvas.Box(kLeft, band, kRight, kBottom, Qt::black);
    canvas.SetDrawWidth(1);
    // Six inner rules at 45, 85 and so on up to 245; the outer edges come from the two boxes.
    for (int c = 0; c < 6; ++c)
        canvas.Line(45 + kColumn * c, 10, 45 + kColumn * c, kBottom);
    canvas.SetFontSize(11);
    canvas.PrintAt(10, 5, page.month.toString(QStringLiteral("yyyy/MM")) + QStringLiteral("月　　予約表"));
    canvas.SetFontSize(9);
    canvas.PrintAt(250, 5, page.dateLine);
    const QStringList headings = MonthHeadings(page.mondayFirst);
    for (int c = 0; c < 7; ++c)
        canvas.PrintAt(22 + kColumn * c, 15, headings.at(c).trimmed().remove(QChar(0x3000)));
}

}  // namespace

QString ReservationPrintCaption(const QDate& day)
{
    const QString holiday = HolidayNameWithSubstitute(day);
    QString caption = QStringLiteral("  ") + QString::number(day.day()) + QStringLiteral(" 日");
    if (!holiday.isEmpty())
        caption += QStringLiteral("　") + holiday;
    return caption;
}

ColumnText ReservationPrintLine(const ReservationRow& row)
{
    using C = ReservationColumn;
    if (IsMissingValue(row.At(C::Name)))
        return {};
    ColumnText line;
    // The name goes in the body, the part that may be cut, while the time in the lead and the
    // party size in the tail stay whole.
    line.lead = QStringLiteral(" ");
    if (const auto time = ShownStartTime(row))
        line.lead += *time + QStringLiteral("  ");
    line.body = row.Text(C::Name);
    line.tail = IsMissingValue(row.At(C::PartyMax)) ? QStringLiteral("様")
                                                    : row.Text(C::PartyMax).left(8) + QStringLiteral("名様");
    return line;
}

ReservationCalendarPage BuildReservationCalendarPage(const MonthFrame& frame, const QList<ReservationRow>& rows,
                                                     bool midnightNextDay)
{
    ReservationCalendarPage page;
    page.month = frame.start;
    page.weekRows = frame.weekRows;
    for (int d = 1; d <= frame.days; ++d)
        page.cells[DayPosition(frame, d)] << ColumnText::Cuttable(ReservationPrintCaption(frame.start.addDays(d - 1)));
    for (const ReservationRow& row : rows) {
        // The month is tested against the shifted day, not the stored one: a marked row of April
        // 30 lands on May 1, and one of May 31 falls out of May.
        const QDate day = DisplayDay(row, midnightNextDay);
        if (day < frame.start || day > frame.end)
            continue;
        QList<ColumnText>& cell = page.cells[DayPosition(frame, day.day())];
        cell << ReservationPrintLine(row);
        // The cell already holds its caption, so its size less one is the number of this
        // reservation within the day.
        page.maxCellLine = std::max(page.maxCellLine, static_cast<int>(cell.size()) - 1);
    }
    return page;
}

void DrawReservationCalendar(PrintCanvas& canvas, const ReservationCalendarPage& page)
{
    canvas.SetPaperSize(kPaperA4);
    canvas.SetOrientation(QPageLayout::Landscape);
    // Six week rows share the page under a narrower band; four or five rows
    // take the five-row layout. Rows keep their usual pitch while the
    // busiest cell fits and grow 3 mm a line beyond it.
    const bool six = page.weekRows >= 6;
    // Both layouts end exactly on kBottom: 15 + 6 * 30 = 195 and 20 + 5 * 35 = 195.
    const double band = six ? 15 : 20;
    const double pitch = six ? 30 : 35;
    // A month of four week rows still gets a fifth, empty one, so the grid reaches the bottom
    // edge.
    const int rows = std::max(5, page.weekRows);
    DrawHeader(canvas, page, band);
    double y = band;
    double pageTop = band;
    auto newPage = [&] {
        canvas.NewPage();
        DrawHeader(canvas, page, 20);
        y = 20;
        pageTop = 20;
    };
    for (int r = 0; r < rows; ++r) {
        int lines = 1;
        for (int c = 0; c < 7; ++c)
            lines = std::max(lines, static_cast<int>(page.cells[r * 7 + c + 1].size()));
        // At a pitch of 35, eleven lines (11 * 3 + 2 = 35) keep the usual height and a twelfth
        // makes it 38. A fresh page has 175 mm free, so a row of up to 57 lines (173 mm) moves
        // over whole, and one of 58 is split.
        const double height = std::max(pitch, lines * kLinePitch + 2);
        // A row that fits on a fresh page starts on one; a row longer than
        // any page starts here and runs on.
        if (y + height > kBottom + 0.01 && y > pageTop && height <= kBottom - 20)
            newPage();
        // Lines of this row still to print, from `first` on.
        int first = 0;
        while (first < lines) {
            const int room = static_cast<int>((kBottom - y - 1) / kLinePitch);
            // Taking at least one line makes `first` advance on each pass, so the loop ends.
            const int take = std::min(lines - first, std::max(room, 1));
            for (int c = 0; c < 7; ++c) {
                const QList<ColumnText>& cell = page.cells[r * 7 + c + 1];
                // A line ends before the rule on the column's right.
                for (int l = first; l < first + take && l < cell.size(); ++l)
                    PrintInColumn(canvas, 7 + kColumn * c, y + kLinePitch * (l - first),
                                  kLeft + kColumn * (c + 1) - 0.5, cell.at(l));
            }
            first += take;
            // A row that still has lines left uses up the rest of the page; its last part takes at
            // least the usual pitch.
            const double used = first < lines ? kBottom - y : std::max(pitch, take * kLinePitch + 2);
            y = std::min(kBottom, y + used);
            canvas.SetDrawWidth(1);
            // At kBottom the outer box already draws the edge.
            if (y < kBottom)
                canvas.Line(kLeft, y, kRight, y);
            if (first < lines)
                newPage();
        }
    }
}

}  // namespace divez
