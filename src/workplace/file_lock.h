#pragma once

#include <QString>

namespace divez {

// The advisory lock that keeps the three programs from replacing a workplace
// file under each other's feet. Every program holds a shared lock on the side
// file "<file>.lock" for as long as it is connected; a command that replaces
// the whole file (compaction, repair, overwriting by a new file or a save-as
// copy) first takes it exclusively, without waiting, and refuses when another
// program holds it. On Linux a file in use can be unlinked or renamed over
// without any error, so without this lock the other programs would go on
// writing into an orphaned file and lose their work.
//
// The lock is a flock() on its own open file description: two lock objects
// in one process exclude each other like two programs do. The side file
// takes the workplace file's access rights, so every OS user who shares the
// workplace file can lock it, and the last holder removes it on release.
// Not thread-safe; one owner.
//
// A workplace on a server (a URI) is shared by the server itself and never
// replaced as a file: no side file is made for it, and every acquire
// answers Unavailable.
class WorkplaceFileLock {
public:
    enum class Outcome {
        Locked,       // the lock is held in the asked mode
        Busy,         // another holder prevents it
        Unavailable,  // the side file cannot be opened (folder not writable)
    };

    WorkplaceFileLock() = default;
    ~WorkplaceFileLock();
    WorkplaceFileLock(WorkplaceFileLock&& other) noexcept;
    WorkplaceFileLock& operator=(WorkplaceFileLock&& other) noexcept;
    WorkplaceFileLock(const WorkplaceFileLock&) = delete;
    WorkplaceFileLock& operator=(const WorkplaceFileLock&) = delete;

    // "<file>.lock" beside the workplace file.
    static QString LockPathFor(const QString& workplacePath);

    // Shared lock while connected. Waits up to `waitMs` for a whole-file
    // command of another program to finish. Releases any lock held before.
    Outcome AcquireShared(const QString& workplacePath, int waitMs = 3000);

    // Exclusive lock for a whole-file command; never waits. Releases any
    // lock held before (a program replacing its own open file first gives up
    // its shared lock, since flock cannot upgrade in place without a gap).
    Outcome AcquireExclusive(const QString& workplacePath);

    // Back from exclusive to shared on the same file (after the command).
    Outcome DowngradeToShared();

    void Release();

    bool IsHeld() const { return fd_ >= 0 && mode_ != Mode::None; }
    bool IsExclusive() const { return fd_ >= 0 && mode_ == Mode::Exclusive; }
    const QString& WorkplacePath() const { return path_; }

private:
    enum class Mode { None, Shared, Exclusive };
    Outcome Acquire(const QString& workplacePath, Mode mode, int waitMs);
    // The open side file is still the one the name leads to.
    static bool StillNamed(int fd, const QString& workplacePath);

    int fd_ = -1;
    Mode mode_ = Mode::None;
    QString path_;
};

}  // namespace divez
