#pragma once
// The schedule book's rules without widgets or database: the weekly dates,
// the time typed into an entry's time cell, birthdays within a period and
// the texts of the month and week calendars.

#include "calendars/schedule_store.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace divez {

// The weekly date standing for a weekday: Saturday 2000/01/01 … Friday 2000/01/07.
QDate WeeklyDateOf(const QDate& date);
bool IsWeeklyDate(const QDate& date);
QDate FirstWeeklyDate();
QDate LastWeeklyDate();
// "月曜日" … of a date's weekday; the weekly date of such a name (invalid for another text).
QString JapaneseWeekdayName(const QDate& date);
QDate WeeklyDateOfName(const QString& name);
// 日, 月, … of a date.
QString WeekdayLetter(const QDate& date);

enum class TimeColumn { Start, End };
// The text typed into a time cell as a stored time, or nothing when it is no
// time. Full-width input, "930", "9", ":30", "09.30", hours 25-48 folded once;
// a start earlier than the base hour gets the after-midnight marker.
std::optional<QString> ParseEntryTimeCell(const QString& typed, TimeColumn column, int baseHour);

// The days in from..to on which a birth date's month and day fall, one per
// year of the period. 29 February counts on 28 February in other years.
QList<QDate> BirthdaysInPeriod(const QDate& birthDate, const QDate& from, const QDate& to);
QString BirthdayEntryText(const QString& name);

// What the calendar builders read.
struct CalendarSource {
    QList<ScheduleEntryRow> dated;        // entries from the day before the first shown day to the last
    QList<ScheduleEntryRow> weekly;       // every weekly entry (empty when they are not shown)
    bool showWeekly = false;           // Check1
    bool nextDayForMarked = false;     // Check5: marked starts on the calendar day after
    bool weekStartsMonday = false;
    QDate today;
    QDate selected;
};

// One month as 7 columns: cells[n] for n = 1 … 42 (cell 0 unused), the day d
// in cell firstColumn + d, every line ending in CR LF.
struct ScheduleMonthCells {
    QDate first;
    QDate last;
    int firstColumn = 0;
    int rows = 0;             // 4 … 6 week rows
    int lineSum = 0;          // most dated lines plus most weekly lines of a day
    int rowHeightTwips = 0;   // of the week rows
    std::array<QString, 43> cells;
    QStringList headers;
};
ScheduleMonthCells BuildScheduleMonthCells(const QDate& anyDayOfMonth, const CalendarSource& source, int cellLineChars);
// Characters of an entry a month cell line shows, for a window and grid width in twips.
int CellLineCharsFor(int windowWidthTwips, int gridWidthTwips);

// A week as 5 rows × 2 columns; cells[k] holds firstDay + k (k = 0 … 9: the
// seven days, the spare cell and the two navigation cells).
struct ScheduleWeekCells {
    QDate firstDay;
    QDate lastDay;
    std::array<QString, 10> cells;
    int lineSum = 0;
    int rowHeightTwips = 0;
};
QDate FirstDayOfWeek(const QDate& day, bool weekStartsMonday);
ScheduleWeekCells BuildScheduleWeekCells(const QDate& firstDay, const CalendarSource& source);

inline const QString kPreviousWeekCell = QStringLiteral("  前週へ");
inline const QString kNextWeekCell = QStringLiteral("  翌週へ");

}  // namespace divez
