#pragma once

// The printed pair list: A4 portrait, one line per list line with the day at
// the head of each day group, the name, times, duty and a bar on a 24-hour
// axis from the base hour, so that two people's shifts of one day stand one
// above the other. Drawn on any print canvas (printer, PDF, recording).

#include "core/shifts/shift_pairs.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace divez {

class PrintCanvas;

struct PairPrintHeading {
    int baseHour = 0;
    QString fontName;
    QDate from;        // the screen's period, as picked
    QDate to;
    QDateTime printedAt;
};

// "　シフト勤務予定表（シフトの組合せ）　　　期間  2024/04/01 ～ 2024/04/30".
QString PairPrintTitle(const QDate& from, const QDate& to);

// The fixed parts of a page: frame, rules, hour labels, title, time of
// printing, column titles.
void PrintShiftPairHeading(PrintCanvas& canvas, const PairPrintHeading& heading);

// Every line of the list, breaking pages as they fill; the caller ends the
// document. Nothing is drawn for an empty list.
void PrintShiftPairs(PrintCanvas& canvas, const QList<PairLine>& lines, const PairPrintHeading& heading);

}  // namespace divez
