#pragma once

// What the time card takes from the settings that the main program writes.
// They are read when the window loads and again before every clock-in and
// clock-out, so a base-hour or rounding change made in the main program
// applies to the next stamp. The time card never writes these keys.

#include "core/shifts/hour_options.h"
#include "workplace/settings.h"

#include <QString>

namespace divez {

struct SharedTimeCardSettings {
    QString databasePath;  // cdbFileName
    int baseHour = 0;      // StartTime, 0-12
    QString axisChoice;    // CmbStartTime
    QString unitText;      // Combo1
    bool graceRounding = false;  // timecheck1
    QString graceText;     // timeAD as stored
    int graceMinutes = 0;  // its whole-number value
    QString adminPassword; // LoginPass: the stored hash, empty when none is set
    bool datedByBusinessDay = true;  // inputCheck3 (the time card's default is 1)

    HourOptions Options() const;
    // Attendance can be dated by the business day only when the day does
    // not start at midnight.
    bool DatingOptionApplies() const;
};

// Reads the shared keys; a text that is not of its key's form keeps `previous`'s value.
SharedTimeCardSettings ReadSharedTimeCardSettings(const SettingsStore& store,
                                                  const SharedTimeCardSettings& previous = {});

}  // namespace divez
