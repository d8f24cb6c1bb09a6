#pragma once

// The administrator password, kept only as a salted slow hash (Argon2id
// through libsodium) under the key LoginPass. The main program and the
// time-card program check a typed password with the same routine.

#include "workplace/settings.h"

#include <QString>

namespace divez {

// The stored form of a password: a self-describing hash string that holds
// its own salt and cost. An empty password gives an empty text (no
// password). An empty text is also returned when hashing fails (out of
// memory), so callers check IsPasswordHash on a non-empty password.
QString HashPassword(const QString& password);

// True when the stored text is one of our hashes (not a legacy clear value).
bool IsPasswordHash(const QString& stored);

// Compares a typed password with a stored form. A stored form that is not
// a hash is a clear password left by an older version; it is compared as
// it stands (the caller should re-hash it, see VerifyAdminPassword).
bool PasswordMatches(const QString& stored, const QString& typed);

// On the settings store's LoginPass key:
bool HasAdminPassword(const SettingsStore& store);
// Stores the hash of `password`; an empty password removes the lock.
// False when the store could not be written or hashing failed.
bool SetAdminPassword(SettingsStore& store, const QString& password);
bool ClearAdminPassword(SettingsStore& store);
// True when `typed` is the administrator password. A clear value found in
// the store is accepted once and replaced by its hash on the spot.
bool VerifyAdminPassword(SettingsStore& store, const QString& typed);

}  // namespace divez
