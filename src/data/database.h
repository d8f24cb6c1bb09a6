#pragma once

#include "data/result.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

namespace divez {

// Opens an existing workplace file on a named QSQLITE connection. A path that
// does not exist is refused, never created. The connection waits up to five
// seconds for the other programs' locks and keeps the rollback journal so the
// file stays one file.
DbResult OpenWorkplaceFile(const QString& path, const QString& connectionName,
                           bool readOnly = false);

// Reads every page of the open file (PRAGMA quick_check). Ok with an empty
// list: the file is sound. Ok with findings: pages are damaged (SQLite's own
// words, at most a few lines). A failure: the check itself could not run
// (the file is held by a writer beyond the busy wait, or cannot be read).
Result<QStringList> CheckPages(const QSqlDatabase& db);

// Closes and removes a named connection (the handle must not be in use).
void CloseWorkplaceFile(const QString& connectionName);

// The native handle behind a QSQLITE connection, for the backup API and for
// running whole scripts.
sqlite3* NativeHandle(const QSqlDatabase& db);

// Runs a script of several statements.
DbResult ExecScript(const QSqlDatabase& db, const QString& script);

// Runs one statement with bound values.
DbResult Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Creates a new workplace file at `path` (which must not exist) by running
// the given script files in order.
DbResult CreateWorkplaceFile(const QString& path, const QStringList& scriptFiles);

// The scripts in ProgramFolder() that build an empty workplace file
// (schema + fixed rows), optionally followed by the sample data.
QStringList WorkplaceScripts(bool withSample);

// How long a write keeps trying while other programs hold the file: six
// times the connection's own wait (30 s with the usual five seconds), well
// beyond any ordinary add or save of the three programs, so a user never
// sees a busy failure in normal use, yet a file held for good still fails.
inline constexpr int kBusyRetryRounds = 6;

// Runs `attempt` (which returns its error, invalid on success) again with a
// growing pause while it fails because `db` is busy or locked, up to
// kBusyRetryRounds times the connection's busy timeout. A failure carries the
// last error's text.
DbResult RetryBusy(const QSqlDatabase& db, const std::function<QSqlError()>& attempt);

// A unit of work: BEGIN IMMEDIATE on construction, ROLLBACK on destruction
// unless Commit() succeeded, so an early return never leaves half a change.
class WriteTransaction {
public:
    explicit WriteTransaction(const QSqlDatabase& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    bool Started() const { return started_; }
    const QString& Error() const { return error_; }
    DbResult Commit();

private:
    QSqlDatabase db_;
    bool started_ = false;
    bool done_ = false;
    QString error_;
};

// The ten tables of a workplace file, in the order the schema creates them.
const QStringList& WorkplaceTables();

}  // namespace divez
