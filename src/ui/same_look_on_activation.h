#pragma once

class QWidget;

namespace divez {

// Keeps the grids of `screen` from repainting when only the window's
// activation changed and they would look the very same either way. An item
// view repaints its whole viewport on every activation change; a window
// that is painted before the window manager activates it (as a real window
// is) would so paint its grids twice before the user sees them. A grid
// whose palette's active and inactive colours differ, or whose style sheet
// gives an active window a look of its own, repaints as before. Grids made
// after the call are not watched. Calling it again for the same screen
// changes nothing.
void KeepGridsOnActivation(QWidget* screen);

}  // namespace divez
