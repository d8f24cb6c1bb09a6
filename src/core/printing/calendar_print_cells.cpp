/*
 * Fills the 42 day cells of a month calendar with text and counts the lines that size its week
 * rows. A collection starts with StartCalendarCells, which empties the tables and writes the day
 * lines; the Collect functions then turn each row into a text and store it at the next line of its
 * day. AddSpareLine comes after them because it looks at the sum of the three counts, and
 * ChooseCalendarRender judges that total. Collecting only raises the counts, so cells filled a
 * second time without a restart would keep the old maxima.
 */
#include "core/printing/calendar_print_cells.h"

#include "data/holidays.h"
#include "data/month_frame_rule.h"
#include "data/stored_time.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace divez {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The placing rule shared by the shift, schedule and reservation lines: a
// line of a new cell date opens the cell at line 1, a line of the same date
// takes the next line; the count of the kind is raised to the lines of each
// cell closed.
class LinePass {
public:
    // Keeps references, so the table, the count and the month must outlive the pass. The count is
    // not reset here: it goes on from the value it has.
    LinePass(CalendarCellLines& lines, int& maximum, const CalendarMonth& month)
        : lines_(lines), max_(maximum), month_(month)
    {
    }
    void Place(const QDate& cellDate, const QString& text)
    {
        if (previous_ && *previous_ == cellDate) {
            ++cursor_;
        } else {
            // The first line placed also comes through here, with the cursor at its initial 1, so
            // the count is at least 1 from then on. With 2 lines in one cell and 3 in the next,
            // the count is 2 until Close raises it to 3.
            max_ = std::max(max_, cursor_);
            cursor_ = 1;
        }
        // A date outside the month gives cell 0: its text is not stored, though the cursor still
        // moves.
        const int cell = CalendarCellOf(month_, cellDate);
        if (cell > 0)
            lines_.Set(cell, cursor_, text);
        previous_ = cellDate;
        placed_ = true;
    }
    // Counts the last cell too.
    void Close() { max_ = std::max(max_, cursor_); }
    bool PlacedAny() const { return placed_; }

private:
    CalendarCellLines& lines_;
    int& max_;
    const CalendarMonth& month_;
    int cursor_ = 1;
    std::optional<QDate> previous_;
    bool placed_ = false;
};

// Skips the first character of a marked start and keeps the next five, the length of "01:30". An
// unmarked start is returned whole, whatever its length.
QString StartShown(const QString& start)
{
    return start.startsWith(kAfterMidnightMarker) ? start.mid(1, 5) : start;
}

// The cell date of a row of the month, or none when it falls after the month.
std::optional<QDate> CellDate(const CalendarMonth& month, const QDate& date, bool marked, bool midnightNextDay)
{
    // With the option on, a marked row of 31 May belongs to 1 June and drops out of May's
    // calendar. June's calendar gets it through its previous-day rows.
    const QDate cellDate = (midnightNextDay && marked) ? date.addDays(1) : date;
    if (cellDate > month.last || cellDate < month.first)
        return std::nullopt;
    return cellDate;
}

template <class Row, class Text>
void CollectBookLines(CalendarCellLines& lines, int& maximum, const CalendarMonth& month,
                      const QList<Row>& previousDay, const QList<Row>& monthRows, bool midnightNextDay,
                      Text text)
{
    LinePass pass(lines, maximum, month);
    // The day before goes first, so its marked rows open day 1's cell and the rows dated day 1
    // continue below them: after two marked rows the next line is 3. Unmarked rows of that day
    // belong to the month before and are passed over.
    if (midnightNextDay) {
        for (const Row& row : previousDay) {
            if (StartsAfterMidnight(row.start))
                pass.Place(month.first, text(row));
        }
    }
    for (const Row& row : monthRows) {
        if (const auto date = CellDate(month, row.date, StartsAfterMidnight(row.start), midnightNextDay))
            pass.Place(*date, text(row));
    }
    // A kind that is collected keeps at least one line place, also without rows.
    pass.Close();
}

}  // namespace

