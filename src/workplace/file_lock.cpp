#include "workplace/file_lock.h"

#include "data/server_address.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace divez {

WorkplaceFileLock::~WorkplaceFileLock()
{
    Release();
}

WorkplaceFileLock::WorkplaceFileLock(WorkplaceFileLock&& other) noexcept
    : fd_(other.fd_), mode_(other.mode_), path_(std::move(other.path_))
{
    other.fd_ = -1;
    other.mode_ = Mode::None;
}

WorkplaceFileLock& WorkplaceFileLock::operator=(WorkplaceFileLock&& other) noexcept
{
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        mode_ = other.mode_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
        other.mode_ = Mode::None;
    }
    return *this;
}

QString WorkplaceFileLock::LockPathFor(const QString& workplacePath)
{
    return workplacePath + QStringLiteral(".lock");
}

WorkplaceFileLock::Outcome WorkplaceFileLock::AcquireShared(const QString& workplacePath,
                                                            int waitMs)
{
    return Acquire(workplacePath, Mode::Shared, waitMs);
}

WorkplaceFileLock::Outcome WorkplaceFileLock::AcquireExclusive(const QString& workplacePath)
{
    return Acquire(workplacePath, Mode::Exclusive, 0);
}

WorkplaceFileLock::Outcome WorkplaceFileLock::DowngradeToShared()
{
    if (fd_ < 0)
        return Outcome::Unavailable;
    // Exclusive to shared never conflicts with anybody.
    if (::flock(fd_, LOCK_SH | LOCK_NB) != 0)
        return Outcome::Busy;
    mode_ = Mode::Shared;
    return Outcome::Locked;
}

void WorkplaceFileLock::Release()
{
    if (fd_ >= 0) {
        // The last holder removes the side file. It is unlinked while held
        // exclusively; a program that opened it just before checks after
        // locking that its file still carries the name (Acquire), and starts
        // again on a fresh one otherwise.
        if (mode_ != Mode::None && ::flock(fd_, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd_, path_))
            ::unlink(QFile::encodeName(LockPathFor(path_)).constData());
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    fd_ = -1;
    mode_ = Mode::None;
    path_.clear();
}

WorkplaceFileLock::Outcome WorkplaceFileLock::Acquire(const QString& workplacePath, Mode mode,
                                                      int waitMs)
{
    Release();
    // A workplace on a server has no file to replace and no folder to put a
    // side file in: nothing is made, and the caller goes on without a lock.
    if (IsServerAddress(workplacePath))
        return Outcome::Unavailable;
    const QByteArray lockPath = QFile::encodeName(LockPathFor(workplacePath));
    // Everybody who may open the workplace file must be able to lock it, so
    // the side file takes the workplace file's access rights (read and
    // write bits only).
    mode_t access = 0600;
    struct stat workplace {};
    if (::stat(QFile::encodeName(workplacePath).constData(), &workplace) == 0)
        access = (workplace.st_mode & 0666) | 0600;

    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, access);
        if (fd >= 0) {
            ::fchmod(fd, access);  // the umask may have taken bits away
        } else {
            fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);  // flock needs no write access
        }
        if (fd < 0)
            return Outcome::Unavailable;
        for (;;) {
            if (::flock(fd, operation) == 0)
                break;
            if (errno != EWOULDBLOCK && errno != EINTR) {
                ::close(fd);
                return Outcome::Unavailable;
            }
            if (errno == EWOULDBLOCK && waited.elapsed() >= waitMs) {
                ::close(fd);
                return Outcome::Busy;
            }
            QThread::msleep(50);
        }
        // The last holder may have removed the side file between our open
        // and our lock: a lock on a removed file guards nothing.
        if (StillNamed(fd, workplacePath)) {
            fd_ = fd;
            mode_ = mode;
            path_ = workplacePath;
            return Outcome::Locked;
        }
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
}

bool WorkplaceFileLock::StillNamed(int fd, const QString& workplacePath)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 &&
           ::stat(QFile::encodeName(LockPathFor(workplacePath)).constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace divez
