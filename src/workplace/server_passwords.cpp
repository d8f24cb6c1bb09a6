#include "workplace/server_passwords.h"

#include "data/program_log.h"

#include <QCryptographicHash>

namespace divez {
namespace {

const QByteArray kGroup = QByteArrayLiteral("ServerPasswords/");

}  // namespace

QByteArray ServerPasswordKey(const ServerAddress& address)
{
    // ServerUri leaves the password out and writes one text per workplace;
    // a digest keeps the key a plain INI key whatever the URI holds, and its
    // lower-case hex reads back the same under the store's case-blind lookup.
    const QByteArray digest =
        QCryptographicHash::hash(ServerUri(address).toUtf8(), QCryptographicHash::Sha256).toHex();
    return kGroup + digest;
}

bool SaveServerPassword(SettingsStore& store, const SecretBox& box, const ServerAddress& address,
                        const QString& password, QString* error)
{
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (password.isEmpty()) {
        if (!ForgetServerPassword(store, address))
            return fail(QStringLiteral("サーバーのパスワードの設定を保存できませんでした。"));
        return true;
    }
    // Sealed first: if that fails, nothing is written at all.
    const SecretResult sealed = box.Seal(password);
    if (!sealed.ok)
        return fail(sealed.error);
    if (!store.WriteText(ServerPasswordKey(address).constData(), sealed.value))
        return fail(QStringLiteral("サーバーのパスワードの設定を保存できませんでした。"));
    return true;
}

bool SaveServerPassword(const ServerAddress& address, const QString& password, QString* error)
{
    SettingsStore store;
    const SecretBox box;
    return SaveServerPassword(store, box, address, password, error);
}

bool ForgetServerPassword(SettingsStore& store, const ServerAddress& address)
{
    return store.RemoveKey(ServerPasswordKey(address).constData());
}

bool ForgetServerPassword(const ServerAddress& address)
{
    SettingsStore store;
    return ForgetServerPassword(store, address);
}

QString StoredServerPassword(const SettingsStore& store, const SecretBox& box,
                             const ServerAddress& address)
{
    const QString sealed = store.ReadText(ServerPasswordKey(address).constData(), QString());
    if (sealed.isEmpty())
        return {};
    const SecretResult opened = box.Open(sealed);
    if (!opened.ok) {
        // Said in the log only: the connect goes on as without a stored
        // password, and the server's refusal is what the user sees.
        LogFailure(QStringLiteral("サーバーのパスワードの読み出し"),
                   ServerUri(address) + QStringLiteral(": ") + opened.error);
        return {};
    }
    return opened.value;
}

QString StoredServerPassword(const ServerAddress& address)
{
    // The companions keep their own keys under their own names but share
    // the main program's store, where the passwords are.
    const SettingsStore store;
    const SecretBox box;
    return StoredServerPassword(store, box, address);
}

void InstallServerPasswordSource()
{
    SetServerPasswordSource([](const ServerAddress& address) { return StoredServerPassword(address); });
}

QString PasswordFreeWorkplaceName(const QString& pathOrUri, bool keep)
{
    if (!IsServerAddress(pathOrUri))
        return pathOrUri;
    const Result<ServerAddress> address = ParseServerAddress(pathOrUri);
    if (!address)
        return {};
    if (keep && !address->password.isEmpty())
        SaveServerPassword(*address, address->password);
    return ServerUri(*address);
}

}  // namespace divez
