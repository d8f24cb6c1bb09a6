#pragma once

// The rules of the shift pair view: which rows of one day show two people
// working at the same time, and where a shift's bar lies on the printed
// business-day axis. No database, no widgets.

#include "data/shift_row.h"

#include <QList>

namespace divez {

// Start and end of a shift in minutes from the base hour of its business
// day: a start before the base hour (marked or not) lies after midnight, an
// end before the start runs past midnight, and a shift of no length gets ten
// minutes so that it still shows.
struct BusinessSpan {
    int start = 0;
    int end = 0;
};
BusinessSpan BusinessSpanOf(const QString& start, const QString& end, int baseHour);

// True when the two shifts share at least one minute on the business day;
// a start with the after-midnight marker lies after the day's midnight.
bool ShiftsOverlap(const ShiftRow& a, const ShiftRow& b, int baseHour);

// The rows of one day (ordered by start, end, employee) that the pair list
// keeps: two rows of different people that overlap; every row when there are
// three or more; nothing otherwise.
QList<ShiftRow> KeptPairRows(const QList<ShiftRow>& dayRows, int baseHour);

// One line of the pair list: the row, and whether it opens its day group
// (only that line shows the date).
struct PairLine {
    ShiftRow row;
    bool opensDay = false;
};

// The pair list of a period: `rows` ordered by day, start, end, employee;
// each day's rows go through KeptPairRows.
QList<PairLine> CollectPairLines(const QList<ShiftRow>& rows, int baseHour);

// The day of a line: its own date, since every line keeps the date of its
// group even where the grid leaves it blank.
inline QDate DayOfPairLine(const PairLine& line) { return line.row.date; }

// ---- Printed bars ----------------------------------------------------------

inline constexpr double kPairAxisLeftMm = 82;
inline constexpr double kPairMmPerMinute = 0.075;
inline constexpr double kPairFrameRightMm = 197;

// The bar of a shift in whole millimetres from the axis start (x = 82):
// s and e rounded half to even; a bar that would reach past the frame is cut
// at 195.
struct PairBar {
    int s = 0;
    int e = 0;
};
PairBar PairBarOf(const QString& start, const QString& end, int baseHour);

// The hour labels of the printed axis: " 5 ", " 6 ", …, "24 ", " 1 ", …;
// 25 labels from the base hour on, each three characters wide.
QStringList PairHourLabels(int baseHour);

}  // namespace divez
