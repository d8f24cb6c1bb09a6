#pragma once

// The pay slip of one stored pay row: an A4 portrait page with the period,
// rates, hours, earnings, deductions and net pay in an upper box, and the
// employee's attendance of the period in a lower box, 31 rows to a page and
// continued on further pages. One renderer for every screen that prints a
// monthly pay slip.

#include "data/result.h"
#include "core/payroll/pay_history_row.h"
#include "core/payroll/pay_history_store.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace divez {

class PrintCanvas;

// One attendance row as the slip prints it.
struct SlipAttendanceRow {
    QDate date;
    QString start;  // 出勤時刻 as stored (a leading "e" is not printed)
    QString end;    // 退勤時刻 as stored
    qint64 breakMinutes = 0;
    double workHours = 0, overtimeHours = 0, earlyHours = 0, nightHours = 0;
};

// The employee's attendance from `from` to `to`, ordered by 日付 and ID.
[[nodiscard]] DbResult ReadSlipAttendance(const QSqlDatabase& db, int employeeId, const QDate& from,
                                          const QDate& to, QList<SlipAttendanceRow>& rows);

// The first stored row (by ID) of the employee for exactly the period.
[[nodiscard]] DbResult ReadPeriodPayRowOf(const QSqlDatabase& db, const PayPeriod& period, int employeeId,
                                          PayHistoryRow& row, bool& found);

struct PaySlipStyle {
    QString companyName;
    QString fontName;
    double hoursX = 63;  // where the hours of the upper box start
};

inline constexpr int kSlipAttendanceRowsPerPage = 31;

// Draws one slip and ends the job; a failure of the job is returned.
[[nodiscard]] Result<> PrintPaySlip(PrintCanvas& canvas, const PayHistoryRow& row,
                                    const QList<SlipAttendanceRow>& attendance, const PaySlipStyle& style);

}  // namespace divez
