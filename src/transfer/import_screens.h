#pragma once

namespace divez {

class ScreenTable;

// Adds the import screens (the import dialog, its mappings, the FTP settings and file picker) to the screen table.
void RegisterImportScreens(ScreenTable& table);

}  // namespace divez
