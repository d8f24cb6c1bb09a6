#pragma once

#include "data/result.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

struct sqlite3;
struct pg_conn;
class QSqlDriver;

namespace divez {

// Opens an existing workplace on a named connection: a file path on QSQLITE,
// or a server URI (data/server_address.h) on QPSQL, where the database must
// hold a workplace of this program's schema version. A path that
// does not exist is refused, never created. The connection waits up to the
// busy budget for the other programs' locks (also while the open reads the
// schema) and keeps the rollback journal so the file stays one file.
//
// The workplace's identity is taken as it opens (WorkplaceIdentityOf) and
// kept with the connection's name: every connection made from it later
// (OpenConnectionLike, a renewal after a server restart) must reach the
// same workplace, else it is refused with ReplacedFileText (or the server's
// form), so nothing is ever written into a file put at the path since.
// With `expected` (an identity taken before), the open itself is refused
// unless it reaches that workplace.
DbResult OpenWorkplaceFile(const QString& path, const QString& connectionName,
                           bool readOnly = false, const QByteArray& expected = {});

// Which workplace an open connection reaches: a file's device and inode (as
// the connection's own open handle has it: a handle whose path names
// another file now has none), a server database's own oid and the cluster's
// system identifier. Empty when that cannot be told (closed, no file).
QByteArray WorkplaceIdentityOf(const QSqlDatabase& db);
// The identity taken when the named connection opened (empty for none).
QByteArray OpenedWorkplaceIdentity(const QString& connectionName);
// Ok when `db` reaches the workplace `expected` names (or nothing is
// expected); else the refusal in the user's words: the file gone from its
// path, or another file (database) there now.
DbResult SameWorkplace(const QSqlDatabase& db, const QByteArray& expected);

// Reads every page of the open file (PRAGMA quick_check). Ok with an empty
// list: the file is sound. Ok with findings: pages are damaged (SQLite's own
// words, at most a few lines). A failure: the check itself could not run
// (the file is held by a writer beyond the busy wait, or cannot be read).
Result<QStringList> CheckPages(const QSqlDatabase& db);

// How often (a millisecond apart, so for about a second) a read of the whole
// file (the check, a copy's step) is made again when another program changed
// the file's tables just as it was made ready.
inline constexpr int kSchemaChangeRetries = 1000;

// CheckPages run beside the screen: on a thread of its own, over a read-only
// connection of its own, so a large file keeps the screen answering while
// every page is read. Until the verdict is in, a change committed through
// `db` waits for it at its commit and is turned back (a Damaged failure)
// should the check not find the file sound: nothing is written into a
// damaged file, as when the check runs before anything else.
// Made and destroyed on the thread that owns `db`, and destroyed before `db`
// is closed. A server, or a connection not open, has its verdict at once.
class BackgroundPageCheck {
public:
    // `done` runs on the check's thread once the verdict is in.
    BackgroundPageCheck(const QSqlDatabase& db, std::function<void()> done = {});
    ~BackgroundPageCheck();
    BackgroundPageCheck(const BackgroundPageCheck&) = delete;
    BackgroundPageCheck& operator=(const BackgroundPageCheck&) = delete;

