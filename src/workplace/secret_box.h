#pragma once

// Sealing of the passwords that must be given back to a server (mail
// accounts, FTP): XSalsa20-Poly1305 (libsodium secretbox) under a random key
// of the current user, kept in UserFolder()/secret.key (0600) and created on
// first use. No key is built into the program. Anyone who can read the key
// file can open the passwords; the point is that a copied settings file
// alone does not give them away.

#include "data/result.h"

#include <QString>

namespace divez {

// The stored form after Seal, the clear text after Open; a Japanese message
// on failure.
using SecretResult = Result<QString>;

class SecretBox {
public:
    // The box of the current user (UserFolder()/secret.key).
    SecretBox();
    // A box with its key in the given file (tools and tests).
    explicit SecretBox(const QString& keyPath);

    QString KeyPath() const { return keyPath_; }

    // The stored form: base64 of nonce + ciphertext. An empty clear text is
    // stored as an empty text, so an unset password stays unset.
    SecretResult Seal(const QString& clear) const;
    // The clear text of a stored form. A value that was not sealed with this
    // user's key, or was changed, gives an error, never a wrong text.
    SecretResult Open(const QString& stored) const;

private:
    QString keyPath_;
};

// Shortcuts on the current user's box.
SecretResult SealSecret(const QString& clear);
SecretResult OpenSecret(const QString& stored);

}  // namespace divez
