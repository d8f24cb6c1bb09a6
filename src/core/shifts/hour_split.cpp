#include "core/shifts/hour_split.h"

#include "data/payroll_rules.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace divez {
namespace {

constexpr int kDay = 24 * 60;

// Rule bounds come from 'HH:MM' texts, so they are whole minutes.
int Minutes(double hours) { return static_cast<int>(std::lround(hours * 60.0)); }

int Overlap(int s, int e, int a, int b) { return std::max(0, std::min(e, b) - std::max(s, a)); }

}  // namespace

int HourCalculation::MinutesOf(HourCategory c) const
{
    switch (c) {
    case HourCategory::Normal: return normalMinutes;
    case HourCategory::EarlyMorning: return earlyMinutes;
    case HourCategory::LateNight: return nightMinutes;
    }
    return 0;
}

int& HourCalculation::MinutesOf(HourCategory c)
{
    switch (c) {
    case HourCategory::EarlyMorning: return earlyMinutes;
    case HourCategory::LateNight: return nightMinutes;
    case HourCategory::Normal: break;
    }
    return normalMinutes;
}

int TruncateToUnit(int minutes, int unitMinutes)
{
    if (minutes <= 0 || unitMinutes <= 0)
        return minutes;
    return minutes - minutes % unitMinutes;
}

int BreakToDeduct(int breakMinutes, int unitMinutes)
{
    if (breakMinutes <= 0 || unitMinutes <= 0)
        return 0;
    return (breakMinutes + unitMinutes - 1) / unitMinutes * unitMinutes;
}

void SplitShiftHours(HourCalculation& calc, const PayrollRules& rules)
{
    const int s = calc.StartMinutes();
    const int e = calc.EndMinutes();
    calc.earlyMinutes = calc.normalMinutes = calc.nightMinutes = 0;
    calc.specialAllowance = 0;

    // Early morning: the following day's window in whole hours, and the
    // shift's own day's window exactly as set.
    int early = Overlap(s, e, rules.EarlyStartHourPlus24 * 60, rules.EarlyEndHourPlus24 * 60)
                + Overlap(s, e, Minutes(rules.EarlyWindowStart), Minutes(rules.EarlyWindowEnd));

    // Late night: the evening pass from the evening start to the next
    // morning, and the morning part on the shift's own day. A window across
    // midnight has its morning part from 00:00; one that does not cross
    // midnight (00:00 to 05:00, 01:00 to 05:00) from its own start; one of
    // no length has none.
    const int nightStart = Minutes(rules.NightWindowStart);
    const int nightEnd = Minutes(rules.NightWindowEnd);
    int night = Overlap(s, e, rules.NightStartHourPlus24 * 60, rules.NightEndHourPlus24 * 60);
    if (nightStart != nightEnd)
        night += Overlap(s, e, nightStart < nightEnd ? nightStart : 0, nightEnd);

    if (!calc.graceRounding) {
        early = TruncateToUnit(early, calc.unitMinutes);
        night = TruncateToUnit(night, calc.unitMinutes);
    }
    // Minutes cut from the premium hours count as normal hours.
    int normal = std::max(0, e - s - early - night);
    if (!calc.graceRounding)
        normal = TruncateToUnit(normal, calc.unitMinutes);

    calc.earlyMinutes = early;
    calc.nightMinutes = night;
    calc.normalMinutes = normal;

    // Special allowance: the shift covers the whole window. A window of no
    // length pays nothing; one whose end lies before its start ends on the
    // following day.
    const int specialStart = Minutes(rules.SpecialAllowanceWindowStart);
    int specialEnd = Minutes(rules.SpecialAllowanceWindowEnd);
    if (specialEnd != specialStart) {
        if (specialEnd < specialStart)
            specialEnd += kDay;
        calc.specialAllowance = (s <= specialStart && e >= specialEnd) ? 1 : 0;
    }

    // Most minutes first; ties keep late-night before early-morning before normal.
    // An insertion sort of three keeps equal categories in that order.
    calc.ranking = {HourCategory::LateNight, HourCategory::EarlyMorning, HourCategory::Normal};
    for (int i = 1; i < 3; ++i) {
        for (int j = i; j > 0 && calc.MinutesOf(calc.ranking[j]) > calc.MinutesOf(calc.ranking[j - 1]);
             --j)
            std::swap(calc.ranking[j], calc.ranking[j - 1]);
    }
}

void DeductBreak(HourCalculation& calc)
{
    const int b = BreakToDeduct(calc.breakMinutes, calc.unitMinutes);
    if (b == 0)
        return;
    int& first = calc.MinutesOf(calc.ranking[0]);
    int& second = calc.MinutesOf(calc.ranking[1]);
    if (first >= b) {
        first -= b;
    } else {
        const int rest = b - first;
        first = 0;
        second -= rest;
    }
    if (calc.earlyMinutes < 0) {
        calc.normalMinutes += calc.earlyMinutes;
        calc.earlyMinutes = 0;
    }
    if (calc.nightMinutes < 0) {
        calc.normalMinutes += calc.nightMinutes;
        calc.nightMinutes = 0;
    }
}

}  // namespace divez
