#pragma once

#include <QtGlobal>

namespace divez {

// Every write on a server takes this advisory lock of its database for the
// length of its transaction, as a write on a file takes the file's: one
// writer at a time, so a read followed by a write in one transaction sees
// what it changes, as on the file, and new keys (highest + 1) never collide.
// Whoever holds it may have written rows nobody else sees yet.
inline constexpr qint64 kWriterLockKey = 0x64697665;  // "dive"

}  // namespace divez
