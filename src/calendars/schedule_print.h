#pragma once
// The schedule book's print-outs: the month as a calendar page (A4
// landscape, four layouts by the month's rows and its fullest day), the week
// as a list (A4 portrait) and the entry dialog's period as a list (A4
// portrait or landscape). The Draw* functions only draw on a canvas; the
// Run* functions ask the print dialog first and report failures.

#include "calendars/schedule_rules.h"
#include "ui/screen_table.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QWidget;

namespace divez {

class PrintCanvas;

enum class MonthLayout { FixedFiveWeeks, FixedSixWeeks, FlowingFiveWeeks, FlowingSixWeeks };

// The printed texts of a month: per cell (1 … 42) its label and day lines,
// and its weekly lines.
struct MonthPrintCells {
    QDate first;
    QDate last;
    int firstColumn = 0;
    int rows = 0;
    int maxDayLines = 1;
    int maxWeeklyLines = 0;
    bool showWeekly = false;
    bool weekStartsMonday = false;
    std::array<QStringList, 43> dayLines;     // [0] is the label
    std::array<QStringList, 43> weeklyLines;
    MonthLayout Layout() const;
};
MonthPrintCells BuildMonthPrintCells(const QDate& anyDayOfMonth, const CalendarSource& source);

struct MonthPrintInput {
    QDate month;
    CalendarSource source;  // dated entries from the day before the month, weekly entries
};

// Draws the month on A4 landscape pages. A week row that would reach below
// the frame goes on to the next page; a day with more lines than one page
// holds ends with a "…他N件" line, so no entry is dropped silently.
void DrawMonthCalendar(PrintCanvas& canvas, const MonthPrintCells& cells, const QString& fontName, const QDate& today);

// Draws the week list (seven days from `firstDay`) on A4 portrait pages.
void DrawWeekScheduleList(PrintCanvas& canvas, const QDate& firstDay, const CalendarSource& source,
                          const QString& fontName, const QDateTime& now);
// Draws the period list on A4 pages.
void DrawPeriodScheduleList(PrintCanvas& canvas, const QList<ScheduleEntryRow>& rows, const QDate& from,
                            const QDate& to, bool landscape, const QString& fontName, const QDateTime& now);

void RunMonthCalendarPrint(const ScreenContext& context, const MonthPrintInput& input, QWidget* parent);
void RunWeekListPrint(const ScreenContext& context, const QDate& firstDay, const CalendarSource& source,
                      QWidget* parent);
// Asks for landscape or portrait first; nothing happens on No to both.
// Gives back whether a page was printed; `landscape` keeps the answer.
bool RunPeriodListPrint(const ScreenContext& context, const QList<ScheduleEntryRow>& rows, const QDate& from,
                        const QDate& to, bool* landscape, QWidget* parent);

}  // namespace divez
