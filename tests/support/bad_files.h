#pragma once
// Workplace files that cannot be opened as they are, made the way they turn
// up on a user's disk, for the cases that check what each program says.

#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace divez::test {

enum class BadFileKind {
    Empty,        // 0 bytes
    Truncated,    // the first half of a sound file
    Random,       // bytes that are no database
    OtherSchema,  // another program's database
    OlderLayout,  // a workplace file without the duty table
    Damaged,      // a table's page overwritten
    Locked,       // another connection holds an exclusive lock
    HotJournal,   // a copy taken in the middle of a write, with its journal
    ReadOnly,     // the file may not be written
};

const char* BadFileKindName(BadFileKind kind);

// A bad file made from a copy of `soundPath` at `path`. Whatever keeps it
// bad (the lock of Locked) lasts as long as the object.
class BadFile {
public:
    BadFile(BadFileKind kind, const QString& soundPath, const QString& path);
    ~BadFile();
    BadFile(const BadFile&) = delete;
    BadFile& operator=(const BadFile&) = delete;

    bool ok() const { return ok_; }
    const QString& path() const { return path_; }
    // Lets go of the lock of Locked (no-op otherwise).
    void Release();

private:
    QString path_;
    QString holder_;  // the connection holding the lock
    bool ok_ = false;
};

}  // namespace divez::test
