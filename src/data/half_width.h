#pragma once

// The one place where text typed with a Japanese input method becomes the
// plain characters the program reads: in hiragana mode the input method
// gives full-width digits and separators (２０２６／１２／０１, １７：３０,
// ０３－１２３４, the ideographic space) that no number reader accepts.

#include <QString>

namespace divez {

// Full-width digits, letters, colon and the other full-width ASCII forms
// become their half-width forms (１７：３０ -> 17:30), the ideographic
// space a plain blank.
QString ToHalfWidth(const QString& text);

// For a box that holds a number, a date, a time, a postal code or a
// telephone number: ToHalfWidth, and the marks an input method gives for the
// minus key (ー, −, ‐) become '-', its comma and full stop (、。) ',' and
// '.'. Text with no such character comes back unchanged.
QString ToHalfWidthNumber(const QString& text);

}  // namespace divez
