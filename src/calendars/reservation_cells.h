#pragma once
// The texts of the reservation calendar's cells, without widgets or SQL: a
// month of day cells (day line, then one line per reservation) and a week of
// day cells (date heading, then one fuller line per reservation). Lines end
// with CR LF. Cells grow with their day: no reservation is ever left out.

#include "calendars/month_frame.h"
#include "data/reservation_store.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace divez {

// The start time as shown: the stored text without the after-midnight
// marker; nothing when the start is missing or empty (no time).
std::optional<QString> ShownStartTime(const ReservationRow& row);

// The calendar day a row is shown on: its business day, or the day after
// when `midnightNextDay` is on and its start carries the marker.
QDate DisplayDay(const ReservationRow& row, bool midnightNextDay);

// " 18:00  小林様4名様" style line of a month cell (name cut to `nameChars`);
// empty for a row without a name.
QString ReservationMonthLine(const ReservationRow& row, int nameChars);

// How many characters at the end of a month cell's line stay whole when the
// line is cut short to its cell: a reservation's party ("120名様") or its
// "様"; 0 for a line without one. The name before it is what is cut.
qsizetype PartyTailLength(QStringView line);

// The week view's line of a reservation.
QString ReservationWeekLine(const ReservationRow& row);

struct ReservationMonthCells {
    std::array<QString, kMonthCells + 1> text;  // positions 1-42 (0 unused); empty: no day
    int largestLines = 1;                       // the busiest cell's lines, day line included
};

// `rows` cover the month and, with `midnightNextDay`, the day before it.
ReservationMonthCells BuildReservationMonthCells(const MonthFrame& frame, const QList<ReservationRow>& rows,
                                                 bool midnightNextDay, int nameChars);

struct ReservationWeekCells {
    std::array<QString, 10> text;  // days 0-6, the empty cell 7, previous week 8, next week 9
    int largestLines = 1;          // the busiest day's lines below its heading, plus one
};

// `rows` cover the week and, with `midnightNextDay`, the day before it.
ReservationWeekCells BuildReservationWeekCells(const QDate& weekStart, const QList<ReservationRow>& rows,
                                               bool midnightNextDay);

// The minimum week-view row height in twips for the busiest day's count.
int ReservationWeekRowHeightTwips(int largestLines);

}  // namespace divez
