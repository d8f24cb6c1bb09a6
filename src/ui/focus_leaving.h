#pragma once

class QFocusEvent;

namespace divez {

// Whether a box's FocusOut is the focus moving on (to another control, the
// box's own list, a message box or another window), as opposed to the focus
// taken away with no widget to go to. The latter is what a box being
// destroyed with the rest of its window reports: by then the box and the
// screen behind it may be half gone, so a filter that acts on leaving (puts
// a placeholder back, checks a name) must let that one pass.
bool FocusMovedOn(const QFocusEvent* event);

}  // namespace divez
