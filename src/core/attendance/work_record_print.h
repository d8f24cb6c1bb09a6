#pragma once

// The printed work-record table "勤務実績表": every entry of a period on A4
// portrait pages in millimetres, date, name, start and end beside bars on a
// 24-hour axis from the base hour. The entries come from the comparison
// engine, so the paper lists what the screen lists.

#include "core/attendance/work_record.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace divez {

class PrintCanvas;

struct WorkRecordPrintHead {
    QDate from;
    QDate to;
    int baseHour = 0;
    QString fontName;      // the print font of every print-out
    QDateTime printedAt;   // the "printed at" line
};

// Draws every entry; draws nothing (and starts no page) for no entries. The
// caller ends the document.
void DrawWorkRecordTable(PrintCanvas& canvas, const QList<WorkRecordEntry>& entries,
                         const WorkRecordPrintHead& head);

// ---- Geometry (millimetres) -------------------------------------------------------

// x of a time on the printed axis: 82 at the base hour, 4.5 mm an hour,
// minutes × 0.075 rounded to whole millimetres (halves to even).
double WorkRecordPrintX(int minutesFromBaseHour);

struct WorkRecordPrintBar {
    double left = 0;
    double right = 0;
};
// The bar of a row on the printed axis; nothing when a time cannot be read.
std::optional<WorkRecordPrintBar> WorkRecordPrintBarOf(const WorkRecordRow& row, int baseHour);

// The 25 hour labels of the page head, joined ("  8  9 10 …").
QString WorkRecordPrintHourLabels(int baseHour);

}  // namespace divez
