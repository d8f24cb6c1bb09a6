/*
 * Turns weekday template rows into the text of seven weekday cells, for the screen and for print,
 * and holds the weekday numbering both rely on. Weekdays run from 1 (Monday) to 7 (Sunday), and
 * results are indexed by weekday minus one whatever day the week starts on; only the column
 * conversions know the display order. Screen and print share the line text and the rule that can
 * move a marked start to the next day.
 */
#include "calendars/weekday_table_cells.h"

#include <QSet>

namespace divez {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// May return 8, for a marked Sunday row; callers must wrap or skip it before indexing by weekday.
int CountedWeekday(const TemplateLine& row, bool midnightNextDay)
{
    return midnightNextDay && IsMarkedStart(row.start) ? row.weekday + 1 : row.weekday;
}

}  // namespace

int WeekdayOfColumn(int column, bool weekStartsMonday)
{
    if (weekStartsMonday)
        return column + 1;
    // Sunday first: column 0 gives 7, while columns 1 to 6 already equal their weekday.
    return column == 0 ? 7 : column;
}

int ColumnOfWeekday(int weekday, bool weekStartsMonday)
{
    if (weekStartsMonday)
        return weekday - 1;
    return weekday == 7 ? 0 : weekday;
}

QString WeekdayMark(int weekday)
{
    static const char16_t* const marks[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    return weekday >= 1 && weekday <= 7 ? QString::fromUtf16(marks[weekday - 1]) : QString();
}

bool IsMarkedStart(const QString& start) { return start.startsWith(QLatin1Char('e')); }

// Drops the marker and keeps at most five characters after it, so "e01:30" shows as "01:30".
QString ShownStart(const QString& start) { return IsMarkedStart(start) ? start.mid(1, 5) : start; }

QString TemplateLineText(const TemplateLine& row, bool withNamePart, bool nicknames)
{
    QString line = QStringLiteral(" ") + ShownStart(row.start) + QStringLiteral(" - ") + row.end;
    if (!withNamePart)
        return line;
    const std::optional<QString>& name = nicknames ? row.nickname : row.name;
    return line + QStringLiteral("  ") + name.value_or(QString());
}

WeekdayCells BuildWeekdayCells(const QList<TemplateLine>& rows, const WeekdayCellOptions& o,
                               const QList<TemplateLine>& offRows, const QList<OffCandidate>& candidates)
{
    WeekdayCells cells;
    cells.fill(QStringLiteral("  ") + kCrLf);
    const bool withName = !o.unassignedOnly;
    // Sunday's after-midnight shifts head Monday's cell.
    if (o.midnightNextDay) {
        // This pass runs before the main loop so that the wrapped Sunday rows come ahead of
        // Monday's own.
        for (const TemplateLine& row : rows)
            if (row.weekday == 7 && IsMarkedStart(row.start))
                cells[0] += TemplateLineText(row, withName, o.nicknames) + kCrLf;
    }
    for (const TemplateLine& row : rows) {
        const int weekday = CountedWeekday(row, o.midnightNextDay);
        if (weekday > 7)
            continue;  // placed on Monday above
        cells[weekday - 1] += TemplateLineText(row, withName, o.nicknames) + kCrLf;
    }
    if (!o.showOff)
        return cells;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        // Built from offRows, not rows, so a filter applied to the displayed rows alone doesn't
        // make a working employee look off.
        QSet<int> working;
        for (const TemplateLine& row : offRows) {
            const int counted = CountedWeekday(row, o.midnightNextDay);
            // A count of 8 is Sunday's shift moved past midnight, which makes its employee busy on
            // Monday.
            if (counted == weekday || (weekday == 1 && counted == 8))
                working.insert(row.employeeId);
        }
        cells[weekday - 1] += QStringLiteral(" ") + kCrLf;
        for (const OffCandidate& c : candidates) {
            if (o.chosenEmployee && c.id != *o.chosenEmployee)
                continue;
            if (!working.contains(c.id))
                cells[weekday - 1] += QStringLiteral(" ") + (o.nicknames ? c.nickname : c.name) + kCrLf;
        }
    }
    return cells;
}

std::array<QStringList, 7> WeekdayPrintLines(const QList<TemplateLine>& rows, bool unassignedOnly,
                                             bool midnightNextDay)
{
    // Unlike the screen cells, these lists start empty, so a list's size is exactly its number of
    // shifts; names are nicknames.
    std::array<QStringList, 7> lines;
    if (midnightNextDay) {
        for (const TemplateLine& row : rows)
            if (row.weekday == 7 && IsMarkedStart(row.start))
                lines[0] << TemplateLineText(row, !unassignedOnly, true);
    }
    for (const TemplateLine& row : rows) {
        const int weekday = CountedWeekday(row, midnightNextDay);
        if (weekday <= 7)
            lines[weekday - 1] << TemplateLineText(row, !unassignedOnly, true);
    }
    return lines;
}

QString HoursSummaryHeading(const QDate& from, const QDate& to)
{
    const auto part = [](const QDate& d) {
        return QStringLiteral(" %1 / %2 (%3)").arg(d.month()).arg(d.day()).arg(WeekdayMark(d.dayOfWeek()));
    };
    return part(from) + QStringLiteral(" ～ ") + part(to) + QStringLiteral(" までの勤務時間集計");
}

QString PlainNumber(const std::optional<double>& value)
{
    if (!value)
        return QString();
    // Twelve significant digits without trailing zeros: 8.0 gives "8", and 0.1 + 0.2 gives "0.3".
    return QString::number(*value, 'g', 12);
}

}  // namespace divez
