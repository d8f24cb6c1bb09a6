#include "data/file_writer.h"

#include "data/program_log.h"
#include "data/storage_failure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// A file that reaches the size limit the user's shell set (ulimit -f) would
// otherwise end the program with its signal; ignored, the write that goes
// past the limit fails with EFBIG and is told as any full disk.
void IgnoreFileSizeSignalOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGXFSZ, &ignore, nullptr);
        }
    });
}

mode_t NewFileMode()
{
    // umask() can only be read by setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

mode_t ModeOf(QFileDevice::Permissions p)
{
    mode_t mode = 0;
    if (p & QFileDevice::ReadOwner) mode |= S_IRUSR;
    if (p & QFileDevice::WriteOwner) mode |= S_IWUSR;
    if (p & QFileDevice::ExeOwner) mode |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) mode |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) mode |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) mode |= S_IXGRP;
    if (p & QFileDevice::ReadOther) mode |= S_IROTH;
    if (p & QFileDevice::WriteOther) mode |= S_IWOTH;
    if (p & QFileDevice::ExeOther) mode |= S_IXOTH;
    return mode;
}

// The folder's entry of a renamed file reaches the disk with the folder's
// own sync. Some file systems refuse it for folders; the file itself is
// already on the disk then, so a refusal changes nothing for the user.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

// Where a chain of links ends: `end` the file the last link names (which
// may not exist yet), or `trouble`, the refusal in the user's words, when
// the chain leads nowhere a file can be made.
struct LinkEnd {
    QString end;
    QString trouble;
};

// How many links one after another are followed: a chain longer than any
// a user makes is taken for a loop (the system's own limit is the same).
constexpr int kMaxLinks = 40;

LinkEnd FollowLinks(const QString& path)
{
    QFileInfo at(path);
    for (int followed = 0; at.isSymLink(); ++followed) {
        if (followed >= kMaxLinks)
            return {{}, u"「%1」はリンク（シンボリックリンク）ですが、リンクが循環しているか長く続きすぎているため、"
                        u"リンクの指す先のファイルが分かりません。リンクを確認するか、別のファイル名を指定してから、"
                        u"もう一度実行してください。"_s.arg(QDir::toNativeSeparators(path))};
        // The link's own target, a relative one read from the link's folder.
        at = QFileInfo(at.symLinkTarget());
    }
    const QString end = at.absoluteFilePath();
    if (end != QFileInfo(path).absoluteFilePath() && !at.exists() && !QFileInfo(at.absolutePath()).isDir())
        return {{}, u"「%1」はリンク（シンボリックリンク）ですが、リンクの指す先「%2」がありません"
                    u"（そのフォルダーが見つかりません）。リンクの指す先を確認するか、別のファイル名を指定してから、"
                    u"もう一度実行してください。"_s.arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(end))};
    return {end, {}};
}

// The writer's own temporary names: the prefix and six random characters.
constexpr char kTemporaryPrefix[] = ".divez-write-";
constexpr int kTemporaryRandom = 6;
// The workbook's temporary file (the same name ending in .xlsx) holds no
// lock: one untouched this long is no write under way (a write hands its
// bytes over as it goes).
constexpr int kLeftoverTemporaryMinutes = 10;

// Removes the temporary files a write ended part way (a program killed, a
// power cut) left in `folder`, at the next write there: the workplace's
// and the user's folders are cleared at the start, the others only so. A
// write under way holds a lock on its temporary file for as long as it
// writes; one nobody holds and untouched for a minute is left over.
void ClearLeftoverTemporaries(const QString& folder)
{
    const QDir dir(folder);
    const QString prefix = QString::fromLatin1(kTemporaryPrefix);
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList entries = dir.entryInfoList({prefix + u"*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const bool own = name.size() == prefix.size() + kTemporaryRandom;
        const bool workbook = name.size() == prefix.size() + kTemporaryRandom + 5 && name.endsWith(u".xlsx"_s);
        if ((!own && !workbook) || entry.isSymLink())
            continue;
        const qint64 idleSeconds = entry.lastModified().secsTo(now);
        bool leftOver = workbook && idleSeconds >= 60 * kLeftoverTemporaryMinutes;
        if (own && idleSeconds >= 60) {
            const int fd = ::open(QFile::encodeName(entry.absoluteFilePath()).constData(),
                                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd >= 0) {
                leftOver = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
                ::close(fd);
            }
        }
        if (leftOver && ::unlink(QFile::encodeName(entry.absoluteFilePath()).constData()) == 0)
            LogFailure(u"前回の作業ファイルの削除"_s, entry.absoluteFilePath());
    }
}

}  // namespace

FileWriter::FileWriter(const QString& path, const QString& action)
    : path_(path), target_(path), action_(action.isEmpty() ? u"ファイルの作成"_s : action)
{
}

FileWriter::~FileWriter()
{
    if (!committed_)
        RemoveTemporary();
}

Result<> FileWriter::Fail(int systemError)
{
    return FailWith(qt_error_string(systemError));
}

Result<> FileWriter::FailWith(const QString& systemText)
{
    RemoveTemporary();
    if (failure_)
        failure_ = Result<>::Fail(FileFailureText(path_, systemText, action_));
    return failure_;
}

void FileWriter::RemoveTemporary()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(QFile::encodeName(temporary_).constData());
        temporary_.clear();
    }
}

