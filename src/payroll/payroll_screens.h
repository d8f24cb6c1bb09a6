#pragma once

namespace divez {

class ScreenTable;

// Adds the payroll screens: the payroll run window (DialogPrintAA) and the
// pay detail view (DialogPrintA2, opened by the window itself).
void RegisterPayrollScreens(ScreenTable& table);

}  // namespace divez
