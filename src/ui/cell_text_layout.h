#pragma once

// How the style lays out the text of a view's cell, for code that has to
// measure the lines exactly where the style draws them (a cell drawn from
// kept pictures, the tip that shows a line the cell cuts short).

#include <QFont>
#include <QTextOption>

class QStyleOptionViewItem;

namespace divez {

// The width the style gives a cell's text: the cell less a margin each side.
qreal CellTextWidth(const QStyleOptionViewItem& option);

// The font of the grids whose cells hold a line per shift (the month
// calendar, the weekday table): MS UI Gothic 9 pt, or where it is not
// installed its likeness IPAPGothic. One family that holds Latin letters,
// digits, kana and kanji alike: with a Latin font first, a line's digits and
// blanks would be drawn in the Latin font beside a kanji name but in the
// Japanese one beside a kana name (the font is chosen by the script of the
// text around them), so the lines of one busy cell would not look alike.
QFont ShiftCellFont();

// The option the style lays out a cell's text with: each line its own,
// never wrapped, in the cell's direction.
QTextOption CellLineOption(const QStyleOptionViewItem& option);

}  // namespace divez
