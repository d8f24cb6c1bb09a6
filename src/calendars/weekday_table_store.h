#pragma once
// What the weekday shift table reads and stages: the seven weekday templates
// (シフト表 rows dated 2000-01-01 Monday … 2000-01-07 Sunday), the template
// rows of employees who left the ledger, and the hour totals per weekday and
// per employee (also over a real period, for the hours summary), staged in
// the scratch table 給料支払予定 as the payment screens expect to find them.

#include "data/result.h"
#include "core/payroll/payment_schedule.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace divez {

// One template row as the table lists it.
struct TemplateLine {
    qint64 id = 0;
    int weekday = 0;               // 1 = Monday … 7 = Sunday (the day of the key date)
    QString start;                 // as stored, possibly with the after-midnight marker
    QString end;
    int employeeId = 0;
    std::optional<QString> name;   // シフト表.氏名; absent for an undecided shift
    std::optional<QString> nickname;  // 従業員情報.愛称 (absent when the employee is gone)
};

enum class TemplateSelection {
    All,         // every template row with the employee's ledger row joined
    Unassigned,  // undecided shifts only (氏名ID 0)
    Employee,    // one employee's rows with a name
};

struct TemplateQuery {
    TemplateSelection selection = TemplateSelection::All;
    int employeeId = 0;  // for Employee
    int dutyId = 0;      // 0: every duty
    int fromWeekday = 1;
    int toWeekday = 7;
};

// The template rows in business-day order (weekday, start as text so marked
// starts come last, end, 氏名ID, ID).
Result<QList<TemplateLine>> LoadTemplateLines(const QSqlDatabase& db, const TemplateQuery& query);

// Template rows naming an employee who is retired or no longer in the
// ledger, matched by 氏名ID (undecided rows never count), Monday to Sunday.
struct UnlistedTemplateRow {
    int weekday = 0;
    QString name;  // the name stored in the row
};
Result<QList<UnlistedTemplateRow>> FindUnlistedTemplateRows(const QSqlDatabase& db, int dutyId);

struct WeekdayHourTotals {
    int weekday = 0;  // 1 = Monday … 7 = Sunday
    HourSums sums;
};

struct EmployeeHourTotals {
    int employeeId = 0;
    QString name;  // from the ledger
    HourSums sums;
};

// The totals per weekday (every template row of that weekday counts,
// undecided and retired included), Monday first. Reads only.
Result<QList<WeekdayHourTotals>> SumWeekdayTotals(const QSqlDatabase& db, int dutyId);

// The same totals, also staged as one row per weekday in 給料支払予定 (one
// transaction, written only when the table holds other rows).
Result<QList<WeekdayHourTotals>> StageWeekdayTotals(const QSqlDatabase& db, int dutyId);

// Replaces 給料支払予定 by one row per employee with computed shifts in the
// period (active employees only, or every employee but the undecided key),
// and gives them back with the largest worked hours first (ties by 氏名ID).
// One grouped read of the period; the table is written (in one transaction)
// only when its rows differ from these.
Result<QList<EmployeeHourTotals>> StageEmployeeTotals(const QSqlDatabase& db, const QDate& from, const QDate& to,
                                                      int dutyId, bool activeOnly);

}  // namespace divez
