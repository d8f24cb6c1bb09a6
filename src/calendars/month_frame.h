#pragma once
// The frame of a month calendar, without widgets: the month itself (its
// range and the column of its first day, data/month_frame_rule.h), where
// each day lands among the 42 cells, the day
// line that heads a cell, column widths and line budgets by the screen's
// width, and the row height for the lines the busiest cells hold. Shared by
// the calendar screen, the schedule book and the printed calendars.

#include "data/month_frame_rule.h"

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

namespace divez {

inline constexpr int kMonthCells = 42;

// Cell position 1-42 of a day, and its grid row (1-6, row 0 is the heading)
// and column.
int DayPosition(const MonthFrame& frame, int day);
std::pair<int, int> CellOfDay(const MonthFrame& frame, int day);

// The day a cell's text stands for: the number in its third and fourth
// characters ("  9  " or "  12  元日"); 0 for a cell without a day.
int DayOfCellText(const QString& text);

// "  12  元日\r\n": two blanks, the day, two blanks, the holiday name.
QString MonthDayLine(int day, const QString& holidayName);

// The seven weekday headings ("　月" …), Monday or Sunday first.
QStringList MonthHeadings(bool mondayFirst);

// The smallest row height in twips for the sum of the busiest cells' line
// counts: six week rows start at 1500 twips and grow 180 a line above 7;
// four or five rows start at 1800 and grow above 8.
int MonthRowHeightTwips(int weekRows, int totalLines);

// Column widths in twips and the characters a content line may hold: a
// screen wider than 15400 twips shares the grid's width; a narrower one has
// 1990-twip columns, 10 characters a line and 4 for a reservation name.
struct MonthColumns {
    QList<int> widths;
    int cellLineChars = 10;
    int reservationNameChars = 4;
};
MonthColumns MonthColumnLayout(int screenWidthTwips, int gridWidthTwips);

}  // namespace divez