CalendarMonth CalendarMonthOf(const QDate& anyDay, bool weekStartsMonday)
{
    const MonthFrame frame = MonthFrameFor(anyDay, weekStartsMonday);
    CalendarMonth m;
    m.first = frame.start;
    m.last = frame.end;
    m.days = frame.days;
    m.firstColumn = frame.offset;
    m.weekRows = frame.weekRows;
    return m;
}

int CalendarCellOf(const CalendarMonth& month, const QDate& date)
{
    if (!date.isValid() || date < month.first || date > month.last)
        return 0;
    // Day 1 lies one past its 0-based column: with column 3, day 1 is cell 4 and day 31 is cell
    // 34. The furthest case, column 6 and 31 days, reaches cell 37.
    return month.firstColumn + date.day();
}

QString CalendarDayLine(const QDate& date)
{
    const QString day = QStringLiteral("  ") + QString::number(date.day());
    const QString holiday = HolidayNameWithSubstitute(date);
    if (holiday.isEmpty())
        return day + QStringLiteral(" 日");
    return day + QStringLiteral(" 日　") + holiday + kCrLf;
}

void CalendarCellLines::Clear()
{
    for (QStringList& cell : cells_)
        cell.clear();
}

void CalendarCellLines::Set(int cell, int line, const QString& text)
{
    if (cell < 1 || cell > kCalendarCells || line < 0 || line > kCalendarCellLastLine)
        return;
    QStringList& lines = cells_[static_cast<size_t>(cell)];
    while (lines.size() <= line)
        lines.append(QString());
    lines[line] = text;
}

QString CalendarCellLines::At(int cell, int line) const
{
    if (cell < 1 || cell > kCalendarCells || line < 0)
        return {};
    const QStringList& lines = cells_[static_cast<size_t>(cell)];
    return line < lines.size() ? lines.at(line) : QString();
}

int CalendarCellLines::LineCount(int cell) const
{
    if (cell < 1 || cell > kCalendarCells)
        return 0;
    return static_cast<int>(cells_[static_cast<size_t>(cell)].size());
}

bool StartsAfterMidnight(const std::optional<QString>& start)
{
    return start && start->startsWith(kAfterMidnightMarker);
}

QString CalendarShiftLine(const CalendarShiftRow& row, bool withNickname)
{
    // A shift without an end keeps the dash with nothing after it.
    QString line = QLatin1Char(' ') + StartShown(row.start) + QStringLiteral(" - ") + row.end.value_or(QString());
    if (withNickname && row.employeeId != 0)
        line += QStringLiteral("  ") + row.nickname.value_or(QString());
    return line;
}

QString ScheduleBookLine(const ScheduleBookRow& row)
{
    const QString content = row.content.value_or(QString());
    // The whole content: the page fits it into its day (smaller, then cut
    // with a mark).
    if (!row.start)
        return QLatin1Char(' ') + content;
    return QLatin1Char(' ') + StartShown(*row.start) + QStringLiteral("  ") + content;
}

QString ReservationBookLine(const ReservationBookRow& row)
{
    QString line = QStringLiteral(" ");
    // Time, name and party size are each optional; with none of them the line is a blank followed
    // by 様.
    if (row.start)
        line += StartShown(*row.start) + QStringLiteral("  ");
    line += row.name.value_or(QString());
    if (row.partySize)
        line += *row.partySize + QStringLiteral("名様");
    else
        line += QStringLiteral("様");
    return line;
}

QString PeopleOffLine(const QString& name)
{
    return QLatin1Char(' ') + name + kCrLf;
}

// The schedule and reservation tables stay as they are, so a copy of cells that already hold the
// book lines can take another employee's shifts.
void RestartShiftCells(CalendarCells& cells, const CalendarMonth& month)
{
    cells.shifts.Clear();
    cells.maxShiftLines = 0;
    for (QDate d = month.first; d <= month.last; d = d.addDays(1))
        cells.shifts.Set(CalendarCellOf(month, d), 0, CalendarDayLine(d));
}

void StartCalendarCells(CalendarCells& cells, const CalendarMonth& month)
{
    cells.schedule.Clear();
    cells.reservations.Clear();
    cells.maxScheduleLines = 0;
    cells.maxReservationLines = 0;
    RestartShiftCells(cells, month);
}

