/*
 * Builds the two inputs of an hour calculation: payroll rules derived from a row of time texts,
 * and options picked by mode. A test overrides the windows it is about and keeps the defaults for
 * the rest. Nothing is kept between calls, so each test works on its own rules.
 */
#pragma once

#include "data/payroll_rules.h"
#include "core/shifts/hour_options.h"

#include <QString>

namespace divez::test {

// The payroll rules of the worked examples: early morning 05:00-08:00,
// late night 22:00-05:00, no special-allowance window, overtime after 8 hours.
inline PayrollRules ExampleRules(const char* earlyStart = "05:00", const char* earlyEnd = "08:00",
                                 const char* nightStart = "22:00", const char* nightEnd = "05:00",
                                 const char* specialStart = "00:00",
                                 const char* specialEnd = "00:00",
                                 const char* overtime = "08:00")
{
    PayrollSettingsRow row;
    row.CompanyName = QStringLiteral("テスト");
    row.TaxRate = 3.063;
    row.OvertimeThreshold = QString::fromUtf8(overtime);
    row.NightStart = QString::fromUtf8(nightStart);
    row.NightEnd = QString::fromUtf8(nightEnd);
    row.EarlyStart = QString::fromUtf8(earlyStart);
    row.EarlyEnd = QString::fromUtf8(earlyEnd);
    row.SpecialStart = QString::fromUtf8(specialStart);
    row.SpecialEnd = QString::fromUtf8(specialEnd);
    row.SpecialAmount = 0;
    PayrollRules rules;
    // The row holds the windows as text; hour fields such as EarlyStartHourPlus24 are derived
    // here, so the row must be complete before this call.
    DerivePayrollRules(row, rules);
    return rules;
}

// The four ways of computing: 15 or 30-minute unit, grace rounding off or on.
enum class Mode { Q15, Q30, Grace15, Grace30 };

inline HourOptions OptionsFor(Mode mode, int baseHour = 5)
{
    HourOptions o;
    o.unitMinutes = (mode == Mode::Q30 || mode == Mode::Grace30) ? 30 : 15;
    o.graceRounding = mode == Mode::Grace15 || mode == Mode::Grace30;
    // With a grace of 0 the grace modes are expected to keep exact minutes: 09:00 to 17:20 gives
    // 25/3 hours in either unit.
    o.roundingGraceMinutes = 0;
    o.baseHour = baseHour;
    return o;
}

inline const char* ModeName(Mode mode)
{
    switch (mode) {
    case Mode::Q15: return "Unit15";
    case Mode::Q30: return "Unit30";
    case Mode::Grace15: return "Grace15";
    case Mode::Grace30: return "Grace30";
    }
    return "";
}

}  // namespace divez::test
