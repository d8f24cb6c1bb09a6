#pragma once

#include <QByteArray>
#include <QString>

namespace divez {

// The length in bytes that a text takes in Shift-JIS (CP932), as the
// postcard and slip layouts reckon widths: ASCII and half-width katakana take
// one byte, every other character two (a character outside the Basic
// Multilingual Plane, stored as a surrogate pair, counts as one full-width
// character). Counted directly rather than through a codec, so the result
// never depends on which encodings the Qt build carries.
int AnsiByteLength(const QString& text);

// Text of bytes in Windows' Japanese code page (CP932): the tax tables,
// import files and mail texts are stored in it. Falls back to Shift_JIS, then
// the local 8-bit code, where the Qt build lacks the code page.
QString DecodeCp932(const QByteArray& bytes);

}  // namespace divez
