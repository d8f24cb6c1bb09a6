#include "workplace/server_passwords.h"

#include "data/program_log.h"

#include <QCryptographicHash>
#include <QList>

#include <algorithm>
#include <cstring>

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

QByteArray CommandLineTextWithoutPassword(const QByteArray& argument)
{
    if (!IsServerAddress(QString::fromLocal8Bit(argument)))
        return argument;
    QByteArray text = argument;
    // The authority runs from the scheme's "//" to the path, query or fragment;
    // its user information ends at its last '@'.
    const qsizetype start = text.indexOf("://") + 3;
    qsizetype end = text.size();
    for (const char stop : {'/', '?', '#'}) {
        const qsizetype at = text.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    const qsizetype at = end > start ? text.lastIndexOf('@', end - 1) : -1;
    if (at >= start) {
        const qsizetype colon = text.indexOf(':', start);
        if (colon >= 0 && colon < at)
            text.remove(colon, at - colon);
    }
    const qsizetype query = text.indexOf('?');
    if (query >= 0) {
        qsizetype fragment = text.indexOf('#', query);
        if (fragment < 0)
            fragment = text.size();
        QList<QByteArray> parameters = text.mid(query + 1, fragment - query - 1).split('&');
        parameters.removeIf([](const QByteArray& p) { return p == "password" || p.startsWith("password="); });
        text = text.left(query) + (parameters.isEmpty() ? QByteArray() : "?" + parameters.join('&')) +
               text.mid(fragment);
    }
    // A form the cuts above do not know is not shown at all.
    if (const Result<ServerAddress> left = ParseServerAddress(QString::fromLocal8Bit(text));
        left && !left->password.isEmpty())
        return {};
    return text;
}

void HidePasswordsOnCommandLine(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray given(argv[i]);
        const QByteArray shown = CommandLineTextWithoutPassword(given);
        if (shown == given)
            continue;
        // The system reads the text where it lies: overwritten in place, the
        // rest of its room zeroed.
        std::memset(argv[i], 0, size_t(given.size()));
        std::memcpy(argv[i], shown.constData(), size_t(std::min(shown.size(), given.size())));
    }
}

}  // namespace divez