    bool Finished() const;
    // Waits for the verdict, as CheckPages gives it.
    Result<QStringList> Wait();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    QString connectionName_;
    sqlite3* hooked_ = nullptr;
};

// On a server: renews a connection that broke (the server restarted, the
// network came back), so the next read or write works without a restart.
// Nothing to do on a file. Writes and retried statements call it first.
DbResult EnsureConnected(const QSqlDatabase& db);

// Renews every server connection of the calling thread that the server
// closed while it sat idle (outside a transaction). The programs run it at
// each user action, so the first statement after a server restart goes out
// on a new connection; it costs one poll of each socket.
void RenewLostServerConnections();

// How long a new connection to a server may take before it is given up:
// a server that takes no connection (its main process hung, a network
// that swallows the request) would otherwise hold it for as long as the
// system's own retransmissions last. A shorter answer limit (a test's)
// shortens it too.
inline constexpr int kServerConnectLimitMs = 10000;

// A renewal on the application's thread never holds up its window: whether
// the server answers at all is first found out by a connection of its own
// on a thread beside, while the window's event loop goes on (its timers
// fire, its frames are painted; the user's input is held back until the
// look has ended). Only a server that answered is connected to on the
// window's thread, at once. The look waits the connect limit, or the answer
// limit where that is shorter. A server that did not answer leaves the
// connection closed: the reads and writes of the same action fail at once
// with that cause instead of looking again.
//
// Once the look has kept the window waiting kServerConnectNoticeAfterMs,
// `notice` is called on that thread with ServerConnectingText(), and with
// an empty text when the look has ended: the window says what it waits for.
inline constexpr int kServerConnectNoticeAfterMs = 300;
void SetServerConnectNotice(std::function<void(const QString& text)> notice);
// 「データベースサーバーに接続しています…」
QString ServerConnectingText();

// For as long as it lives, a server that refused the calling thread a new
// connection, or left it unanswered, is not tried again by that thread:
// the further reads and writes of one unit of work fail at once with the
// same cause instead of waiting as long once more. (The application's
// thread keeps such a refusal for the rest of the user's action anyway.)
class ServerRefusalScope {
public:
    ServerRefusalScope();
    ~ServerRefusalScope();
    ServerRefusalScope(const ServerRefusalScope&) = delete;
    ServerRefusalScope& operator=(const ServerRefusalScope&) = delete;
};

// How long one exchange with a server (a read, a write, a commit) may go
// unanswered before the program gives up on it: a server that hangs, or a
// network cut that leaves the connection open with nobody answering, would
// otherwise hold the screen for as long as the system's own retransmissions
// last. The exchange is then cut on the program's side (its connection is
// closed, whatever the socket: TCP or a local one) and fails with
// ServerSilenceText; the next user action connects anew. A writer waiting
// for another program's writer lock waits its busy budget on top.
inline constexpr int kServerAnswerLimitMs = 15000;

// The limit in force: kServerAnswerLimitMs, or what a test set (a setter,
// or DIVEZ_SERVER_ANSWER_MS for the programs a test starts).
int ServerAnswerLimitMs();
// Tests only: 0 or less goes back to the usual limit.
void SetServerAnswerLimitMs(int ms);

// When the connection behind `driver` was cut because the server did not
// answer within the limit: the Japanese cause, naming the server's host and
// port; empty otherwise.
QString ServerSilenceText(const QSqlDriver* driver);

// A window's input while its thread waits for the workplace (a work run
// beside it, a connection being made), the wait's loop going on meanwhile.
// Without a gate the loop holds the input back, and it is handled once the
// wait has ended. While a scope with a gate lasts on the application's
// thread, those loops take the input as it comes, and the gate (an event
// filter the window makes, installed on the application for the scope)
// sees each event at the moment it is given: it keeps what may wait for
// the end and notes what may not (a time clock's press). What came while
// the thread could not look (a statement run on it) reaches the gate as the
// scope ends. Scopes nest; the outermost one's gate serves them all.
class InputGateScope {
public:
    explicit InputGateScope(QObject* gate);  // null: no gate, input held back
    ~InputGateScope();
    InputGateScope(const InputGateScope&) = delete;
    InputGateScope& operator=(const InputGateScope&) = delete;
    // What a wait loop of the calling thread runs with.
    static QEventLoop::ProcessEventsFlags LoopFlags();

private:
    bool active_ = false;
};

// A reader of a stream from the server (a COPY) tells each piece it got, so
// a long stream that flows is never taken for silence.
void NoteServerAnswered(pg_conn* conn);

// Whether the server answered an exchange of the open connection `db` less
// than `ms` ago (and it was not cut since): a server that just answered
// needs no look of its own before the next action.
bool ServerAnsweredWithin(const QSqlDatabase& db, int ms);

// A write on the window's thread to a server that has just fallen silent
// would hold that thread, the window frozen, for the whole answer limit
// (the look before the user's action may have been left out as that
// connection had an answer a moment ago, and a write may follow a question
// the user took a while to answer). So before a write goes out on a server
// connection of the application's thread outside a transaction (a
// transaction's begin, a statement on its own), the server is asked first
// unless the connection had an answer less than kFreshBeforeWriteMs ago:
// `wait` is the program's way of asking (beside the window, the window
// painting, a box with 中止 once the wait is noticeable), set by the main
// window. It returns empty when the write may go out, else the cause it
// fails with, nothing sent (the main window's wait then has cut the
// connection as the answer watch cuts one, CutUnansweredServerConnection,
// so the reads of the same action fail at once instead of waiting as long).
// Unset (the companion programs, a library's tests), writes go out at once.
inline constexpr int kFreshBeforeWriteMs = 100;
void SetServerWriteWait(std::function<QString(const QSqlDatabase& db)> wait);
// The wait above for a write about to go out on `db`: fails with its cause
// when the server did not answer (or the user stopped the wait). Nothing to
// do on a file, inside a transaction or on another thread. The data layer's
// own writes (Exec, ExecScript, WriteTransaction) call it; a store that
// runs a write of its own outside a transaction calls it first.
DbResult WaitBeforeServerWrite(const QSqlDatabase& db);

// Cuts the idle server connection `db` after a look beside found the server
// leaving it unanswered for `waitedMs`: as the answer watch cuts an exchange
// past the limit, so its next statements fail at once with
// ServerSilenceText, and the user's next action connects anew. Nothing to
// do inside a transaction (its own exchanges are under the watch).
void CutUnansweredServerConnection(const QSqlDatabase& db, qint64 waitedMs);

// The connection string of a server connection's settings (its password
// included), for a connection of the program's own to the same server; and
// the server as the user is told of it ("host のポート port").
QByteArray ServerConninfoOf(const QSqlDatabase& db);
QString ServerPlaceOf(const QSqlDatabase& db);

// Makes a connection (the login included) to the server `conninfo` names
// on the calling thread, waiting no longer than `limitMs`: null with libpq's
// words in `refusal` when it was refused or not taken in time.
pg_conn* ConnectServerWithin(const QByteArray& conninfo, int limitMs, QString* refusal);
// Whether an idle connection of the program's own is still open: reads,
// without waiting, what the server sent it (a server that restarted has
// closed it).
bool ServerConnectionIdleAlive(pg_conn* conn);

// After `failed` (a statement on a server connection) failed: when `sql` is
// a read, the connection was lost outside a transaction and a new one could
// be made, `failed` becomes a fresh query on it and the read may run once
// more (true). A write is never repeated on its own: the server may have
// carried it out before the connection went; it fails as the lost
// connection it is.
// When a new connection could not be made, `why` (if given) gets the cause.
bool RenewedForRead(QSqlQuery& failed, const QString& sql, QString* why = nullptr);

// The script that makes the workplace tables on a server: the file's schema
// with the server's types, the keys given as on a file, the version.
QString ServerWorkplaceScript();

// Opens, on the calling thread, a connection with the settings of the open
// server connection `source` (for a look beside the screen's thread); it is
// under the answer watch as any. A refusal is logged once an outage.
DbResult OpenServerConnectionLike(const QString& source, const QString& connectionName);

// Opens, on the calling thread, a connection to the workplace file the open
// file connection `source` has open, with its settings (busy wait, read
// only), for work beside the window's thread. A server connection is opened
// as OpenServerConnectionLike does.
DbResult OpenConnectionLike(const QString& source, const QString& connectionName);

// The named connection behind a server connection's driver (open or
// closed), or an invalid one. Looks only at that name: the calling thread
// owns the driver, and asking for another thread's connections is refused.
QSqlDatabase ServerConnectionOfDriver(const QSqlDriver* driver);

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

// The schema version a workplace on a server records (table divez_schema);
// a database with another version is refused, never written.
inline constexpr int kServerSchemaVersion = 1;

// Makes the workplace tables (with the recorded version, without any row) in
// the empty database the URI names. A database that already holds tables of
// its own, or a workplace, is refused with its cause; nothing is written.
DbResult CreateServerWorkplace(const QString& uri);

// Opens the server database the URI names whatever it holds (for a copy
// that makes the workplace in it inside its own transaction).
DbResult OpenServerDatabase(const QString& uri, const QString& connectionName);

// Makes the workplace tables on `db` inside the transaction the caller
// holds open (a WriteTransaction): they exist for others only once it
// commits, so a copy that stops leaves the database as empty as it was.
DbResult MakeServerWorkplaceTables(const QSqlDatabase& db);

// Whether every table of the workplace on `db` is without rows. A workplace
// always holds its fixed rows (the payroll rules); one without any row is
// what an earlier version left when a copy stopped after making the tables.
Result<bool> WorkplaceHoldsNoRows(const QSqlDatabase& db);

// The cause told for such a workplace when it is opened.
QString UnfinishedCopyText();

// What a connection test of a server finds.
enum class ServerContent {
    Workplace,    // a workplace of this program's schema version
    Empty,        // a database without tables: a workplace can be made in it
    Other,        // tables of something else, or a workplace of another version
    Unfinished,   // the tables of a workplace without any row: a stopped copy's
                  // leftover, which a copy or a new workplace may fill
};
// Connects to the server the URI names (password as ServerPasswordFor gives
// it), looks at what the database holds and disconnects. A failure carries
// the Japanese cause (unreachable, wrong password, no such database, no
// rights, TLS refused).
Result<ServerContent> ProbeServer(const QString& uri);

// The scripts in ProgramFolder() that build an empty workplace file
// (schema + fixed rows), optionally followed by the sample data.
QStringList WorkplaceScripts(bool withSample);

// How long a read or a write keeps waiting while another program holds the
// file: one budget for the whole unit, well beyond any ordinary add or save
// of the three programs, so a user never sees a busy failure in normal use,
// yet a file held for good still fails. Every connection opens with it as
// its busy timeout, so a plain read waits the same.
inline constexpr int kBusyBudgetMs = 30000;

// The budget connections open with: kBusyBudgetMs, or what a test set (a
// setter, or DIVEZ_BUSY_BUDGET_MS for the programs a test starts).
int BusyBudgetMs();

// The busy wait a file connection's handle runs with (sqlite3_busy_timeout()
// has no getter; the pragma reads it back), or `fallback` without a handle.
int BusyTimeoutOf(sqlite3* handle, int fallback);

// Tests only: a short budget lets a held lock end in its message at once.
// 0 or less goes back to the usual budget.
void SetBusyBudgetMs(int ms);

// Runs `attempt` (which returns its error, invalid on success) again with a
// growing pause while it fails because `db` is busy or locked. The
// connection's busy timeout is the one budget: each attempt waits only what
// is left of it, so the whole run never outlasts it. A failure carries the
// last error's text.
DbResult RetryBusy(const QSqlDatabase& db, const std::function<QSqlError()>& attempt);

// The same, with `alreadyWaitedMs` of the budget spent (a transaction's
// commit after its begin).
DbResult RetryBusy(const QSqlDatabase& db, const std::function<QSqlError()>& attempt,
                   qint64 alreadyWaitedMs);

// The sentence a commit the server left unanswered adds to its failure:
// the change may have been stored. And whether a failure carries it, so a
// screen heads such an outcome as unknown rather than as not stored.
QString CommitOutcomeUnknownText();
bool CommitOutcomeUnknown(const QString& error);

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
    QElapsedTimer since_;  // begin and commit share one busy budget
    bool started_ = false;
    bool done_ = false;
    QString error_;
};

// The ten tables of a workplace file, in the order the schema creates them.
const QStringList& WorkplaceTables();

}  // namespace divez
