#pragma once

#include <array>

namespace divez {

struct PayrollRules;

// The three kinds of worked hours. The numbers are the ones the ranking uses
// to break ties (late-night before early-morning before normal).
enum class HourCategory { Normal = 1, EarlyMorning = 2, LateNight = 3 };

// The working values of one row's hour computation. The caller fills the
// inputs, SplitShiftHours sets the outputs and DeductBreak lowers them in
// place. A value lives for one computation only: every computation starts
// from a fresh state, so no row ever sees another row's values.
//
// The times are whole minutes, so the split is kept in whole minutes: the
// overlaps, the truncation to the unit and the break are exact, and a value
// such as 6.9999999 hours can never arise. The hour accessors give the
// decimal hours the tables store.
struct HourCalculation {
    // Inputs.
    int startHour = 0;    // 0-24, the after-midnight marker dropped
    int startMinute = 0;  // 0-59
    int endHour = 0;      // 0-47: plus 24 when the shift ends on the next day
    int endMinute = 0;    // 0-59
    int breakMinutes = 0;
    int unitMinutes = 15;  // 15 or 30
    bool graceRounding = false;

    // Outputs.
    int earlyMinutes = 0;
    int normalMinutes = 0;  // may end below 0 after DeductBreak
    int nightMinutes = 0;
    int specialAllowance = 0;  // 0 or 1
    std::array<HourCategory, 3> ranking{HourCategory::LateNight, HourCategory::EarlyMorning,
                                        HourCategory::Normal};

    int StartMinutes() const { return startHour * 60 + startMinute; }
    int EndMinutes() const { return endHour * 60 + endMinute; }
    int TotalMinutes() const { return earlyMinutes + normalMinutes + nightMinutes; }
    double EarlyHours() const { return earlyMinutes / 60.0; }
    double NormalHours() const { return normalMinutes / 60.0; }
    double NightHours() const { return nightMinutes / 60.0; }
    int MinutesOf(HourCategory c) const;
    int& MinutesOf(HourCategory c);
};

// Splits the interval from start to end into early-morning, late-night and
// normal minutes, truncates each to the unit (unless grace rounding is on),
// sets the special-allowance flag and ranks the three categories.
//
// Each window is taken on the shift's own day and on the following day and
// the two parts are added, so that a shift of more than about 17 hours keeps
// the early-morning and late-night hours of both days. A night or
// special-allowance window whose end lies before its start runs across
// midnight; a night window that does not cross midnight counts its morning
// part from its own start.
void SplitShiftHours(HourCalculation& calc, const PayrollRules& rules);

// The whole-unit truncation of the split: 0-14 minutes past a whole hour
// count nothing, 15-29 a quarter and so on (halves with the 30-minute unit).
int TruncateToUnit(int minutes, int unitMinutes);

// The break to deduct, in minutes: rounded up to the next multiple of the
// unit; 0 and negative breaks deduct nothing.
int BreakToDeduct(int breakMinutes, int unitMinutes);

// Takes the break out of the category with the most minutes and the rest
// from the second; early-morning and late-night minutes that fall below 0
// move onto the normal minutes, so the sum always drops by exactly the
// deducted break.
void DeductBreak(HourCalculation& calc);

}  // namespace divez
