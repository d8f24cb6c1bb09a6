#pragma once

// The hour columns of an imported shift or attendance row, computed anew from
// its start, end and break with the shift-hour split. Imported times are used
// as they stand: no rounding of the times with the grace minutes.

#include "data/payroll_rules.h"
#include "core/shifts/shift_hours.h"

#include <QStringView>

namespace divez {

// What the computation reads of the session when the import starts.
struct ImportHourSettings {
    int unitMinutes = 15;        // the calculation unit as the import dialog copied it
    bool graceRounding = false;  // "特例1": each part not cut to the unit
    PayrollRules rules;          // pay windows and the overtime threshold
};

// The work values of one row: hours and minutes as the split reads them.
struct ImportedTimes {
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;  // plus 24 when the end hour is below the start hour
    int endMinute = 0;
    int breakMinutes = 0;
    bool noEnd = false;  // an open row: no end time yet
};

// Parses start ("hh:mm", "h:mm", "ehh:mm"), end and break the way the
// recompute reads them; an unreadable part counts as 0.
ImportedTimes ReadImportedTimes(QStringView start, QStringView end, QStringView breakMinutes);

// The six hour columns. An open row (no end time) and a row whose end does
// not lie after its start get 0 hours; no value is ever below 0; 通勤 is 1.
ShiftHourColumns RecomputeImportedHours(QStringView start, QStringView end, QStringView breakMinutes,
                                        const ImportHourSettings& settings);

}  // namespace divez
