/*
 * Builds a screen's settings from the session and derives its hour options from them; Hours()
 * assembles the options anew on each call, turning the unit's text into a number through
 * CalculationUnit, so a changed field shows in the next result.
 */
#include "shifts/shift_screen_settings.h"

namespace divez {

HourOptions ShiftScreenSettings::Hours() const
{
    HourOptions o;
    o.unitMinutes = CalculationUnit(calculationUnit);
    o.graceRounding = graceRounding;
    o.roundingGraceMinutes = roundingGraceMinutes;
    o.baseHour = baseHour;
    return o;
}

ShiftScreenSettings ShiftScreenSettings::FromSession(const SessionState& session)
{
    ShiftScreenSettings s;
    s.baseHour = session.BaseHour;
    s.calculationUnit = session.CalculationUnit;
    s.graceRounding = session.GraceRounding;
    s.roundingGraceMinutes = session.RoundingGraceMinutes;
    s.perDutyMode = session.PerDutyMode;
    s.duty = session.Duty;
    s.weekStartsMonday = session.WeekStartsMonday;
    s.useOutlookMail = session.UseOutlookMail;
    s.mailAllowed = session.MailAllowed;
    // Without an open file the label stays empty, so a screen never gets the prefix with no name
    // behind it.
    if (!session.DatabasePath.isEmpty())
        s.openFileLabel = OpenFileLabelText(session.DatabasePath);
    s.activeEmployeeNames = session.ActiveEmployeeNames;
    return s;
}

}  // namespace divez
