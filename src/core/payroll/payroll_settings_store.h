#pragma once

// The writes of the workplace's payroll rules (the one row of 給料支払者).
// Reading and deriving the rules is LoadPayrollRules (data/payroll_rules.h).

#include "data/payroll_rules.h"
#include "data/result.h"

#include <QSqlDatabase>
#include <QString>

namespace divez {

// What the payroll rules dialog stores. Times are HH:MM.
struct PayrollSettingsEdit {
    QString companyName;      // 会社名, never empty
    double taxRate = 0;       // 税率, percent
    QString overtimeThreshold;  // 残業手当
    QString nightStart;       // 深夜手当1
    QString nightEnd;         // 深夜手当2
    QString earlyStart;       // 早朝手当1
    QString earlyEnd;         // 早朝手当2
};

// The first row of 給料支払者 as stored; `found` is false when the table
// has no row.
[[nodiscard]] DbResult ReadPayrollSettings(const QSqlDatabase& db, PayrollSettingsEdit& settings, bool& found);

// Stores the edit into the first row of 給料支払者, creating the row (with
// the table's defaults for the special allowance) when the file has none,
// and derives `rules` afresh from the stored row. One transaction.
[[nodiscard]] DbResult SavePayrollSettings(const QSqlDatabase& db, const PayrollSettingsEdit& settings,
                                           PayrollRules& rules);

}  // namespace divez
