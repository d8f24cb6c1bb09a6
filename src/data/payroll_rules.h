#pragma once

#include "data/database.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace divez {

// The payroll rules of a workplace, derived from the one row of 給料支払者.
// Every program holds its own copy (the main program per open file, the
// time card per window) and hands it to the hour arithmetic by value; the
// values start at 0 and only a readable column replaces one.
struct PayrollRules {
    QString CompanyName;
    double SecondaryColumnTaxRate = 0;  // percent withheld in the 乙欄 column

    // Decimal hours of the clock (07:30 is 7.5).
    double EarlyWindowStart = 0;
    double EarlyWindowEnd = 0;
    double NightWindowStart = 0;
    double NightWindowEnd = 0;  // on the following morning when the window crosses midnight
    double OvertimeThreshold = 0;
    double SpecialAllowanceWindowStart = 0;
    double SpecialAllowanceWindowEnd = 0;
    int SpecialAllowanceAmount = 0;  // yen per allowance earned

    // The windows on the day after the shift's day: the bounds rounded to a
    // whole hour (half to even) plus 24. The night start goes without the 24
    // when the night window crosses midnight, so that the evening pass runs
    // from the evening start to the next morning.
    int EarlyStartHourPlus24 = 0;
    int EarlyEndHourPlus24 = 0;
    int NightStartHourPlus24 = 0;
    int NightEndHourPlus24 = 0;

    bool operator==(const PayrollRules&) const = default;
};

// The columns of a 給料支払者 row as read (a null QVariant for a null column).
struct PayrollSettingsRow {
    QVariant CompanyName;        // 会社名
    QVariant TaxRate;            // 税率
    QVariant OvertimeThreshold;  // 残業手当
    QVariant NightStart;         // 深夜手当1
    QVariant NightEnd;           // 深夜手当2
    QVariant EarlyStart;         // 早朝手当1
    QVariant EarlyEnd;           // 早朝手当2
    QVariant SpecialStart;       // 特別手当1
    QVariant SpecialEnd;         // 特別手当2
    QVariant SpecialAmount;      // 支給額
};

// Decimal hours of a stored 'HH:MM' rule time (hour 00-24, minute 00-59);
// false when the text is null or not of that form.
bool RuleTimeHours(const QVariant& text, double& hours);

// Updates `rules` from a row: a time that is null or not 'HH:MM', a null
// company name, tax rate or amount leaves the value derived from it as it was.
void DerivePayrollRules(const PayrollSettingsRow& row, PayrollRules& rules);

// Reads the first row of 給料支払者 and derives the rules from it. A table
// without a row leaves `rules` as it was and is reported.
DbResult LoadPayrollRules(const QSqlDatabase& db, PayrollRules& rules);

}  // namespace divez
