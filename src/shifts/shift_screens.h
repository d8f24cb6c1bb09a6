#pragma once

namespace divez {

class ScreenTable;

// Adds the shift screens: the basic-shift editor (frmShiftE), the daily
// schedule in every layout (frmShiftB*), the one-day editor
// (frmCalenSplashX) and the day status view (frmCalenSplashZ).
void RegisterShiftScreens(ScreenTable& table);

}  // namespace divez
