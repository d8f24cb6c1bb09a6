#include "core/mail/mail_transport.h"

#include "data/program_log.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QRegularExpression>

#include <cctype>
#include <mutex>

#ifndef _WIN32
#include <sys/socket.h>
#endif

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

// What the server said last and to which command: the reason of a refusal
// is the server's reply, which libcurl's own error text leaves out.
struct Conversation {
    QByteArray lastCommand;  // its verb only ("RCPT", "MAIL", "AUTH"…): never a password
    QByteArray lastReply;    // the whole last reply line from the server
    // The first refusal (a reply from 400 on, or POP3's -ERR) and the verb
    // it answered: what follows it (QUIT, "221 Bye") is no reason.
    QByteArray refusedCommand;
    QByteArray refusal;
    // An SMTP server opens with a numbered greeting ("220 …"). Anything
    // else first (an IMAP or POP3 greeting) is another kind of server, and
    // waiting for it to speak SMTP would only run into the time limit.
    bool smtp = false;
    bool foreignGreeting = false;
    // The sender's watch over the message and how much of it is handed over.
    const SendWatch* watch = nullptr;
    const Upload* upload = nullptr;
    // A POP3 exchange's caller, asked whether to break off.
    const BreakOffAsked* breakOff = nullptr;
    bool brokenOff = false;
};

bool IsNumberedReply(const QByteArray& line)
{
    return line.size() >= 3 && std::isdigit(uchar(line.at(0))) && std::isdigit(uchar(line.at(1))) &&
           std::isdigit(uchar(line.at(2))) && (line.size() == 3 || line.at(3) == ' ' || line.at(3) == '-');
}

int Listen(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* talk = static_cast<Conversation*>(user);
    const QByteArray text(data, qsizetype(size));
    if (type == CURLINFO_HEADER_OUT) {
        talk->lastCommand = text.trimmed().split(' ').value(0).toUpper();
    } else if (type == CURLINFO_HEADER_IN) {
        // A reply of several lines ends with "code text"; keep the last.
        for (const QByteArray& line : text.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.isEmpty())
                continue;
            if (talk->smtp && talk->lastReply.isEmpty() && !IsNumberedReply(l))
                talk->foreignGreeting = true;
            talk->lastReply = l;
            if (talk->refusal.isEmpty() && (l.startsWith('4') || l.startsWith('5') || l.startsWith("-ERR"))) {
                talk->refusal = l;
                talk->refusedCommand = talk->lastCommand;
            }
        }
    }
    return 0;
}

// Ends the exchange as soon as the server turned out to be no SMTP server,
// when the sender asks to break off a message not yet handed over whole, or
// when the caller of a POP3 exchange asks to break it off (nothing is sent
// there, so nothing is lost).
int WatchExchange(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* talk = static_cast<Conversation*>(user);
    if (talk->foreignGreeting)
        return 1;
    if (talk->breakOff && *talk->breakOff && (*talk->breakOff)()) {
        talk->brokenOff = true;
        return 1;
    }
    if (talk->watch && *talk->watch && talk->upload) {
        const qint64 total = talk->upload->data.size();
        const qint64 sent = talk->upload->offset;
        if (!(*talk->watch)(sent, total) && sent < total) {
            talk->brokenOff = true;
            return 1;
        }
    }
    return 0;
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
    Conversation& talk() { return talk_; }
    curl_slist*& recipients() { return recipients_; }

    // After a failed exchange the connection is given up for good: libcurl
    // would otherwise say QUIT on it at the cleanup and wait the whole answer
    // limit once more for a server that has just not answered.
    void Abandon()
    {
#ifndef _WIN32
        curl_socket_t socket = CURL_SOCKET_BAD;
        if (handle_ && curl_easy_getinfo(handle_, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
            socket != CURL_SOCKET_BAD)
            ::shutdown(socket, SHUT_RDWR);
#endif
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
    Conversation talk_;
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
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, Listen);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &easy.talk());
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    easy.talk().smtp = qstrcmp(plainScheme, "smtp") == 0;
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, WatchExchange);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &easy.talk());
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(server.timeoutSeconds));
    // Each wait for a reply to a command, the answer to a whole message
    // among them, ends at the limit.
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(server.timeoutSeconds));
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

// The server's reason in a reply line ("550 5.1.1 <a@b>: User unknown"):
// the text after the reply code and an enhanced status code.
QString ServerReason(const QByteArray& reply)
{
    QString text = QString::fromUtf8(reply).trimmed();
    static const QRegularExpression lead(QStringLiteral("^\\d{3}[ -]?(\\d\\.\\d{1,3}\\.\\d{1,3}\\s*)?"));
    text.remove(lead);
    return text.trimmed();
}

QString CodeSuffix(long reply)
{
    return reply > 0 ? QStringLiteral("（コード %1）").arg(reply) : QString();
}

}  // namespace

