#pragma once

class QCoreApplication;

namespace divez {

// A focused command button runs on Enter (Return or the keypad's Enter) as
// on Space, on every screen: a screen moves the focus to its button after
// a date's Enter so that the next Enter runs it. Buttons that Qt already
// presses on Enter (a dialog's default) are left to it, and a screen that
// takes Enter as Tab keeps doing so. A read-only box keeps its Enter to
// itself: the box (and what the screen set on it) gets the key, but it never
// reaches the dialog's default button, since a box that takes no typing is
// no place to run the screen's command from (a print, an OK) by a stray
// Enter. The programs' mains install it once.
void PressFocusedButtonsOnEnter(QCoreApplication* app);

}  // namespace divez
