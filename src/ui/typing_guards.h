#pragma once

class QCoreApplication;
class QKeyEvent;

namespace divez {

// Rules every text box of the programs keeps, on whatever screen, so that no
// box shows or stores a text the user did not type:
// - A composition the input method cancels (its Escape: the preedit goes
//   away and nothing is committed) leaves the box as it was before the
//   composition began. A composition begun over a selection removes the
//   selected text at once; without this the box stood empty, and a screen
//   that stores on leaving stored the emptied value.
// - A read-only box takes no text from an input method; keys and paste it
//   refuses itself.
// The boxes are line edits, the text fields of editable combos and spin
// boxes, and the editors of grid cells.
// Installed once on the application (by AcceptFullWidthNumbersEverywhere,
// which every program's main runs); a second call does nothing.
void GuardTypingEverywhere(QCoreApplication* app);

// A key that puts text into a box or takes it out (a key that leaves the
// box or moves in it does not).
bool KeyTypesText(const QKeyEvent& key);

}  // namespace divez
