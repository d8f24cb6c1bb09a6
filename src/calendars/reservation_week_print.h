#pragma once
// The printed week of the reservation book: A4 portrait, one block per day
// of the week, every reservation in a 10 mm slot of two lines (time, name,
// party, seat, contents and price, remarks) under a rounded frame with
// column rules and headings repeated on every page.

#include "data/reservation_store.h"

#include <QDate>
#include <QList>
#include <QString>

namespace divez {

class PrintCanvas;

struct ReservationWeekList {
    QDate weekStart;
    bool midnightNextDay = false;  // marked starts listed under the next calendar day
    QString fontName;
    QString dateLine;              // "DATE : 2024/05/01   12:34:56"
    QList<ReservationRow> rows;    // the week and the day before it, in the book's order
};

// "01/08 (火)".
QString WeekListDateText(const QDate& day);

void DrawReservationWeekList(PrintCanvas& canvas, const ReservationWeekList& list);

// The entry dialog's list on A4: landscape with all ten columns (18 rows a
// page) or portrait with the first seven (27 rows). The rows as given, a
// solid rule and the date where a date begins and at the top of every page,
// dotted rules between the reservations of one date.
struct ReservationListPrint {
    QDate from;
    QDate to;
    QString fontName;
    QString dateLine;
    QList<ReservationRow> rows;
    bool landscape = false;
};
void DrawReservationList(PrintCanvas& canvas, const ReservationListPrint& list);

}  // namespace divez
