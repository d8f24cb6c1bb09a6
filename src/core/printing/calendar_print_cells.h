#pragma once

// The day cells of the printed month calendar, without widgets or database:
// where each day of the month lies among the 42 cells, the day line that
// heads a cell, the texts of the shift, schedule-book, reservation and
// people-off lines, the line counts that size the week rows, and the choice
// between the normal and the compact page. The rows come from the caller
// (calendar_print_store.h reads them).
//
// A cell holds its day line and at most 50 lines under it: a day's lines
// past the 50th are dropped, while the counts go on counting them. What does
// not fit on a page is the page render's concern, which says so on the page
// ("…他N件").

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace divez {

inline constexpr int kCalendarCells = 42;
inline constexpr int kCalendarCellLastLine = 50;

// One printed month: its first and last day, the column of day 1 (0 is
// Sunday, or Monday when weeks start on Monday) and the week rows it touches.
struct CalendarMonth {
    QDate first;
    QDate last;
    int days = 0;
    int firstColumn = 0;  // 0-6
    int weekRows = 0;     // 4, 5 or 6
};

CalendarMonth CalendarMonthOf(const QDate& anyDay, bool weekStartsMonday);

// The cell (1-42) of a date of the month; 0 for a date outside it.
int CalendarCellOf(const CalendarMonth& month, const QDate& date);

// Line 0 of a day cell: "  3 日", or on a public holiday
// "  3 日　憲法記念日\r\n".
QString CalendarDayLine(const QDate& date);

// The texts of cells 1-42, each with as many lines as were stored.
class CalendarCellLines {
public:
    void Clear();
    // Stores a text at a line (0-50) of a cell (1-42); lines in between stay
    // empty, a line past the last is not stored.
    void Set(int cell, int line, const QString& text);
    QString At(int cell, int line) const;
    // Lines stored in a cell (the highest line + 1).
    int LineCount(int cell) const;

private:
    std::array<QStringList, kCalendarCells + 1> cells_;
};

// The three tables of one printed calendar and their line counts: the
// largest number of shift (or people-off), schedule and reservation lines in
// any cell of the month.
struct CalendarCells {
    CalendarCellLines shifts;        // line 0: the day line
    CalendarCellLines schedule;      // lines from 1
    CalendarCellLines reservations;  // lines from 1
    int maxShiftLines = 0;
    int maxScheduleLines = 0;
    int maxReservationLines = 0;

    int LineTotal() const { return maxShiftLines + maxScheduleLines + maxReservationLines; }
};

// ---- Rows ------------------------------------------------------------------

// A shift as the calendar prints it.
struct CalendarShiftRow {
    QDate date;           // business day
    QString start;        // may carry the after-midnight marker
    std::optional<QString> end;
    int employeeId = 0;   // 0: undecided
    std::optional<QString> nickname;
};

struct ScheduleBookRow {
    QDate date;
    std::optional<QString> start;
    std::optional<QString> content;
};

struct ReservationBookRow {
    QDate date;
    std::optional<QString> start;
    std::optional<QString> name;       // ご予約名
    std::optional<QString> partySize;  // 最大人数
};

// " 09:00 - 17:30  ハナ"; without the nickname part for undecided shifts or
// when `withNickname` is off.
QString CalendarShiftLine(const CalendarShiftRow& row, bool withNickname);
// " 09:30  定例会議", or " " and the content without a start time; the
// whole content (the page fits it into its day).
QString ScheduleBookLine(const ScheduleBookRow& row);
// " 18:00  佐藤花子12名様" / " 18:00  佐藤花子様", without the time part
// when there is no start time.
QString ReservationBookLine(const ReservationBookRow& row);
// " 山田 太郎\r\n".
QString PeopleOffLine(const QString& name);

// Whether a stored start carries the after-midnight marker.
bool StartsAfterMidnight(const std::optional<QString>& start);

// ---- Collection --------------------------------------------------------------

// Empties the cells and counts and writes the day lines of the month.
void StartCalendarCells(CalendarCells& cells, const CalendarMonth& month);
// Empties only the shift table and its count and writes the day lines again
// (the next employee of a per-employee print).
void RestartShiftCells(CalendarCells& cells, const CalendarMonth& month);

// The shift lines: `previousDay` holds the shifts of the day before day 1
// (read only when `midnightNextDay` is on: their after-midnight shifts open
// day 1's cell), `monthRows` the month's shifts in date, start, end, 氏名ID
// order. With `midnightNextDay` an after-midnight shift lies in the cell of
// the next calendar day.
void CollectShiftLines(CalendarCells& cells, const CalendarMonth& month,
                       const QList<CalendarShiftRow>& previousDay, const QList<CalendarShiftRow>& monthRows,
                       bool midnightNextDay, bool withNickname);

// The schedule-book and reservation lines, by the same placing rule; the
// count of a kind that is collected is at least 1.
void CollectScheduleLines(CalendarCells& cells, const CalendarMonth& month,
                          const QList<ScheduleBookRow>& previousDay, const QList<ScheduleBookRow>& monthRows,
                          bool midnightNextDay);
void CollectReservationLines(CalendarCells& cells, const CalendarMonth& month,
                             const QList<ReservationBookRow>& previousDay,
                             const QList<ReservationBookRow>& monthRows, bool midnightNextDay);

// Someone who may be off on a day: an employee of the ledger at print time.
struct OffDutyCandidate {
    int employeeId = 0;
    QString name;
};

// The people-off lines: each candidate without a shift on a day is listed in
// that day's cell, in the candidates' order. A shift counts for the employee
// of its 氏名ID; with `midnightNextDay` an after-midnight shift counts on the
// next calendar day (so one of the previous month's last day counts on day
// 1). The count is 2 more than the most people off on one day, which keeps a
// spare line place below the names.
void CollectOffDutyLines(CalendarCells& cells, const CalendarMonth& month,
                         const QList<OffDutyCandidate>& candidates, const QList<CalendarShiftRow>& previousDay,
                         const QList<CalendarShiftRow>& monthRows, bool midnightNextDay);

// One more shift line place when the three counts sum to less than 9.
void AddSpareLine(CalendarCells& cells);

// Which page render fits a month: compact from a total of 10 (six week rows)
// or 11 (four or five); the normal forms draw 5 or 6 rows.
struct CalendarRenderChoice {
    bool compact = false;
    int weekRows = 5;  // 5 or 6
    bool operator==(const CalendarRenderChoice&) const = default;
};
CalendarRenderChoice ChooseCalendarRender(int monthWeekRows, int lineTotal);

}  // namespace divez
