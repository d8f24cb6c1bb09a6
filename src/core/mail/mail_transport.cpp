#include "core/mail/mail_transport.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QRegularExpression>

#include <mutex>

namespace divez {
namespace {

void GlobalInitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* up = static_cast<Upload*>(user);
    const qsizetype room = qsizetype(size * count);
    const qsizetype n = std::min(room, up->data.size() - up->offset);
    if (n > 0) {
        memcpy(buffer, up->data.constData() + up->offset, size_t(n));
        up->offset += n;
    }
    return size_t(n);
}

size_t CollectBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
    return size * count;
}

// One easy handle, cleaned up on every way out.
class Easy {
public:
    Easy() : handle_(curl_easy_init()) { errors_[0] = 0; }
    ~Easy()
    {
        if (handle_)
            curl_easy_cleanup(handle_);
        if (recipients_)
            curl_slist_free_all(recipients_);
    }
    Easy(const Easy&) = delete;
    Easy& operator=(const Easy&) = delete;

    CURL* get() const { return handle_; }
    char* errors() { return errors_; }
    curl_slist*& recipients() { return recipients_; }

    // The text of a failed perform: libcurl's own words and the server's.
    QString Describe(CURLcode code) const
    {
        QString text = QString::fromUtf8(errors_[0] ? errors_ : curl_easy_strerror(code));
        long response = 0;
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &response);
        if (response > 0 && !text.contains(QString::number(response)))
            text += QStringLiteral(" (応答 ") + QString::number(response) + QLatin1Char(')');
        return text;
    }
    long Response() const
    {
        long response = 0;
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &response);
        return response;
    }

private:
    CURL* handle_;
    curl_slist* recipients_ = nullptr;
    char errors_[CURL_ERROR_SIZE];
};

QString CaFileOf(const MailServer& server)
{
    if (!server.caFile.isEmpty())
        return server.caFile;
    return qEnvironmentVariable("DIVEZ_CA_FILE");
}

// The common options: URL, TLS policy, certificate checks, login, limits.
void SetUp(Easy& easy, const MailServer& server, const char* plainScheme, const char* tlsScheme)
{
    CURL* h = easy.get();
    const bool implicitTls = server.implicitTls;
    const QByteArray url = QByteArray(implicitTls ? tlsScheme : plainScheme) + "://" +
                           server.host.toUtf8() + ":" + QByteArray::number(server.port) + "/";
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, easy.errors());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(server.timeoutSeconds));
    // A server that stops answering counts as a dropped connection.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(server.timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!implicitTls)
        curl_easy_setopt(h, CURLOPT_USE_SSL, server.login ? long(CURLUSESSL_ALL) : long(CURLUSESSL_TRY));
    const QString ca = CaFileOf(server);
    if (!ca.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.toLocal8Bit().constData());
    if (server.login) {
        curl_easy_setopt(h, CURLOPT_USERNAME, server.user.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, server.password.toUtf8().constData());
    }
}

bool IsConnectionFailure(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return true;
    default:
        return false;
    }
}

QString ConnectionText(CURLcode code, const QString& detail)
{
    if (code == CURLE_USE_SSL_FAILED)
        return QStringLiteral("サーバーが暗号化通信(STARTTLS)に対応していないため、パスワードを送信しませんでした。(") +
               detail + QLatin1Char(')');
    if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR)
        return QStringLiteral("サーバーの証明書を確認できませんでした。(") + detail + QLatin1Char(')');
    return QStringLiteral("サーバーに接続できません。(") + detail + QLatin1Char(')');
}

int PortOf(const QString& text, int fallback)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : fallback;
}

}  // namespace

MailServer SmtpServerOf(const MailAccount& account)
{
    MailServer server;
    server.host = account.server.trimmed();
    server.port = PortOf(account.port, 587);
    server.implicitTls = server.port == 465;
    server.login = account.smtpAuth == 1;
    server.user = account.user;
    server.password = account.password;
    return server;
}

MailServer PopServerOf(const MailAccount& account)
{
    MailServer server = SmtpServerOf(account);
    server.port = server.implicitTls ? 995 : 110;
    server.login = true;
    return server;
}

