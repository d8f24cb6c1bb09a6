#pragma once

namespace divez {

class ScreenTable;

// Adds the address print screen (DialogHagakiA) to the screen table.
void RegisterAddressScreens(ScreenTable& table);

}  // namespace divez
