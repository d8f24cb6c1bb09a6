#pragma once

// The time card's reads and writes of the workplace file. Every value that
// comes from a person reaches SQL as a bound parameter; every write runs in
// one immediate transaction and is tried again while another program holds
// the file, so a clock-in or clock-out is either stored whole or reported as
// not stored.

#include "data/database.h"
#include "data/payroll_rules.h"
#include "core/shifts/shift_hours.h"
#include "core/timecard/clock_rules.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <optional>

namespace divez {

// One active employee (退職 not -1, 氏名ID not 0).
struct ClockEmployee {
    int id = 0;
    QString name;
    bool operator==(const ClockEmployee&) const = default;
};

// Active employees whose name contains `fragment` (all when it is empty), in
// 氏名ID order. The fragment is matched literally: % and _ are no wildcards.
[[nodiscard]] DbResult FindEmployeesByName(const QSqlDatabase& db, const QString& fragment,
                                           QList<ClockEmployee>* out);
// Active employees whose name is exactly `name`, in 氏名ID order.
[[nodiscard]] DbResult FindEmployeesByExactName(const QSqlDatabase& db, const QString& name,
                                                QList<ClockEmployee>* out);
// The active employee with this 氏名ID (none or one).
[[nodiscard]] DbResult FindEmployeeById(const QSqlDatabase& db, qint64 id,
                                        QList<ClockEmployee>* out);

// The employee's first planned shift of the day (start, end as stored), in
// start order on the business-day axis (marked starts last), ties by ID.
[[nodiscard]] DbResult FirstShiftOfDay(const QSqlDatabase& db, int employeeId, const QDate& date,
                                       std::optional<QPair<QString, QString>>* out);

// The columns of an attendance row that the clock reads.
struct AttendanceEntry {
    qint64 id = 0;
    QDate date;
    int employeeId = 0;
    QString name;
    QString start;  // 出勤時刻 as stored
    QString end;    // 退勤時刻; empty (or null) while the employee is at work
    bool IsOpen() const { return end.trimmed().isEmpty(); }
};

// The employee's rows of a day in the order they were added (ID order).
[[nodiscard]] DbResult AttendanceOfDay(const QSqlDatabase& db, int employeeId, const QDate& date,
                                       QList<AttendanceEntry>* out);

// ---- Clock-in ----------------------------------------------------------------

struct ClockInRequest {
    ClockEmployee employee;
    QDate date;          // the business date the row is stored under
    QString startText;   // 出勤時刻
    QTime now;           // the clock, unrounded: a further row must follow the last one
    int dayOffset = 0;   // days from `date` to today (1 when dated by the business day)
    // The person agreed to a further clock-in on a day that has rows.
    bool furtherConfirmed = false;
};

enum class ClockInStatus {
    Stored,
    NeedsConfirmation,  // the day has rows and the person was not asked yet
    Refused,            // still at work, or the last row did not end before now
    DatabaseError,
};

struct ClockInOutcome {
    ClockInStatus status = ClockInStatus::DatabaseError;
    qint64 id = 0;   // the stored row's key
    QString error;   // DatabaseError
};

// Checks the day's rows and adds the open row, all in one immediate
// transaction: the key is the highest stored key + 1, read inside it.
[[nodiscard]] ClockInOutcome StoreClockIn(const QSqlDatabase& db, const ClockInRequest& request);

// ---- Clock-out ---------------------------------------------------------------

enum class ClockOutSearch {
    Found,              // `row` is the row to complete
    AskToRedo,          // the day's first row is completed: ask, then complete the last row
    NoRow,              // nothing on the day nor the day before
    PreviousDayClosed,  // one row the day before, already completed
    PreviousDayUnclear, // several rows the day before, the latest start completed
    DatabaseError,
};

struct ClockOutTarget {
    ClockOutSearch search = ClockOutSearch::DatabaseError;
    AttendanceEntry row;
    bool onSearchDay = true;  // found on the search date, not the day before
    QString error;
};

// Looks for the row to complete on `searchDate` (rows in ID order: the
// first if it is open, else the last after a question) and, when that day
// has no row, on the day before (the latest start, marked starts latest).
[[nodiscard]] ClockOutTarget FindClockOutRow(const QSqlDatabase& db, int employeeId,
                                             const QDate& searchDate);

// Writes 退勤時刻 … 通勤 of row `id` in one transaction; the key, date,
// employee and start stay as they are. Only an open row is completed: fails
// when the row is gone or its 退勤時刻 was written meanwhile, so a clock-out
// made by another terminal is never overwritten.
[[nodiscard]] DbResult StoreClockOut(const QSqlDatabase& db, qint64 id, const ClockOutHours& hours);

// A clock-out at the clock: whom, when, and how the hours are computed.
struct ClockOutRequest {
    int employeeId = 0;
    QDate searchDate;       // the day looked on first
    // End, break and the clock's calendar date; the start and the row's date
    // are taken from the row found.
    ClockOutInput input;
    HourOptions options;
    PayrollRules rules;
    // Set after the person agreed to complete the day's last row again: that
    // row as it was when they were asked. It is completed only while it is
    // still stored so; else they are asked again about the row as it is now.
    std::optional<AttendanceEntry> agreedRedo;
};

enum class ClockOutStatus {
    Stored,
    NeedsConfirmation,   // the day's first row is completed: ask about `row`
    NoRow,               // the searches' outcomes, as in ClockOutSearch
    PreviousDayClosed,
    PreviousDayUnclear,
    HoursRefused,        // `hours.outcome` says why; nothing is stored
    DatabaseError,
};

struct ClockOutResult {
    ClockOutStatus status = ClockOutStatus::DatabaseError;
    AttendanceEntry row;      // the row completed, or the row the question is about
    bool onSearchDay = true;  // `row` lies on the search date, not the day before
    ClockOutHours hours;      // Stored and HoursRefused
    QString error;            // DatabaseError
};

// Finds the row to complete, computes its hours and writes them, all in one
// immediate transaction: the row is read where no other program can close it
// before the write, and the write still checks that 退勤時刻 is as read. Two
// terminals clocking out one open row at once: one stores, the other finds
// the row completed and gets NeedsConfirmation (or, for a row of the day
// before, PreviousDayClosed / PreviousDayUnclear).
[[nodiscard]] ClockOutResult StoreClockOutOfDay(const QSqlDatabase& db, const ClockOutRequest& request);

// ---- The day's lists -----------------------------------------------------------

enum class GridFilter { AllRows, NoEmployee, OneEmployee };

// The 14 columns of 出勤簿 in table order, and the rows of a day: open rows
// first, then by end and start as text, ties by ID.
[[nodiscard]] DbResult AttendanceGridRows(const QSqlDatabase& db, const QDate& date,
                                          GridFilter filter, int employeeId,
                                          QStringList* columns, QList<QVariantList>* rows);

// The same columns for one row by its key (none when it is gone).
[[nodiscard]] DbResult AttendanceRowById(const QSqlDatabase& db, qint64 id, QStringList* columns,
                                         QList<QVariantList>* rows);

// The lines of the day's schedule ("   09:00  内容") and reservations
// ("   18:30  名様"); three lines of three blanks on a day without entries.
[[nodiscard]] DbResult DayScheduleLines(const QSqlDatabase& db, const QDate& date,
                                        QStringList* lines);
[[nodiscard]] DbResult DayReservationLines(const QSqlDatabase& db, const QDate& date,
                                           QStringList* lines);

// The stored times of the payroll rules, for the panel's rule lines; a null
// time is an empty text.
[[nodiscard]] DbResult LoadRuleTexts(const QSqlDatabase& db, RuleTexts* out);

}  // namespace divez
