#pragma once

// The pages of the printed month calendar (A4 landscape, millimetres): the
// frame and header, the normal page with fixed week rows, and the compact
// page whose rows grow with the month's fullest cells and spread over as
// many pages as they need. They draw the cells exactly as collected
// (calendar_print_cells.h) and read nothing else.

#include "core/printing/calendar_print_cells.h"
#include "core/printing/print_canvas.h"

#include <QDateTime>
#include <QString>

namespace divez {

// What the header of every page says.
struct CalendarPageHeader {
    QDate month;                 // any day of the printed month
    bool peopleOff = false;      // "　休日予定者" instead of "　シフト勤務予定表"
    bool perDutyMode = false;    // the duty caption in the title
    QString dutyCaption;         // "≪　…　≫" as the dialog shows it
    bool weekStartsMonday = false;
    QString fontName = QStringLiteral("ＭＳ ゴシック");
    QDateTime printedAt;         // the stamp; each page shows the same moment
};

enum class CalendarHeaderLayout { FiveWeeks, SixWeeks, Compact };

// "2024/05月　　　シフト勤務予定表" and its variants.
QString CalendarPageTitle(const CalendarPageHeader& header);

// The band with the weekday names, the outer box, the column lines, the
// title and the stamp. Leaves the font at 9 pt.
void PrintCalendarHeader(PrintCanvas& canvas, const CalendarPageHeader& header, CalendarHeaderLayout layout);

// What one page render draws.
struct CalendarPageInput {
    const CalendarCells* cells = nullptr;
    bool schedule = false;      // the schedule block of every row
    bool reservations = false;  // the reservation block of every row
    CalendarPageHeader header;
};

// One page of 5 or 6 fixed week rows (for line totals up to 10 or 9).
void RenderCalendarNormal(PrintCanvas& canvas, const CalendarPageInput& input, int weekRows);

// 5 or 6 week rows as tall as the counts need; a page break comes where the
// break table of the line total asks for one and before any row that would
// run past the frame. A row taller than a whole page shows what fits and
// ends a cell that has more with "…他N件". Leaves its last page open.
void RenderCalendarCompact(PrintCanvas& canvas, const CalendarPageInput& input, int weekRows);

// The render that fits the month (ChooseCalendarRender).
void RenderCalendarPage(PrintCanvas& canvas, const CalendarPageInput& input, int monthWeekRows);

// Height of one compact week row for the counts, in millimetres.
double CompactRowHeight(int shiftLines, int scheduleLines, int reservationLines, bool schedule,
                        bool reservations);

// Whether the compact break table asks for a page break after a row.
bool CompactBreakAfterRow(int row, int lineTotal);

// "…他N件": the last line of a cell that has more lines than the page shows.
QString MoreLinesText(int hiddenLines);

}  // namespace divez
