#include "core/transfer/ftp_transfer.h"

#include "data/file_writer.h"
#include "data/paths.h"
#include "data/program_log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace divez {

namespace {

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FtpWaitWatch& WaitWatch()
{
    static FtpWaitWatch watch;
    return watch;
}

// One command's wait: since when its bytes last moved, and whether the
// user stopped it.
struct CommandWait {
    QElapsedTimer still;
    curl_off_t moved = -1;
    bool stopped = false;
};

// Lets the window repaint and the log fill while a command waits, and lets
// the watch show the wait and stop it; user input other than the watch's
// own stays queued so no second transfer starts inside this one.
int KeepWindowAlive(void* data, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto* wait = static_cast<CommandWait*>(data);
    if (downloaded + uploaded != wait->moved) {
        wait->moved = downloaded + uploaded;
        wait->still.restart();
    }
    if (const FtpWaitWatch& watch = WaitWatch()) {
        if (!watch(wait->still.elapsed())) {
            wait->stopped = true;
            return 1;
        }
        return 0;
    }
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return 0;
}

size_t AppendReceived(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* target)
{
    // A refused write ends the transfer; the writer keeps the cause.
    return static_cast<FileWriter*>(target)->Write(data, static_cast<qsizetype>(size * count)) ? size * count : 0;
}

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* source)
{
    const qint64 read = static_cast<QFile*>(source)->read(buffer, static_cast<qint64>(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(read);
}

// What the server said to which command: a refusal's reason is the
// server's reply, which the transfer library's own text leaves out.
// The last refusal counts: one the library gets round (a refused EPSV, which
// it follows with PASV) comes before the one that ends the command.
struct FtpExchange {
    QByteArray lastCommand;     // its verb only ("LIST", "STOR"…): never a password
    QByteArray refusedCommand;  // the verb of the last command refused
    QByteArray refusal;         // the server's reply line to it ("550 Not enough privileges.")
};

int ListenToServer(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* exchange = static_cast<FtpExchange*>(user);
    const QByteArray text(data, static_cast<qsizetype>(size));
    if (type == CURLINFO_HEADER_OUT) {
        exchange->lastCommand = text.trimmed().split(' ').value(0).toUpper();
    } else if (type == CURLINFO_HEADER_IN) {
        for (const QByteArray& line : text.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.size() >= 3 && (l.at(0) == '4' || l.at(0) == '5') && std::isdigit(uchar(l.at(1))) &&
                std::isdigit(uchar(l.at(2)))) {
                exchange->refusal = l;
                exchange->refusedCommand = exchange->lastCommand;
                break;
            }
        }
    }
    return 0;
}

// A server's reply line as it may stand in a message: printable, one line,
// not endless.
QString ServerWords(const QByteArray& reply)
{
    QString text = QString::fromUtf8(reply).simplified();
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    if (text.size() > 200)
        text = text.left(200) + QStringLiteral("…");
    return text;
}

QString EncodeSegments(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString& part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(QLatin1Char('/'));
}

// The cause of a failed command in the user's words. The transfer
// library's own text is English and names internals; the user reads this
// one, in the message and in the transfer log alike (the library's words go
// to the program log). `loggedIn` tells a handshake refused on a data
// connection, after the control connection's own TLS and the login worked,
// from one refused at the start.
QString CauseOf(CURLcode code, bool loggedIn)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("FTPアドレスに誤りがあります。");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("FTPサーバーが見つかりませんでした。アドレスを確認してください。");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("FTPサーバーに接続できませんでした。アドレスとポート番号を確認してください。");
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return QStringLiteral("FTPサーバーから決められた時間内に応答がありませんでした（時間切れ）。");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("FTPサーバーにログインできませんでした。ユーザー名とパスワードを確認してください。");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("FTPサーバーが暗号化通信（TLS）を受け付けなかったため、パスワードを送信しませんでした。");
    case CURLE_SSL_CONNECT_ERROR:
        if (loggedIn)
            return QStringLiteral("FTPサーバーにはログインできましたが、ファイルや一覧を受け渡す接続の暗号化通信（TLS）を"
                                  "サーバーが途中で切りました。サーバーのデータ接続のTLS設定（TLSセッションの再利用の要求など）"
                                  "を確認してください。");
        return QStringLiteral("FTPサーバーとの暗号化通信（TLS）を始められませんでした。サーバーのTLSの設定を確認してください。");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("FTPサーバーとの暗号化通信（TLS）を始められませんでした。サーバーの証明書を確認できません。");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("FTPサーバーのディレクトリに入れませんでした。ディレクトリの設定を確認してください。");
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return QStringLiteral("FTPサーバーにファイルが見つかりませんでした。");
    case CURLE_UPLOAD_FAILED:
        return QStringLiteral("FTPサーバーがファイルの受け取りを拒否しました。");
    case CURLE_WRITE_ERROR:
        return QStringLiteral("受信したファイルを書き込めませんでした。");
    case CURLE_READ_ERROR:
        return QStringLiteral("送信するファイルを読み込めませんでした。");
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("FTPサーバーとの通信が途中で切れました。");
    default:
        return QStringLiteral("FTPサーバーとの通信に失敗しました。");
    }
}

}  // namespace

