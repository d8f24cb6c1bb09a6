/*
 * Carries the settings shared with the main program into the form the clock rules take.
 * ReadSharedTimeCardSettings copies the previous values and replaces those it can read, and
 * Options() then hands the rounding and base-hour part on as HourOptions.
 */
#include "core/timecard/time_card_settings.h"

#include "workplace/axis_choice.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {

HourOptions SharedTimeCardSettings::Options() const
{
    HourOptions o;
    o.unitMinutes = CalculationUnit(unitText);
    o.graceRounding = graceRounding;
    o.roundingGraceMinutes = graceMinutes;
    o.baseHour = baseHour;
    return o;
}

bool SharedTimeCardSettings::DatingOptionApplies() const
{
    return axisChoice != kWideAxisChoice && axisChoice != u"午前０時"_s;
}

SharedTimeCardSettings ReadSharedTimeCardSettings(const SettingsStore& store,
                                                  const SharedTimeCardSettings& previous)
{
    SharedTimeCardSettings s = previous;
    // An hour outside 0 to 12 is dropped like an unreadable one: with 6 in `previous`, a stored 13
    // leaves 6 in force.
    if (const auto hour = store.TryRead(keys::StartTime); hour && *hour >= 0 && *hour <= 12)
        s.baseHour = *hour;
    s.databasePath = store.Read(keys::cdbFileName);
    s.axisChoice = store.Read(keys::CmbStartTime);
    s.unitText = store.Read(keys::Combo1);
    if (const auto grace = store.TryRead(keys::timecheck1))
        s.graceRounding = *grace == CheckBox::Ticked;
    s.graceText = store.ReadText(keys::timeAD.key, QString::number(keys::timeAD.defaultValue));
    // A negative grace keeps the previous minutes, although graceText already holds the new text.
    if (const auto minutes = store.TryRead(keys::timeAD); minutes && *minutes >= 0)
        s.graceMinutes = *minutes;
    s.adminPassword = store.Read(keys::LoginPass);
    if (const auto dated = store.TryRead(keys::inputCheck3TimeCard))
        s.datedByBusinessDay = *dated == CheckBox::Ticked;
    return s;
}

}  // namespace divez
