/*
 * Turns shift, schedule and reservation rows into the CR LF texts of a month or week, and counts
 * the lines of the fullest day for each kind of content. Those rows first go through TargetDay,
 * which moves a marked start to the next day when that option is on and drops what falls outside
 * the range. A builder lays down the day lines or headings first, then appends shifts or people
 * off, then schedule, then reservations, so the order of the calls is the order in the cell.
 * Separators depend on rows arriving grouped by target day. Nothing is kept between calls.
 */
#include "calendars/calendar_cells.h"

#include "data/holidays.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace divez {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A leading 'e' on the start text is the after-midnight mark; a missing start counts as unmarked.
bool Marked(const std::optional<QString>& start) { return start && start->startsWith(QLatin1Char('e')); }

// Cuts the mark and keeps at most five characters after it, so "e01:30" shows as "01:30". An
// unmarked text comes back at its full length.
QString Shown(const QString& start) { return start.startsWith(QLatin1Char('e')) ? start.mid(1, 5) : start; }

QString WeekdayKanji(const QDate& d)
{
    static const char16_t* const marks[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the minus one. It gives 0 for an
    // invalid date, so callers must pass a valid one.
    return QString::fromUtf16(marks[d.dayOfWeek() - 1]);
}

// Counts the lines each day receives and remembers the busiest day.
class DayCounter {
public:
    // A day not seen yet starts at 0 in the hash, and += yields its new total, so best_ is current
    // after each call and no final pass is needed. Two lines on one day and one on another leave
    // it at 2.
    void Add(const QDate& day, int lines = 1) { best_ = qMax(best_, counts_[day] += lines); }
    // The floor covers a range without rows: Best(1) reports one line where nothing was added.
    int Best(int floor) const { return qMax(best_, floor); }

private:
    QHash<QDate, int> counts_;
    int best_ = 0;
};

// A shift's line of a month cell, written onto the cell's text in one
// piece: a busy month has some ten thousand, so no line of its own is made
// first and the cell grows once a line.
void AppendMonthShiftLine(QString& cell, const ShiftCalendarRow& s, const CalendarOptions& o)
{
    // The same cut as Shown(), but as a view into the row instead of a new string. A change to the
    // mark or its length has to be made in both places.
    const QStringView start = s.start.startsWith(QLatin1Char('e')) ? QStringView(s.start).mid(1, 5) : QStringView(s.start);
    const QStringView end = s.end ? QStringView(*s.end) : QStringView();
    // Without names the line ends after the times. A missing end leaves the dash with nothing
    // behind it.
    if (o.unassignedOnly) {
        cell += QLatin1Char(' ') % start % QLatin1String(" - ") % end % QLatin1String("\r\n");
        return;
    }
    // Bound by reference so that the chosen name is not copied for each line; the views below are
    // used up before the row goes away.
    const std::optional<QString>& shown = o.nicknames ? s.nickname : s.name;
    const QStringView name = shown ? QStringView(*shown) : QStringView();
    cell += QLatin1Char(' ') % start % QLatin1String(" - ") % end % QLatin1String("  ") % name % QLatin1String("\r\n");
}

// A book row lent by the day before the shown range (an after-midnight start).
bool FromDayBefore(const QDate& date, const QDate& from) { return date < from; }

// The frame supplies only the date range here; where a text lands is up to `append`, which gets a
// day already checked to lie in the month.
template <class Append>
void AddMonthBookLines(const MonthFrame& f, const QList<BookEntry>& entries, const QList<ReservationEntry>& reservations,
                       const CalendarOptions& o, LineCounts& counts, Append append)
{
    const QString separator = QStringLiteral("-------------------- ") + kCrLf;
    // The separator opens a day's block when the walk reaches a new day: the
    // rows lent by the day before always open it, a day's own rows only when
    // the first of them has something to show.
    if (o.schedule) {
        // Schedule and reservations each have their own counter. Their maxima may come from
        // different days, so LineCounts::Total() can exceed the lines of the fullest single cell.
        DayCounter counter;
        std::optional<QDate> previous;
        for (const BookEntry& e : entries) {
            const auto day = TargetDay(e.date, e.start, o.midnightNextDay, f.start, f.end);
            if (!day)
                continue;
            // Compares target days, not stored dates: a marked row of the 4th and a plain row of
            // the 5th share one block when the option is on. Rows that jump back to an earlier day
            // would open a second block there.
            if (previous != day) {
                previous = day;
                if (FromDayBefore(e.date, f.start) || e.content) {
                    append(*day, separator);
                    counter.Add(*day);
                }
            }
            if (!e.content)
                continue;
            // A timed line gives up three characters of content to the time: with cellLineChars at
            // 10, seven remain. The qMax matters because left() with a negative length returns the
            // whole string.
            const QString line = e.start ? QString(QStringLiteral(" ") + Shown(*e.start) + QStringLiteral("  ")
                                                   + e.content->left(qMax(0, o.cellLineChars - 3)))
                                         : QString(QStringLiteral(" ") + e.content->left(o.cellLineChars));
            append(*day, line + kCrLf);
            counter.Add(*day);
        }
        counts.schedule = counter.Best(1);
    }
    if (o.reservations) {
        DayCounter counter;
        std::optional<QDate> previous;
        for (const ReservationEntry& r : reservations) {
            const auto day = TargetDay(r.date, r.start, o.midnightNextDay, f.start, f.end);
            if (!day)
                continue;
            if (previous != day) {
                previous = day;
                if (FromDayBefore(r.date, f.start) || r.name) {
                    append(*day, separator);
                    counter.Add(*day);
                }
            }
            // A reservation is listed only with a name and at least a start or a party, so the
            // last of the three forms below can count on a party.
            if (!r.name || (!r.start && !r.party))
                continue;
            // Clipped to reservationNameChars, 4 by default; a negative setting gives an empty
            // name instead of the full one.
            const QString name = r.name->left(qMax(0, o.reservationNameChars));
            const QString party = r.party.value_or(QString()).left(8);
            QString line;
            if (r.start && r.party)
                line = QStringLiteral(" ") + Shown(*r.start) + QStringLiteral("  ") + name + QStringLiteral(" ") + party
                       + QStringLiteral("名様");
            else if (r.start)
                line = QStringLiteral(" ") + Shown(*r.start) + QStringLiteral("  ") + name + QStringLiteral("様");
            else
                line = QStringLiteral(" ") + name + QStringLiteral(" ") + party + QStringLiteral("名様");
            append(*day, line + kCrLf);
            counter.Add(*day);
        }
        counts.reservations = counter.Best(1);
    }
}

// Positions outside the month stay empty, which marks them as having no day. The day line has to
// be in place before the other texts, as those are only ever appended.
MonthCells MonthWithDayLines(const MonthFrame& f)
{
    MonthCells cells;
    for (int d = 1; d <= f.days; ++d) {
        const QDate date = f.start.addDays(d - 1);
        cells.text[DayPosition(f, d)] = MonthDayLine(d, HolidayNameWithSubstitute(date));
    }
    return cells;
}

}  // namespace

