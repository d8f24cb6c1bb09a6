#pragma once

namespace divez {

class ScreenTable;

// Adds the calendar screens: the shift calendar (frmCalendarA), the weekday
// shift table (frmCalendarD2) and the hours summary (DialogSyuukei).
void RegisterCalendarScreens(ScreenTable& table);

}  // namespace divez
