#pragma once

#include <QString>

namespace divez {

// The length in bytes that a text takes in Shift-JIS (CP932), as the
// postcard and slip layouts reckon widths: ASCII and half-width katakana take
// one byte, every other character two (a character outside the Basic
// Multilingual Plane, stored as a surrogate pair, counts as one full-width
// character). Counted directly rather than through a codec, so the result
// never depends on which encodings the Qt build carries.
int AnsiByteLength(const QString& text);

}  // namespace divez
