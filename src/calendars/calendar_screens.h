#pragma once

namespace divez {

class ScreenTable;

// Adds the calendar screens: the shift calendar (frmCalendarA), the weekday
// shift table (frmCalendarD2), the hours summary (DialogSyuukei), the
// schedule book (frmCalendarB) and its entry dialog (DialogCalender1), and the
// reservation book (frmCalendarC).
void RegisterCalendarScreens(ScreenTable& table);

}  // namespace divez
