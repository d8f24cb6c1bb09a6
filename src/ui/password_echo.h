#pragma once

class QLineEdit;

namespace divez {

// Hides a password as it is typed with one "*" a character, whatever the
// style's own mark (a dot in most styles).
void EchoPasswordAsAsterisks(QLineEdit* box);

}  // namespace divez
