#pragma once

#include "calendars/weekday_table_store.h"

#include <QString>
#include <QStringList>

#include <array>

namespace divez {

class PrintCanvas;

// What the weekday table prints: the title, the date line, the columns'
// order, each weekday's lines (index weekday - 1) and the per-employee totals.
struct WeekdayPrintData {
    QString title;
    QString dateLine;
    QString fontName;
    bool weekStartsMonday = true;
    std::array<QStringList, 7> lines;
    QList<EmployeeHourTotals> totals;
};

inline constexpr int kWeekdayPrintLineLimit = 50;  // line 50 stands at 165 mm, inside the frame

// The first weekday (1 = Monday … 7 = Sunday) with more lines than the page
// holds, or 0 when every weekday fits.
int OverfullPrintWeekday(const WeekdayPrintData& data);

// Draws the table in millimetres on a landscape page: the heading band, the
// frame, six column rules, the title, the date line and the weekday headings;
// line k of a column at (7 + 40c, 15 + 3k), at most 50 lines (the caller
// refuses more). The totals stand at 100 mm below the lines; when a weekday
// runs down to them its lines keep their places and the totals follow below
// the last line, on a further page when the rest of the page is too short,
// so that nothing is printed over anything else.
void DrawWeekdayTable(PrintCanvas& canvas, const WeekdayPrintData& data);

}  // namespace divez
