#include "workplace/single_instance.h"

#include "data/program_log.h"
#include "data/server_address.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QByteArray kActivate = QByteArrayLiteral("activate");
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 2000;
constexpr int kLockTimeoutMs = 3000;
// A peer that neither finishes its message nor leaves is cut off.
constexpr int kPeerTimeoutMs = 3000;
// A local socket's whole path must fit the system's address (108 bytes with
// its end on Linux); past it no listener can be made at all.
constexpr qsizetype kSocketPathLimit = 100;

// Whether `folder` may hold the socket: a real folder (no link) of the
// user's own that lets nobody else in, so no other account can take a name
// in it first or talk to the listener. Empty when it may; else why not, in
// words for the log.
QString PrivateFolderTrouble(const QString& folder)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return u"フォルダー「%1」がありません（%2）"_s.arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        return u"「%1」はフォルダーではありません（リンクまたはファイルです）"_s.arg(folder);
    if (st.st_uid != ::getuid())
        return u"フォルダー「%1」は別のユーザー（UID %2）のものです"_s.arg(folder).arg(st.st_uid);
    if ((st.st_mode & 077) != 0)
        return u"フォルダー「%1」はほかのユーザーも使えるアクセス権（%2）です"_s.arg(folder).arg(
            QString::number(st.st_mode & 07777, 8));
    return {};
}

// Says in the log why the start does without the hand-over to a running
// instance (two windows may then open on one workplace).
void LogNoHandOver(const QString& why)
{
    LogFailure(u"二重起動の確認"_s,
               why + u"。このフォルダーは使わず、起動中のプログラムへの引き渡しなしで起動します。"_s);
}

// A folder of the user's own with a short path, for a runtime folder too
// deep to hold a socket (or none): made 0700 and used only while it is
// private (PrivateFolderTrouble). Empty, with the reason in the log, when
// another account made it first.
QString ShortPrivateFolder()
{
    const QString folder = u"/tmp/divez-"_s + QString::number(::getuid());
    (void)::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (const QString trouble = PrivateFolderTrouble(folder); !trouble.isEmpty()) {
        LogNoHandOver(trouble);
        return {};
    }
    return folder;
}

// The socket's address; false when the path does not fit one.
bool AddressOf(const QString& path, sockaddr_un& address)
{
    const QByteArray native = QFile::encodeName(path);
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || native.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return true;
}

int NewSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// Held while a start checks for a first instance and listens: a lock the
// system lets go of when the process ends, so none is ever left behind,
// and nothing is written to the disk for it.
class StartLock {
public:
    StartLock(const QString& path, int timeoutMs)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        const QDeadlineTimer deadline(timeoutMs);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            QThread::msleep(5);
        }
    }
    ~StartLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int fd_ = -1;
};

// One later start's connection to the first instance, heard until it has
// given the word, given anything else, left, or taken too long.
class PeerConnection : public QObject {
public:
    PeerConnection(int fd, QObject* parent, std::function<void()> heard)
        : QObject(parent), fd_(fd), heard_(std::move(heard)), readable_(fd, QSocketNotifier::Read)
    {
        QObject::connect(&readable_, &QSocketNotifier::activated, this, [this] { Read(); });
        QTimer::singleShot(kPeerTimeoutMs, this, [this] { Close(); });
        Read();
    }
    ~PeerConnection() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    void Read()
    {
        if (fd_ < 0)
            return;
        // No more than the one message can hold, plus one byte to notice
        // anything longer.
        char buffer[16];
        const qsizetype wanted = kActivate.size() + 1 - received_.size();
        const ssize_t got = ::recv(fd_, buffer, size_t(wanted), 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got <= 0)
            return Close();
        received_.append(buffer, got);
        if (!kActivate.startsWith(received_))
            return Close();
        if (received_ != kActivate)
            return;
        const std::function<void()> heard = heard_;
        Close();
        if (heard)
            heard();
    }
    void Close()
    {
        readable_.setEnabled(false);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        deleteLater();
    }

    int fd_;
    std::function<void()> heard_;
    QSocketNotifier readable_;
    QByteArray received_;
};

}  // namespace