// The one place a failure of the mail transport is worded: the cause in
// Japanese with what to do, the server's reply code as a short code, and
// libcurl's own words to the program log, never to the screen.
MailFailure DescribeMailFailure(const MailFailureFacts& f)
{
    const CURLcode code = CURLcode(f.curlCode);
    LogFailure(f.action, QString::fromUtf8(curl_easy_strerror(code)) + QStringLiteral(": ") + f.curlText +
                             (f.reply.isEmpty() ? QString() : QStringLiteral(" / server: ") + QString::fromUtf8(f.reply)));
    const QString server = QStringLiteral("「%1」（ポート %2）").arg(f.host).arg(f.port);
    const QString usualPorts =
        QStringLiteral("メールの送信には通常、ポート 587（STARTTLS）、465（SSL）、25 のいずれかを使います。");
    if (f.foreignGreeting)
        return {SendFailure::CannotConnect,
                server + QStringLiteral("はメール送信(SMTP)のサーバーではありません（別の種類のサーバーが応答しました）。"
                                        "メールサーバーの設定のポート番号を確かめてください。") +
                    usualPorts};
    if (f.handedOver)
        return {SendFailure::AnswerMissing,
                QStringLiteral("メールサーバー") + server +
                    (code == CURLE_OPERATION_TIMEDOUT
                         ? QStringLiteral("はこのメールを最後まで受け取りましたが、時間内に応答しませんでした。")
                         : QStringLiteral("はこのメールを最後まで受け取りましたが、応答の前に接続が切れました。")) +
                    QStringLiteral("このメールは届いている可能性があります（送信できたかどうか分かりません）。"
                                   "二重に届かないよう、このメールは自動ではもう一度送信しません。"
                                   "相手に届いたかを確かめてから、届いていないときだけ送信し直してください。")};
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return {SendFailure::LoginRefused,
                QStringLiteral("メールサーバーがログインを拒否しました。ユーザー名またはパスワードが認められません。"
                               "メールサーバーの設定のユーザー名とパスワードを確かめてください。") +
                    CodeSuffix(f.replyCode)};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return {SendFailure::CannotConnect,
                QStringLiteral("メールサーバー") + server +
                    QStringLiteral("の証明書を信頼できないため、接続を中止しました（パスワードは送っていません）。"
                                   "サーバーが自分で発行した証明書を使っているときは、その証明書（または発行元の証明書）を"
                                   "このコンピューターの信頼する証明書に加えてください。手順はヘルプの「メール」にあります。")};
    case CURLE_SSL_CONNECT_ERROR:
        return {SendFailure::CannotConnect,
                QStringLiteral("メールサーバー") + server +
                    QStringLiteral("と暗号化通信を始められませんでした。ポート番号（SSL は 465、STARTTLS は 587）を"
                                   "確かめてください。")};
    case CURLE_USE_SSL_FAILED:
        return {SendFailure::CannotConnect,
                QStringLiteral("サーバーが暗号化通信(STARTTLS)に対応していないため、パスワードを送信しませんでした。"
                               "ポート番号と、サーバーが暗号化通信に対応しているかを確かめてください。")};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return {SendFailure::CannotConnect, QStringLiteral("メールサーバー「%1」が見つかりません。"
                                                           "メールサーバーの設定のサーバー名を確かめてください。")
                                                .arg(f.host)};
    case CURLE_COULDNT_CONNECT:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return {SendFailure::CannotConnect,
                QStringLiteral("メールサーバーに接続できません。") + server +
                    QStringLiteral("が応答しません。サーバー名とポート番号、ネットワークの接続を確かめてください。")};
    case CURLE_OPERATION_TIMEDOUT:
        // Connected, but not a word: a port that waits for something else
        // (an SSL-only port, another kind of server) looks just like this.
        if (f.reply.isEmpty() && !f.pop)
            return {SendFailure::CannotConnect,
                    QStringLiteral("メールサーバー") + server +
                        QStringLiteral("に接続しましたが、時間内に応答がありませんでした。ポート番号が正しいかを"
                                       "確かめてください。") +
                        usualPorts + QStringLiteral("正しいときは、しばらくしてからもう一度送信してください。")};
        return {SendFailure::CannotConnect, QStringLiteral("メールサーバー") + server +
                                                QStringLiteral("が時間内に応答しませんでした。"
                                                               "しばらくしてからもう一度送信してください。")};
    default:
        break;
    }
    // A reply of the server's own refuses this message only.
    if (f.replyCode >= 400) {
        const QString reason = ServerReason(f.reply);
        const QString because =
            (reason.isEmpty() ? QString() : QStringLiteral("サーバーの理由：") + reason) + CodeSuffix(f.replyCode);
        if (f.command == "RCPT")
            return {SendFailure::MessageRefused,
                    QStringLiteral("宛先「%1」をサーバーが受け付けませんでした。").arg(f.recipient) + because};
        if (f.command == "MAIL")
            return {SendFailure::MessageRefused,
                    QStringLiteral("送信者のアドレスをサーバーが受け付けませんでした。") + because};
        return {SendFailure::MessageRefused, QStringLiteral("サーバーがこのメールを受け付けませんでした。") + because};
    }
    if (f.pop && f.reply.startsWith("-ERR")) {
        const QString reason = QString::fromUtf8(f.reply.mid(4)).trimmed();
        return {SendFailure::MessageRefused,
                QStringLiteral("受信メールサーバーがエラーを返しました。") +
                    (reason.isEmpty() ? QString() : QStringLiteral("サーバーの理由：") + reason)};
    }
    // No reply at all means the connection broke off.
    return {SendFailure::CannotConnect,
            QStringLiteral("メールサーバー") + server +
                QStringLiteral("との接続が途中で切れました。しばらくしてからもう一度送信してください。")};
}

