#pragma once

#include <functional>

class QCoreApplication;
class QKeyEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace divez {

// Rules every text box of the programs keeps, on whatever screen, so that no
// box shows or stores a text the user did not type:
// - An input-method composition belongs to the box it was composed in.
//   Whatever ends it (a click anywhere else, another row, a chart's bar,
//   Tab, Enter, a command key, the window closing, the focus moving on)
//   puts its text into that box first, where the box's own check judges it
//   for the row the box was opened for. Only then does what ended it act.
// - A composition the input method cancels (its Escape: the preedit goes
//   away and nothing is committed) leaves the box as it was before the
//   composition began. A composition begun over a selection removes the
//   selected text at once; without this the box stood empty, and a screen
//   that stores on leaving stored the emptied value.
// - The input method hands an ended composition in once more after the
//   focus has moved (ibus commits what it held as the box loses the focus,
//   to whichever widget has the focus by then). That repeat, and the text
//   of a cancelled composition handed in later, is taken by nobody,
//   wherever it arrives, until the user types or composes again.
// - A read-only box takes no text from an input method; keys and paste it
//   refuses itself.
// The boxes are line edits, the text fields of editable combos and spin
// boxes, and the editors of grid cells.
// Installed once on the application (by AcceptFullWidthNumbersEverywhere,
// which every program's main runs, or by the first call below); a second
// call does nothing.
void GuardTypingEverywhere(QCoreApplication* app);

// A key that puts text into a box or takes it out (a key that leaves the
// box or moves in it does not).
bool KeyTypesText(const QKeyEvent& key);

// Ends the composition open in `box` as leaving the box does: its text goes
// into the box now, typed as the input method's commit would type it, and
// a later repeat of it is taken by nobody. Nothing happens when no
// composition is open. A grid about to read its editor, a picker about to
// leave its row and a screen about to close call this before they read
// what was typed.
void EndComposition(QLineEdit* box);

// The same for a composition open in any box within `area` (a window that
// closes, with every box on it).
void EndCompositionsWithin(QWidget* area);

// For a box whose owner keeps its own typing state (a name picker that
// notes a row as typed into): `began` runs as a composition begins in it,
// `cancelled` once a cancelled composition has given the box its text back,
// so the owner can forget what the composition's first change made it
// note. Replaces hooks given before; they go with `box` or with `owner`,
// whichever goes first.
void FollowCompositions(QLineEdit* box, QObject* owner, std::function<void()> began,
                        std::function<void()> cancelled);

}  // namespace divez
