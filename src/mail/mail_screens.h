#pragma once

namespace divez {

class ScreenTable;

// Adds the mail screens (shift mail, accounts, sent log, data-transfer mail) to the screen table.
void RegisterMailScreens(ScreenTable& table);

}  // namespace divez
