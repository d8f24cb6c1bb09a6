#pragma once

#include "core/shifts/hour_options.h"
#include "core/shifts/hour_split.h"

#include <QStringView>
#include <QVariant>

namespace divez {

struct PayrollRules;

// The six computed columns of a shift or attendance row.
struct ShiftHourColumns {
    double worked = 0;        // 勤務時間: early-morning + normal + late-night, after the break
    double overtime = 0;      // 残業時間: worked beyond the overtime threshold, never below 0
    double earlyMorning = 0;  // 早朝時間
    double lateNight = 0;     // 深夜時間
    int specialAllowance = 0; // 特別手当: 1 when the shift covers the allowance window
    int commute = 0;          // 通勤: 1 on every computed row

    bool operator==(const ShiftHourColumns&) const = default;
};

// A row's times and break as stored: the start hour with the after-midnight
// marker dropped, the end hour as stored (not yet raised by 24).
struct ShiftHoursInput {
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
    int breakMinutes = 0;
    bool noEnd = false;  // an empty end time: read as 00:00 and never raised by 24
};

enum class ShiftHoursOutcome {
    Computed,
    BreakTooLong,   // the break, rounded up to the unit, is longer than the worked time
    NegativeBreak,  // a break below 0 minutes is never deducted nor stored
};

struct [[nodiscard]] ShiftHoursResult {
    ShiftHoursOutcome outcome = ShiftHoursOutcome::Computed;
    ShiftHourColumns columns;  // meaningful only when computed
    double normalHours = 0;    // not stored; worked − early-morning − late-night

    bool computed() const { return outcome == ShiftHoursOutcome::Computed; }
};

// Reads a stored start time: a leading 'e' is dropped, the next two
// characters are the hour and the last two the minute. Text that is not a
// number reads as 0.
void ReadCalculationStart(QStringView text, int& hour, int& minute);
// Reads a stored end time: the first two characters are the hour (the first
// alone when the second is ':'), the last two the minute; empty is 00:00.
void ReadCalculationEnd(QStringView text, int& hour, int& minute);
// The break minutes of a stored or entered value: null and empty are 0, and
// so is text that is not a whole number; `isNumber` tells the two apart.
int ReadBreakMinutes(const QVariant& value, bool* isNumber = nullptr);

// The input of a row from its stored texts.
ShiftHoursInput ShiftHoursInputFromText(QStringView start, QStringView end,
                                        const QVariant& breakMinutes);

// The calculation state of a row before the split: an end hour below the
// start hour is raised by 24 (only the hours are compared, so 10:30 to 10:15
// does not cross midnight); an empty end is 00:00 and never raised.
HourCalculation PrepareHourCalculation(const ShiftHoursInput& input, const HourOptions& options);

// The hour columns of one row: an end hour below the start hour ends on the
// following day; the split and the break deduction follow; a break longer
// than the worked time or below 0 is refused and nothing is computed.
ShiftHoursResult ComputeShiftHours(const ShiftHoursInput& input, const HourOptions& options,
                                   const PayrollRules& rules);

}  // namespace divez
