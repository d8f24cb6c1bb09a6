#pragma once
// The texts of the shift calendar's cells, without widgets or SQL: the month
// view (shifts, or the people off) and the week view, each from rows the
// store has read. Lines end with CR LF; the month cells start with the day
// line, the week cells with the date heading and an empty line.

#include "calendars/calendar_store.h"
#include "calendars/month_frame.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace divez {

struct CalendarOptions {
    bool unassignedOnly = false;   // 未定のシフト: times only
    bool nicknames = true;         // 愛称 instead of the stored name
    bool midnightNextDay = false;  // a marked start counts for the next calendar day
    bool schedule = false;         // 予定表 lines
    bool reservations = false;     // 予約表 lines
    int cellLineChars = 10;
    int reservationNameChars = 4;
};

// An active employee who may be off.
struct CalendarCandidate {
    int id = 0;
    QString name;
    QString nickname;
};

struct LineCounts {
    int shifts = 1;      // the busiest cell's shift (or people-off) lines, at least 1; the week's
                         // people-off count takes in the heading and its empty line
    int schedule = 0;    // with the separator; 0 when the option is off
    int reservations = 0;
    int Total() const { return shifts + schedule + reservations; }
};

struct MonthCells {
    std::array<QString, kMonthCells + 1> text;  // positions 1-42 (0 unused); empty: no day
    LineCounts counts;
};

// The day the row counts for, or nothing when it lies outside [from, to].
std::optional<QDate> TargetDay(const QDate& date, const std::optional<QString>& start, bool midnightNextDay,
                               const QDate& from, const QDate& to);

// `shifts`, `entries` and `reservations` cover the month and, with the
// after-midnight option, the day before it.
MonthCells BuildMonthShiftCells(const MonthFrame& frame, const QList<ShiftCalendarRow>& shifts,
                                const QList<BookEntry>& entries, const QList<ReservationEntry>& reservations,
                                const CalendarOptions& options);

// The people off: every candidate whose 氏名ID has no shift counting for the
// day (names only for display; a candidate without a display text is never
// listed), then the schedule and reservation lines.
MonthCells BuildMonthOffDutyCells(const MonthFrame& frame, const QList<ShiftCalendarRow>& shifts,
                                  const QList<CalendarCandidate>& candidates, const QList<BookEntry>& entries,
                                  const QList<ReservationEntry>& reservations, const CalendarOptions& options);

// The first day of the week holding `chosen`, Monday or Sunday first.
QDate WeekStartOf(const QDate& chosen, bool mondayFirst);

// "  ０１ / ２９  (月)   ..." — the week view's date heading with the
// holiday name, followed by an empty line.
QString WeekDayHeading(const QDate& day);

// Half-width digits, blanks, slashes and parentheses in full width.
QString ToFullWidth(const QString& text);

struct WeekCells {
    std::array<QString, 10> text;  // days 0-6, the spare cell 7, previous week 8, next week 9
    LineCounts counts;
};

// The week view; `gaps` are the shifts of deleted employees (the spare
// cell's note). With `peopleOff` the days list the people off instead of
// their shifts.
WeekCells BuildWeekCells(const QDate& weekStart, const QList<ShiftCalendarRow>& shifts, const QList<BookEntry>& entries,
                         const QList<ReservationEntry>& reservations, const QList<LedgerGap>& gaps,
                         const CalendarOptions& options, bool peopleOff = false,
                         const QList<CalendarCandidate>& candidates = {});

// The minimum row height of the week grid for a total of L lines.
int WeekRowHeightTwips(int totalLines);

// "05 / 06 (月)" of a ledger gap in the month view.
QString GapDateText(const QDate& date);

}  // namespace divez
