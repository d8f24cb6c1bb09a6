/*
 * Computes where a month's days land in a seven-column grid, writes and reads back the day line of
 * a cell, and sizes rows and columns in twips.
 */
#include "calendars/month_frame.h"

#include <QStringList>

#include <cmath>

namespace divez {

int DayPosition(const MonthFrame& frame, int day) { return frame.offset + day; }

std::pair<int, int> CellOfDay(const MonthFrame& frame, int day)
{
    // The added 6 makes rows count from 1 and columns from 0: with offset 3, day 1 gives 10, so
    // row 1, column 3.
    const int n = day + frame.offset + 6;
    return {n / 7, n % 7};
}

int DayOfCellText(const QString& text)
{
    if (text.size() < 3)
        return 0;
    bool ok = false;
    // Relies on the two leading blanks MonthDayLine writes; a one-digit day brings a trailing
    // blank, hence the trim.
    const int day = text.mid(2, 2).trimmed().toInt(&ok);
    return ok ? day : 0;
}

QString MonthDayLine(int day, const QString& holidayName)
{
    return QStringLiteral("  ") + QString::number(day) + QStringLiteral("  ") + holidayName
           + QStringLiteral("\r\n");
}

QStringList MonthHeadings(bool mondayFirst)
{
    static const char16_t* const marks[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
    QStringList headings;
    for (int c = 0; c < 7; ++c)
        headings << QStringLiteral("　") + QString::fromUtf16(marks[(c + (mondayFirst ? 1 : 0)) % 7]);
    return headings;
}

int MonthRowHeightTwips(int weekRows, int totalLines)
{
    if (weekRows >= 6)
        return totalLines <= 7 ? 1500 : 1500 + (totalLines - 7) * 180;
    return totalLines <= 8 ? 1800 : 1800 + (totalLines - 8) * 180;
}

MonthColumns MonthColumnLayout(int screenWidthTwips, int gridWidthTwips)
{
    MonthColumns c;
    if (screenWidthTwips <= 15400) {
        c.widths = QList<int>(7, 1990);
        return c;
    }
    const auto even = [](double v) { return static_cast<int>(std::nearbyint(v)); };  // halves to even
    for (int i = 0; i < 6; ++i)
        c.widths << even((gridWidthTwips - 260) / 7.0);
    c.widths << even(gridWidthTwips / 7.0 + 255);
    // A grid of 14000 twips gives 10 characters a line and 4 for names; one of 7000 gives 5 and
    // -1, so callers must expect a negative name budget.
    c.cellLineChars = even(gridWidthTwips / 7.0 / 200.0);
    c.reservationNameChars = c.cellLineChars - 6;
    return c;
}

}  // namespace divez
