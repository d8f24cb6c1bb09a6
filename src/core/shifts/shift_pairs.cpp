/*
 * Places shifts on an axis of minutes counted from the base hour, then uses it to find people
 * working at the same time and to lay out the printed bars. BusinessSpanOf is the common start of
 * both: the overlap test moves marked starts further along, the bars take the span as it is. The
 * list side walks the rows day by day and depends on rows of one date being adjacent.
 */
#include "core/shifts/shift_pairs.h"

#include "data/stored_time.h"

#include <cmath>

namespace divez {
namespace {

int MinutesFromText(const QString& text, bool isStart)
{
    const StoredTime t = isStart ? ReadStoredStart(text) : ReadStoredEnd(text);
    return t.hour * 60 + t.minute;
}

}  // namespace

BusinessSpan BusinessSpanOf(const QString& start, const QString& end, int baseHour)
{
    BusinessSpan span;
    span.start = MinutesFromText(start, true) - 60 * baseHour;
    span.end = MinutesFromText(end, false) - 60 * baseHour;
    // Start and end move together, so the length is kept. With base hour 5, a 01:00 start gives
    // -240 and becomes 1200.
    if (span.start < 0) {
        span.start += 1440;
        span.end += 1440;
    }
    // With base hour 5, 22:00 to 06:00 gives 1020 and 60; the end becomes 1500.
    if (span.end < span.start)
        span.end += 1440;
    if (span.end == span.start)
        span.end += 10;
    return span;
}

namespace {

// The span of a shift for the overlap test. A marked start belongs to the
// night after the business day's midnight whatever the base hour is now
// (it may have been stored under another one), so e01:00 never reads as
// 01:00 at the day's beginning.
BusinessSpan OverlapSpanOf(const ShiftRow& row, int baseHour)
{
    BusinessSpan span = BusinessSpanOf(row.start, row.end, baseHour);
    const int midnight = 1440 - 60 * baseHour;
    // With base hour 0, e01:00 gives 60, lies before midnight at 1440 and moves to 1500. With base
    // hour 5 it is already 1200, past midnight at 1140, and must not move twice.
    if (ReadStoredStart(row.start).afterMidnight && span.start < midnight) {
        span.start += 1440;
        span.end += 1440;
    }
    return span;
}

}  // namespace

bool ShiftsOverlap(const ShiftRow& a, const ShiftRow& b, int baseHour)
{
    const BusinessSpan x = OverlapSpanOf(a, baseHour);
    const BusinessSpan y = OverlapSpanOf(b, baseHour);
    // Both comparisons are strict, so a shift ending at 12:00 does not overlap one starting at
    // 12:00.
    return x.start < y.end && y.start < x.end;
}

QList<ShiftRow> KeptPairRows(const QList<ShiftRow>& dayRows, int baseHour)
{
    if (dayRows.size() >= 3)
        return dayRows;
    if (dayRows.size() == 2) {
        const ShiftRow& a = dayRows.at(0);
        const ShiftRow& b = dayRows.at(1);
        // A missing name compares as an empty one, so two rows without names count as the same
        // person and are dropped.
        if (a.name.value_or(QString()) != b.name.value_or(QString()) && ShiftsOverlap(a, b, baseHour))
            return dayRows;
    }
    return {};
}

QList<PairLine> CollectPairLines(const QList<ShiftRow>& rows, int baseHour)
{
    QList<PairLine> lines;
    qsizetype i = 0;
    while (i < rows.size()) {
        qsizetype j = i;
        QList<ShiftRow> day;
        // j starts at i, so at least one row is taken and the outer loop advances even when the
        // day keeps no lines.
        while (j < rows.size() && rows.at(j).date == rows.at(i).date)
            day.append(rows.at(j++));
        const QList<ShiftRow> kept = KeptPairRows(day, baseHour);
        for (qsizetype k = 0; k < kept.size(); ++k)
            lines.append({kept.at(k), k == 0});
        i = j;
    }
    return lines;
}

PairBar PairBarOf(const QString& start, const QString& end, int baseHour)
{
    const BusinessSpan span = BusinessSpanOf(start, end, baseHour);
    PairBar bar;
    // In the default rounding mode halves go to the even number: 60 minutes are 4.5 mm and give 4,
    // 180 minutes are 13.5 mm and give 14.
    bar.s = static_cast<int>(std::nearbyint(span.start * kPairMmPerMinute));
    bar.e = static_cast<int>(std::nearbyint(span.end * kPairMmPerMinute));
    // An end of 115 lands exactly on the frame and stays; from 116 on it becomes 113, which is x =
    // 195.
    if (kPairAxisLeftMm + bar.e > kPairFrameRightMm)
        bar.e = 113;
    return bar;
}

QStringList PairHourLabels(int baseHour)
{
    QStringList labels;
    for (int i = 0; i <= 24; ++i) {
        const int h = baseHour + i;
        // With base hour 5 the labels run from 5 to 24, then from 1 to 5. Hour 24 itself is not
        // folded to 0.
        const int v = h <= 24 ? h : h - 24;
        QString label = QLatin1Char(' ') + QString::number(v);
        if (v < 10)
            label += QLatin1Char(' ');
        labels.append(label);
    }
    return labels;
}

}  // namespace divez