std::optional<QDate> TargetDay(const QDate& date, const std::optional<QString>& start, bool midnightNextDay,
                               const QDate& from, const QDate& to)
{
    QDate day = date;
    // For a May range, a row of 30 April starting "e01:00" becomes 1 May with the option on. With
    // it off the mark is ignored and the row is dropped by the next test.
    if (midnightNextDay && Marked(start))
        day = date.addDays(1);
    else if (date < from)
        return std::nullopt;  // the day before only lends its after-midnight rows
    // Tested after the move, so a marked row on the last day leaves the range: 31 May becomes 1
    // June and belongs to the next month.
    if (day < from || day > to)
        return std::nullopt;
    return day;
}

MonthCells BuildMonthShiftCells(const MonthFrame& f, const QList<ShiftCalendarRow>& shifts,
                                const QList<BookEntry>& entries, const QList<ReservationEntry>& reservations,
                                const CalendarOptions& o)
{
    MonthCells cells = MonthWithDayLines(f);
    const auto append = [&](const QDate& day, const QString& text) {
        cells.text[DayPosition(f, day.day())] += text;
    };
    // Lines counted by cell (a cell is one day of the month).
    std::array<int, kMonthCells + 1> lines{};
    int busiest = 0;
    // The day before's after-midnight rows come first in day 1, as they sort
    // before the month's own rows.
    for (const ShiftCalendarRow& s : shifts) {
        const auto day = TargetDay(s.date, s.start, o.midnightNextDay, f.start, f.end);
        if (!day)
            continue;
        // The frame starts on the month's first day: a day's place follows
        // from its distance to it, without working out its calendar date.
        const int at = DayPosition(f, int(f.start.daysTo(*day)) + 1);
        AppendMonthShiftLine(cells.text[at], s, o);
        // Counted by cell position, so the day line written earlier is not part of the count.
        busiest = std::max(busiest, ++lines[at]);
    }
    cells.counts.shifts = std::max(busiest, 1);
    AddMonthBookLines(f, entries, reservations, o, cells.counts, append);
    return cells;
}

