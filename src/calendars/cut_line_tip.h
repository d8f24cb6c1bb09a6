#pragma once

// The tooltip of a calendar cell whose lines are drawn cut short with "…"
// (a long nickname beside its times): the line under the pointer, whole.

#include <QString>

class QPoint;
class QStyleOptionViewItem;

namespace divez {

// The whole text of the cell's line at `pos` (in the view's viewport) when
// that line is wider than the cell draws it, otherwise an empty text.
// `option` is the cell's as the delegate draws it (its text, font, rect).
QString CutLineUnder(const QStyleOptionViewItem& option, const QPoint& pos);

// The cell's text as it is to be drawn: each line too wide for the cell
// that ends in a reservation's party ("120名様") is cut before the party, so
// that the count stays whole; the style cuts every other line at its end.
QString WithPartiesKeptWhole(const QStyleOptionViewItem& option);

}  // namespace divez