Result<> FileWriter::Open()
{
    if (!failure_ || fd_ >= 0)
        return failure_;
    if (committed_)
        return Result<>::Fail(u"ファイルはすでに保存されています。"_s);
    IgnoreFileSizeSignalOnce();
    // A link is followed to the end of its chain: the file the last link
    // points to is replaced, every link stays.
    const LinkEnd followed = FollowLinks(path_);
    if (!followed.trouble.isEmpty()) {
        LogFailure(action_, u"リンクをたどれません: "_s + path_);
        RemoveTemporary();
        failure_ = Result<>::Fail(followed.trouble);
        return failure_;
    }
    target_ = followed.end;
    const QFileInfo target(target_);
    if (target.isDir())
        return Fail(EISDIR);
    const QByteArray targetName = QFile::encodeName(target_);
    struct stat existing {};
    if (::stat(targetName.constData(), &existing) == 0) {
        if (::access(targetName.constData(), W_OK) != 0)
            return Fail(errno);
        // A file the user made read-only is refused even where the system
        // would let the administrator write it.
        if ((existing.st_mode & 0222) == 0)
            return Fail(EACCES);
        keptMode_ = existing.st_mode & 07777;
    }
    // A hidden name of its own in the same folder, so the rename is one
    // step on one file system and nobody opens the half-made file.
    ClearLeftoverTemporaries(target.absolutePath());
    QByteArray pattern = QFile::encodeName(target.absolutePath() + u"/"_s + QString::fromLatin1(kTemporaryPrefix) +
                                           QString(kTemporaryRandom, u'X'));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    // Held while the write lasts: the next write in this folder tells a
    // temporary file of a write under way from one a killed write left.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    fd_ = fd;
    temporary_ = QFile::decodeName(pattern);
    return Result<>::Ok();
}

Result<> FileWriter::Write(const char* data, qsizetype size)
{
    if (const Result<> opened = Open(); !opened)
        return opened;
    qsizetype done = 0;
    while (done < size) {
        const size_t piece = static_cast<size_t>(std::min<qsizetype>(size - done, qsizetype(1) << 30));
        const ssize_t n = ::write(fd_, data + done, piece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (n == 0)
            return Fail(ENOSPC);
        done += n;
        written_ += n;
    }
    return Result<>::Ok();
}

Result<> FileWriter::WriteBuffer()
{
    if (buffer_.isEmpty())
        return failure_;
    const Result<> written = Write(buffer_);
    buffer_.clear();
    return written;
}

Result<> FileWriter::Commit()
{
    if (const Result<> opened = Open(); !opened)
        return opened;
    if (const Result<> written = WriteBuffer(); !written)
        return written;
    if (::fsync(fd_) != 0)
        return Fail(errno);
    struct stat made {};
    if (::fstat(fd_, &made) != 0)
        return Fail(errno);
    if (made.st_size != written_)
        return FailWith(u"%1 (%2 of %3 bytes on the disk)"_s.arg(qt_error_string(EIO)).arg(made.st_size).arg(written_));
    const mode_t mode = permissions_ ? ModeOf(*permissions_) : keptMode_ ? mode_t(*keptMode_) : NewFileMode();
    if (::fchmod(fd_, mode) != 0)
        return Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return Fail(errno);
    if (::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(target_).constData()) != 0)
        return Fail(errno);
    temporary_.clear();
    committed_ = true;
    SyncFolder(QFileInfo(target_).absolutePath());
    return Result<>::Ok();
}

void FileWriter::Cancel()
{
    RemoveTemporary();
    if (failure_ && !committed_)
        failure_ = Result<>::Fail(u"ファイルの書き込みを中止しました。"_s);
}

Result<> WriteWholeFile(const QString& path, const QByteArray& bytes, const QString& action)
{
    FileWriter file(path, action);
    if (const Result<> written = file.Write(bytes); !written)
        return written;
    return file.Commit();
}

Result<> ReplaceWithFile(const QString& made, const QString& target, const QString& action)
{
    const auto failed = [&](int systemError) {
        return Result<>::Fail(FileFailureText(target, qt_error_string(systemError),
                                              action.isEmpty() ? u"ファイルの置き換え"_s : action));
    };
    const LinkEnd followed = FollowLinks(target);
    if (!followed.trouble.isEmpty()) {
        LogFailure(action.isEmpty() ? u"ファイルの置き換え"_s : action, u"リンクをたどれません: "_s + target);
        return Result<>::Fail(followed.trouble);
    }
    const QString real = followed.end;
    if (QFileInfo(real).isDir())
        return failed(EISDIR);
    const QByteArray realName = QFile::encodeName(real);
    const QByteArray madeName = QFile::encodeName(made);
    const int fd = ::open(madeName.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    struct stat existing {};
    if (::stat(realName.constData(), &existing) == 0) {
        // A file the user made read-only is not replaced behind its back
        // (not even by the administrator, whom the system would let).
        if (::access(realName.constData(), W_OK) != 0 || (existing.st_mode & 0222) == 0) {
            const int error = (existing.st_mode & 0222) == 0 ? EACCES : errno;
            ::close(fd);
            return failed(error);
        }
        if (::fchmod(fd, existing.st_mode & 07777) != 0) {
            const int error = errno;
            ::close(fd);
            return failed(error);
        }
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(error);
    }
    if (::close(fd) != 0)
        return failed(errno);
    if (::rename(madeName.constData(), realName.constData()) != 0)
        return failed(errno);
    SyncFolder(QFileInfo(real).absolutePath());
    return Result<>::Ok();
}

}  // namespace divez
