#include "workplace/password.h"

#include "workplace/sodium_support.h"

#include <QByteArray>

#include <sodium.h>

namespace divez {
namespace {

// Interactive limits: a login waits well under a second, and a copied
// settings file still costs an attacker 64 MiB and a fraction of a second
// per guess.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

}  // namespace

QString HashPassword(const QString& password)
{
    if (password.isEmpty() || !SodiumReady())
        return QString();
    QByteArray clear = password.toUtf8();
    char hashed[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(hashed, clear.constData(), size_t(clear.size()), kOpsLimit,
                                     kMemLimit);
    sodium_memzero(clear.data(), size_t(clear.size()));
    if (rc != 0)
        return QString();
    return QString::fromLatin1(hashed);
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1StringView(crypto_pwhash_argon2id_STRPREFIX)) ||
           stored.startsWith(QLatin1StringView(crypto_pwhash_argon2i_STRPREFIX));
}

bool PasswordMatches(const QString& stored, const QString& typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    if (!IsPasswordHash(stored))
        return ConstantTimeEquals(stored.toUtf8(), typed.toUtf8());
    if (!SodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    QByteArray clear = typed.toUtf8();
    const bool ok =
        crypto_pwhash_str_verify(hash.constData(), clear.constData(), size_t(clear.size())) == 0;
    sodium_memzero(clear.data(), size_t(clear.size()));
    return ok;
}

bool HasAdminPassword(const SettingsStore& store)
{
    return !store.Read(keys::LoginPass).isEmpty();
}

bool SetAdminPassword(SettingsStore& store, const QString& password)
{
    if (password.isEmpty())
        return ClearAdminPassword(store);
    const QString hashed = HashPassword(password);
    if (hashed.isEmpty())
        return false;
    return store.Write(keys::LoginPass, hashed);
}

bool ClearAdminPassword(SettingsStore& store)
{
    return store.Write(keys::LoginPass, QString());
}

bool VerifyAdminPassword(SettingsStore& store, const QString& typed)
{
    const QString stored = store.Read(keys::LoginPass);
    if (!PasswordMatches(stored, typed))
        return false;
    // A clear password from an older settings file: replace it by its hash
    // now that we know it. A failed write still lets the user in.
    if (!stored.isEmpty() && !IsPasswordHash(stored))
        SetAdminPassword(store, typed);
    else if (IsPasswordHash(stored) &&
             crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), kOpsLimit, kMemLimit) != 0)
        SetAdminPassword(store, typed);
    return true;
}

}  // namespace divez
