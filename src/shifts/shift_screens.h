#pragma once

namespace divez {

class ScreenTable;

// Adds the shift screens: the basic-shift editor (frmShiftE), the daily
// schedule in every layout (frmShiftB*), the one-day editor
// (frmCalenSplashX) and the day status view (frmCalenSplashZ); the shift
// maintenance tools: weekday expansion (frmShiftX), period deletion
// (frmShiftG), holiday requests (frmShiftH), pair view (frmShiftI) and the
// too-close shifts check (DialogShiftV); the per-employee schedule in every
// layout (frmShiftC*); the weekday templates in every layout (frmShiftD*).
void RegisterShiftScreens(ScreenTable& table);

}  // namespace divez
