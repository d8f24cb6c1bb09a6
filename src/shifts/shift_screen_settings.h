#pragma once

// What a shift screen reads from the main window's session when it opens.
// The screen keeps this copy for its lifetime; nothing is read back later,
// so a change in the main window takes effect at the next opening.

#include "workplace/session_state.h"
#include "core/shifts/hour_options.h"

#include <QString>
#include <QStringList>

namespace divez {

struct ShiftScreenSettings {
    int baseHour = 0;                                // BaseHour
    QString calculationUnit = Unit15Minutes();       // the unit box's text
    bool graceRounding = false;                      // 特例1
    int roundingGraceMinutes = 0;
    bool perDutyMode = false;                        // shifts are shown per duty
    DutyScope duty;                                  // the duty the screens work on
    bool weekStartsMonday = false;
    bool useOutlookMail = false;
    bool mailAllowed = true;                         // the main window's mail menu is enabled
    QString openFileLabel;                           // "FILE NAME : " + the open file's name
    // Active employees' names; empty means the screen does not mark unlisted names.
    QStringList activeEmployeeNames;

    HourOptions Hours() const;
    static ShiftScreenSettings FromSession(const SessionState& session);
};

}  // namespace divez