namespace {

MailFailureFacts FactsOf(Easy& easy, CURLcode code, const MailServer& server, const QString& action)
{
    MailFailureFacts f;
    f.action = action;
    f.curlCode = int(code);
    f.curlText = QString::fromUtf8(easy.errors()[0] ? easy.errors() : curl_easy_strerror(code));
    f.replyCode = easy.Response();
    const Conversation& talk = easy.talk();
    f.reply = talk.refusal.isEmpty() ? talk.lastReply : talk.refusal;
    f.command = talk.refusal.isEmpty() ? talk.lastCommand : talk.refusedCommand;
    f.host = server.host;
    f.port = server.port;
    f.foreignGreeting = talk.foreignGreeting;
    return f;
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

SendOutcome SendMailMessage(const MailServer& server, const MailMessage& message, const SendWatch& watch)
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
    easy.talk().watch = &watch;
    easy.talk().upload = &upload;

    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK)
        return {};
    easy.Abandon();
    if (code == CURLE_ABORTED_BY_CALLBACK && easy.talk().brokenOff)
        return {SendFailure::BrokenOff, QStringLiteral("送信を中止したため、このメールは送信していません。")};
    MailFailureFacts facts = FactsOf(easy, code, server, QStringLiteral("メール送信"));
    facts.recipient = message.toAddress;
    // Every byte of the message left for the server and it refused nothing:
    // whether it delivers the message is not known here.
    curl_off_t uploaded = 0;
    curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    facts.handedOver = upload.offset == upload.data.size() && qint64(uploaded) >= upload.data.size() &&
                       easy.talk().refusal.isEmpty() && !easy.talk().foreignGreeting;
    const MailFailure failure = DescribeMailFailure(facts);
    return {failure.kind, failure.text};
}

namespace {

Result<QByteArray> PopRequest(Easy& easy, const MailServer& server, const QByteArray& command, bool wantsBody)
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
    easy.Abandon();
    if (code == CURLE_ABORTED_BY_CALLBACK && easy.talk().brokenOff)
        return Result<QByteArray>::Fail(QStringLiteral("受信メールサーバーとのやりとりを途中で中止しました。"));
    MailFailureFacts facts = FactsOf(easy, code, server, QStringLiteral("メール受信(POP3)"));
    facts.pop = true;
    return Result<QByteArray>::Fail(DescribeMailFailure(facts).text);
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

Result<> PopLogin(const MailServer& server, const BreakOffAsked& breakOff, bool* brokenOff)
{
    GlobalInitOnce();
    if (brokenOff)
        *brokenOff = false;
    Easy easy;
    if (!easy.get())
        return Result<>::Fail(QStringLiteral("通信の準備ができませんでした。"));
    SetUp(easy, server, "pop3", "pop3s");
    easy.talk().breakOff = &breakOff;
    const Result<QByteArray> r = PopRequest(easy, server, "STAT", false);
    if (!r) {
        if (brokenOff)
            *brokenOff = easy.talk().brokenOff;
        return Result<>::Fail(r.error);
    }
    return Result<>::Ok();
}

Result<QStringList> PopListSenders(const MailServer& server)
{
    GlobalInitOnce();
    Easy easy;
    if (!easy.get())
        return Result<QStringList>::Fail(QStringLiteral("通信の準備ができませんでした。"));
    SetUp(easy, server, "pop3", "pop3s");
    const Result<QByteArray> listing = PopRequest(easy, server, {}, true);  // LIST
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
        const Result<QByteArray> top = PopRequest(easy, server, "TOP " + QByteArray::number(number) + " 0", true);
        if (!top)
            return Result<QStringList>::FailFrom(top);
        const QString from = DecodeHeaderWords(HeaderValue(*top, "From"));
        const QString date = QString::fromLatin1(HeaderValue(*top, "Date"));
        senders.append(QStringLiteral("From: ") + from + QLatin1Char('\t') + date);
    }
    return Result<QStringList>::Ok(senders);
}

}  // namespace divez
