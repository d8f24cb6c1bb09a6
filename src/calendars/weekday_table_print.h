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

inline constexpr int kWeekdayLinesFirstPage = 28;  // lines above the totals block at 100 mm
inline constexpr int kWeekdayLinesPerPage = 58;    // lines down to the frame's foot at 195 mm

// Draws the table in millimetres on landscape pages: the heading band, the
// frame, six column rules, the title, the date line and the weekday headings
// on every page; line k of a column at (7 + 40c, 15 + 3k). A day of up to 28
// lines fits on one page with the totals at 100 mm, as always; a longer day
// goes on to further pages (58 lines each) and the totals follow below the
// last lines, on a page of their own when they do not fit, so nothing is
// printed over anything else and no line is dropped.
void DrawWeekdayTable(PrintCanvas& canvas, const WeekdayPrintData& data);

}  // namespace divez
