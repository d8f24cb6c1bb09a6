/*
 * Decides which day a reservation is shown on and writes the text lines for the month and week
 * cells. Both builders pass each row through DisplayDay, drop it if the resulting day lies outside
 * their period, and append its line to that day's cell while counting lines for the row height.
 * The two views treat a row without a name differently: the month skips it, the week still prints
 * it.
 */
#include "calendars/reservation_cells.h"

#include "calendars/calendar_cells.h"
#include "data/holidays.h"

#include <QHash>

namespace divez {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
using C = ReservationColumn;

// The marker is a leading "e" in the stored start time. A missing start is ruled out first because
// the test looks into the text.
bool IsMarked(const ReservationRow& row)
{
    const auto& start = row.At(C::Start);
    return !IsMissingValue(start) && start->startsWith(QLatin1Char('e'));
}

}  // namespace

std::optional<QString> ShownStartTime(const ReservationRow& row)
{
    // An empty start is no time, as a missing one: the name stands alone.
    const auto& start = row.At(C::Start);
    if (IsMissingValue(start) || start->isEmpty())
        return std::nullopt;
    // "e01:30" is shown as "01:30"; an unmarked start is shown just as it is stored.
    return IsMarked(row) ? start->mid(1, 5) : *start;
}

QDate DisplayDay(const ReservationRow& row, bool midnightNextDay)
{
    return midnightNextDay && IsMarked(row) ? row.date.addDays(1) : row.date;
}

QString ReservationMonthLine(const ReservationRow& row, int nameChars)
{
    if (IsMissingValue(row.At(C::Name)))
        return {};
    QString line = QStringLiteral(" ");
    if (const auto time = ShownStartTime(row))
        line += *time + QStringLiteral("  ");
    line += row.Text(C::Name).left(nameChars);
    if (IsMissingValue(row.At(C::PartyMax)))
        line += QStringLiteral("様");
    else
        line += row.Text(C::PartyMax).left(8) + QStringLiteral("名様");
    return line + kCrLf;
}

qsizetype PartyTailLength(QStringView line)
{
    // The line must come without its CR LF, or it does not end in "様" and counts as having no
    // tail.
    if (!line.endsWith(u'様'))
        return 0;
    qsizetype at = line.size() - 1;
    if (at > 0 && line.at(at - 1) == u'名') {
        --at;
        // In "小林120名様" the scan stops at "林" and the result is 5. "＊名様" has no digit before "名",
        // so the result is 2.
        while (at > 0 && (line.at(at - 1).isDigit()))
            --at;
    }
    return line.size() - at;
}

QString ReservationWeekLine(const ReservationRow& row)
{
    const bool hasParty = !IsMissingValue(row.At(C::PartyMax));
    const QString tail = row.Text(C::Seat) + QStringLiteral("  ") + row.Text(C::Content) + kCrLf;
    QString line;
    if (const auto time = ShownStartTime(row)) {
        line = QStringLiteral("　") + *time + QStringLiteral(" - ") + row.Text(C::End) + QStringLiteral("　　") +
               row.Text(C::Name);
        line += hasParty ? QStringLiteral(" ") + ToFullWidth(row.Text(C::PartyMax)) + QStringLiteral("名様  ")
                         : QStringLiteral("様 ");
    } else {
        line = QStringLiteral("　　") + row.Text(C::Name);
        line += hasParty ? QStringLiteral(" ") + ToFullWidth(row.Text(C::PartyMax)) + QStringLiteral("名様　")
                         : QStringLiteral("様 ");
    }
    return line + tail;
}

ReservationMonthCells BuildReservationMonthCells(const MonthFrame& frame, const QList<ReservationRow>& rows,
                                                 bool midnightNextDay, int nameChars)
{
    ReservationMonthCells cells;
    std::array<int, kMonthCells + 1> lines{};
    for (int d = 1; d <= frame.days; ++d) {
        const int p = DayPosition(frame, d);
        cells.text[p] = MonthDayLine(d, HolidayNameWithSubstitute(frame.start.addDays(d - 1)));
        lines[p] = 1;
    }
    // Rows of the day before count only when they move into the 1st; the
    // marked rows of the month's last day belong to the next month.
    for (const ReservationRow& row : rows) {
        const QDate day = DisplayDay(row, midnightNextDay);
        if (day < frame.start || day > frame.end)
            continue;
        const QString line = ReservationMonthLine(row, nameChars);
        // An empty line stands for a row without a name; it takes no place in the cell and does
        // not count towards its height.
        if (line.isEmpty())
            continue;
        const int p = DayPosition(frame, day.day());
        cells.text[p] += line;
        cells.largestLines = std::max(cells.largestLines, ++lines[p]);
    }
    return cells;
}

ReservationWeekCells BuildReservationWeekCells(const QDate& weekStart, const QList<ReservationRow>& rows,
                                               bool midnightNextDay)
{
    ReservationWeekCells cells;
    const QDate weekEnd = weekStart.addDays(6);
    std::array<int, 7> lines{};
    for (int k = 0; k < 7; ++k)
        cells.text[k] = WeekDayHeading(weekStart.addDays(k));
    // Cells 8 and 9 hold the captions for moving to the previous and next week; cell 7 stays
    // empty.
    cells.text[8] = QStringLiteral("  前週へ") + kCrLf + kCrLf;
    cells.text[9] = QStringLiteral("  翌週へ") + kCrLf + kCrLf;
    for (const ReservationRow& row : rows) {
        const QDate day = DisplayDay(row, midnightNextDay);
        if (day < weekStart || day > weekEnd)
            continue;
        const int k = static_cast<int>(weekStart.daysTo(day));
        cells.text[k] += ReservationWeekLine(row);
        // lines[k] starts at 0 and leaves the heading out, so a day with three reservations gives
        // 4.
        cells.largestLines = std::max(cells.largestLines, ++lines[k] + 1);
    }
    return cells;
}

int ReservationWeekRowHeightTwips(int largestLines)
{
    // Up to 7 lines share the base height. The eighth adds two steps at once, since the count
    // starts from 6: 8 gives 2160 and 10 gives 2520.
    return largestLines <= 7 ? 1800 : 1800 + (largestLines - 6) * 180;
}

}  // namespace divez
