#pragma once

// What the shift maintenance tools read and write: a period's shifts, the
// weekday expansion, the period deletion, the holiday requests and their
// application, and the rows the pair view and the clash check work on.
// No widgets and no messages: the screens word the outcome. Every value is
// a bound parameter, and every change of more than one row runs in one
// transaction that is rolled back when it fails or is cancelled.

#include "data/database.h"
#include "data/result.h"
#include "data/shift_row.h"
#include "core/shifts/shift_clash.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace divez {

// A list read from the file, or the error that kept it from being read.
template <class T>
using Loaded = Result<QList<T>>;

// ---- Employees -------------------------------------------------------------

struct EmployeeName {
    int employeeId = 0;
    QString name;
    bool retired = false;
    bool operator==(const EmployeeName&) const = default;
};

// Employees (key not 0) whose name contains `text` (every one for an empty
// text), in key order; `withRetired` also lists retired ones. A '%' or '_'
// typed in the text matches only itself.
Loaded<EmployeeName> EmployeesContaining(const QSqlDatabase& db, const QString& text, bool withRetired);

// ---- A period's shifts -----------------------------------------------------

// Whose dated shifts a list or a deletion covers.
enum class ShiftTarget {
    Undecided,     // 氏名ID 0
    OneEmployee,   // one 氏名ID
    AllEmployees,  // every row, undecided ones included
};

struct PeriodScope {
    QDate from;
    QDate to;
    int dutyId = 0;  // 0: every duty
    ShiftTarget target = ShiftTarget::AllEmployees;
    int employeeId = 0;  // OneEmployee only
};

// The dated shifts of the scope, by 日付, 出勤時刻, 退勤時刻, 氏名ID. Dates
// before the first business day are never part of a scope, so templates and
// basic shifts are neither listed nor deleted.
Loaded<ShiftRow> LoadScopeShifts(const QSqlDatabase& db, const PeriodScope& scope);

// Deletes the scope's rows in one transaction; *deleted is the number of
// rows actually removed.
DbResult DeleteScopeShifts(const QSqlDatabase& db, const PeriodScope& scope, int* deleted);

// ---- Weekday expansion -----------------------------------------------------

// The weekday template rows (all seven weekdays) of a duty (0: every duty),
// by 日付, 出勤時刻, 退勤時刻, 氏名ID.
Loaded<ShiftRow> LoadWeekdayTemplates(const QSqlDatabase& db, int dutyId);

// The template rows held by an employee who is not active (retired, or no
// longer in the ledger). Undecided template rows pass.
Loaded<ShiftRow> TemplatesOfInactiveEmployees(const QSqlDatabase& db, int dutyId);

struct ExpansionOutcome {
    int added = 0;           // rows actually inserted
    bool cancelled = false;  // the progress asked to stop: nothing was kept
};
using ExpansionResult = Result<ExpansionOutcome>;

// Called once per day with the day index (0-based) and the number of days;
// returning false cancels the run.
using DayProgress = std::function<bool(int dayIndex, int dayCount)>;

// Adds, for every day of the period, one copy of each template row of that
// day's weekday (of the duty, or every duty): new keys ascending in day and
// template order, every other column as the template stores it (hours are
// not computed again, the after-midnight marker is kept). Shifts already in
// the period are not looked at, so a second run over the same period adds
// every template again. One transaction: a failure or a cancel leaves the
// file as it was.
ExpansionResult ExpandWeekdayTemplates(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                       int dutyId, const DayProgress& progress = {});

// The longest period one expansion covers, in days.
inline constexpr int kMaxExpansionDays = 32768;

// ---- Holiday requests ------------------------------------------------------

struct HolidayRequest {
    qint64 id = 0;
    QDate date;
    int employeeId = 0;            // 0 while no employee is chosen
    std::optional<QString> name;   // null while no employee is chosen
    bool operator==(const HolidayRequest&) const = default;
};

// The requests of a period, by 日付, ID.
Loaded<HolidayRequest> LoadPeriodRequests(const QSqlDatabase& db, const QDate& from, const QDate& to);

// A new request for `date` without employee, with the next key.
DbResult AddHolidayRequest(const QSqlDatabase& db, const QDate& date, qint64* id);
DbResult SetRequestDate(const QSqlDatabase& db, qint64 id, const QDate& date);
// Sets the employee (0 and no name: none).
DbResult SetRequestEmployee(const QSqlDatabase& db, qint64 id, int employeeId,
                            const std::optional<QString>& name);
DbResult DeleteHolidayRequest(const QSqlDatabase& db, qint64 id);
// Deletes the requests of a period in one transaction.
DbResult DeletePeriodRequests(const QSqlDatabase& db, const QDate& from, const QDate& to, int* deleted);
// Deletes every request of every date in one transaction.
DbResult DeleteAllHolidayRequests(const QSqlDatabase& db, int* deleted);
// Deletes every request without employee, whatever its date.
DbResult PurgeUnnamedRequests(const QSqlDatabase& db, int* deleted = nullptr);

// The shifts a request frees: the request's employee's shifts on its day
// (of the duty, or every duty), by 出勤時刻, 退勤時刻, ID.
Loaded<ShiftRow> ShiftsOfRequest(const QSqlDatabase& db, const HolidayRequest& request, int dutyId);

// Makes the shifts undecided (氏名ID 0, 氏名 null; everything else stays) in
// one transaction; *changed is the number of rows rewritten.
DbResult UnassignShifts(const QSqlDatabase& db, const QList<qint64>& ids, int* changed);

// ---- Pair view and clash check ----------------------------------------------

// The dated shifts of a period whose name contains either text, by 日付,
// 出勤時刻, 退勤時刻, 氏名ID.
Loaded<ShiftRow> LoadPairCandidates(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                    const QString& firstText, const QString& secondText);

// The named shifts of a period held by employees who are not retired, by
// 日付, 氏名ID, 出勤時刻.
Loaded<ClashShift> LoadClashCandidates(const QSqlDatabase& db, const QDate& from, const QDate& to);

}  // namespace divez
