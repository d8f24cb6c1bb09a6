#pragma once

// The printed month calendar from the workplace file to the pages: collects
// the cells of the month for all staff, for one employee or for each
// employee in turn (shifts or the people off, with the schedule-book and
// reservation lines), and draws them on a canvas or into PDF files. No
// widgets: the calendar print dialog asks its questions before and says
// what happened after.

#include "data/active_employees.h"
#include "data/result.h"
#include "core/printing/calendar_page_render.h"
#include "core/printing/calendar_print_cells.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace divez {

// The choices of the calendar print dialog a print run reads.
struct CalendarPrintOptions {
    QDate month;                    // any day of the month
    bool weekStartsMonday = false;
    int dutyId = 0;                 // 0: all duties
    bool undecidedOnly = false;     // 未定のシフト: the undecided shifts instead of the assigned
    bool midnightNextDay = false;   // after-midnight shifts on their calendar day
    bool peopleOff = false;         // 休日予定者: who has no shift instead of the shifts
    bool schedule = false;          // 予定表 lines
    bool reservations = false;      // 予約表 lines
};

// One calendar: the month of all staff (no employee) or of one employee.
struct CalendarSheet {
    std::optional<ActiveEmployee> employee;
    CalendarCells cells;
};

struct CalendarPrintPlan {
    CalendarMonth month;
    QList<CalendarSheet> sheets;
    // Why the schedule-book or reservation lines were left out (a pass that
    // could not be read is skipped; the print goes on), empty when none was.
    QString skipped;
};

// The month of all staff, or of `single` alone (shifts limited to that
// employee; the people-off calendar lists only that employee). The people
// off are the active employees of the file at this moment, matched to the
// shifts by 氏名ID.
Result<CalendarPrintPlan> CollectMonthCalendar(const QSqlDatabase& db, const CalendarPrintOptions& options,
                                               const std::optional<ActiveEmployee>& single);

// One calendar for each employee, in the order given; the schedule-book and
// reservation lines are read once and are the same on every calendar.
Result<CalendarPrintPlan> CollectEmployeeCalendars(const QSqlDatabase& db, const CalendarPrintOptions& options,
                                                   const QList<ActiveEmployee>& employees);

// Whether the month has any shift of the duty (and employee); the question
// before an empty month's print reads it.
Result<bool> MonthHasShifts(const QSqlDatabase& db, const CalendarPrintOptions& options,
                            const std::optional<int>& employeeId);

// Draws every sheet `copies` times on A4 landscape, a page break after
// each. Returns the pages drawn.
int DrawCalendarPlan(PrintCanvas& canvas, const CalendarPrintPlan& plan, const CalendarPageHeader& header,
                     bool schedule, bool reservations, int copies = 1);

}  // namespace divez
