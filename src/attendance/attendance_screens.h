#pragma once

namespace divez {

class ScreenTable;

// Adds the attendance book (frmInput), the attendance bulk deletion
// (frmInputB) and the work-record table (frmShiftA1/A2/A3) to the screen
// table.
void RegisterAttendanceScreens(ScreenTable& table);

}  // namespace divez
