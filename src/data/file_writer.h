#pragma once

// The one way the programs write a file the user keeps or hands on (an
// export, a calendar file, a mail body, a slip template, a column mapping,
// a downloaded file, a desktop shortcut).
//
// The bytes go to a temporary file beside the target, straight to the
// system with no buffer of the writer's own, and every write is checked as
// it is made: a disk that fills up fails the write that did not fit, not a
// later flush whose failure nobody reads. Commit() then has the system put
// the file on the disk (fsync), compares the file's size with what was
// written, and only then renames it over the target in one step. On any
// failure the temporary file is removed and an older file of that name
// stays as it was, byte for byte.
//
// A link (a chain of them, too) is followed to the file it ends at, which
// alone is replaced; one that leads nowhere is refused in words naming it.
// A temporary file a killed write left beside the target (nobody holds it)
// is removed at the next write into that folder.
//
// A failure carries the Japanese cause from FileFailureText (a full disk,
// a read-only folder, a missing folder, …); the system's own words go to
// the program log with the action and the path. The first failure stays:
// every later call, Commit() too, gives it again.
//
//   FileWriter file(path, u"本文の保存"_s);
//   if (const Result<> written = file.Write(bytes); !written) return written;
//   return file.Commit();

#include "data/result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace divez {

class FileWriter {
public:
    // `action` names the work in the log ("ファイルの作成" when empty).
    explicit FileWriter(const QString& path, const QString& action = {});
    // Without a Commit() the temporary file is removed; the target is not
    // touched.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Makes the temporary file. Called by the first Write() when not yet
    // called; called first, it tells a folder that takes no file before
    // any bytes are made.
    [[nodiscard]] Result<> Open();

    // Hands the bytes to the system at once, all of them or a failure.
    [[nodiscard]] Result<> Write(const char* data, qsizetype size);
    [[nodiscard]] Result<> Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }

    // For a file made of many small pieces: they gather in Buffer() and go
    // to the system whenever a chunk is full, and Commit() writes the rest.
    QByteArray& Buffer() { return buffer_; }
    [[nodiscard]] Result<> WriteIfFull()
    {
        return buffer_.size() >= kChunk ? WriteBuffer() : Result<>::Ok();
    }
    static constexpr qsizetype kChunk = 256 * 1024;

    // The permissions the finished file gets. Without this call a new file
    // gets those of any new file of the user (0666 less the umask) and a
    // replaced file keeps its own.
    void SetPermissions(QFileDevice::Permissions permissions) { permissions_ = permissions; }

    // Writes what the buffer holds, puts the file on the disk, checks its
    // size and renames it over the target. Ok only when all of it was done.
    [[nodiscard]] Result<> Commit();

    // Gives up: the temporary file is removed, the target is not touched.
    void Cancel();

    // Bytes handed to the system so far.
    qint64 Written() const { return written_; }
    // The file as the caller named it.
    const QString& Path() const { return path_; }
    // The failure met, if any.
    const Result<>& Failure() const { return failure_; }

private:
    Result<> WriteBuffer();
    Result<> Fail(int systemError);
    Result<> FailWith(const QString& systemText);
    void RemoveTemporary();

    QString path_;
    QString target_;  // a link's target for a link
    QString action_;
    QString temporary_;
    QByteArray buffer_;
    std::optional<QFileDevice::Permissions> permissions_;
    std::optional<unsigned> keptMode_;  // the replaced file's own
    Result<> failure_;
    qint64 written_ = 0;
    int fd_ = -1;
    bool committed_ = false;
};

// A whole file written the same careful way.
[[nodiscard]] Result<> WriteWholeFile(const QString& path, const QByteArray& bytes, const QString& action = {});

// Puts `made`, a whole file another writer finished beside `target` (a
// workplace copy), in the place of `target` in one rename, so there is
// always the older file or the new one, never neither. `made` is put on
// the disk first; a chain of links is followed to the file it ends at
// and a replaced file's permissions carry over. On failure the target is as it was and `made` stays for the
// caller to remove; the cause is FileFailureText's.
[[nodiscard]] Result<> ReplaceWithFile(const QString& made, const QString& target, const QString& action = {});

}  // namespace divez
