#pragma once

#include "core/attendance/attendance_row.h"
#include "data/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace divez {

class PrintCanvas;

// What the head of an attendance print-out shows besides its rows.
struct AttendancePrintHead {
    QString companyName;  // printed as it stands, nothing when empty
    QString fontName;     // the print font of every print-out
    QDate from;           // the period shown, whatever the rows' dates are
    QDate to;
};

// One employee's attendance book as one document: the title, the first
// row's name followed by "　　　殿", the period, and one line per row; rows
// must not be empty. Ends the document.
[[nodiscard]] DbResult PrintEmployeeAttendanceBook(PrintCanvas& canvas, const QList<AttendanceRow>& rows,
                                                   const AttendancePrintHead& head);
// Every employee's rows as one list with a name column, "すべての従業員" in
// place of the name and the number of days of the period. Ends the document.
[[nodiscard]] DbResult PrintCombinedAttendanceList(PrintCanvas& canvas, const QList<AttendanceRow>& rows,
                                                   const AttendancePrintHead& head);

// ---- Print formats and page geometry (millimetres) ------------------------------

// "mm/dd (aaa)": 04/01 (月).
QString PrintedAttendanceDate(const QDate& date);
// A start time without its after-midnight marker.
QString AttendancePrintedStart(const QString& stored);
// Whole minutes, nothing for 0.
QString AttendancePrintedBreak(const QVariant& stored);
// Decimal hours with two decimals: 7.50, 0.25, 8.00.
QString AttendancePrintedHours(double hours);
// Days from the first to the last day, both included.
int AttendancePeriodDayCount(const QDate& from, const QDate& to);

// Where the rows of a document go: the first page holds rows at y 65 to 270,
// every later page rows at y 45 to 270, five millimetres apart.
struct AttendancePrintRowPlace {
    int page = 1;
    double y = 0;
    bool operator==(const AttendancePrintRowPlace&) const = default;
};
AttendancePrintRowPlace PlaceOfAttendancePrintRow(int index);
// Pages a document of that many rows takes (a page is only started for a
// row that needs it).
int AttendancePrintPageCount(int rows);

}  // namespace divez
