/*
 * Converts between the URI text that names a PostgreSQL workplace and its separate parts, and
 * derives screen names from it. Parsing takes the authority and path first, then lets query
 * parameters override them, and checks port and database last. Writing goes the other way and
 * leaves the password out. The display names parse again from the text, so they need no stored
 * state; the one shared state is the installed password source, asked only when an address carries
 * no password.
 */
#include "data/server_address.h"

#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include <utility>

namespace divez {

namespace {

// Built on first use, so it can be set from any start-up code regardless of initialization order.
// Until a source is installed it is an empty function, which tests false.
ServerPasswordSource& PasswordSource()
{
    static ServerPasswordSource source;
    return source;
}

// Compared exactly: "Require" or an empty sslmode value is refused.
const QStringList& SslModes()
{
    static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),    QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

}  // namespace

bool IsServerAddress(const QString& text)
{
    const QString t = text.trimmed();
    return t.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive) ||
           t.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

Result<ServerAddress> ParseServerAddress(const QString& uri)
{
    using R = Result<ServerAddress>;
    if (!IsServerAddress(uri))
        return R::Fail(QStringLiteral("サーバーの指定は postgresql://ユーザー名@ホスト名:ポート/データベース名 の形で入力してください。"));
    // Strict mode refuses a badly encoded text instead of repairing it, so a wrong host or name is
    // not silently taken.
    const QUrl url(uri.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return R::Fail(QStringLiteral("サーバーの指定を読み取れません。postgresql://ユーザー名@ホスト名:ポート/データベース名 の形で入力してください。"));
    ServerAddress a;
    a.host = url.host(QUrl::FullyDecoded);
    a.user = url.userName(QUrl::FullyDecoded);
    a.password = url.password(QUrl::FullyDecoded);
    a.port = url.port(5432);
    a.database = url.path(QUrl::FullyDecoded);
    if (a.database.startsWith(QLatin1Char('/')))
        a.database.remove(0, 1);
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QStringLiteral("host"))
            a.host = value;
        else if (key == QStringLiteral("port")) {
            bool ok = false;
            const int port = value.toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                return R::Fail(QStringLiteral("ポート番号「%1」が正しくありません。1～65535 の数字を入力してください。").arg(value));
            a.port = port;
        } else if (key == QStringLiteral("dbname"))
            a.database = value;
        else if (key == QStringLiteral("user"))
            a.user = value;
        else if (key == QStringLiteral("password"))
            a.password = value;
        else if (key == QStringLiteral("sslmode")) {
            if (!SslModes().contains(value))
                return R::Fail(QStringLiteral("暗号化の指定「%1」が正しくありません。disable、require、verify-ca、verify-full のいずれかにしてください。").arg(value));
            a.sslMode = value;
        } else if (key == QStringLiteral("sslrootcert"))
            a.caFile = value;
    }
    // The port of the authority has not passed the check in the loop: db1:0 is refused here.
    if (a.port <= 0 || a.port > 65535)
        return R::Fail(QStringLiteral("ポート番号が正しくありません。1～65535 の数字を入力してください。"));
    // Checked only after the query, because dbname may supply what the path lacks.
    if (a.database.isEmpty())
        return R::Fail(QStringLiteral("データベース名がありません。postgresql://ユーザー名@ホスト名:ポート/データベース名 の形で入力してください。"));
    if (a.host.isEmpty())
        a.host = QStringLiteral("localhost");
    return R::Ok(std::move(a));
}

QString ServerUri(const ServerAddress& a)
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    if (!a.user.isEmpty())
        url.setUserName(a.user);
    // A socket folder cannot stand as a URL's host, so it goes into the query, and a port other
    // than 5432 goes with it.
    const bool socket = a.host.startsWith(QLatin1Char('/'));
    if (!socket)
        url.setHost(a.host);
    else
        url.setHost(QString());
    // The default port is left out, so db1:5432 and db1 give the same text.
    if (a.port != 5432 && !socket)
        url.setPort(a.port);
    url.setPath(QLatin1Char('/') + a.database);
    QUrlQuery query;
    if (socket) {
        query.addQueryItem(QStringLiteral("host"), a.host);
        if (a.port != 5432)
            query.addQueryItem(QStringLiteral("port"), QString::number(a.port));
    }
    if (!a.sslMode.isEmpty())
        query.addQueryItem(QStringLiteral("sslmode"), a.sslMode);
    if (!a.caFile.isEmpty())
        query.addQueryItem(QStringLiteral("sslrootcert"), a.caFile);
    if (!query.isEmpty())
        url.setQuery(query);
    QString text = url.toString(QUrl::FullyEncoded);
    // QUrl writes "postgresql:/db" when there is no authority at all.
    if (url.authority().isEmpty())
        text = QStringLiteral("postgresql://") + text.mid(QStringLiteral("postgresql:").size());
    return text;
}

QString WorkplaceDisplayName(const QString& pathOrUri)
{
    if (!IsServerAddress(pathOrUri))
        return pathOrUri;
    // A text that cannot be parsed is shown only as a general word, so a password inside it does
    // not reach the screen.
    const Result<ServerAddress> a = ParseServerAddress(pathOrUri);
    if (!a)
        return QStringLiteral("サーバー");
    const QString where = a->host.startsWith(QLatin1Char('/'))
                              ? QStringLiteral("このPC")
                              : (a->port == 5432 ? a->host : QStringLiteral("%1:%2").arg(a->host).arg(a->port));
    // Both places are filled in one call, so a "%2" inside the database name stays as it is. Port
    // 6000 gives "shop (サーバー db1:6000)", the default port "shop (サーバー db1)".
    return QStringLiteral("%1 (サーバー %2)").arg(a->database, where);
}

QString WorkplaceShortName(const QString& pathOrUri)
{
    if (!IsServerAddress(pathOrUri))
        return QFileInfo(pathOrUri).fileName();
    const Result<ServerAddress> a = ParseServerAddress(pathOrUri);
    if (!a)
        return QStringLiteral("サーバー");
    if (a->host.startsWith(QLatin1Char('/')))
        return a->database;
    return a->database + QLatin1Char('@') + a->host;
}

void SetServerPasswordSource(ServerPasswordSource source) { PasswordSource() = std::move(source); }

QString ServerPasswordFor(const ServerAddress& address)
{
    // A password carried by the address goes before the installed source; with neither, the result
    // is empty.
    if (!address.password.isEmpty())
        return address.password;
    return PasswordSource() ? PasswordSource()(address) : QString();
}

}  // namespace divez
