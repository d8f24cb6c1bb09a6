#pragma once

// A folder where only a few bytes more fit, for the cases that write onto a
// full disk. Two kinds:
//   Tmpfs      a small tmpfs mounted over a fresh folder and filled until
//              only the asked bytes are free: a disk that really is full
//              (ENOSPC). Needs the right to mount (root); where it is
//              missing the case is skipped.
//   SizeLimit  the process's file size limit (RLIMIT_FSIZE) set to the
//              asked bytes while Hold() lasts, SIGXFSZ ignored: a write past
//              it fails with EFBIG, as the system tells a full disk too.
//              Works for any user, so every run has a full-disk case.
// Older files are placed first (Place()), then Fill() leaves `free` bytes;
// the limit only holds inside Hold(), so the test's own files are written
// freely around it. FullDiskTest runs a case once on each kind.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace divez::test {

enum class FullDiskKind { Tmpfs, SizeLimit };

inline const char* FullDiskKindName(FullDiskKind kind)
{
    return kind == FullDiskKind::Tmpfs ? "Tmpfs" : "SizeLimit";
}

class FullDisk {
public:
    // `bytes` is the tmpfs's whole size (a multiple of 4096).
    explicit FullDisk(FullDiskKind kind, qint64 bytes = 64 * 1024) : kind_(kind)
    {
        folder_ = base_.path() + QStringLiteral("/disk");
        QDir().mkpath(folder_);
        if (kind_ == FullDiskKind::Tmpfs) {
            const QByteArray options = "size=" + QByteArray::number(bytes);
            mounted_ = ::geteuid() == 0 &&
                       ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0, options.constData()) == 0;
        }
    }
    ~FullDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // False for a tmpfs that could not be mounted: the case skips.
    bool Ready() const { return kind_ == FullDiskKind::SizeLimit || mounted_; }
    QString Folder() const { return folder_; }
    QString PathOf(const QString& name) const { return folder_ + QLatin1Char('/') + name; }

    // A file there before the disk fills (an older export).
    bool Place(const QString& name, const QByteArray& bytes) const
    {
        QFile f(PathOf(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    }

    // Leaves `free` bytes (a multiple of 4096) for what is written next.
    bool Fill(qint64 free)
    {
        free_ = free;
        if (kind_ == FullDiskKind::SizeLimit)
            return true;
        struct statvfs disk {};
        if (::statvfs(QFile::encodeName(folder_).constData(), &disk) != 0)
            return false;
        const qint64 available = qint64(disk.f_bavail) * qint64(disk.f_frsize);
        if (available < free)
            return false;
        QFile filler(PathOf(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray bytes(available - free, 'f');
        return filler.write(bytes) == bytes.size() && filler.flush() && FreeBytes() == free;
    }

    // Free bytes as the system counts them (the tmpfs only).
    qint64 FreeBytes() const
    {
        struct statvfs disk {};
        if (::statvfs(QFile::encodeName(folder_).constData(), &disk) != 0)
            return -1;
        return qint64(disk.f_bavail) * qint64(disk.f_frsize);
    }

    // Runs `work` with the disk full: for SizeLimit, under the limit.
    void Hold(const std::function<void()>& work) const
    {
        if (kind_ == FullDiskKind::Tmpfs) {
            work();
            return;
        }
        struct sigaction ignore {}, before {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &before);
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit limit = old;
        limit.rlim_cur = rlim_t(free_);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        work();
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::sigaction(SIGXFSZ, &before, nullptr);
    }

    // The names in the folder besides the filler (what a write left there).
    QStringList Names() const
    {
        QStringList names = QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

private:
    FullDiskKind kind_;
    QTemporaryDir base_;
    QString folder_;
    bool mounted_ = false;
    qint64 free_ = 0;
};

// Each kind, for a case's parameters.
inline constexpr FullDiskKind kFullDiskKinds[] = {FullDiskKind::Tmpfs, FullDiskKind::SizeLimit};

inline FullDiskKind KindOf(FullDiskKind kind) { return kind; }
template <typename Row>
FullDiskKind KindOf(const std::tuple<Row, FullDiskKind>& param)
{
    return std::get<1>(param);
}

// A case run on a disk of the kind in its parameter (the kind alone, or a
// table's row and the kind) `bytes` large, skipped where that kind cannot
// be made here.
template <typename Param = FullDiskKind, qint64 bytes = 64 * 1024>
class FullDiskTest : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        if (!disk.Ready())
            GTEST_SKIP() << "no right to mount a tmpfs here; the size-limit case covers the full disk";
    }

    FullDisk disk{KindOf(this->GetParam()), bytes};
};

// A case's name: its kind of disk.
inline std::string FullDiskCaseName(const ::testing::TestParamInfo<FullDiskKind>& info)
{
    return FullDiskKindName(info.param);
}

// A case's name: its table row's name, then its kind of disk.
template <typename Row>
std::string FullDiskRowCaseName(const ::testing::TestParamInfo<std::tuple<Row, FullDiskKind>>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + FullDiskKindName(std::get<1>(info.param));
}

}  // namespace divez::test
