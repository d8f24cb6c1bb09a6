/*
 * Turns a row's stored texts into its hour columns. The texts become plain numbers, then a
 * calculation state that is split into categories and reduced by the break. The split must come
 * first, because the deduction follows the ranking it sets. Everything stays in whole minutes
 * until the final division by 60.
 */
#include "core/shifts/shift_hours.h"

#include "data/payroll_rules.h"

#include <cmath>

namespace divez {
namespace {

// The number that a piece of stored text starts with, 0 when it starts with
// no digit ("9:" reads 9, ":3" reads 0).
int LeadingNumber(QStringView text)
{
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
        // Stops long digit runs before they can overflow the int.
        if (value > 100000)
            break;
    }
    return value;
}

}  // namespace

void ReadCalculationStart(QStringView text, int& hour, int& minute)
{
    const QStringView time = text.startsWith(u'e') ? text.mid(1) : text;
    hour = LeadingNumber(time.left(2));
    // "e9:05" gives 9 and 5, while "9:5" ends in ":5" and gives minute 0.
    minute = time.size() >= 2 ? LeadingNumber(time.right(2)) : 0;
}

void ReadCalculationEnd(QStringView text, int& hour, int& minute)
{
    hour = (text.size() >= 2 && text[1] == u':') ? LeadingNumber(text.left(1))
                                                 : LeadingNumber(text.left(2));
    minute = text.size() >= 2 ? LeadingNumber(text.right(2)) : 0;
}

int ReadBreakMinutes(const QVariant& value, bool* isNumber)
{
    // Set first, so that null and blank values return 0 and still count as numbers.
    if (isNumber)
        *isNumber = true;
    if (value.isNull())
        return 0;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int minutes = text.toInt(&ok);
    if (ok)
        return minutes;
    // A break stored as a number with a zero fraction (60.0) is still whole minutes.
    const double d = text.toDouble(&ok);
    // The bound keeps the cast within int. "60.0" gives 60; "7.5" is reported as not a number.
    if (ok && std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e6)
        return static_cast<int>(d);
    if (isNumber)
        *isNumber = false;
    return 0;
}

ShiftHoursInput ShiftHoursInputFromText(QStringView start, QStringView end,
                                        const QVariant& breakMinutes)
{
    ShiftHoursInput in;
    ReadCalculationStart(start, in.startHour, in.startMinute);
    const QStringView trimmedEnd = end.trimmed();
    in.noEnd = trimmedEnd.isEmpty();
    ReadCalculationEnd(trimmedEnd, in.endHour, in.endMinute);
    in.breakMinutes = ReadBreakMinutes(breakMinutes);
    return in;
}

HourCalculation PrepareHourCalculation(const ShiftHoursInput& input, const HourOptions& options)
{
    HourCalculation calc;
    calc.startHour = input.startHour;
    calc.startMinute = input.startMinute;
    calc.endHour = input.noEnd ? 0 : input.endHour;
    calc.endMinute = input.noEnd ? 0 : input.endMinute;
    // 22:00 to 06:00 becomes 22 to 30. A row without an end splits into 0 minutes, so with a
    // positive break it comes out as BreakTooLong.
    if (!input.noEnd && calc.endHour < calc.startHour)
        calc.endHour += 24;
    calc.breakMinutes = input.breakMinutes;
    // Any unit other than 30 falls back to 15.
    calc.unitMinutes = options.unitMinutes == 30 ? 30 : 15;
    calc.graceRounding = options.graceRounding;
    return calc;
}

ShiftHoursResult ComputeShiftHours(const ShiftHoursInput& input, const HourOptions& options,
                                   const PayrollRules& rules)
{
    ShiftHoursResult result;
    // Checked here because BreakToDeduct turns a negative break into 0 and the row would pass as
    // computed.
    if (input.breakMinutes < 0) {
        result.outcome = ShiftHoursOutcome::NegativeBreak;
        return result;
    }

    HourCalculation calc = PrepareHourCalculation(input, options);
    SplitShiftHours(calc, rules);
    DeductBreak(calc);

    const int total = calc.TotalMinutes();
    // With 30 normal minutes and a break rounded up to 45, the total is -15 and the row is
    // refused; exactly 0 is still computed.
    if (total < 0) {
        result.outcome = ShiftHoursOutcome::BreakTooLong;
        return result;
    }

    // The threshold is in hours. At 8.0, a total of 510 minutes leaves 30, stored as 0.5.
    const int overtime = total - static_cast<int>(std::lround(rules.OvertimeThreshold * 60.0));
    result.columns.worked = total / 60.0;
    result.columns.earlyMorning = calc.EarlyHours();
    result.columns.lateNight = calc.NightHours();
    result.columns.overtime = overtime > 0 ? overtime / 60.0 : 0.0;
    result.columns.specialAllowance = calc.specialAllowance;
    result.columns.commute = 1;
    result.normalHours = calc.NormalHours();
    return result;
}

}  // namespace divez