MonthCells BuildMonthOffDutyCells(const MonthFrame& f, const QList<ShiftCalendarRow>& shifts,
                                  const QList<CalendarCandidate>& candidates, const QList<BookEntry>& entries,
                                  const QList<ReservationEntry>& reservations, const CalendarOptions& o)
{
    MonthCells cells = MonthWithDayLines(f);
    // Keyed by target day, so someone whose only shift is a marked one on the 4th is at work on
    // the 5th and off on the 4th when the option is on. Several shifts on one day collapse into
    // one id.
    QHash<QDate, QSet<int>> working;
    for (const ShiftCalendarRow& s : shifts)
        if (const auto day = TargetDay(s.date, s.start, o.midnightNextDay, f.start, f.end))
            working[*day].insert(s.employeeId);
    int most = 0;
    for (int d = 1; d <= f.days; ++d) {
        const QDate date = f.start.addDays(d - 1);
        int lines = 0;
        for (const CalendarCandidate& c : candidates) {
            const QString shown = o.nicknames ? c.nickname : c.name;
            // value() returns an empty set for a day without shifts, so on such a day everyone
            // with a display text is listed.
            if (shown.isEmpty() || working.value(date).contains(c.id))
                continue;
            cells.text[DayPosition(f, d)] += QStringLiteral(" ") + shown + kCrLf;
            ++lines;
        }
        most = qMax(most, lines);
    }
    // One more than the longest list: five people off give 6, nobody off gives 1, which keeps the
    // minimum of one line.
    cells.counts.shifts = most + 1;
    AddMonthBookLines(f, entries, reservations, o, cells.counts, [&](const QDate& day, const QString& text) {
        cells.text[DayPosition(f, day.day())] += text;
    });
    return cells;
}

QDate WeekStartOf(const QDate& chosen, bool mondayFirst)
{
    const int iso = chosen.dayOfWeek();
    // A Wednesday (3) goes back two days to Monday or three to Sunday. A Sunday (7) goes back six
    // to Monday, or none, since 7 % 7 is 0.
    return chosen.addDays(-(mondayFirst ? iso - 1 : iso % 7));
}

QString ToFullWidth(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        // The blank needs its own case because its full-width form, U+3000, lies outside the block
        // that mirrors 0x21 to 0x7E at a fixed distance: '0' (0x30) becomes U+FF10. Other
        // characters, kanji included, pass unchanged.
        if (c == QLatin1Char(' '))
            out += QChar(0x3000);
        else if (c.unicode() >= 0x21 && c.unicode() <= 0x7E)
            out += QChar(c.unicode() - 0x21 + 0xFF01);
        else
            out += c;
    }
    return out;
}

QString WeekDayHeading(const QDate& day)
{
    const QString pattern = day.toString(QStringLiteral("MM / dd  (")) + WeekdayKanji(day) + QStringLiteral(") ");
    // Only the date part is widened; the holiday name is added afterwards and keeps its own
    // characters.
    QString heading = QStringLiteral("  ") + ToFullWidth(pattern) + QStringLiteral("  ");
    heading += HolidayNameWithSubstitute(day);
    return heading + kCrLf + kCrLf;
}