QString SingleInstance::ServerName(const QString& program)
{
    // The runtime folder is the user's own (0700), so no other account can
    // take the name first or talk to the listener; the user id in the name
    // keeps users apart even where the folder falls back to a shared one.
    // A folder the user does not own, or one others may enter, is never
    // used: the short private folder stands in for it.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        folder = runtime;
    if (!folder.isEmpty()) {
        if (const QString trouble = PrivateFolderTrouble(folder); !trouble.isEmpty()) {
            LogNoHandOver(trouble);
            folder.clear();
        }
    }
    const QString wanted =
        folder.isEmpty() ? QString() : folder + u"/divez-"_s + program + u'-' + QString::number(::getuid());
    if (!wanted.isEmpty() && QFile::encodeName(wanted).size() < kSocketPathLimit)
        return wanted;
    // Too long for a socket (or no runtime folder to use): a short name in
    // a short folder of the user's, one name for each full one, so two
    // runtime folders stay apart.
    const QString shortFolder = ShortPrivateFolder();
    if (shortFolder.isEmpty())
        return {};
    if (wanted.isEmpty())
        return shortFolder + u"/divez-"_s + program + u'-' + QString::number(::getuid());
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha1).toHex().left(16));
    const QString named = shortFolder + u'/' + digest + u'-' + wanted.mid(folder.size() + 1);
    if (QFile::encodeName(named).size() < kSocketPathLimit)
        return named;
    return shortFolder + u'/' +
           QString::fromLatin1(QCryptographicHash::hash(wanted.toUtf8(), QCryptographicHash::Sha1).toHex().left(32));
}

QString SingleInstance::WorkplaceKey(const QString& pathOrUri)
{
    if (pathOrUri.isEmpty())
        return {};
    if (IsServerAddress(pathOrUri)) {
        const Result<ServerAddress> address = ParseServerAddress(pathOrUri);
        return address ? ServerUri(*address) : QString();
    }
    const QString canonical = QFileInfo(pathOrUri).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(pathOrUri).absoluteFilePath() : canonical;
}

SingleInstance::SingleInstance(const QString& program, QObject* parent)
    : QObject(parent), serverName_(ServerName(program))
{
    sockaddr_un address{};
    if (!AddressOf(serverName_, address))
        return;  // no socket can be made: run on alone
    // Two programs started at the same moment must not both decide they
    // are first (or both clear the other's fresh socket): the check and the
    // listen run under a lock. Without the lock we still go on, as before.
    const StartLock lock(serverName_ + u".lock"_s, kLockTimeoutMs);

    const auto* at = reinterpret_cast<const sockaddr*>(&address);
    int connectError = 0;
    const QDeadlineTimer connectDeadline(kConnectTimeoutMs);
    for (;;) {
        const int probe = NewSocket();
        if (probe < 0)
            return;
        if (::connect(probe, at, sizeof(address)) == 0) {
            peer_ = probe;
            secondary_ = true;
            return;
        }
        connectError = errno;
        ::close(probe);
        // A first instance whose queue of starts is full: asked again for
        // a moment, as a start waits for its answer.
        if ((connectError != EAGAIN && connectError != EINTR) || connectDeadline.hasExpired())
            break;
        QThread::msleep(10);
    }

    server_ = NewSocket();
    if (server_ < 0)
        return;
    bool listening = ::bind(server_, at, sizeof(address)) == 0;
    if (!listening && errno == EADDRINUSE && connectError == ECONNREFUSED) {
        // The socket file is there but nobody answers on it: left behind by
        // an instance that crashed. Only now is it safe to remove.
        ::unlink(address.sun_path);
        listening = ::bind(server_, at, sizeof(address)) == 0;
    }
    if (listening && ::listen(server_, 16) != 0) {
        ::unlink(address.sun_path);
        listening = false;
    }
    if (!listening) {
        // Neither first nor second (a hung first instance, a full disk):
        // run on alone, as a start whose search found nothing does.
        ::close(server_);
        server_ = -1;
        return;
    }
    ::chmod(address.sun_path, 0600);
    listening_ = std::make_unique<QSocketNotifier>(server_, QSocketNotifier::Read);
    connect(listening_.get(), &QSocketNotifier::activated, this, &SingleInstance::AcceptPeer);
}

SingleInstance::~SingleInstance()
{
    listening_.reset();
    if (server_ >= 0) {
        ::close(server_);
        // The name is free again for the next start.
        QFile::remove(serverName_);
    }
    if (peer_ >= 0)
        ::close(peer_);
}

void SingleInstance::SetActivationHandler(std::function<void()> handler)
{
    handler_ = std::move(handler);
}

bool SingleInstance::ActivateFirst()
{
    if (peer_ < 0)
        return false;
    qsizetype sent = 0;
    const QDeadlineTimer deadline(kWriteTimeoutMs);
    while (sent < kActivate.size()) {
        const ssize_t n = ::send(peer_, kActivate.constData() + sent, size_t(kActivate.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && !deadline.hasExpired()) {
            pollfd writable{peer_, POLLOUT, 0};
            ::poll(&writable, 1, int(qMax<qint64>(1, deadline.remainingTime())));
            continue;
        }
        break;
    }
    // The word stays for the first instance to read after this end has
    // hung up.
    ::close(peer_);
    peer_ = -1;
    return sent == kActivate.size();
}

void SingleInstance::AcceptPeer()
{
    for (;;) {
        const int socket = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        ListenTo(socket);
    }
}

void SingleInstance::ListenTo(int peer)
{
    new PeerConnection(peer, this, [this] {
        if (handler_)
            handler_();
    });
}

}  // namespace divez
