/*
 * Turns a text into a base64 string and back with libsodium's authenticated secret-key cipher,
 * under a key read from a file. Seal and Open pass empty text straight through; otherwise both go
 * by LoadKey, which readies the library, creates the key file if absent, reads it and narrows its
 * permissions. A box holds just the path, so the key is read afresh for each call and wiped when
 * that call returns.
 */
#include "workplace/secret_box.h"

#include "data/paths.h"
#include "workplace/sodium_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr qsizetype kKeySize = crypto_secretbox_KEYBYTES;
constexpr qsizetype kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype kMacSize = crypto_secretbox_MACBYTES;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A key held in memory only as long as one seal or open takes.
class KeyBytes {
public:
    KeyBytes() : bytes_(kKeySize, '\0') {}
    ~KeyBytes() { sodium_memzero(bytes_.data(), size_t(bytes_.size())); }
    // A copied QByteArray would share its buffer, and data() in the destructor would then detach
    // and wipe a fresh duplicate instead of the key.
    KeyBytes(const KeyBytes&) = delete;
    KeyBytes& operator=(const KeyBytes&) = delete;
    unsigned char* data() { return reinterpret_cast<unsigned char*>(bytes_.data()); }
    const unsigned char* data() const
    {
        return reinterpret_cast<const unsigned char*>(bytes_.constData());
    }

private:
    QByteArray bytes_;
};

SecretResult Failure(const QString& message)
{
    return SecretResult::Fail(message);
}

bool ReadKey(const QString& path, KeyBytes& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Asks for one byte too many so that an overlong file shows up as 33 bytes and is refused, not
    // cut to 32.
    QByteArray bytes = file.read(kKeySize + 1);
    const bool ok = bytes.size() == kKeySize;
    if (ok)
        memcpy(key.data(), bytes.constData(), size_t(kKeySize));
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return ok;
}

// Makes a new key file without ever replacing one: the key is written whole
// into a private work file, which is then linked under the final name. If
// another program made the key first, the link fails and its key is used.
bool CreateKey(const QString& path)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    const QString work = path + u".new."_s + QString::number(::getpid());
    QFile file(work);
    // A leftover from an earlier process with the same id would make NewOnly fail.
    file.remove();
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // Narrowed while the file is still empty, before the key bytes go in.
    file.setPermissions(kPrivateFile);
    KeyBytes key;
    crypto_secretbox_keygen(key.data());
    const bool written =
        file.write(reinterpret_cast<const char*>(key.data()), kKeySize) == kKeySize && file.flush();
    // Runs before the link, so the key is sent to disk before the final name appears; flush() must
    // come first because fsync knows nothing of Qt's own buffer.
    if (written)
        ::fsync(file.handle());
    file.close();
    bool linked = false;
    if (written) {
        const QByteArray from = QFile::encodeName(work);
        const QByteArray to = QFile::encodeName(path);
        linked = ::link(from.constData(), to.constData()) == 0;
    }
    // Drops the work name only; after a successful link the data lives on under the final name.
    QFile::remove(work);
    return linked;
}

// The user's key; made on first use. A key file that exists but is damaged
// is never replaced: every password sealed with it would be lost.
bool LoadKey(const QString& path, KeyBytes& key, QString& error)
{
    if (!SodiumReady()) {
        error = u"暗号化ライブラリを初期化できません。"_s;
        return false;
    }
    // The result is ignored on purpose: a lost race also returns false, yet the other program's
    // key is there to read. A real failure surfaces in ReadKey.
    if (!QFileInfo::exists(path))
        CreateKey(path);
    if (!ReadKey(path, key)) {
        error = u"パスワード保護用の鍵ファイルを読み込めません。(%1)"_s.arg(path);
        return false;
    }
    // Masks out Qt's "User" bits (0x0700), which repeat the current user's access. Mode 0644 reads
    // as 0x6644, masked 0x6044, which differs from 0x6000 and is reset; 0600 matches.
    constexpr auto kModeBits = QFileDevice::Permissions::fromInt(0x7077);
    if ((QFile::permissions(path) & kModeBits) != kPrivateFile)
        QFile::setPermissions(path, kPrivateFile);
    return true;
}

}  // namespace

SecretBox::SecretBox() : keyPath_(UserFile(u"secret.key"_s)) {}

SecretBox::SecretBox(const QString& keyPath) : keyPath_(keyPath) {}

SecretResult SecretBox::Seal(const QString& clear) const
{
    if (clear.isEmpty())
        return SecretResult::Ok(QString());
    KeyBytes key;
    QString error;
    if (!LoadKey(keyPath_, key, error))
        return Failure(error);

    QByteArray message = clear.toUtf8();
    // Layout: 24-byte nonce, 16-byte MAC, ciphertext as long as the UTF-8 text. Five bytes of text
    // give 45, or 60 base64 characters.
    QByteArray sealed(kNonceSize + kMacSize + message.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // A fresh nonce per call, so sealing the same text twice gives different stored forms; Open
    // reads it back from the front.
    randombytes_buf(out, size_t(kNonceSize));
    crypto_secretbox_easy(out + kNonceSize, reinterpret_cast<const unsigned char*>(message.constData()),
                          (unsigned long long)message.size(), out, key.data());
    sodium_memzero(message.data(), size_t(message.size()));
    return SecretResult::Ok(QString::fromLatin1(sealed.toBase64()));
}

SecretResult SecretBox::Open(const QString& stored) const
{
    if (stored.isEmpty())
        return SecretResult::Ok(QString());
    // Without the abort option Qt would skip illegal characters and decode the rest.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(stored.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QString damaged = u"保存されているパスワードを復元できません。パスワードを入力し直してください。"_s;
    // Keeps the sizes computed below from going negative.
    if (!decoded || decoded.decoded.size() < kNonceSize + kMacSize)
        return Failure(damaged);
    KeyBytes key;
    QString error;
    if (!LoadKey(keyPath_, key, error))
        return Failure(error);

    const QByteArray& sealed = decoded.decoded;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    // Still counts the MAC: 45 stored bytes leave 21 here and 5 of clear text.
    const qsizetype cipherSize = sealed.size() - kNonceSize;
    QByteArray clear(cipherSize - kMacSize, '\0');
    // The MAC is checked first, so a wrong key and altered data both end here with the same
    // message.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()), in + kNonceSize,
                                   (unsigned long long)cipherSize, in, key.data()) != 0)
        return Failure(damaged);
    // fromUtf8 makes its own UTF-16 copy, so the wipe below leaves the result intact.
    SecretResult result = SecretResult::Ok(QString::fromUtf8(clear));
    sodium_memzero(clear.data(), size_t(clear.size()));
    return result;
}

SecretResult SealSecret(const QString& clear)
{
    return SecretBox().Seal(clear);
}

SecretResult OpenSecret(const QString& stored)
{
    return SecretBox().Open(stored);
}

}  // namespace divez