WeekCells BuildWeekCells(const QDate& weekStart, const QList<ShiftCalendarRow>& shifts, const QList<BookEntry>& entries,
                         const QList<ReservationEntry>& reservations, const QList<LedgerGap>& gaps,
                         const CalendarOptions& o, bool peopleOff, const QList<CalendarCandidate>& candidates)
{
    WeekCells w;
    const QDate weekEnd = weekStart.addDays(6);
    for (int i = 0; i < 7; ++i)
        w.text[i] = WeekDayHeading(weekStart.addDays(i));
    w.text[8] = QStringLiteral("  前週へ") + kCrLf + kCrLf;
    w.text[9] = QStringLiteral("  翌週へ") + kCrLf + kCrLf;
    // The distance from weekStart is the index into text. TargetDay has limited it to 0-6, which
    // keeps these lines out of cells 7 to 9.
    const auto append = [&](const QDate& day, const QString& text) { w.text[weekStart.daysTo(day)] += text; };

    if (peopleOff) {
        QHash<QDate, QSet<int>> working;
        for (const ShiftCalendarRow& s : shifts)
            if (const auto day = TargetDay(s.date, s.start, o.midnightNextDay, weekStart, weekEnd))
                working[*day].insert(s.employeeId);
        // A day's count takes in its heading and the empty line under it.
        int most = 0;
        for (int i = 0; i < 7; ++i) {
            const QDate day = weekStart.addDays(i);
            // Starts at 2 for the heading and its empty line, so three people off give 5. The
            // month view instead adds one after its loop.
            int lines = 2;
            for (const CalendarCandidate& c : candidates) {
                const QString shown = o.nicknames ? c.nickname : c.name;
                if (shown.isEmpty() || working.value(day).contains(c.id))
                    continue;
                append(day, QStringLiteral(" ") + shown + kCrLf);
                ++lines;
            }
            most = qMax(most, lines);
        }
        w.counts.shifts = most;
    } else {
        DayCounter counter;
        for (const ShiftCalendarRow& s : shifts) {
            const auto day = TargetDay(s.date, s.start, o.midnightNextDay, weekStart, weekEnd);
            if (!day)
                continue;
            QString line = QStringLiteral("　") + Shown(s.start) + QStringLiteral(" - ") + s.end.value_or(QString());
            if (!o.unassignedOnly)
                line += QStringLiteral("　　") + (o.nicknames ? s.nickname : s.name).value_or(QString());
            append(*day, line + kCrLf);
            counter.Add(*day);
        }
        w.counts.shifts = counter.Best(1);
        // The note is written only when shifts are listed; with peopleOff the spare cell stays
        // empty. Its lines do not enter the counts.
        if (!gaps.isEmpty()) {
            QString note = kCrLf + QStringLiteral("  台帳から削除された従業員が登録されています") + kCrLf + kCrLf;
            for (const LedgerGap& g : gaps)
                note += QStringLiteral("　") + g.date.toString(QStringLiteral("MM / dd (")) + WeekdayKanji(g.date)
                        + QStringLiteral(")　　") + g.name + kCrLf;
            w.text[7] = note;
        }
    }

    const QString separator = QString(57, QLatin1Char('-')) + QStringLiteral(" ") + kCrLf;
    if (o.schedule) {
        // Only a day's first entry decides its separator: the rows lent by the
        // day before always bring one, a day's own first entry when it has 内容.
        DayCounter counter;
        std::optional<QDate> previous;
        for (const BookEntry& e : entries) {
            const auto day = TargetDay(e.date, e.start, o.midnightNextDay, weekStart, weekEnd);
            if (!day)
                continue;
            if (previous != day) {
                previous = day;
                if (FromDayBefore(e.date, weekStart) || e.content) {
                    append(*day, separator);
                    counter.Add(*day);
                }
            }
            // Unlike in the month view, an entry without content still gets its line and is
            // counted, and content is not shortened.
            const QString line = e.start ? QString(QStringLiteral("　") + Shown(*e.start) + QStringLiteral(" - ")
                                                   + e.end.value_or(QString()) + QStringLiteral("　")
                                                   + e.content.value_or(QString()))
                                         : QString(QStringLiteral("　") + e.content.value_or(QString()));
            append(*day, line + kCrLf);
            counter.Add(*day);
        }
        w.counts.schedule = counter.Best(1);
    }
    if (o.reservations) {
        DayCounter counter;
        std::optional<QDate> previous;
        for (const ReservationEntry& r : reservations) {
            const auto day = TargetDay(r.date, r.start, o.midnightNextDay, weekStart, weekEnd);
            if (!day)
                continue;
            if (previous != day) {
                previous = day;
                if (FromDayBefore(r.date, weekStart) || r.name) {
                    append(*day, separator);
                    counter.Add(*day);
                }
            }
            // Missing fields become empty text, so each reservation in the week yields a line,
            // even one without a name. Start and party alone choose among the four forms.
            const QString name = r.name.value_or(QString());
            const QString seat = r.seat.value_or(QString());
            const QString content = r.content.value_or(QString());
            const QString party = ToFullWidth(r.party.value_or(QString()));
            QString line;
            if (r.start && r.party)
                line = QStringLiteral("　") + Shown(*r.start) + QStringLiteral(" - ") + r.end.value_or(QString())
                       + QStringLiteral("　") + name + QStringLiteral(" ") + party + QStringLiteral("名様  ") + seat
                       + QStringLiteral("  ") + content;
            else if (r.start)
                line = QStringLiteral("　") + Shown(*r.start) + QStringLiteral(" - ") + r.end.value_or(QString())
                       + QStringLiteral("　") + name + QStringLiteral("様 ") + seat + QStringLiteral("  ") + content;
            else if (r.party)
                line = QStringLiteral("　") + name + QStringLiteral(" ") + party + QStringLiteral("名様　") + seat
                       + QStringLiteral("  ") + content;
            else
                line = QStringLiteral("　") + name + QStringLiteral("様 ") + seat + QStringLiteral("  ") + content;
            append(*day, line + kCrLf);
            counter.Add(*day);
        }
        w.counts.reservations = counter.Best(1);
    }
    return w;
}

// Up to seven lines fit the base height of 1800 twips; each further line adds 180, so 8 lines give
// 1980 and 10 give 2340.
int WeekRowHeightTwips(int totalLines) { return totalLines < 8 ? 1800 : 1800 + (totalLines - 7) * 180; }

QString GapDateText(const QDate& date)
{
    // Stays in half width, unlike the week heading, which passes its date through ToFullWidth.
    return date.toString(QStringLiteral("MM / dd (")) + WeekdayKanji(date) + QStringLiteral(")");
}

}  // namespace divez
