#pragma once

namespace divez {

class ScreenTable;

// Adds the printing screens: the printer settings (frmPrinterP).
void RegisterPrintingScreens(ScreenTable& table);

}  // namespace divez
