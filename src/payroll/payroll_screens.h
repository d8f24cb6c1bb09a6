#pragma once

namespace divez {

class ScreenTable;

// Adds the payroll screens: the payroll run window (DialogPrintAA, which
// opens its own detail view DialogPrintA2) and the payroll rules dialog
// (DialogSetting); the pay slip (DialogPrintB), the bonus slip
// (DialogPrintC), the pay and bonus envelopes (DialogPrintD) and the pay
// history browser (frmRireki1).
void RegisterPayrollScreens(ScreenTable& table);

}  // namespace divez
