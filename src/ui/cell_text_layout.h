#pragma once

// How the style lays out the text of a view's cell, for code that has to
// measure the lines exactly where the style draws them (a cell drawn from
// kept pictures, the tip that shows a line the cell cuts short).

#include <QTextOption>

class QStyleOptionViewItem;

namespace divez {

// The width the style gives a cell's text: the cell less a margin each side.
qreal CellTextWidth(const QStyleOptionViewItem& option);

// The option the style lays out a cell's text with: each line its own,
// never wrapped, in the cell's direction.
QTextOption CellLineOption(const QStyleOptionViewItem& option);

}  // namespace divez