SendOutcome SendMailMessage(const MailServer& server, const MailMessage& message)
{
    GlobalInitOnce();
    const Result<QByteArray> built = BuildMimeMessage(message);
    if (!built)
        return {SendFailure::MessageRefused, built.error};

    Easy easy;
    if (!easy.get())
        return {SendFailure::CannotConnect, QStringLiteral("通信の準備ができませんでした。")};
    SetUp(easy, server, "smtp", "smtps");
    CURL* h = easy.get();
    const QByteArray from = "<" + message.fromAddress.toUtf8() + ">";
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    const QByteArray to = "<" + message.toAddress.toUtf8() + ">";
    easy.recipients() = curl_slist_append(nullptr, to.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, easy.recipients());
    Upload upload{*built, 0};
    curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);

    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK)
        return {};
    const QString detail = easy.Describe(code);
    if (code == CURLE_LOGIN_DENIED)
        return {SendFailure::LoginRefused, QStringLiteral("ユーザー名またはパスワードが認められませんでした。(") + detail + QLatin1Char(')')};
    if (IsConnectionFailure(code))
        return {SendFailure::CannotConnect, ConnectionText(code, detail)};
    // The server refused with a reply of its own: this message only. No
    // reply at all means the connection broke off.
    if (easy.Response() >= 400)
        return {SendFailure::MessageRefused, detail};
    return {SendFailure::CannotConnect, QStringLiteral("サーバーとの接続が切れました。(") + detail + QLatin1Char(')')};
}

namespace {

Result<QByteArray> PopRequest(Easy& easy, const QByteArray& command, bool wantsBody)
{
    QByteArray body;
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, command.isEmpty() ? nullptr : command.constData());
    curl_easy_setopt(h, CURLOPT_NOBODY, wantsBody ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    easy.errors()[0] = 0;
    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK)
        return Result<QByteArray>::Ok(body);
    const QString detail = easy.Describe(code);
    if (code == CURLE_LOGIN_DENIED)
        return Result<QByteArray>::Fail(QStringLiteral("ユーザー名またはパスワードが認められませんでした。(") + detail + QLatin1Char(')'));
    if (IsConnectionFailure(code))
        return Result<QByteArray>::Fail(ConnectionText(code, detail));
    return Result<QByteArray>::Fail(QStringLiteral("受信メールサーバーがエラーを返しました。(") + detail + QLatin1Char(')'));
}

// The value of one header in a header block, unfolded.
QByteArray HeaderValue(const QByteArray& headers, const QByteArray& name)
{
    const QList<QByteArray> lines = headers.split('\n');
    QByteArray value;
    bool inside = false;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (inside) {
            if (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
                value += ' ' + line.trimmed();
                continue;
            }
            break;
        }
        if (line.size() > name.size() && line.at(name.size()) == ':' &&
            line.left(name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            value = line.mid(name.size() + 1).trimmed();
            inside = true;
        }
    }
    return value;
}

}  // namespace

Result<> PopLogin(const MailServer& server)
{
    GlobalInitOnce();
    Easy easy;
    if (!easy.get())
        return Result<>::Fail(QStringLiteral("通信の準備ができませんでした。"));
    SetUp(easy, server, "pop3", "pop3s");
    const Result<QByteArray> r = PopRequest(easy, "STAT", false);
    if (!r)
        return Result<>::Fail(r.error);
    return Result<>::Ok();
}

Result<QStringList> PopListSenders(const MailServer& server)
{
    GlobalInitOnce();
    Easy easy;
    if (!easy.get())
        return Result<QStringList>::Fail(QStringLiteral("通信の準備ができませんでした。"));
    SetUp(easy, server, "pop3", "pop3s");
    const Result<QByteArray> listing = PopRequest(easy, {}, true);  // LIST
    if (!listing)
        return Result<QStringList>::FailFrom(listing);
    QStringList senders;
    for (const QByteArray& raw : listing->split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        bool ok = false;
        const int number = line.split(' ').value(0).toInt(&ok);
        if (!ok || number <= 0)
            continue;
        const Result<QByteArray> top = PopRequest(easy, "TOP " + QByteArray::number(number) + " 0", true);
        if (!top)
            return Result<QStringList>::FailFrom(top);
        const QString from = DecodeHeaderWords(HeaderValue(*top, "From"));
        const QString date = QString::fromLatin1(HeaderValue(*top, "Date"));
        senders.append(QStringLiteral("From: ") + from + QLatin1Char('\t') + date);
    }
    return Result<QStringList>::Ok(senders);
}

}  // namespace divez
