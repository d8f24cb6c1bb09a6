#pragma once

namespace divez {

class ScreenTable;

// Adds the printing screens: the printer settings (frmPrinterP) and the
// shift list print dialog (DialogPrintS1).
void RegisterPrintingScreens(ScreenTable& table);

}  // namespace divez
