#include "calendars/schedule_rules.h"

#include "calendars/month_frame.h"
#include "data/holidays.h"

#include <QStringBuilder>

#include <algorithm>

namespace divez {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kMonthSeparator = QStringLiteral("-------------------- ");
const QString kWeekSeparatorRun = QString(20, QLatin1Char('-'));
const QString kWeekSeparator = QString(57, QLatin1Char('-'));

// Monday 1 … Sunday 7 → the 2000/01/01-based offset (Saturday 0).
int WeeklyOffset(int isoWeekday) { return (isoWeekday + 1) % 7; }

bool IsMarked(const std::optional<QString>& start)
{
    return start && start->startsWith(QLatin1Char('e'));
}

QString Shown(const QString& start)
{
    return start.startsWith(QLatin1Char('e')) ? start.mid(1, 5) : start;
}

QString HalfWidth(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            out.append(QChar(char16_t(u - 0xFEE0)));
        else if (u == 0x3000)
            out.append(QLatin1Char(' '));
        else
            out.append(c);
    }
    return out;
}

QString FullWidth(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == ' ')
            out.append(QChar(char16_t(0x3000)));
        else if (u > 0x20 && u < 0x7F)
            out.append(QChar(char16_t(u + 0xFEE0)));
        else
            out.append(c);
    }
    return out;
}

std::optional<int> TwoDigits(const QString& text)
{
    if (text.size() != 2 || !text[0].isDigit() || !text[1].isDigit())
        return std::nullopt;
    return text.toInt();
}

}  // namespace

QDate FirstWeeklyDate() { return QDate(2000, 1, 1); }
QDate LastWeeklyDate() { return QDate(2000, 1, 7); }

QDate WeeklyDateOf(const QDate& date)
{
    return FirstWeeklyDate().addDays(WeeklyOffset(date.dayOfWeek()));
}

bool IsWeeklyDate(const QDate& date) { return date >= FirstWeeklyDate() && date <= LastWeeklyDate(); }

QString JapaneseWeekdayName(const QDate& date) { return WeekdayLetter(date) + QStringLiteral("曜日"); }

QDate WeeklyDateOfName(const QString& name)
{
    for (int i = 0; i < 7; ++i) {
        const QDate d = FirstWeeklyDate().addDays(i);
        if (JapaneseWeekdayName(d) == name)
            return d;
    }
    return {};
}

