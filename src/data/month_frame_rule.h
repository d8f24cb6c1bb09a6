#pragma once
// The one rule for a calendar month: its first and last day, the column of
// day 1 and the week rows it touches. The calendar screens, the schedule
// book and the printed calendars all build their months from it.

#include <QDate>

namespace divez {

struct MonthFrame {
    QDate start;      // the first day of the month
    QDate end;        // the last day
    int days = 0;
    int offset = 0;   // the column of day 1 (0-6)
    int weekRows = 0; // 4, 5 or 6
};

// The month that `anyDay` lies in; weeks start on Monday or on Sunday.
MonthFrame MonthFrameFor(const QDate& anyDay, bool mondayFirst);

}  // namespace divez
