#pragma once
// The printed month of the reservation book: A4 landscape, seven 40 mm
// columns, a grey heading band with the title, the print date and the
// weekday captions, and one block per week row holding each day's caption
// and its reservations 3 mm apart. A busy week row grows, and rows that do
// not fit go on to further pages under the same heading, so no reservation
// is ever left off the sheet.

#include "calendars/month_frame.h"
#include "core/printing/column_text.h"
#include "data/reservation_store.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace divez {

class PrintCanvas;

struct ReservationCalendarPage {
    QDate month;             // the 1st of the printed month
    bool mondayFirst = false;
    QString fontName;
    QString dateLine;        // "DATE : 2024/05/01"
    int weekRows = 5;        // 4, 5 or 6
    // Positions 1-42: the caption, then one line per reservation. A line
    // keeps its time and party size whole; the name is cut only where the
    // column has no room for it even in smaller type.
    std::array<QList<ColumnText>, kMonthCells + 1> cells;
    int maxCellLine = 1;     // the highest reservation line of any day (1 or more)
};

// "  1 日" or "  1 日　元日".
QString ReservationPrintCaption(const QDate& day);

// " 18:00  小林4名様" style line of a printed day: the time and the party
// size around the whole name; nothing for a row without a name.
ColumnText ReservationPrintLine(const ReservationRow& row);

// The cell texts of the month; `rows` cover the month and, with
// `midnightNextDay`, the day before it. A reservation without a name keeps
// its place as an empty line.
ReservationCalendarPage BuildReservationCalendarPage(const MonthFrame& frame, const QList<ReservationRow>& rows,
                                                     bool midnightNextDay);

// Draws the month on as many pages as its rows need.
void DrawReservationCalendar(PrintCanvas& canvas, const ReservationCalendarPage& page);

}  // namespace divez