QString WeekdayLetter(const QDate& date)
{
    static const char16_t* const letters[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    return date.isValid() ? QString::fromUtf16(letters[date.dayOfWeek() - 1]) : QString();
}

std::optional<QString> ParseEntryTimeCell(const QString& typed, TimeColumn column, int baseHour)
{
    QString t = HalfWidth(typed);
    if (t.startsWith(QLatin1Char('e')))
        t = t.mid(1, 5);
    for (int round = 0; round < 2; ++round) {
        if (t.size() >= 2 && t[1] == QLatin1Char(':'))
            t.prepend(QLatin1Char('0'));
        if (t.startsWith(QLatin1Char(':')))
            t.prepend(QStringLiteral("00"));
    }
    if (t.size() == 2)
        t += QStringLiteral(":00");
    else if (t.size() == 1)
        t = QLatin1Char('0') + t + QStringLiteral(":00");
    else if (t.isEmpty())
        t = QStringLiteral("00:00");
    if (t.size() == 4)
        t = t.left(2) + QLatin1Char(':') + t.right(2);
    else if (t.size() == 3)
        t = QLatin1Char('0') + t.left(1) + QLatin1Char(':') + t.right(2);
    // Only hh:mm is a time; longer texts would be stored as something no
    // reader understands.
    if (t.size() != 5)
        return std::nullopt;
    t = t.left(2) + QLatin1Char(':') + t.mid(3);
    auto hour = TwoDigits(t.left(2));
    if (hour && *hour > 24)
        t = QString::number(*hour - 24).rightJustified(2, QLatin1Char('0')) + t.right(3);
    hour = TwoDigits(t.left(2));
    const auto minute = TwoDigits(t.right(2));
    if (!hour || *hour > 24 || !minute || *minute > 59)
        return std::nullopt;
    if (column == TimeColumn::Start && *hour < baseHour)
        t.prepend(QLatin1Char('e'));
    return t;
}

QList<QDate> BirthdaysInPeriod(const QDate& birthDate, const QDate& from, const QDate& to)
{
    QList<QDate> days;
    if (!birthDate.isValid() || !from.isValid() || !to.isValid())
        return days;
    for (int year = from.year(); year <= to.year(); ++year) {
        QDate day(year, birthDate.month(), birthDate.day());
        if (!day.isValid())
            day = QDate(year, 2, 28);
        if (day >= from && day <= to)
            days.append(day);
    }
    return days;
}

QString BirthdayEntryText(const QString& name) { return QStringLiteral("誕生日　　") + name; }

int CellLineCharsFor(int windowWidthTwips, int gridWidthTwips)
{
    return MonthColumnLayout(windowWidthTwips, gridWidthTwips).cellLineChars;
}

ScheduleMonthCells BuildScheduleMonthCells(const QDate& anyDayOfMonth, const CalendarSource& source, int cellLineChars)
{
    ScheduleMonthCells m;
    const MonthFrame frame = MonthFrameFor(anyDayOfMonth, source.weekStartsMonday);
    m.first = frame.start;
    m.last = frame.end;
    m.firstColumn = frame.offset;
    m.headers = MonthHeadings(source.weekStartsMonday);
    const int lastDay = frame.days;
    for (int d = 1; d <= lastDay; ++d)
        m.cells[size_t(DayPosition(frame, d))] = MonthDayLine(d, HolidayNameWithSubstitute(m.first.addDays(d - 1)));
    auto cellOf = [&](const QDate& day) -> QString& { return m.cells[m.firstColumn + day.day()]; };

    // Dated entries: the most lines of one day.
    int dayLines = 1;
    int maxDayLines = 1;
    QDate previous;
    const QDate dayBefore = m.first.addDays(-1);
    for (const ScheduleEntryRow& e : source.dated) {
        const bool marked = IsMarked(e.start);
        QDate day = e.date;
        if (day == dayBefore) {
            if (!source.nextDayForMarked || !marked)
                continue;
            day = m.first;
        } else {
            if (day < m.first || day > m.last)
                continue;
            if (marked && source.nextDayForMarked)
                day = day.addDays(1);
            if (day > m.last)
                continue;
        }
        if (day == previous) {
            ++dayLines;
        } else {
            maxDayLines = std::max(maxDayLines, dayLines);
            dayLines = e.content ? 2 : 1;
        }
        previous = day;
        if (!e.content)
            continue;
        if (!e.start)
            cellOf(day) += QLatin1Char(' ') + e.content->left(cellLineChars) + kCrLf;
        else
            cellOf(day) += QLatin1Char(' ') + Shown(*e.start) + QStringLiteral("  ") +
                           e.content->left(std::max(0, cellLineChars - 3)) + kCrLf;
    }
    maxDayLines = std::max(maxDayLines, dayLines);

    // Weekly entries, read once for the seven weekly dates.
    int maxWeeklyLines = 0;
    if (source.showWeekly) {
        auto place = [&](QString& cell, const ScheduleEntryRow& e, int& lines) {
            if (!cell.contains(kMonthSeparator)) {
                cell += kCrLf + kMonthSeparator + kCrLf;
                ++lines;
            }
            if (e.start)
                cell += QLatin1Char(' ') + Shown(*e.start) + QStringLiteral("  ") + e.content->left(8) + kCrLf;
            else
                cell += QStringLiteral("  ") + e.content->left(8) + kCrLf;
            ++lines;
        };
        auto weeklyOf = [&](const QDate& day) {
            QList<const ScheduleEntryRow*> rows;
            const QDate weekly = WeeklyDateOf(day);
            for (const ScheduleEntryRow& e : source.weekly) {
                if (e.date == weekly && e.content)
                    rows.append(&e);
            }
            return rows;
        };
        if (source.nextDayForMarked) {
            int lines = 0;
            for (const ScheduleEntryRow* e : weeklyOf(dayBefore)) {
                if (IsMarked(e->start))
                    place(cellOf(m.first), *e, lines);
            }
            maxWeeklyLines = std::max(maxWeeklyLines, lines);
        }
        for (int d = 1; d <= lastDay; ++d) {
            const QDate day = m.first.addDays(d - 1);
            int lines = 0;
            for (const ScheduleEntryRow* e : weeklyOf(day)) {
                if (IsMarked(e->start) && source.nextDayForMarked) {
                    if (day.addDays(1) <= m.last)
                        place(cellOf(day.addDays(1)), *e, lines);
                } else {
                    place(cellOf(day), *e, lines);
                }
            }
            maxWeeklyLines = std::max(maxWeeklyLines, lines);
        }
    }
    m.lineSum = maxDayLines + maxWeeklyLines;
    m.rows = frame.weekRows;
    m.rowHeightTwips = MonthRowHeightTwips(m.rows, m.lineSum);
    return m;
}

QDate FirstDayOfWeek(const QDate& day, bool weekStartsMonday)
{
    const int dow = day.dayOfWeek();  // Monday 1 … Sunday 7
    return day.addDays(-(weekStartsMonday ? dow - 1 : dow % 7));
}

ScheduleWeekCells BuildScheduleWeekCells(const QDate& firstDay, const CalendarSource& source)
{
    ScheduleWeekCells w;
    w.firstDay = firstDay;
    w.lastDay = firstDay.addDays(6);
    for (int k = 0; k < 7; ++k) {
        const QDate day = firstDay.addDays(k);
        const QString label = FullWidth(day.toString(QStringLiteral("MM / dd  (")) + WeekdayLetter(day) +
                                        QStringLiteral(") "));
        w.cells[k] = QStringLiteral("  ") + label + QStringLiteral("  ") + HolidayNameWithSubstitute(day) + kCrLf + kCrLf;
    }
    w.cells[8] = kPreviousWeekCell + kCrLf + kCrLf;
    w.cells[9] = kNextWeekCell + kCrLf + kCrLf;

    int dayLines = 1;
    int maxDayLines = 0;
    QDate previous;
    const QDate dayBefore = firstDay.addDays(-1);
    for (const ScheduleEntryRow& e : source.dated) {
        const bool marked = IsMarked(e.start);
        QDate day = e.date;
        if (day == dayBefore) {
            if (!source.nextDayForMarked || !marked)
                continue;
            day = firstDay;
        } else {
            if (day < firstDay || day > w.lastDay)
                continue;
            if (marked && source.nextDayForMarked)
                day = day.addDays(1);
            if (day > w.lastDay)
                continue;
        }
        if (day != previous) {
            maxDayLines = std::max(maxDayLines, dayLines);
            dayLines = 1 + (e.content ? 1 : 0);
        } else {
            ++dayLines;
        }
        previous = day;
        QString line = QStringLiteral("　");
        if (e.start)
            line += Shown(*e.start) + QStringLiteral(" - ") + e.end.value_or(QString()) + QStringLiteral("　");
        line += e.content.value_or(QString());
        w.cells[firstDay.daysTo(day)] += line + kCrLf;
    }
    maxDayLines = std::max(maxDayLines, dayLines);

    int maxWeeklyLines = 0;
    if (source.showWeekly) {
        auto place = [&](int k, const ScheduleEntryRow& e, int& lines) {
            QString& cell = w.cells[k];
            if (!cell.contains(kWeekSeparatorRun)) {
                cell += kCrLf + kWeekSeparator + kCrLf;
                ++lines;
            }
            cell += (e.start ? QLatin1Char(' ') + Shown(*e.start) + QStringLiteral("  ") : QStringLiteral("  ")) +
                    *e.content + kCrLf;
            ++lines;
        };
        auto weeklyOf = [&](const QDate& day) {
            QList<const ScheduleEntryRow*> rows;
            const QDate weekly = WeeklyDateOf(day);
            for (const ScheduleEntryRow& e : source.weekly) {
                if (e.date == weekly && e.content)
                    rows.append(&e);
            }
            return rows;
        };
        if (source.nextDayForMarked) {
            int lines = 0;
            for (const ScheduleEntryRow* e : weeklyOf(dayBefore)) {
                if (IsMarked(e->start))
                    place(0, *e, lines);
            }
            maxWeeklyLines = std::max(maxWeeklyLines, lines);
        }
        for (int k = 0; k < 7; ++k) {
            int lines = 0;
            for (const ScheduleEntryRow* e : weeklyOf(firstDay.addDays(k)))
                place(IsMarked(e->start) && source.nextDayForMarked ? k + 1 : k, *e, lines);
            maxWeeklyLines = std::max(maxWeeklyLines, lines);
        }
    }
    w.lineSum = maxDayLines + maxWeeklyLines;
    w.rowHeightTwips = w.lineSum <= 7 ? 1800 : 1800 + (w.lineSum - 6) * 180;
    return w;
}

}  // namespace divez
