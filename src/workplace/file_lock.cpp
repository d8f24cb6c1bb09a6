#include "workplace/file_lock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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
    const QByteArray lockPath = QFile::encodeName(LockPathFor(workplacePath));
    int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);  // flock needs no write access
    if (fd < 0)
        return Outcome::Unavailable;

    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    QElapsedTimer waited;
    waited.start();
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
    fd_ = fd;
    mode_ = mode;
    path_ = workplacePath;
    return Outcome::Locked;
}

}  // namespace divez