void SetFtpWaitWatch(FtpWaitWatch watch) { WaitWatch() = std::move(watch); }

QString FtpStoppedText() { return QStringLiteral("FTPの転送を中止しました。"); }

QString FtpStateText(int state)
{
    switch (state) {
    case 0: return QStringLiteral("状態についての報告はありません｡");
    case 1: return QStringLiteral("指定されたホスト コンピュータの IP アドレスを調べています。");
    case 2: return QStringLiteral("指定されたホスト コンピュータの IP アドレスを見つけました。");
    case 3: return QStringLiteral("ホスト コンピュータとの接続処理を行っています｡");
    case 4: return QStringLiteral("ホスト コンピュータと正常に接続しました｡");
    case 5: return QStringLiteral("ホスト コンピュータに要求を送信しています｡");
    case 6: return QStringLiteral("要求を正常に送信しました｡");
    case 7: return QStringLiteral("ホスト コンピュータからの応答を受信しています｡");
    case 8: return QStringLiteral("ホスト コンピュータからの応答を正常に受信しました｡");
    case 9: return QStringLiteral("ホスト コンピュータとの接続を解除しています｡");
    case 10: return QStringLiteral("ホスト コンピュータとの接続を正常に解除しました｡");
    case 11: return QStringLiteral("ホスト コンピュータとの通信中にエラーが発生しました｡");
    case 12: return QStringLiteral("要求処理が完了し､すべてのデータが受信されました｡");
    default: return {};
    }
}

Result<QString> PrepareWorkFolder()
{
    const QString folder = UserFolder() + QStringLiteral("/temp");
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        return Result<QString>::Fail(QStringLiteral("作業フォルダ「%1」を作成できませんでした。").arg(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return Result<QString>::Ok(folder);
}

Result<QString> WorkFilePath(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return Result<QString>::Fail(QStringLiteral("ファイル名「%1」は使用できません。").arg(name));
    const Result<QString> folder = PrepareWorkFolder();
    if (!folder)
        return folder;
    return Result<QString>::Ok(folder.value + QLatin1Char('/') + name);
}

struct FtpTransfer::Session {
    CURL* handle = nullptr;
    ~Session()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }
};

FtpTransfer::FtpTransfer(FtpSettings settings) : settings_(std::move(settings)) { InitCurlOnce(); }

FtpTransfer::~FtpTransfer() = default;

void FtpTransfer::Report(int state, const QString& response)
{
    if (handler_)
        handler_(state, response);
}

QString FtpTransfer::UrlOf(const QString& name) const
{
    QString base = settings_.url;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString url = base + QLatin1Char('/');
    QString dir = settings_.dir;
    if (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    if (!dir.isEmpty())
        url += EncodeSegments(dir) + QLatin1Char('/');
    return url + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString FtpTransfer::SiteAddress() const
{
    return settings_.url + QLatin1Char('/') + settings_.dir;
}

Result<> FtpTransfer::Perform(const QString& url, const std::function<void(void*)>& configure, QString* received)
{
    if (!session_) {
        session_ = std::make_unique<Session>();
        session_->handle = curl_easy_init();
        if (!session_->handle) {
            session_.reset();
            Report(kFtpError, QStringLiteral("通信の準備ができませんでした。"));
            return Result<>::Fail(QStringLiteral("FTP通信の準備ができませんでした。"));
        }
        Report(kFtpResolving);
        Report(kFtpConnecting);
    }
    CURL* curl = session_->handle;
    curl_easy_reset(curl);
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray user = settings_.user.toUtf8();
    const QByteArray password = settings_.password.toUtf8();
    const QByteArray caFile = qgetenv("DIVEZ_CA_FILE");
    QByteArray body;
    char detail[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(curl, CURLOPT_DEFAULT_PROTOCOL, "ftp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds_));
    curl_easy_setopt(curl, CURLOPT_FTP_RESPONSE_TIMEOUT, static_cast<long>(timeoutSeconds_));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeoutSeconds_));
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    CommandWait wait;
    wait.still.start();
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &KeepWindowAlive);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &wait);
    if (!settings_.user.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    if (!settings_.password.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendReceived);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    FtpExchange exchange;
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &ListenToServer);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    configure(curl);
    listingRefused_ = false;

    Report(kFtpRequesting);
    const CURLcode code = curl_easy_perform(curl);
    // The session's handle outlives this wait (its closing may still call).
    static CommandWait afterwards;
    afterwards.still.start();
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &afterwards);
    if (const FtpWaitWatch& watch = WaitWatch())
        watch(-1);
    if (code == CURLE_ABORTED_BY_CALLBACK && wait.stopped) {
        LogFailure(QStringLiteral("FTP通信"), QStringLiteral("stopped by the user: ") + QUrl(url).toString(QUrl::RemoveUserInfo));
        Report(kFtpError, FtpStoppedText());
        session_.reset();
        return Result<>::Fail(FtpStoppedText());
    }
    if (code != CURLE_OK) {
        long reply = 0;
        if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply) != CURLE_OK)
            reply = 0;
        // Past "234" (the answer to AUTH TLS) the control connection's own
        // handshake has been made: the server has answered inside it since.
        // The transfer library calls a refused list command a file it could
        // not fetch; it is the server refusing to list the folder, and the
        // server's own words say why.
        listingRefused_ = (exchange.refusedCommand == "LIST" || exchange.refusedCommand == "NLST") &&
                          (code == CURLE_FTP_COULDNT_RETR_FILE || code == CURLE_REMOTE_FILE_NOT_FOUND ||
                           code == CURLE_REMOTE_ACCESS_DENIED);
        QString cause;
        if (listingRefused_) {
            cause = QStringLiteral("FTPサーバーがディレクトリの一覧を拒否しました。（サーバーの応答：%1）")
                        .arg(ServerWords(exchange.refusal));
        } else {
            cause = CauseOf(code, reply != 0 && reply != 234);
            // The server's reply number helps whoever runs the server; it is
            // the only part of the reply shown, the rest being English.
            if (reply >= 400)
                cause += QStringLiteral("（サーバーの応答 %1）").arg(reply);
        }
        LogFailure(QStringLiteral("FTP通信"),
                   QStringLiteral("%1: %2 (%3; last reply %4) %5")
                       .arg(QString::fromUtf8(curl_easy_strerror(code)), QString::fromUtf8(detail), cause)
                       .arg(reply)
                       .arg(QUrl(url).toString(QUrl::RemoveUserInfo)));
        Report(kFtpError, cause);
        // A failed session is not reused: the next command connects anew.
        session_.reset();
        return Result<>::Fail(cause);
    }
    Report(kFtpConnected);
    Report(kFtpRequestSent);
    Report(kFtpResponseReceived);
    const QString text = QString::fromUtf8(body);
    Report(kFtpCompleted, text);
    if (received)
        *received = text;
    return Result<>::Ok();
}

