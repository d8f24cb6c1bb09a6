#pragma once

// Why a workplace file could not be opened (or cannot be written), found by
// looking at the file itself after the open failed, so the three programs
// name the real cause instead of blaming the file name. The look never
// changes the file: it reads the header and opens a read-only connection
// that neither waits for nor rolls back anything.

#include <QString>
#include <QStringList>

namespace divez {

enum class FileTrouble {
    None,         // the file looks sound; the failure lies elsewhere
    Missing,      // no such file
    NotReadable,  // a folder, or no right to read it
    NotAFile,     // a named pipe, a device or a socket: no file to hold a workplace
    Empty,        // 0 bytes
    Truncated,    // shorter than its own header says (a copy that stopped)
    NotDatabase,  // other bytes than a database (a renamed file, random data)
    OtherSchema,  // a database of another program: none of our tables
    OlderLayout,  // our file, but tables are missing (an older layout)
    Damaged,      // pages that do not read back
    Busy,         // another program holds the file while writing
    HotJournal,   // a write left half done by a program that ended; only a writable opener undoes it
    ReadOnly,     // readable, but the file or its folder refuses writes
    NewerFormat,  // a database a newer program wrote that this one cannot read
    NewerWriter,  // readable, but a newer program's format this one cannot write
};

struct FileTroubleFinding {
    FileTrouble kind = FileTrouble::None;
    QStringList missingTables;  // OlderLayout: the tables the file lacks
};

// Looks at `path` and names what is wrong with it. A server URI is not
// looked at (None): the server's refusal is its cause. `needsWrite`: a program
// that must write (the time card) also counts a read-only file or folder.
FileTroubleFinding ClassifyFileTrouble(const QString& path, bool needsWrite = false);

// The cause in the user's words, one or two sentences in Japanese, shown as
// the line under a program's own failure text. Empty for None.
QString FileTroubleText(const FileTroubleFinding& finding);

// The line for a failed open of `path`: the classified cause, or, when the
// file itself looks sound, `error` when it is already in Japanese (a reason
// of this program's own, never SQLite's English), else a general line.
QString OpenFailureCause(const QString& path, const QString& error = {}, bool needsWrite = false);

// The first line of a failed open, `heading` being a program's own
// ("データベースの接続に失敗しました。ファイル名を確認してください。"): its advice
// on the file name stays only where the name may be what is wrong (no such
// file, a folder, a file that is no workplace, a general cause); where the
// cause that follows gives other advice (a repair, waiting, a newer
// program), only the heading's first sentence stays.
QString OpenFailureHeading(const QString& heading, const QString& cause);

// The cause under "データベースの修復に失敗しました。" for the repair of `path`
// that failed with `error`: a file the repair cannot read at all (no
// database, another program's, empty, a newer program's) is named as such;
// else the cause of the failure without the advice to run the repair, and
// the user's copy `copy` is named only when `copyWritten`.
QString RepairFailureCause(const QString& path, const QString& error, const QString& copy, bool copyWritten);

// The cause of a failed copy of a whole file (the backup, save as, a new
// file) when `error` names one the user can act on (disk full, read-only,
// moved, damaged, an I/O error): that cause with its advice, followed by the
// file being written (when `target` is not empty). Empty for a busy file or a failure of no known cause,
// for which the caller keeps its own words.
QString CopyFailureCause(const QString& error, const QString& target);

// Why a plain file write into `path` failed (a copy of the template, a work
// file), in the words of the storage causes where the folder shows one:
// gone, read-only, or a disk without room; else a line naming the file.
QString FileWriteFailureText(const QString& path);

// Settings that could not be written to the settings file `path`: what is
// lost and what to look at. The three programs tell it once, in these words.
QString SettingsWriteFailureText(const QString& path);

// Which file `path` is now (its device and inode), empty when there is none:
// a file moved over another one's path is told apart from the one opened.
QByteArray FileIdentity(const QString& path);

}  // namespace divez
