#pragma once

#include "data/payroll_rules.h"
#include "core/shifts/hour_options.h"

#include <QString>

namespace divez::test {

// The payroll rules of the worked examples: early morning 05:00-08:00, late
// night 22:00-05:00, no special-allowance window, overtime after 8 hours.
inline PayrollRules AttendanceRules()
{
    PayrollSettingsRow row;
    row.CompanyName = QStringLiteral("テスト商店");
    row.TaxRate = 3.063;
    row.OvertimeThreshold = QStringLiteral("08:00");
    row.NightStart = QStringLiteral("22:00");
    row.NightEnd = QStringLiteral("05:00");
    row.EarlyStart = QStringLiteral("05:00");
    row.EarlyEnd = QStringLiteral("08:00");
    row.SpecialStart = QStringLiteral("00:00");
    row.SpecialEnd = QStringLiteral("00:00");
    row.SpecialAmount = 0;
    PayrollRules rules;
    DerivePayrollRules(row, rules);
    return rules;
}

// Unit 15 or 30 minutes, grace rounding on or off, grace minutes, base hour.
inline HourOptions Options(int unit = 15, bool grace = false, int graceMinutes = 0, int baseHour = 5)
{
    HourOptions o;
    o.unitMinutes = unit;
    o.graceRounding = grace;
    o.roundingGraceMinutes = graceMinutes;
    o.baseHour = baseHour;
    return o;
}

}  // namespace divez::test
