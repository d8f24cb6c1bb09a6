#include "workplace/single_instance.h"

#include "data/server_address.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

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

// A folder of the user's own with a short path, for a runtime folder too
// deep to hold a socket: made 0700 and used only while it is a real folder
// (no link) that belongs to the user and lets nobody else in, so no other
// account can take a name in it first.
QString ShortPrivateFolder()
{
    const QString folder = u"/tmp/divez-"_s + QString::number(::getuid());
    const QByteArray name = QFile::encodeName(folder);
    (void)::mkdir(name.constData(), 0700);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder;
}

}  // namespace

QString SingleInstance::ServerName(const QString& program)
{
    // The runtime folder is the user's own (0700), so no other account can
    // take the name first or talk to the listener; the user id in the name
    // keeps users apart even where the folder falls back to a shared one.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    const QString wanted = folder + u"/divez-"_s + program + u'-' + QString::number(::getuid());
    if (QFile::encodeName(wanted).size() < kSocketPathLimit)
        return wanted;
    // Too long for a socket: a short name in a short folder of the user's,
    // one name for each full one, so two runtime folders stay apart.
    const QString shortFolder = ShortPrivateFolder();
    if (shortFolder.isEmpty())
        return wanted;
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
    // Two programs started at the same moment must not both decide they
    // are first (or both clear the other's fresh socket): the check and the
    // listen run under a lock. Without the lock we still go on, as before.
    QLockFile lock(serverName_ + u".lock"_s);
    lock.tryLock(kLockTimeoutMs);

    auto probe = std::make_unique<QLocalSocket>();
    probe->connectToServer(serverName_);
    if (probe->waitForConnected(kConnectTimeoutMs)) {
        peer_ = std::move(probe);
        return;
    }
    const QLocalSocket::LocalSocketError connectError = probe->error();
    probe.reset();

    server_ = std::make_unique<QLocalServer>();
    bool listening = server_->listen(serverName_);
    if (!listening && server_->serverError() == QAbstractSocket::AddressInUseError
        && connectError == QLocalSocket::ConnectionRefusedError) {
        // The socket file is there but nobody answers on it: left behind by
        // an instance that crashed. Only now is it safe to remove.
        QLocalServer::removeServer(serverName_);
        listening = server_->listen(serverName_);
    }
    if (!listening) {
        // Neither first nor second (a hung first instance, a full disk):
        // run on alone, as a start whose search found nothing does.
        server_.reset();
        return;
    }
    QFile::setPermissions(server_->fullServerName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::AcceptPeer);
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

void SingleInstance::SetActivationHandler(std::function<void()> handler)
{
    handler_ = std::move(handler);
}

bool SingleInstance::ActivateFirst()
{
    if (!peer_ || peer_->state() != QLocalSocket::ConnectedState)
        return false;
    if (peer_->write(kActivate) != kActivate.size())
        return false;
    bool sent = true;
    while (sent && peer_->bytesToWrite() > 0)
        sent = peer_->waitForBytesWritten(kWriteTimeoutMs);
    peer_->disconnectFromServer();
    if (peer_->state() != QLocalSocket::UnconnectedState)
        peer_->waitForDisconnected(kWriteTimeoutMs);
    return sent;
}

void SingleInstance::AcceptPeer()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kPeerTimeoutMs, socket, [socket] { socket->abort(); });
        auto received = std::make_shared<QByteArray>();
        auto readMessage = [this, socket, received] {
            // Read no more than the one message can hold, plus one byte to
            // notice anything longer.
            received->append(socket->read(kActivate.size() + 1 - received->size()));
            if (!kActivate.startsWith(*received)) {
                socket->abort();
                return;
            }
            if (*received != kActivate)
                return;
            socket->disconnectFromServer();
            if (handler_)
                handler_();
        };
        connect(socket, &QLocalSocket::readyRead, this, readMessage);
        if (socket->bytesAvailable() > 0)
            readMessage();
    }
}

}  // namespace divez
