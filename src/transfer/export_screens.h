#pragma once

namespace divez {

class ScreenTable;

// Adds the export screens (combined, ledger, attendance, calendar and shift exports) to the screen table.
void RegisterExportScreens(ScreenTable& table);

}  // namespace divez
