#pragma once

namespace divez {

class ScreenTable;

// Adds the payroll screens: the payroll run window (DialogPrintAA, which
// opens its own detail view DialogPrintA2) and the payroll rules dialog
// (DialogSetting).
void RegisterPayrollScreens(ScreenTable& table);

}  // namespace divez
