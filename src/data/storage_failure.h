#pragma once

// The one place that turns a failed read or write of the workplace file into
// a cause the user can act on. SQLite's and Qt's own words ("database or disk
// is full", "レコードをフェッチできません") go to the program log; the screen gets a
// Japanese sentence naming the cause with the advice that fits it: free space
// for a full disk, the folder's rights for a read-only file, opening the file
// again where it now lies for a moved one, waiting only when another program
// holds it.
//
//   if (!q.exec()) return DbResult::Fail(StorageFailureText(q));
//   ...
//   Caution(this, u"シフトを追加できませんでした。\n"_s + ShownFailure(result.error));

#include <QString>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;
struct sqlite3;

namespace divez {

enum class StorageCause {
    None,          // no failure
    DiskFull,      // no room left on the disk (or the file reached its size limit)
    ReadOnly,      // the file or its folder refuses writes
    Moved,         // the file was moved, renamed or deleted while open
    Busy,          // another program held the file beyond the whole wait
    Damaged,       // pages that do not read back, or not a database at all
    MissingTable,  // a table or column the program needs is not in the file
    IoError,       // the disk or the network failed while reading or writing
    Other,         // anything else: named by its code
    // A workplace on a server:
    ServerUnreachable,  // no server answers at that address
    ServerLogin,        // the user name or the password is refused
    ServerNoDatabase,   // the server has no database of that name
    ServerNoRights,     // the user may not do this on that database
    ServerTls,          // the encrypted connection cannot be made
    ServerLost,         // the connection broke (server restarted, network down)
    ServerNeedsTls,     // the server takes only encrypted connections, and this one was plain
    ServerNoPassword,   // the server asks for a password and none was given
    ServerSilent,       // the server left an exchange unanswered beyond the limit
};

// The cause behind an SQLite result code (primary or extended) and, where the
// code alone does not tell (a driver without a code), the driver's text.
// `path` is the file the connection has open: a file no longer at its path
// is a moved one whatever the refusal says.
StorageCause StorageCauseOf(int sqliteCode, const QString& driverText = {}, const QString& path = {});

// The Japanese sentence for `cause` with its advice. `detail` names what the
// driver's text names where that helps (the missing table), `code` the short
// code of an unexpected failure.
QString StorageCauseText(StorageCause cause, const QString& detail = {}, const QString& code = {});

// The cause a text produced by StorageFailureText (or a screen line carrying
// it) names; None when it names none. For callers that get only a Result's
// text and choose their advice by the cause (press again only when busy).
StorageCause StorageCauseIn(const QString& text);

// A cause that trying again cannot cure (a full disk, a read-only, moved or
// damaged file, a missing table, a failing disk): its own advice comes first.
// Busy and unexpected failures are not among them.
bool NeedsItsOwnRemedy(StorageCause cause);

// Logs the driver's words under `action` and gives the Japanese cause. The
// query and database forms also read the connection's extended code and
// file path, so a moved file or a read-only folder is told apart from other
// refusals.
QString StorageFailureText(const QSqlQuery& query, const QString& action = {});
QString StorageFailureText(const QSqlDatabase& db, const QString& action = {});
QString StorageFailureText(const QSqlError& error, const QString& action = {});
// An error met on `connection` (a retried statement's last refusal).
QString StorageFailureText(const QSqlError& error, const QSqlDatabase& connection, const QString& action = {});
// The same for a failure read straight from the SQLite handle (a script, the
// backup API): its code, its message and the file it concerns.
QString StorageFailureText(sqlite3* handle, const QString& action = {});
QString StorageFailureText(int sqliteCode, const QString& driverText, const QString& path,
                           const QString& action = {});

// A connection that reached another file than the workplace opened (one put
// at its path since: a copy or a restore renamed over it): nothing is
// written there, and opening it again is what makes it the workplace.
QString ReplacedFileText(const QString& path);
// The same on a server: the database of that name is another one now.
QString ReplacedServerDatabaseText(const QString& database);

// The failure of a connection to, or a statement on, a workplace on a server:
// the SQLSTATE (or, for a connection refused before any exchange, libpq's
// words) sorted into its cause; the words go to the log with `action`.
QString ServerFailureText(const QSqlError& error, const QString& action = {}, const QString& statement = {});
// The cause a server's failure names.
StorageCause ServerCauseOf(const QString& sqlState, const QString& driverText);

// A file written or read through Qt's file classes (an export, a log, a
// copy) that failed: the cause in the same sentences as the workplace
// file's, found from the system's error text (`systemText`, the device's
// errorString()) and, where that names none, from the place itself (a
// read-only disk, a folder without the right to write, a full disk). The
// system's words go to the log with `action` and `path`, never to the screen.
QString FileFailureText(const QString& path, const QString& systemText, const QString& action = {});

// A workplace file written by a newer SQLite than this program's: its header
// asks for a newer reader (Unreadable) or a newer writer (ReadOnly: it reads,
// but every write is refused). None for any other file, a server, or a path
// that is no file.
// A newer program's workplace layout (a higher user_version than
// kWorkplaceLayoutVersion) reads as ReadOnly too: it is opened for reading
// only (OpenWorkplaceFile), since SQLite itself would let the writes in.
enum class NewerFormat { None, ReadOnly, Unreadable };
// The layout version (PRAGMA user_version) this program's workplaces
// record: its layout has never recorded one.
inline constexpr quint32 kWorkplaceLayoutVersion = 0;
NewerFormat NewerFormatOf(const QString& path);
// What such a file is and what to do, in the user's words; empty for None.
QString NewerFormatText(NewerFormat kind);

// A Result's text as a screen shows it after its own first line: the
// Japanese cause the layers below already put there, unchanged; should a
// driver's own words have come up instead ("database or disk is full"),
// the cause they name, with the words going to the log.
QString ShownFailure(const QString& error, const QString& action = {});
// Stricter, for a text that may come from any driver: one of the storage
// layer's own causes as it stands; any other text (a driver's words in
// English or in Qt's own Japanese) goes to the log under `action`, and the
// general cause is given instead.
QString KnownStorageCause(const QString& error, const QString& action = {});

}  // namespace divez