void CollectShiftLines(CalendarCells& cells, const CalendarMonth& month,
                       const QList<CalendarShiftRow>& previousDay, const QList<CalendarShiftRow>& monthRows,
                       bool midnightNextDay, bool withNickname)
{
    LinePass pass(cells.shifts, cells.maxShiftLines, month);
    if (midnightNextDay) {
        for (const CalendarShiftRow& row : previousDay) {
            if (row.start.startsWith(kAfterMidnightMarker))
                pass.Place(month.first, CalendarShiftLine(row, withNickname));
        }
    }
    for (const CalendarShiftRow& row : monthRows) {
        if (const auto date = CellDate(month, row.date, row.start.startsWith(kAfterMidnightMarker), midnightNextDay))
            pass.Place(*date, CalendarShiftLine(row, withNickname));
    }
    // Only a month with shift lines counts its last cell: without any, the
    // count stays 0 (the spare line gives the day lines their room).
    if (pass.PlacedAny())
        pass.Close();
}

void CollectScheduleLines(CalendarCells& cells, const CalendarMonth& month,
                          const QList<ScheduleBookRow>& previousDay, const QList<ScheduleBookRow>& monthRows,
                          bool midnightNextDay)
{
    CollectBookLines(cells.schedule, cells.maxScheduleLines, month, previousDay, monthRows, midnightNextDay,
                     ScheduleBookLine);
}

void CollectReservationLines(CalendarCells& cells, const CalendarMonth& month,
                             const QList<ReservationBookRow>& previousDay,
                             const QList<ReservationBookRow>& monthRows, bool midnightNextDay)
{
    CollectBookLines(cells.reservations, cells.maxReservationLines, month, previousDay, monthRows,
                     midnightNextDay, ReservationBookLine);
}

void CollectOffDutyLines(CalendarCells& cells, const CalendarMonth& month,
                         const QList<OffDutyCandidate>& candidates, const QList<CalendarShiftRow>& previousDay,
                         const QList<CalendarShiftRow>& monthRows, bool midnightNextDay)
{
    // Who works on which day of the month, by 氏名ID.
    std::vector<QSet<int>> working(static_cast<size_t>(month.days) + 2);
    // The range test comes before the index because only the day number is used. A marked shift of
    // 31 May counted on 1 June has day number 1 and would otherwise make its employee look at work
    // on 1 May.
    auto count = [&](const QDate& day, int employeeId) {
        if (day >= month.first && day <= month.last)
            working[static_cast<size_t>(day.day())].insert(employeeId);
    };
    if (midnightNextDay) {
        for (const CalendarShiftRow& row : previousDay) {
            if (row.start.startsWith(kAfterMidnightMarker))
                count(month.first, row.employeeId);
        }
    }
    for (const CalendarShiftRow& row : monthRows) {
        const bool marked = row.start.startsWith(kAfterMidnightMarker);
        count(midnightNextDay && marked ? row.date.addDays(1) : row.date, row.employeeId);
    }
    for (QDate d = month.first; d <= month.last; d = d.addDays(1)) {
        const QSet<int>& atWork = working[static_cast<size_t>(d.day())];
        const int cell = CalendarCellOf(month, d);
        int line = 0;
        for (const OffDutyCandidate& candidate : candidates) {
            if (atWork.contains(candidate.employeeId))
                continue;
            cells.shifts.Set(cell, ++line, PeopleOffLine(candidate.name));
        }
        cells.maxShiftLines = std::max(cells.maxShiftLines, line + 2);
    }
}

void AddSpareLine(CalendarCells& cells)
{
    // Counts of 5, 2 and 1 sum to 8, so the shift count becomes 6 and the total 9; a total of 9
    // stays. The spare line alone can therefore never push a month to the compact page, which
    // starts at 10.
    if (cells.LineTotal() < 9)
        ++cells.maxShiftLines;
}

CalendarRenderChoice ChooseCalendarRender(int monthWeekRows, int lineTotal)
{
    // A total of 10 is compact on six week rows but still normal on five. A month of four week
    // rows takes the 5-row form.
    if (monthWeekRows >= 6)
        return {lineTotal >= 10, 6};
    return {lineTotal >= 11, 5};
}

}  // namespace divez