Result<QString> FtpTransfer::Listing(QString* refusal)
{
    QString text;
    const Result<> done = Perform(UrlOf(QString()), [](void*) {}, &text);
    if (!done && refusal && listingRefused_) {
        *refusal = done.error;
        return Result<QString>::Ok(QString());
    }
    if (!done)
        return Result<QString>::FailFrom(done);
    return Result<QString>::Ok(text);
}

Result<QStringList> FtpTransfer::Names()
{
    QString text;
    const Result<> done = Perform(
        UrlOf(QString()), [](void* curl) { curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_DIRLISTONLY, 1L); },
        &text);
    if (!done)
        return Result<QStringList>::FailFrom(done);
    QStringList names;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int slash = line.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            line = line.mid(slash + 1);
        if (!line.isEmpty() && line != QLatin1String(".") && line != QLatin1String(".."))
            names << line;
    }
    return Result<QStringList>::Ok(names);
}

Result<> FtpTransfer::Download(const QString& remoteName, const QString& localPath)
{
    const QString notWritten = QStringLiteral("ファイル「%1」を書き込めませんでした。\n").arg(localPath);
    FileWriter file(localPath, QStringLiteral("FTPダウンロード"));
    if (const Result<> opened = file.Open(); !opened)
        return Result<>::Fail(notWritten + opened.error);
    const Result<> done = Perform(UrlOf(remoteName), [&file](void* curl) {
        curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_WRITEFUNCTION, &WriteToFile);
        curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_WRITEDATA, &file);
    }, nullptr);
    if (!file.Failure())
        return Result<>::Fail(notWritten + file.Failure().error);
    if (!done)
        return done;
    if (const Result<> committed = file.Commit(); !committed)
        return Result<>::Fail(notWritten + committed.error);
    return Result<>::Ok();
}

Result<> FtpTransfer::Upload(const QString& localPath, const QString& remoteName)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return Result<>::Fail(QStringLiteral("ファイル「%1」を読み込めませんでした。").arg(localPath));
    const curl_off_t size = file.size();
    return Perform(UrlOf(remoteName), [&file, size](void* curl) {
        curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_READFUNCTION, &ReadFromFile);
        curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_READDATA, &file);
        curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_INFILESIZE_LARGE, size);
    }, nullptr);
}

void FtpTransfer::Close()
{
    if (!session_)
        return;
    Report(kFtpClosing);
    session_.reset();  // the cleanup says QUIT on a live connection
    Report(kFtpClosed);
}

}  // namespace divez
