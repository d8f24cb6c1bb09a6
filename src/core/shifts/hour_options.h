#pragma once

#include <QStringView>

namespace divez {

// The main window's calculation choices that every hour computation and
// time rounding reads afresh at each call. Screens copy them from the
// session state; nothing here keeps them between calls.
struct HourOptions {
    int unitMinutes = 15;           // CalculationUnit: 15 or 30
    bool graceRounding = false;     // "特例1": round entered times, no truncation of hours
    int roundingGraceMinutes = 0;   // RoundingGraceMinutes
    int baseHour = 5;               // BaseHour: start of the business day, 0-12
    // The screen's time axis is the fixed 0:00-24:00 one: no start is
    // marked as after midnight, and starts round without the marker rule.
    bool fixedDayAxis = false;
    // A typed time that still begins with the after-midnight marker (the
    // stored form edited in place) is refused instead of read without it;
    // the one-day editor wants the time typed plain, and marks it itself.
    bool refuseTypedMarker = false;
};

// The unit of the calculation-unit box: exactly "３０分" means 30 minutes,
// any other text 15 minutes.
int CalculationUnit(QStringView calculationUnitText);

}  // namespace divez
