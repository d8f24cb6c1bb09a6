#pragma once

namespace divez {

class ScreenTable;

// Adds the attendance book (frmInput) and the attendance bulk deletion
// (frmInputB) to the screen table.
void RegisterAttendanceScreens(ScreenTable& table);

}  // namespace divez
