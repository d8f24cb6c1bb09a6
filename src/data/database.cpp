#include "data/database.h"

#include "data/paths.h"
#include "data/program_log.h"
#include "data/server_address.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"
#include "data/writer_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QSet>
#include <QMutex>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <libpq-events.h>
#include <libpq-fe.h>
#ifndef _WIN32
#include <poll.h>
#include <sys/socket.h>
#endif
#include <sqlite3.h>
#include <sys/stat.h>

namespace divez {

namespace {

// The identity each named connection opened with (WorkplaceIdentityOf),
// for the connections made from it on any thread.
QMutex g_identitiesLock;
QHash<QString, QByteArray>& OpenedIdentities()
{
    static QHash<QString, QByteArray> identities;
    return identities;
}

// The file an SQLite handle holds, as WorkplaceIdentityOf gives it.
QByteArray FileIdentityOfHandle(sqlite3* handle)
{
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file)
        return {};
    struct stat st {};
    if (::stat(file, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // The path's file is the one the handle holds only while SQLite does
    // not find it moved (it compares the open file with the path's).
    int moved = 0;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)
        return {};
    return "file:" + QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

void RecordIdentity(const QString& connectionName, const QByteArray& identity)
{
    const QMutexLocker locked(&g_identitiesLock);
    if (identity.isEmpty())
        OpenedIdentities().remove(connectionName);
    else
        OpenedIdentities().insert(connectionName, identity);
}


PGconn* ServerConnection(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(v.data());
}

QString ConninfoQuoted(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Reads, without waiting, what the server sent to an idle connection: a
// server that restarted or ended this program's session has closed the
// socket (after a last message), which libpq learns only here. So the loss
// is found before a statement is sent, when a new connection is still safe.
// Costs one poll of the socket when nothing came.
bool IdleConnectionAlive(PGconn* conn)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return false;
    if (PQtransactionStatus(conn) != PQTRANS_IDLE)
        return true;
#ifndef _WIN32
    for (int round = 0; round < 4; ++round) {
        pollfd watched{PQsocket(conn), POLLIN, 0};
        if (watched.fd < 0)
            return false;
        if (poll(&watched, 1, 0) <= 0)
            return true;
        if (!PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK)
            return false;
        // A notification is no loss: it stays for whoever listens.
    }
#endif
    return PQstatus(conn) == CONNECTION_OK;
}

// The server connections opened by each thread, for the watch at the user's
// actions (a connection belongs to the thread that opened it).
QMutex g_openServersLock;
QHash<QString, QThread*>& OpenServers()
{
    static QHash<QString, QThread*> names;
    return names;
}

// Looks at the calling thread's server connections when the user acts (a
// key, a click, an input method's text): one the server closed meanwhile is
// renewed before the action's first statement goes out, so the first press
// after a server restart works as any other. A connection that cannot be
// renewed yet stays closed; the action's own statement then tells the cause.
class ServerConnectionWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::InputMethod:
            // One action reaches several objects in turn: one look is enough.
            if (!since_.isValid() || since_.elapsed() > 100) {
                since_.start();
                RenewLostServerConnections();
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer since_;
};

void WatchUserActions()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    static QPointer<ServerConnectionWatch> watch;
    if (watch)
        return;
    watch = new ServerConnectionWatch(app);
    app->installEventFilter(watch);
}

std::atomic<int> g_answerLimitMs{0};

qint64 SteadyMs()
{
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The beat of the program's event loop: a thread that handles events beats
// every few tenths of a second, one held up in a handler (waiting for the
// server) does not. Only a connection whose thread is held up is waiting
// for an answer; a read left open while the screen sits idle is not.
struct LoopBeat {
    static constexpr qint64 kEveryMs = 100;
    std::atomic<qint64> lastBeat{0};

    void Beat() { lastBeat = SteadyMs(); }
    bool HeldUp(qint64 now) const { return now - lastBeat.load() > 3 * kEveryMs; }
};

// The beat of the application's thread, started with its first server
// connection; none for other threads (they are watched whenever a statement
// of theirs is under way).
std::shared_ptr<LoopBeat> BeatOfThisThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    static std::shared_ptr<LoopBeat> beat;
    static QPointer<QTimer> timer;
    if (!beat)
        beat = std::make_shared<LoopBeat>();
    if (!timer) {
        timer = new QTimer(app);
        timer->setInterval(int(LoopBeat::kEveryMs));
        QObject::connect(timer, &QTimer::timeout, timer, [b = beat] { b->Beat(); });
        timer->start();
        beat->lastBeat = SteadyMs();
    }
    return beat;
}

QByteArray ConninfoOf(const QSqlDatabase& db);
QSqlError TryServerConnection(const QByteArray& conninfo, int limitMs);

// A server connection under the answer watch.
struct WatchedConnection {
    PGconn* conn = nullptr;
    QString place;                    // the server as told: host and port
    std::shared_ptr<LoopBeat> beat;   // null: the thread runs no loop of ours
    std::atomic<quint64> answers{0};  // results and stream pieces received
    std::atomic<qint64> answeredAt{-1};  // when the last of them came (SteadyMs)
    std::atomic<int> extraMs{0};      // a lock wait allowed on top of the limit
    // Whether the server itself answers while a statement waits for a lock
    // another writer holds: a new connection to it is tried beside, again a
    // second after each try for as long as the wait lasts (a server may fall
    // silent while it goes on), and a server that takes none within the
    // limit loses the lock wait's allowance (a stopped server would
    // otherwise be told only after the whole lock budget).
    QByteArray conninfo;                 // set with the allowance
    std::atomic<quint64> waitCount{0};   // which wait a look belongs to
    std::atomic<bool> looking{false};    // a try is under way
    std::atomic<qint64> lookEndedAt{-1000000};  // when the last try ended (SteadyMs)
    std::atomic<quint64> silentIn{0};    // the wait in which the server took no connection
    std::atomic<bool> cut{false};
    std::atomic<qint64> cutAfterMs{0};  // how long the exchange was left unanswered when cut
    std::atomic<bool> told{false};
    // The watch's own bookkeeping.
    quint64 seenAnswers = 0;
    qint64 waitingSince = -1;
};

int WatchEvents(PGEventId id, void* info, void* /*passThrough*/);

// Cuts an exchange the server has left unanswered beyond the limit. Neither
// the server's statement_timeout (a stopped server process runs nothing)
// nor TCP's keepalives and user timeout (a local socket has none, and a
// stopped process's kernel still acknowledges) bound such a wait, so the
// program does it itself: a thread of its own looks at each connection a
// few times a second and shuts the socket of one whose statement has had
// no answer for the whole limit; libpq's wait then ends at once, as for a
// connection the server closed.
class AnswerWatch {
public:
    // Never destroyed: a connection closed while the program ends still
    // reports to it, and its thread ends with the process.
    static AnswerWatch& Instance()
    {
        static AnswerWatch* watch = new AnswerWatch;
        return *watch;
    }

    void Add(PGconn* conn, const QString& place)
    {
        auto watched = std::make_shared<WatchedConnection>();
        watched->conn = conn;
        watched->place = place;
        watched->beat = BeatOfThisThread();
        if (!PQregisterEventProc(conn, WatchEvents, "divez-answer-watch", nullptr) ||
            !PQsetInstanceData(conn, WatchEvents, watched.get()))
            return;
        const std::lock_guard<std::mutex> hold(lock_);
        watched_.push_back(std::move(watched));
        if (!started_) {
            started_ = true;
            std::thread([this] { Run(); }).detach();
        }
    }

    void Remove(PGconn* conn)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        watched_.erase(std::remove_if(watched_.begin(), watched_.end(),
                                      [conn](const auto& w) { return w->conn == conn; }),
                       watched_.end());
    }

private:
    AnswerWatch() = default;

    void Run()
    {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait_for(hold, std::chrono::milliseconds(100));
            const qint64 now = SteadyMs();
            const int limit = ServerAnswerLimitMs();
            for (const auto& w : watched_) {
                if (w->cut)
                    continue;
                // Read beside the thread that uses the connection: a plain
                // look at its state, which that thread changes only around
                // its exchanges; removal waits for this lock.
                const bool waiting = PQtransactionStatus(w->conn) == PQTRANS_ACTIVE &&
                                     (!w->beat || w->beat->HeldUp(now));
                const quint64 answers = w->answers.load();
                if (!waiting || w->waitingSince < 0 || answers != w->seenAnswers) {
                    w->seenAnswers = answers;
                    w->waitingSince = waiting ? now : -1;
                    ++w->waitCount;
                    continue;
                }
                const qint64 waited = now - w->waitingSince;
                const quint64 thisWait = w->waitCount.load();
                int allowance = w->extraMs.load();
                if (allowance > 0 && waited >= 1000 && !w->conninfo.isEmpty() && w->silentIn.load() != thisWait &&
                    now - w->lookEndedAt.load() >= 1000 && !w->looking.exchange(true)) {
                    // Beside the watch, which must go on looking at the others.
                    std::thread([w, thisWait, limit] {
                        if (TryServerConnection(w->conninfo, limit).isValid() && w->waitCount.load() == thisWait)
                            w->silentIn = thisWait;
                        w->lookEndedAt = SteadyMs();
                        w->looking = false;
                    }).detach();
                }
                if (w->silentIn.load() == thisWait)
                    allowance = 0;
                if (waited >= limit + allowance) {
                    w->cutAfterMs = waited;
                    w->cut = true;
#ifndef _WIN32
                    ::shutdown(PQsocket(w->conn), SHUT_RDWR);
#endif
                }
            }
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    bool started_ = false;
    std::vector<std::shared_ptr<WatchedConnection>> watched_;
};

int WatchEvents(PGEventId id, void* info, void* /*passThrough*/)
{
    switch (id) {
    case PGEVT_RESULTCREATE: {
        PGconn* conn = static_cast<PGEventResultCreate*>(info)->conn;
        if (auto* watched = static_cast<WatchedConnection*>(PQinstanceData(conn, WatchEvents))) {
            ++watched->answers;
            watched->answeredAt = SteadyMs();
        }
        break;
    }
    case PGEVT_CONNDESTROY:
        AnswerWatch::Instance().Remove(static_cast<PGEventConnDestroy*>(info)->conn);
        break;
    default:
        break;
    }
    return 1;
}

WatchedConnection* WatchedOf(const QSqlDriver* driver)
{
    const QVariant v = driver ? driver->handle() : QVariant();
    if (!v.isValid() || (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0))
        return nullptr;
    PGconn* conn = *static_cast<PGconn* const*>(v.data());
    return conn ? static_cast<WatchedConnection*>(PQinstanceData(conn, WatchEvents)) : nullptr;
}

// The driver of a server connection carries the connection's name, so a
// failure met on the driver finds its connection without asking for every
// thread's (ServerConnectionOfDriver).
void NameDriver(const QSqlDatabase& db)
{
    if (QSqlDriver* driver = db.driver())
        driver->setObjectName(db.connectionName());
}

// What the server says outside an answer (a notice, or the last words of a
// session it ends: "terminating connection due to administrator command")
// is the driver's text: it goes to the log, never to the user's screen or
// the copy command's error output, which only carry the Japanese cause.
void LogServerNotice(void*, const char* message)
{
    LogFailure(QStringLiteral("サーバーの通知"), QString::fromUtf8(message).trimmed());
}

// Puts a connection just opened under the answer watch.
void WatchAnswers(const QSqlDatabase& db)
{
    PGconn* conn = ServerConnection(db);
    if (!conn || PQinstanceData(conn, WatchEvents))
        return;
    PQsetNoticeProcessor(conn, &LogServerNotice, nullptr);
    AnswerWatch::Instance().Add(conn, ServerPlaceOf(db));
}

// Allows a statement that waits for a lock its budget on top of the limit.
class LockWaitAllowance {
public:
    LockWaitAllowance(const QSqlDatabase& db, int ms) : driver_(db.driver()), watched_(WatchedOf(driver_))
    {
        if (!watched_)
            return;
        // Read by the watch's look beside only while the allowance stands.
        if (watched_->conninfo.isEmpty())
            watched_->conninfo = ConninfoOf(db);
        watched_->extraMs = ms;
    }
    ~LockWaitAllowance()
    {
        // The connection may have been renewed meanwhile (a new watch).
        if (watched_ && WatchedOf(driver_) == watched_)
            watched_->extraMs = 0;
    }
    LockWaitAllowance(const LockWaitAllowance&) = delete;
    LockWaitAllowance& operator=(const LockWaitAllowance&) = delete;

private:
    const QSqlDriver* driver_;
    WatchedConnection* watched_;
};

// Sets up a QPSQL connection from an address: a busy budget for locks, the
// read-only mode, TLS and a bounded wait for an unanswering server.
void ConfigureServerConnection(QSqlDatabase& db, const ServerAddress& a, bool readOnly)
{
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setDatabaseName(a.database);
    db.setUserName(a.user);
    db.setPassword(ServerPasswordFor(a));
    // The server ends a statement that runs past the longest wait the
    // program allows (a lock wait of the busy budget on top of the answer
    // limit), so nothing keeps working there for a program that gave up.
    QString settings = QStringLiteral("-c lock_timeout=%1 -c statement_timeout=%2 -c client_min_messages=warning")
                           .arg(BusyBudgetMs())
                           .arg(BusyBudgetMs() + ServerAnswerLimitMs());
    if (readOnly)
        settings += QStringLiteral(" -c default_transaction_read_only=on");
    // The server's activity list names the program behind each connection.
    const QString program = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("divez")
                                                                          : QCoreApplication::applicationName();
    // Over TCP a dead peer or a cut network is noticed by the system too:
    // keepalives on an idle connection, and data left unacknowledged for the
    // answer limit ends it (a local socket has neither; the answer watch
    // bounds every wait whatever the socket).
    const int limitSeconds = std::max(1, ServerAnswerLimitMs() / 1000);
    // libpq counts its connect limit in whole seconds, two at least.
    const int connectSeconds = std::max(2, std::min(kServerConnectLimitMs, ServerAnswerLimitMs()) / 1000);
    QStringList options{QStringLiteral("connect_timeout=%1").arg(connectSeconds), QStringLiteral("keepalives=1"),
                        QStringLiteral("keepalives_idle=%1").arg(limitSeconds),
                        QStringLiteral("keepalives_interval=%1").arg(std::max(1, limitSeconds / 3)),
                        QStringLiteral("keepalives_count=3"),
                        QStringLiteral("tcp_user_timeout=%1").arg(ServerAnswerLimitMs()),
                        QStringLiteral("application_name=") + ConninfoQuoted(program),
                        QStringLiteral("client_encoding=UTF8"),
                        QStringLiteral("options=") + ConninfoQuoted(settings)};
    if (!a.sslMode.isEmpty())
        options << QStringLiteral("sslmode=") + a.sslMode;
    if (!a.caFile.isEmpty())
        options << QStringLiteral("sslrootcert=") + ConninfoQuoted(a.caFile);
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

// The schema version the database records; 0 when it holds no workplace.
Result<int> ServerSchemaVersion(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT to_regclass('divez_schema') IS NOT NULL")) || !q.next())
        return Result<int>::Fail(StorageFailureText(q, QStringLiteral("ワークプレースの確認")));
    if (!q.value(0).toBool())
        return Result<int>::Ok(0);
    if (!q.exec(QStringLiteral("SELECT max(version) FROM divez_schema")) || !q.next())
        return Result<int>::Fail(StorageFailureText(q, QStringLiteral("ワークプレースの確認")));
    return Result<int>::Ok(q.value(0).toInt());
}

// The number of tables of the current schema (anything at all in the
// database counts: a workplace is made only in an empty one).
Result<int> ServerTableCount(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()")) ||
        !q.next())
        return Result<int>::Fail(StorageFailureText(q, QStringLiteral("ワークプレースの確認")));
    return Result<int>::Ok(q.value(0).toInt());
}

QString NotAWorkplaceText(int version)
{
    if (version > kServerSchemaVersion)
        return QStringLiteral("このデータベースのワークプレースは、新しい版のプログラムで作られています（形式 %1）。"
                              "新しい版のプログラムで開いてください。").arg(version);
    return QStringLiteral("このデータベースはこのプログラムのワークプレースではありません。"
                          "データベース名を確認するか、空のデータベースに新しいワークプレースを作成してください。");
}

// The cause told when a database without any table is opened as a
// workplace: what a stopped copy leaves, since it makes nothing until done.
QString EmptyServerDatabaseText()
{
    return QStringLiteral("このデータベースは空で、ワークプレースがありません"
                          "（ワークプレースのコピーが途中で止まった場合も、空のまま残ります）。"
                          "もう一度ワークプレースをコピーするか、「サーバーに接続」で新しいワークプレースを作成してください。");
}

// Opens a QPSQL connection; `requireWorkplace` refuses a database without a
// workplace of this schema version.
DbResult OpenServer(const QString& uri, const QString& connectionName, bool readOnly, bool requireWorkplace)
{
    const Result<ServerAddress> address = ParseServerAddress(uri);
    if (!address)
        return DbResult::Fail(address.error);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return DbResult::Fail(QStringLiteral("データベースサーバーに接続するための部品（Qt の PostgreSQL ドライバー）が"
                                             "インストールされていません。パッケージ libqt6sql6-psql をインストールしてください。"));
    if (QSqlDatabase::contains(connectionName))
        CloseWorkplaceFile(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    ConfigureServerConnection(db, *address, readOnly);
    auto fail = [&](const QString& why) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return DbResult::Fail(why);
    };
    if (!db.open())
        return fail(ServerFailureText(db.lastError(), QStringLiteral("サーバーに接続 ") + ServerUri(*address)));
    NameDriver(db);
    WatchAnswers(db);
    {
        QMutexLocker locked(&g_openServersLock);
        OpenServers().insert(connectionName, QThread::currentThread());
    }
    WatchUserActions();
    if (!requireWorkplace)
        return DbResult::Ok();
    const Result<int> version = ServerSchemaVersion(db);
    if (!version)
        return fail(version.error);
    if (*version == 0) {
        // Nothing at all: a database made for the workplace, or one a
        // stopped copy left as empty as it found it.
        if (const Result<int> tables = ServerTableCount(db); tables && *tables == 0)
            return fail(EmptyServerDatabaseText());
    }
    if (*version != kServerSchemaVersion)
        return fail(NotAWorkplaceText(*version));
    return DbResult::Ok();
}

// Runs a script of several statements on the server as one exchange (the
// server makes it one transaction unless it holds its own). The driver
// reads only the first statement's outcome, so a later statement's failure
// would pass for success: libpq's own call reports the one that failed.
DbResult RunServerScript(const QSqlDatabase& db, const QString& script)
{
    PGconn* conn = ServerConnection(db);
    if (!conn)
        return DbResult::Fail(StorageCauseText(StorageCause::ServerLost));
    const QByteArray utf8 = script.toUtf8();
    PGresult* result = PQexec(conn, utf8.constData());
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    DbResult outcome = DbResult::Ok();
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const QString words = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
        outcome = DbResult::Fail(ServerFailureText(
            QSqlError(QStringLiteral("QPSQL"), words.trimmed(), QSqlError::StatementError,
                      state ? QString::fromLatin1(state) : QString()),
            QStringLiteral("データベース"), script));
    }
    PQclear(result);
    return outcome;
}

bool IsServerBusy(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    return code == QStringLiteral("40001") || code == QStringLiteral("40P01") || code == QStringLiteral("55P03");
}

bool IsReadStatement(const QString& sql)
{
    return sql.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive);
}

}  // namespace

namespace {

// Whether the connection's state changed: `down` true the first time a
// renewal fails in an outage, false the first time one works after it.
bool NoteOutage(const QString& connectionName, bool down)
{
    static QMutex lock;
    static QSet<QString> outages;
    const QMutexLocker hold(&lock);
    if (down) {
        if (outages.contains(connectionName))
            return false;
        outages.insert(connectionName);
        return true;
    }
    return outages.remove(connectionName);
}

// The connection string the server driver makes of a connection's
// settings, for a connection of the program's own to the same server.
QByteArray ConninfoOf(const QSqlDatabase& db)
{
    QStringList parts;
    if (!db.hostName().isEmpty())
        parts << QStringLiteral("host=") + ConninfoQuoted(db.hostName());
    if (!db.databaseName().isEmpty())
        parts << QStringLiteral("dbname=") + ConninfoQuoted(db.databaseName());
    if (!db.userName().isEmpty())
        parts << QStringLiteral("user=") + ConninfoQuoted(db.userName());
    if (!db.password().isEmpty())
        parts << QStringLiteral("password=") + ConninfoQuoted(db.password());
    if (db.port() != -1)
        parts << QStringLiteral("port=") + ConninfoQuoted(QString::number(db.port()));
    if (!db.connectOptions().isEmpty())
        parts << QString(db.connectOptions()).replace(QLatin1Char(';'), QLatin1Char(' '));
    return parts.join(QLatin1Char(' ')).toLocal8Bit();
}

// Which server a connection goes to, whatever its name.
QString ServerOf(const QSqlDatabase& db)
{
    return QStringList{db.hostName(), QString::number(db.port()), db.databaseName(), db.userName()}.join(
        QLatin1Char('\n'));
}

// Makes a whole connection (the login included) to the server `conninfo`
// names and ends it: invalid when the server took it within `limitMs`,
// the refusal (libpq's words, as the driver reports them) otherwise.
QSqlError TryServerConnection(const QByteArray& conninfo, int limitMs)
{
    QString words;
    PGconn* conn = ConnectServerWithin(conninfo, limitMs, &words);
    if (!conn)
        return QSqlError(QStringLiteral("Unable to connect"), words.trimmed(), QSqlError::ConnectionError);
    PQfinish(conn);
    return {};
}

// The application thread's side of the look before a renewal.
struct ConnectLookState {
    bool underWay = false;
    std::function<void(const QString&)> notice;
    // A server that did not answer a look of this action: its refusal,
    // for the reads and writes that follow at once.
    QString heldServer;
    QSqlError heldRefusal;
    quint64 heldFor = 0;
};

ConnectLookState& LookState()
{
    static ConnectLookState state;
    return state;
}

// The refusal a unit of work on a thread beside met (ServerRefusalScope).
struct ScopedRefusal {
    int depth = 0;
    QString server;
    QSqlError refusal;
};

ScopedRefusal& ThreadRefusal()
{
    static thread_local ScopedRefusal refusal;
    return refusal;
}

bool OnApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Opens `db` (closed, its settings kept) again. On the application's
// thread the server is first looked at beside it (see
// SetServerConnectNotice); elsewhere the connection is made at once, that
// thread having no window to hold up. False with the refusal in `refused`.
bool ReopenServer(QSqlDatabase& db, QSqlError* refused)
{
    const QString server = ServerOf(db);
    ScopedRefusal& scoped = ThreadRefusal();
    if (scoped.depth > 0 && !scoped.server.isEmpty() && scoped.server == server) {
        *refused = scoped.refusal;
        return false;
    }
    const auto refuse = [&](const QSqlError& refusal) {
        *refused = refusal;
        if (scoped.depth > 0) {
            scoped.server = server;
            scoped.refusal = refusal;
        }
        return false;
    };
    const auto open = [&] { return db.open() || refuse(db.lastError()); };
    if (!OnApplicationThread())
        return open();
    ConnectLookState& state = LookState();
    // A timer or a repaint that reads while the look is under way is not
    // made to wait for it, nor to look once more.
    if (state.underWay) {
        *refused = QSqlError(QStringLiteral("Unable to connect"),
                             QStringLiteral("no connection to the server (a connection is being made)"),
                             QSqlError::ConnectionError);
        return false;
    }
    if (!state.heldServer.isEmpty() && state.heldServer == server) {
        *refused = state.heldRefusal;
        return false;
    }
    QSqlError lookRefusal;
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    state.underWay = true;
    std::thread look([&lookRefusal, &loop, conninfo = ConninfoOf(db),
                      limitMs = std::min(kServerConnectLimitMs, ServerAnswerLimitMs())] {
        lookRefusal = TryServerConnection(conninfo, limitMs);
        // The loop lives until this call has run: it ends only by it (or
        // by the program's end, and is then waited for below).
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    bool noticed = false;
    QTimer notice;
    notice.setSingleShot(true);
    QObject::connect(&notice, &QTimer::timeout, &notice, [&state, &noticed] {
        if (!state.notice)
            return;
        noticed = true;
        state.notice(ServerConnectingText());
    });
    notice.start(kServerConnectNoticeAfterMs);
    loop.exec(InputGateScope::LoopFlags());
    look.join();
    notice.stop();
    state.underWay = false;
    if (noticed && state.notice)
        state.notice(QString());
    if (lookRefusal.isValid()) {
        // Kept for what this action does next; the next pass of the event
        // loop (the user's next action, a message box) looks again.
        if (waited.elapsed() >= kServerConnectNoticeAfterMs) {
            state.heldServer = server;
            state.heldRefusal = lookRefusal;
            const quint64 serial = ++state.heldFor;
            QTimer::singleShot(0, QCoreApplication::instance(), [serial] {
                if (LookState().heldFor == serial)
                    LookState().heldServer.clear();
            });
        }
        return refuse(lookRefusal);
    }
    return open();
}

// A connection renewed after the server closed it reaches the workplace it
// opened, else it is closed again: a database put under the same name
// meanwhile (a restore) is never written.
DbResult SameWorkplaceRenewed(QSqlDatabase& db)
{
    const DbResult same = SameWorkplace(db, OpenedWorkplaceIdentity(db.connectionName()));
    if (!same)
        db.close();
    return same;
}

}  // namespace

ServerRefusalScope::ServerRefusalScope()
{
    ++ThreadRefusal().depth;
}

ServerRefusalScope::~ServerRefusalScope()
{
    if (ScopedRefusal& scoped = ThreadRefusal(); --scoped.depth == 0) {
        scoped.server.clear();
        scoped.refusal = QSqlError();
    }
}

void SetServerConnectNotice(std::function<void(const QString& text)> notice)
{
    LookState().notice = std::move(notice);
}

QString ServerConnectingText()
{
    return QStringLiteral("データベースサーバーに接続しています…");
}

int ServerAnswerLimitMs()
{
    if (const int set = g_answerLimitMs.load(); set > 0)
        return set;
    static const int fromEnvironment = qEnvironmentVariableIntValue("DIVEZ_SERVER_ANSWER_MS");
    return fromEnvironment > 0 ? fromEnvironment : kServerAnswerLimitMs;
}

void SetServerAnswerLimitMs(int ms)
{
    g_answerLimitMs = std::max(ms, 0);
}

QString ServerSilenceText(const QSqlDriver* driver)
{
    WatchedConnection* watched = WatchedOf(driver);
    if (!watched || !watched->cut)
        return {};
    watched->told = true;
    // The wait as it was: a writer that waited for another's lock on top of
    // the limit waited that much longer, and is told so; a wait the user
    // stopped before the limit is told as long as it lasted.
    const qint64 waited = watched->cutAfterMs.load();
    const int limit = ServerAnswerLimitMs();
    const int seconds = waited - limit >= 1000 ? int((waited + 500) / 1000)
                        : waited >= 0 && waited < limit ? std::max(1, int((waited + 500) / 1000))
                                                        : std::max(1, (limit + 999) / 1000);
    return StorageCauseText(StorageCause::ServerSilent, watched->place, QString::number(seconds));
}

namespace {

struct ThreadInputGate {
    QPointer<QObject> gate;
    int depth = 0;
};

ThreadInputGate& InputGateOfThread()
{
    static thread_local ThreadInputGate state;
    return state;
}

}  // namespace

InputGateScope::InputGateScope(QObject* gate)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!gate || !app || QThread::currentThread() != app->thread())
        return;
    active_ = true;
    ThreadInputGate& state = InputGateOfThread();
    if (state.depth++ == 0) {
        state.gate = gate;
        app->installEventFilter(gate);
    }
}

InputGateScope::~InputGateScope()
{
    if (!active_)
        return;
    ThreadInputGate& state = InputGateOfThread();
    if (state.depth == 1) {
        // Input the window system has delivered but the thread has not
        // looked at yet was given before the end: the gate takes it too.
        QCoreApplication::processEvents();
        if (QCoreApplication* app = QCoreApplication::instance(); app && state.gate)
            app->removeEventFilter(state.gate);
        state.gate = nullptr;
    }
    --state.depth;
}

QEventLoop::ProcessEventsFlags InputGateScope::LoopFlags()
{
    return InputGateOfThread().depth > 0 ? QEventLoop::ProcessEventsFlags(QEventLoop::AllEvents)
                                         : QEventLoop::ProcessEventsFlags(QEventLoop::ExcludeUserInputEvents);
}

void NoteServerAnswered(pg_conn* conn)
{
    if (auto* watched = conn ? static_cast<WatchedConnection*>(PQinstanceData(conn, WatchEvents)) : nullptr) {
        ++watched->answers;
        watched->answeredAt = SteadyMs();
    }
}

pg_conn* ConnectServerWithin(const QByteArray& conninfo, int limitMs, QString* refusal)
{
#ifndef _WIN32
    PGconn* conn = PQconnectStart(conninfo.constData());
    if (!conn) {
        *refusal = QStringLiteral("out of memory");
        return nullptr;
    }
    const qint64 deadline = SteadyMs() + limitMs;
    PostgresPollingStatusType state = PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    for (;;) {
        if (state == PGRES_POLLING_OK)
            return conn;
        if (state == PGRES_POLLING_FAILED) {
            *refusal = QString::fromLocal8Bit(PQerrorMessage(conn));
            break;
        }
        const qint64 left = deadline - SteadyMs();
        pollfd watched{PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = left > 0 && watched.fd >= 0 ? ::poll(&watched, 1, int(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            // libpq's own words for its connect limit.
            *refusal = QStringLiteral("timeout expired");
            break;
        }
        state = PQconnectPoll(conn);
    }
    PQfinish(conn);
    return nullptr;
#else
    Q_UNUSED(limitMs);
    PGconn* conn = PQconnectdb(conninfo.constData());
    if (conn && PQstatus(conn) == CONNECTION_OK)
        return conn;
    *refusal = conn ? QString::fromLocal8Bit(PQerrorMessage(conn)) : QStringLiteral("out of memory");
    PQfinish(conn);
    return nullptr;
#endif
}

bool ServerConnectionIdleAlive(pg_conn* conn)
{
    return IdleConnectionAlive(conn);
}

bool ServerAnsweredWithin(const QSqlDatabase& db, int ms)
{
    const WatchedConnection* watched = db.isValid() && db.isOpen() ? WatchedOf(db.driver()) : nullptr;
    if (!watched || watched->cut)
        return false;
    const qint64 at = watched->answeredAt.load();
    return at >= 0 && SteadyMs() - at < ms;
}

namespace {

std::function<QString(const QSqlDatabase&)>& WriteWait()
{
    static std::function<QString(const QSqlDatabase&)> wait;
    return wait;
}

}  // namespace

void SetServerWriteWait(std::function<QString(const QSqlDatabase& db)> wait)
{
    WriteWait() = std::move(wait);
}

DbResult WaitBeforeServerWrite(const QSqlDatabase& db)
{
    if (!WriteWait() || !db.isValid() || !OnServer(db) || !OnApplicationThread() || InTransaction(db))
        return DbResult::Ok();
    // A connection closed already gets its own look when it is renewed, and
    // one that answered just now was answering. One cut for silence is
    // asked about as any (and renewed once the server answers).
    const WatchedConnection* watched = db.isOpen() ? WatchedOf(db.driver()) : nullptr;
    if (!watched || (!watched->cut && ServerAnsweredWithin(db, kFreshBeforeWriteMs)))
        return DbResult::Ok();
    const QString refusal = WriteWait()(db);
    if (refusal.isEmpty())
        return DbResult::Ok();
    return DbResult::Fail(refusal);
}

void CutUnansweredServerConnection(const QSqlDatabase& db, qint64 waitedMs)
{
    if (!db.isValid() || !db.isOpen() || !OnServer(db) || InTransaction(db))
        return;
    WatchedConnection* watched = WatchedOf(db.driver());
    if (!watched || watched->cut)
        return;
    LogFailure(QStringLiteral("サーバーの応答の確認"),
               QStringLiteral("応答がないため接続を切りました (%1)").arg(watched->place));
    watched->cutAfterMs = waitedMs;
    // The user has been told by whoever looked: the next action connects
    // anew.
    watched->told = true;
    watched->cut = true;
#ifndef _WIN32
    if (PGconn* conn = ServerConnection(db))
        ::shutdown(PQsocket(conn), SHUT_RDWR);
#endif
}

QByteArray ServerConninfoOf(const QSqlDatabase& db)
{
    return ConninfoOf(db);
}

QString ServerPlaceOf(const QSqlDatabase& db)
{
    const QString host = db.hostName().isEmpty() ? QStringLiteral("localhost") : db.hostName();
    const int port = db.port() > 0 ? db.port() : 5432;
    return QStringLiteral("%1 のポート %2").arg(host).arg(port);
}

DbResult EnsureConnected(const QSqlDatabase& db)
{
    if (!OnServer(db))
        return DbResult::Ok();
    // The driver closes a connection it found broken.
    PGconn* conn = ServerConnection(db);
    if (db.isOpen() && conn && PQstatus(conn) == CONNECTION_OK &&
        (InTransaction(db) || IdleConnectionAlive(conn)))
        return DbResult::Ok();
    // Never under an open transaction: what follows would run outside it.
    if (InTransaction(db))
        return DbResult::Fail(StorageCauseText(StorageCause::ServerLost));
    // The server went away and may be back: a new connection with the same
    // settings, so the program goes on without a restart.
    QSqlDatabase again = db;
    again.close();
    if (QSqlError refused; !ReopenServer(again, &refused)) {
        // The programs look every two seconds: the log tells an outage once,
        // at its start, and again at its end, not at every look.
        if (NoteOutage(again.connectionName(), true))
            return DbResult::Fail(ServerFailureText(refused, QStringLiteral("サーバーに再接続")));
        const StorageCause cause =
            ServerCauseOf(refused.nativeErrorCode(), refused.driverText() + QLatin1Char(' ') + refused.databaseText());
        return DbResult::Fail(cause == StorageCause::Other ? ServerFailureText(refused, QStringLiteral("サーバーに再接続"))
                                                           : StorageCauseText(cause));
    }
    if (NoteOutage(again.connectionName(), false))
        LogFailure(QStringLiteral("サーバーに再接続"),
                   QStringLiteral("接続できるようになりました (") + again.connectionName() + QLatin1Char(')'));
    WatchAnswers(again);
    return SameWorkplaceRenewed(again);
}

void RenewLostServerConnections()
{
    QStringList mine;
    {
        QMutexLocker locked(&g_openServersLock);
        for (auto it = OpenServers().cbegin(); it != OpenServers().cend(); ++it) {
            if (it.value() == QThread::currentThread())
                mine << it.key();
        }
    }
    for (const QString& name : mine) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        // One the program cut for silence, the user told: the next action
        // tries the server again.
        if (const WatchedConnection* watched = WatchedOf(db.driver());
            watched && watched->cut && watched->told && !InTransaction(db)) {
            EnsureConnected(db).Ignore();
            continue;
        }
        // Only a connection found broken just now: one already closed is
        // left to the next statement, so an unanswering server never holds
        // up every key press.
        PGconn* conn = ServerConnection(db);
        if (!db.isOpen() || !conn || PQstatus(conn) != CONNECTION_OK || InTransaction(db) ||
            IdleConnectionAlive(conn))
            continue;
        LogFailure(QStringLiteral("サーバーとの接続の確認"),
                   QString::fromUtf8(PQerrorMessage(conn)).trimmed() + QStringLiteral(" (") + name + QStringLiteral(")"));
        EnsureConnected(db).Ignore();
    }
}

bool RenewedForRead(QSqlQuery& failed, const QString& sql, QString* why)
{
    if (!IsReadStatement(sql))
        return false;
    QSqlDatabase db = ServerConnectionOfDriver(failed.driver());
    // A read refused for its own reasons (a missing table, no rights) is
    // not tried again: only one whose connection broke. The server's own
    // word that it ended the session (an administrator's stop, a restart:
    // 57P0x, or a connection failure, class 08) may come before libpq has
    // marked the connection broken, and leaves libpq's transaction state
    // unknown: then only a transaction the program opened holds it back.
    // An exchange cut for silence is not sent again: that would wait as
    // long once more. The user is told; the next action tries again.
    if (const WatchedConnection* watched = WatchedOf(failed.driver()); watched && watched->cut && !watched->told)
        return false;
    const QSqlError lost = failed.lastError();
    const QString code = lost.nativeErrorCode();
    const bool endedByServer = code.startsWith(QStringLiteral("08")) || code == QStringLiteral("57P01") ||
                               code == QStringLiteral("57P02") || code == QStringLiteral("57P03");
    if (!OnServer(db) || (endedByServer ? InOpenedTransaction(db) : InTransaction(db)))
        return false;
    PGconn* conn = ServerConnection(db);
    if (!endedByServer && db.isOpen() && conn && PQstatus(conn) == CONNECTION_OK)
        return false;
    const QString statement = QStringLiteral(" [") + sql.simplified().left(200) + QLatin1Char(']');
    LogFailure(QStringLiteral("読み取り（新しい接続で再実行）"), lost.text() + statement);
    if (endedByServer) {
        QSqlDatabase again = db;
        again.close();
        if (QSqlError refused; !ReopenServer(again, &refused)) {
            if (why)
                *why = ServerFailureText(refused, QStringLiteral("サーバーに再接続"));
            return false;
        }
        WatchAnswers(again);
        if (const DbResult same = SameWorkplaceRenewed(again); !same) {
            if (why)
                *why = same.error;
            return false;
        }
    } else if (const DbResult renewed = EnsureConnected(db); !renewed) {
        if (why)
            *why = renewed.error;
        return false;
    }
    const bool forwardOnly = failed.isForwardOnly();
    failed = QSqlQuery(db);
    failed.setForwardOnly(forwardOnly);
    return true;
}

QByteArray WorkplaceIdentityOf(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen())
        return {};
    if (OnServer(db)) {
        // The database's own number stays with it through renames and
        // restarts; one dropped and made again, or restored, gets another.
        // The cluster's identifier (where the user may read it) tells two
        // servers apart that happen to number their databases alike.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT oid FROM pg_database WHERE datname = current_database()")) || !q.next())
            return {};
        QByteArray identity = "server:" + q.value(0).toString().toLatin1();
        QSqlQuery cluster(db);
        if (cluster.exec(QStringLiteral("SELECT system_identifier FROM pg_control_system()")) && cluster.next())
            identity += ':' + cluster.value(0).toString().toLatin1();
        return identity;
    }
    return FileIdentityOfHandle(NativeHandle(db));
}

QByteArray OpenedWorkplaceIdentity(const QString& connectionName)
{
    const QMutexLocker locked(&g_identitiesLock);
    return OpenedIdentities().value(connectionName);
}

DbResult SameWorkplace(const QSqlDatabase& db, const QByteArray& expected)
{
    if (expected.isEmpty())
        return DbResult::Ok();
    const QByteArray now = WorkplaceIdentityOf(db);
    if (now == expected)
        return DbResult::Ok();
    LogFailure(QStringLiteral("ワークプレースの確認"),
               QStringLiteral("開いたときと別のワークプレース: ") + QString::fromLatin1(expected) +
                   QStringLiteral(" → ") + (now.isEmpty() ? QStringLiteral("(なし)") : QString::fromLatin1(now)) +
                   QLatin1Char(' ') + db.databaseName());
    if (OnServer(db))
        return DbResult::Fail(ReplacedServerDatabaseText(db.databaseName()));
    const QString path = db.databaseName();
    if (!QFileInfo::exists(path))
        return DbResult::Fail(StorageCauseText(StorageCause::Moved, QDir::toNativeSeparators(path)));
    return DbResult::Fail(ReplacedFileText(path));
}

namespace {

// After a connection opened: refused (and closed) unless it reached the
// workplace `expected` names; its identity is kept with its name.
DbResult TakeIdentity(const QString& connectionName, const QByteArray& expected)
{
    {
        const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (const DbResult same = SameWorkplace(db, expected); !same) {
            CloseWorkplaceFile(connectionName);
            return same;
        }
        RecordIdentity(connectionName, expected.isEmpty() ? WorkplaceIdentityOf(db) : expected);
    }
    return DbResult::Ok();
}

}  // namespace

DbResult OpenWorkplaceFile(const QString& path, const QString& connectionName, bool readOnly,
                           const QByteArray& expected)
{
    if (IsServerAddress(path)) {
        DbResult opened = OpenServer(path, connectionName, readOnly, true);
        if (opened)
            opened = TakeIdentity(connectionName, expected);
        return opened;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return DbResult::Fail(QStringLiteral("ファイルが見つかりません: ") + path);
    if (QSqlDatabase::contains(connectionName))
        CloseWorkplaceFile(connectionName);
    // A file a newer program wrote is read, never written: SQLite refuses
    // the writes of a newer file format itself, not those of a newer
    // workplace layout.
    if (NewerFormatOf(path) == NewerFormat::ReadOnly)
        readOnly = true;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyBudgetMs());
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        const QString why = StorageFailureText(db, QStringLiteral("ファイルを開く"));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return DbResult::Fail(why);
    }
    // Extended codes tell a moved file or a read-only folder from other refusals.
    if (sqlite3* handle = NativeHandle(db))
        sqlite3_extended_result_codes(handle, 1);
    // A file that is not a database opens lazily; reading the schema proves it.
    // A file another program is writing is waited for as a write would be.
    QSqlQuery probe(db);
    const DbResult read = RetryBusy(db, [&probe] {
        probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return probe.lastError();
    });
    if (!read) {
        const QString why = read.error;
        probe = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return DbResult::Fail(why);
    }
    if (!readOnly)
        probe.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    probe = QSqlQuery();
    db = QSqlDatabase();
    return TakeIdentity(connectionName, expected);
}

namespace {

// quick_check on an open handle, read as CheckPages tells it.
Result<QStringList> CheckPagesOf(sqlite3* handle, const QString& fileName)
{
    // A handful of findings says enough; the check stops there.
    QStringList lines;
    int rc = SQLITE_OK;
    // Another program changing the file's tables while the check is made
    // ready (one bringing an older file up to date as it starts) makes
    // SQLite give up with "schema changed" after one try of its own: the
    // check is then made again on the tables as they are now.
    for (int attempt = 0;; ++attempt) {
        sqlite3_stmt* statement = nullptr;
        lines.clear();
        rc = sqlite3_prepare_v2(handle, "PRAGMA quick_check(10)", -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                lines << QString::fromUtf8(text ? text : "");
            }
        }
        // The statement's failure stays the connection's last one once it is finalized.
        sqlite3_finalize(statement);
        if ((rc & 0xff) != SQLITE_SCHEMA || attempt >= kSchemaChangeRetries)
            break;
        sqlite3_sleep(1);
    }
    const int primary = rc & 0xff;
    const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
    // A page too damaged to walk stops the check with an error of its own.
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return Result<QStringList>::Ok({why});
    if (rc != SQLITE_DONE)
        return Result<QStringList>::Fail(StorageFailureText(sqlite3_extended_errcode(handle), why,
                                                            fileName, QStringLiteral("ファイルの検査")));
    if (lines == QStringList{QStringLiteral("ok")})
        return Result<QStringList>::Ok({});
    if (lines.isEmpty())
        lines << QStringLiteral("quick_check");
    return Result<QStringList>::Ok(lines);
}

// A read-only connection of the check's own, its read of the file already
// begun: from here until it ends, no writer can commit into the file, so
// what the check finds is what a write would have met. Null with `verdict`
// set when the file cannot be opened or read (damaged pages met on the way
// are findings, as the check itself gives them).
sqlite3* BeginCheckRead(const QString& fileName, const QByteArray& expected, Result<QStringList>* verdict)
{
    sqlite3* handle = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    const int rc = sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(handle, 1);
        // A writer in another program is waited for as the screen's own reads wait.
        sqlite3_busy_timeout(handle, BusyBudgetMs());
        if (sqlite3_exec(handle, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) ==
            SQLITE_OK) {
            // Only the file the screen's connection opened is checked: the
            // verdict on another one put at the path would say nothing of it.
            if (expected.isEmpty() || FileIdentityOfHandle(handle) == expected)
                return handle;
            sqlite3_close(handle);
            *verdict = Result<QStringList>::Fail(QFileInfo::exists(fileName)
                                                     ? ReplacedFileText(fileName)
                                                     : StorageCauseText(StorageCause::Moved,
                                                                        QDir::toNativeSeparators(fileName)));
            return nullptr;
        }
    }
    const QString text = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
    const int code = handle ? sqlite3_extended_errcode(handle) : rc;
    sqlite3_close(handle);
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB)
        *verdict = Result<QStringList>::Ok({text});
    else
        *verdict = Result<QStringList>::Fail(StorageFailureText(code, text, fileName, QStringLiteral("ファイルの検査")));
    return nullptr;
}

}  // namespace

Result<QStringList> CheckPages(const QSqlDatabase& db)
{
    // A server keeps its own pages sound (its checksums and its
    // administrator); there is nothing for the program to read through.
    if (OnServer(db))
        return Result<QStringList>::Ok({});
    sqlite3* handle = NativeHandle(db);
    if (!handle || !db.isOpen())
        return Result<QStringList>::Fail(QStringLiteral("データベースが開かれていません。"));
    return CheckPagesOf(handle, db.databaseName());
}

struct BackgroundPageCheck::Shared {
    std::mutex lock;
    std::condition_variable ready;
    bool done = false;
    Result<QStringList> verdict = Result<QStringList>::Ok({});
    sqlite3* reading = nullptr;  // the check's own connection while it reads
    std::thread thread;

    void Give(Result<QStringList> v)
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            verdict = std::move(v);
            done = true;
        }
        ready.notify_all();
    }
    Result<QStringList> Await()
    {
        std::unique_lock<std::mutex> hold(lock);
        ready.wait(hold, [this] { return done; });
        return verdict;
    }
};

namespace {

// Holds a commit until the page check has spoken; anything but a sound
// verdict turns the commit into a rollback.
int HoldCommitForPageCheck(void* shared)
{
    const Result<QStringList> verdict = static_cast<BackgroundPageCheck::Shared*>(shared)->Await();
    return verdict.ok && verdict->isEmpty() ? 0 : 1;
}

}  // namespace

BackgroundPageCheck::BackgroundPageCheck(const QSqlDatabase& db, std::function<void()> done)
    : shared_(std::make_shared<Shared>()), connectionName_(db.connectionName())
{
    sqlite3* handle = OnServer(db) ? nullptr : NativeHandle(db);
    Result<QStringList> unread = Result<QStringList>::Ok({});
    sqlite3* own = handle && db.isOpen()
                       ? BeginCheckRead(db.databaseName(), OpenedWorkplaceIdentity(db.connectionName()), &unread)
                       : nullptr;
    if (!own) {
        shared_->Give(handle && db.isOpen() ? unread : CheckPages(db));
        if (done)
            done();
        return;
    }
    // A commit on the screen's connection first waits for the check's read
    // to end (the file's lock); by then the verdict is in, and this turns the
    // commit back unless the file was found sound.
    hooked_ = handle;
    sqlite3_commit_hook(handle, &HoldCommitForPageCheck, shared_.get());
    shared_->reading = own;
    shared_->thread = std::thread([shared = shared_, own, fileName = db.databaseName(), done = std::move(done)] {
        shared->Give(CheckPagesOf(own, fileName));
        {
            const std::lock_guard<std::mutex> hold(shared->lock);
            shared->reading = nullptr;
        }
        sqlite3_exec(own, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(own);
        if (done)
            done();
    });
}

BackgroundPageCheck::~BackgroundPageCheck()
{
    // A check no longer wanted (another file opened, the program quitting)
    // stops where it is rather than read the rest of a large file.
    {
        const std::lock_guard<std::mutex> hold(shared_->lock);
        if (shared_->reading && !shared_->done)
            sqlite3_interrupt(shared_->reading);
    }
    if (shared_->thread.joinable())
        shared_->thread.join();
    // Only the connection the hook was set on, and only while it is open.
    if (hooked_ && NativeHandle(QSqlDatabase::database(connectionName_, false)) == hooked_)
        sqlite3_commit_hook(hooked_, nullptr, nullptr);
}

bool BackgroundPageCheck::Finished() const
{
    const std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->done;
}

Result<QStringList> BackgroundPageCheck::Wait()
{
    return shared_->Await();
}

void CloseWorkplaceFile(const QString& connectionName)
{
    {
        QMutexLocker locked(&g_openServersLock);
        OpenServers().remove(connectionName);
    }
    RecordIdentity(connectionName, {});
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

sqlite3* NativeHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

DbResult ExecScript(const QSqlDatabase& db, const QString& script)
{
    if (OnServer(db)) {
        if (const DbResult answers = WaitBeforeServerWrite(db); !answers)
            return answers;
        if (const DbResult connected = EnsureConnected(db); !connected)
            return connected;
        return RunServerScript(db, script);
    }
    sqlite3* handle = NativeHandle(db);
    if (!handle)
        return DbResult::Fail(QStringLiteral("データベースが開かれていません。"));
    char* message = nullptr;
    const QByteArray utf8 = script.toUtf8();
    if (sqlite3_exec(handle, utf8.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString why = StorageFailureText(sqlite3_extended_errcode(handle),
                                               QString::fromUtf8(message ? message : "SQL error"),
                                               db.databaseName());
        sqlite3_free(message);
        return DbResult::Fail(why);
    }
    return DbResult::Ok();
}

namespace {

// Why an exec failed: Qt refuses a statement on a connection that is not
// open (a server found gone and not back yet) with only a warning and no
// error, which would read as success; the cause is then found from the
// closed connection.
QSqlError FailureOf(const QSqlQuery& q)
{
    if (q.lastError().isValid())
        return q.lastError();
    return QSqlError(QStringLiteral("database not open"), {}, QSqlError::ConnectionError);
}

}  // namespace

DbResult Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    if (OnServer(db) && !InTransaction(db)) {
        if (!IsReadStatement(sql))
            if (const DbResult answers = WaitBeforeServerWrite(db); !answers)
                return answers;
        if (const DbResult connected = EnsureConnected(db); !connected)
            return connected;
    }
    QSqlQuery query(db);
    // The server prepares only reads and row changes; a statement without
    // values (a table change, an index) runs as it is.
    if (OnServer(db) && values.isEmpty()) {
        const DbResult done = InTransaction(db) ? (query.exec(sql) ? DbResult::Ok() : DbResult::Fail(StorageFailureText(query)))
                                                : RetryBusy(db, [&query, &sql] {
                                                      return query.exec(sql) ? QSqlError() : FailureOf(query);
                                                  });
        query.finish();
        return done;
    }
    if (!query.prepare(sql))
        return DbResult::Fail(StorageFailureText(query));
    for (const QVariant& v : values)
        query.addBindValue(v);
    // Outside a transaction a statement refused as busy changed nothing and
    // may run again; inside one, the caller's transaction decides.
    const bool standalone = !InTransaction(db) && (OnServer(db) || NativeHandle(db));
    if (standalone) {
        const DbResult done = RetryBusy(db, [&query] { return query.exec() ? QSqlError() : FailureOf(query); });
        query.finish();
        return done;
    }
    if (!query.exec())
        return DbResult::Fail(StorageFailureText(query));
    query.finish();
    return DbResult::Ok();
}

DbResult CreateWorkplaceFile(const QString& path, const QStringList& scriptFiles)
{
    if (QFileInfo::exists(path))
        return DbResult::Fail(QStringLiteral("ファイルが既に存在します: ") + path);
    QString script;
    for (const QString& name : scriptFiles) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            return DbResult::Fail(QStringLiteral("ファイルを読めません: ") + name);
        script += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
    }
    // SQLite creates the file on open; start from an empty file so the
    // "never create on open" rule of OpenWorkplaceFile holds for everyone else.
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return DbResult::Fail(QStringLiteral("ファイルを作成できません: ") + path);
    }
    const QString connection = QStringLiteral("divez-create-") + path;
    DbResult result = OpenWorkplaceFile(path, connection);
    if (result) {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        result = ExecScript(db, QStringLiteral("BEGIN;\n") + script + QStringLiteral("\nCOMMIT;"));
        // The file is removed below anyway; the rollback only frees the handle.
        if (!result)
            ExecScript(db, QStringLiteral("ROLLBACK;")).Ignore();
    }
    CloseWorkplaceFile(connection);
    if (!result)
        QFile::remove(path);
    return result;
}

QStringList WorkplaceScripts(bool withSample)
{
    QStringList files{ProgramFile(QStringLiteral("schema.sql")),
                      ProgramFile(QStringLiteral("template.sql"))};
    if (withSample)
        files << ProgramFile(QStringLiteral("sample.sql"));
    return files;
}

namespace {

bool IsBusy(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt();
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

}  // namespace

namespace {

int g_busyBudgetMs = 0;  // 0: not set by a test

}  // namespace

int BusyTimeoutOf(sqlite3* handle, int fallback)
{
    if (!handle)
        return fallback;
    int ms = fallback;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA busy_timeout", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        ms = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return ms;
}

int BusyBudgetMs()
{
    if (g_busyBudgetMs > 0)
        return g_busyBudgetMs;
    static const int fromEnvironment = qEnvironmentVariableIntValue("DIVEZ_BUSY_BUDGET_MS");
    return fromEnvironment > 0 ? fromEnvironment : kBusyBudgetMs;
}

void SetBusyBudgetMs(int ms) { g_busyBudgetMs = std::max(ms, 0); }

DbResult RetryBusy(const QSqlDatabase& db, const std::function<QSqlError()>& attempt)
{
    return RetryBusy(db, attempt, 0);
}

namespace {

// The server's side of RetryBusy. `repeatable`: the attempt changes nothing
// when it fails (a BEGIN), so one met on a connection that broke may run
// again on a new one. A statement that may have written is never sent twice
// on its own: the server may have carried it out before the connection went.
DbResult RetryOnServer(const QSqlDatabase& db, const std::function<QSqlError()>& attempt,
                       qint64 alreadyWaitedMs, bool repeatable)
{
    {
        // The server waits for locks itself (lock_timeout is the budget); a
        // transaction it chose to cancel (a deadlock, a serialization
        // failure) is tried again within what is left.
        QElapsedTimer waited;
        waited.start();
        int pauseMs = 10;
        bool revived = false;
        for (;;) {
            if (!InTransaction(db))
                EnsureConnected(db).Ignore();
            const QSqlError error = attempt();
            if (!error.isValid())
                return DbResult::Ok();
            // A connection found broken before anything ran is renewed once.
            // Not one cut for silence: a new connection could wait as long.
            if (repeatable && !revived && !InTransaction(db) && ServerSilenceText(db.driver()).isEmpty() &&
                (!db.isOpen() || !ServerConnection(db) || PQstatus(ServerConnection(db)) != CONNECTION_OK)) {
                revived = true;
                if (EnsureConnected(db))
                    continue;
            }
            // A lock wait ends in 55P03 only after the whole budget (the
            // connection's lock_timeout): that one is not tried again.
            const qint64 left = BusyBudgetMs() - alreadyWaitedMs - waited.elapsed();
            if (!IsServerBusy(error) || error.nativeErrorCode() == QStringLiteral("55P03") || left <= 0 ||
                InTransaction(db))
                return DbResult::Fail(StorageFailureText(error, db));
            QThread::msleep(std::min<qint64>(left, pauseMs + QRandomGenerator::global()->bounded(pauseMs)));
            pauseMs = std::min(pauseMs * 2, 500);
        }
    }
}

}  // namespace

DbResult RetryBusy(const QSqlDatabase& db, const std::function<QSqlError()>& attempt,
                   qint64 alreadyWaitedMs)
{
    if (OnServer(db))
        return RetryOnServer(db, attempt, alreadyWaitedMs, false);
    // SQLite's own wait covers most refusals; some come back at once (a
    // reader that would have to wait for a writer waiting for it), and those
    // are tried again after a growing pause. Both draw on one budget, the
    // connection's busy timeout: each attempt may wait only what is left.
    QElapsedTimer waited;
    waited.start();
    sqlite3* handle = NativeHandle(db);
    int budgetMs = -1;  // read on the first refusal; the usual path costs nothing
    int pauseMs = 10;
    auto restore = [&] {
        if (handle && budgetMs >= 0)
            sqlite3_busy_timeout(handle, budgetMs);
    };
    // A commit whose begin already waited starts on what is left.
    if (handle && alreadyWaitedMs >= 50) {
        budgetMs = BusyTimeoutOf(handle, BusyBudgetMs());
        sqlite3_busy_timeout(handle, int(std::max<qint64>(budgetMs - alreadyWaitedMs, 1)));
    }
    for (;;) {
        const QSqlError error = attempt();
        if (!error.isValid()) {
            restore();
            return DbResult::Ok();
        }
        if (!IsBusy(error)) {
            restore();
            return DbResult::Fail(StorageFailureText(error, db));
        }
        if (budgetMs < 0)
            budgetMs = BusyTimeoutOf(handle, BusyBudgetMs());
        const qint64 left = budgetMs - alreadyWaitedMs - waited.elapsed();
        if (left <= 0) {
            restore();
            return DbResult::Fail(StorageFailureText(error, db));
        }
        QThread::msleep(std::min<qint64>(left, pauseMs + QRandomGenerator::global()->bounded(pauseMs)));
        pauseMs = std::min(pauseMs * 2, 500);
        if (handle)
            sqlite3_busy_timeout(handle, int(std::max<qint64>(budgetMs - alreadyWaitedMs - waited.elapsed(), 1)));
    }
}

WriteTransaction::WriteTransaction(const QSqlDatabase& db) : db_(db)
{
    since_.start();
    if (OnServer(db_)) {
        if (const DbResult answers = WaitBeforeServerWrite(db_); !answers) {
            error_ = answers.error;
            return;
        }
        const DbResult begun = RetryOnServer(db_, [this] {
            QSqlQuery q(db_);
            if (!q.exec(QStringLiteral("BEGIN")))
                return FailureOf(q);
            // Another program's writer may hold the lock for the busy
            // budget: that wait is no silence of the server.
            const LockWaitAllowance allowance(db_, BusyBudgetMs());
            if (!q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriterLockKey))) {
                const QSqlError error = FailureOf(q);
                QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
                return error;
            }
            return QSqlError();
        }, 0, true);
        started_ = begun.ok;
        if (!started_)
            error_ = begun.error;
        else
            NoteServerTransaction(db_, true);
        return;
    }
    const DbResult begun = RetryBusy(db_, [this] {
        QSqlQuery q(db_);
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        return q.lastError();
    });
    started_ = begun.ok;
    if (!started_)
        error_ = begun.error;
}

WriteTransaction::~WriteTransaction()
{
    if (OnServer(db_)) {
        if (started_ && !done_ && db_.isOpen()) {
            // A broken connection has ended the transaction on the server
            // already; the rollback then simply fails.
            PGconn* conn = ServerConnection(db_);
            if (conn && PQstatus(conn) == CONNECTION_OK)
                QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        }
        if (started_)
            NoteServerTransaction(db_, false);
        return;
    }
    if (started_ && !done_) {
        QSqlQuery q(db_);
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

DbResult WriteTransaction::Commit()
{
    if (!started_)
        return DbResult::Fail(error_);
    if (OnServer(db_)) {
        PGconn* conn = ServerConnection(db_);
        // A server ends a transaction that met an error with a rollback,
        // even when asked to commit: that is a failure, never a success.
        if (!conn || PQtransactionStatus(conn) != PQTRANS_INTRANS) {
            const bool lost = !db_.isOpen() || !conn || PQstatus(conn) != CONNECTION_OK;
            error_ = lost ? StorageCauseText(StorageCause::ServerLost)
                          : QStringLiteral("書き込みの途中でエラーが発生したため、変更は取り消されました。");
            // Ended here, not at the destructor: the connection serves the
            // caller's next read at once.
            if (!lost)
                QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
            done_ = true;
            NoteServerTransaction(db_, false);
            return DbResult::Fail(error_);
        }
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            error_ = StorageFailureText(q, QStringLiteral("変更の確定"));
            // The commit went out; whether the server carried it out before
            // it fell silent is not known until it answers again.
            if (!ServerSilenceText(q.driver()).isEmpty())
                error_ += CommitOutcomeUnknownText();
            return DbResult::Fail(error_);
        }
        done_ = true;
        NoteServerTransaction(db_, false);
        return DbResult::Ok();
    }
    // A COMMIT that finds readers still busy leaves the transaction open, so
    // it can simply be tried again.
    const DbResult committed = RetryBusy(db_, [this] {
        QSqlQuery q(db_);
        q.exec(QStringLiteral("COMMIT"));
        return q.lastError();
    }, since_.elapsed());
    if (!committed) {
        error_ = committed.error;
        return committed;
    }
    done_ = true;
    return DbResult::Ok();
}

QString CommitOutcomeUnknownText()
{
    return QStringLiteral("確定の返事がなかったため、変更が保存されたかどうかは分かりません。"
                          "サーバーが応答するようになってから、内容を確かめてください。");
}

bool CommitOutcomeUnknown(const QString& error)
{
    return error.contains(QStringLiteral("確定の返事がなかったため、変更が保存されたかどうかは分かりません。"));
}

const QStringList& WorkplaceTables()
{
    static const QStringList tables{
        QStringLiteral("担当"),         QStringLiteral("従業員情報"), QStringLiteral("シフト表"),
        QStringLiteral("出勤簿"),       QStringLiteral("休日"),       QStringLiteral("給料明細履歴"),
        QStringLiteral("給料支払予定"), QStringLiteral("給料支払者"), QStringLiteral("予定表"),
        QStringLiteral("予約表")};
    return tables;
}

}  // namespace divez


namespace divez {

namespace {

// The server's form of the file's schema script: the same tables, columns
// and order, with the server's types. Text compares byte by byte as on the
// file (collation "C"), so lists sort the same on both.
QString ServerSchemaScript(const QString& fileSchema, QStringList* keyedTables)
{
    QStringList lines;
    for (const QString& line : fileSchema.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(QStringLiteral("--")))
            continue;
        lines << line;
    }
    QString script = lines.join(QLatin1Char('\n'));
    // The key column of each table: the one declared INTEGER PRIMARY KEY.
    static const QRegularExpression table(QStringLiteral("CREATE TABLE IF NOT EXISTS (\\S+) \\(\\s*(\\S+) INTEGER PRIMARY KEY"));
    for (auto it = table.globalMatch(script); it.hasNext();) {
        const auto m = it.next();
        *keyedTables << m.captured(1) + QLatin1Char('|') + m.captured(2);
    }
    // The employment-insurance rate is declared INTEGER but holds per-mille
    // rates with a fraction (5.5): a file keeps them, so must the server.
    script.replace(QStringLiteral("雇用保険料率 INTEGER"), QStringLiteral("雇用保険料率 REAL"));
    script.replace(QRegularExpression(QStringLiteral("\\bINTEGER PRIMARY KEY\\b")), QStringLiteral("bigint PRIMARY KEY"));
    script.replace(QRegularExpression(QStringLiteral("\\bINTEGER\\b")), QStringLiteral("bigint"));
    script.replace(QRegularExpression(QStringLiteral("\\bREAL\\b")), QStringLiteral("double precision"));
    script.replace(QRegularExpression(QStringLiteral("\\bTEXT\\b")), QStringLiteral("text COLLATE \"C\""));
    return script;
}

}  // namespace

QString ServerWorkplaceScript()
{
    QFile f(ProgramFile(QStringLiteral("schema.sql")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList keyed;
    QString script = ServerSchemaScript(QString::fromUtf8(f.readAll()), &keyed);
    // A row added without its key gets the highest + 1, as on a file; the
    // writer lock makes that number the writer's alone.
    for (const QString& pair : keyed) {
        const QString tableName = pair.section(QLatin1Char('|'), 0, 0);
        const QString key = pair.section(QLatin1Char('|'), 1, 1);
        const QString column = key.toLower();  // unquoted names fold to lower case
        const QString function = QStringLiteral("divez_next_key_") + QString::number(keyed.indexOf(pair));
        script += QStringLiteral(
                      "\nCREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$\n"
                      "BEGIN\n"
                      "  IF NEW.%2 IS NULL THEN\n"
                      "    PERFORM pg_advisory_xact_lock(%4);\n"
                      "    SELECT COALESCE(MAX(%2), 0) + 1 INTO NEW.%2 FROM %3;\n"
                      "  END IF;\n"
                      "  RETURN NEW;\n"
                      "END $body$;\n"
                      "CREATE TRIGGER %1 BEFORE INSERT ON %3 FOR EACH ROW EXECUTE FUNCTION %1();\n")
                      .arg(function, column, tableName)
                      .arg(kWriterLockKey);
    }
    // Every statement that changes a table moves one counter, which the
    // screens read to know whether what they listed still holds (a file's
    // data_version). A sequence moves outside transactions, so writers
    // never wait for each other on it.
    script += QStringLiteral("\nCREATE SEQUENCE divez_changes;\n"
                             "CREATE FUNCTION divez_note_change() RETURNS trigger LANGUAGE plpgsql AS $body$\n"
                             "BEGIN\n  PERFORM nextval('divez_changes');\n  RETURN NULL;\nEND $body$;\n");
    for (const QString& table : WorkplaceTables())
        script += QStringLiteral("CREATE TRIGGER divez_note_change AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %1 "
                                 "FOR EACH STATEMENT EXECUTE FUNCTION divez_note_change();\n")
                      .arg(table);
    script += QStringLiteral("\nCREATE TABLE divez_schema (version integer NOT NULL);\n"
                             "INSERT INTO divez_schema (version) VALUES (%1);\n")
                  .arg(kServerSchemaVersion);
    return script;
}

DbResult CreateServerWorkplace(const QString& uri)
{
    const QString connection = QStringLiteral("divez-create-server-") + QString::number(QRandomGenerator::global()->generate64());
    DbResult result = OpenServer(uri, connection, false, false);
    if (!result)
        return result;
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        const Result<int> version = ServerSchemaVersion(db);
        const Result<int> tables = ServerTableCount(db);
        const QString script = ServerWorkplaceScript();
        if (!version)
            result = DbResult::Fail(version.error);
        else if (*version != 0)
            result = DbResult::Fail(QStringLiteral("このデータベースには既にワークプレースがあります。"));
        else if (!tables)
            result = DbResult::Fail(tables.error);
        else if (*tables != 0)
            result = DbResult::Fail(QStringLiteral("このデータベースには他のデータ（テーブル）があります。"
                                                   "ワークプレースは空のデータベースに作成してください。"));
        else if (script.isEmpty())
            result = DbResult::Fail(QStringLiteral("ファイルを読めません: ") + ProgramFile(QStringLiteral("schema.sql")));
        else {
            // One transaction: a database is either a whole workplace or untouched.
            result = RunServerScript(db, QStringLiteral("BEGIN;\n") + script + QStringLiteral("\nCOMMIT;"));
            if (!result)
                RunServerScript(db, QStringLiteral("ROLLBACK")).Ignore();
        }
    }
    CloseWorkplaceFile(connection);
    return result;
}

DbResult OpenServerConnectionLike(const QString& source, const QString& connectionName)
{
    const QByteArray expected = OpenedWorkplaceIdentity(source);
    QSqlDatabase db = QSqlDatabase::cloneDatabase(source, connectionName);
    if (!db.open()) {
        const QSqlError refused = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        if (NoteOutage(connectionName, true))
            return DbResult::Fail(ServerFailureText(refused, QStringLiteral("サーバーに接続")));
        return DbResult::Fail(StorageCauseText(
            ServerCauseOf(refused.nativeErrorCode(), refused.driverText() + QLatin1Char(' ') + refused.databaseText())));
    }
    if (NoteOutage(connectionName, false))
        LogFailure(QStringLiteral("サーバーに接続"),
                   QStringLiteral("接続できるようになりました (") + connectionName + QLatin1Char(')'));
    NameDriver(db);
    WatchAnswers(db);
    db = QSqlDatabase();
    return TakeIdentity(connectionName, expected);
}

DbResult OpenConnectionLike(const QString& source, const QString& connectionName)
{
    const QByteArray expected = OpenedWorkplaceIdentity(source);
    QSqlDatabase db = QSqlDatabase::cloneDatabase(source, connectionName);
    if (db.driverName() != QStringLiteral("QSQLITE")) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return OpenServerConnectionLike(source, connectionName);
    }
    // A path that names no file now is not opened (SQLite would make an
    // empty one there).
    if (const QString path = db.databaseName(); !QFileInfo(path).isFile()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return DbResult::Fail(StorageCauseText(StorageCause::Moved, QDir::toNativeSeparators(path)));
    }
    // Opening touches no lock: a file another program holds opens at once,
    // and the first statement waits for it as on any connection.
    if (!db.open()) {
        const QString why = StorageFailureText(db, QStringLiteral("ファイルを開く"));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return DbResult::Fail(why);
    }
    if (sqlite3* handle = NativeHandle(db))
        sqlite3_extended_result_codes(handle, 1);
    db = QSqlDatabase();
    return TakeIdentity(connectionName, expected);
}

QSqlDatabase ServerConnectionOfDriver(const QSqlDriver* driver)
{
    if (!driver || driver->objectName().isEmpty() || !QSqlDatabase::contains(driver->objectName()))
        return {};
    QSqlDatabase db = QSqlDatabase::database(driver->objectName(), false);
    return db.driver() == driver ? db : QSqlDatabase();
}

DbResult OpenServerDatabase(const QString& uri, const QString& connectionName)
{
    return OpenServer(uri, connectionName, false, false);
}

DbResult MakeServerWorkplaceTables(const QSqlDatabase& db)
{
    if (!InTransaction(db))
        return DbResult::Fail(QStringLiteral("ワークプレースの表は書き込みの中でのみ作成できます。"));
    const QString script = ServerWorkplaceScript();
    if (script.isEmpty())
        return DbResult::Fail(QStringLiteral("ファイルを読めません: ") + ProgramFile(QStringLiteral("schema.sql")));
    return RunServerScript(db, script);
}

Result<bool> WorkplaceHoldsNoRows(const QSqlDatabase& db)
{
    QStringList any;
    for (const QString& table : WorkplaceTables())
        any << QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(QuotedName(db, table));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT ") + any.join(QStringLiteral(" OR "))) || !q.next())
        return Result<bool>::Fail(StorageFailureText(q, QStringLiteral("ワークプレースの確認")));
    return Result<bool>::Ok(!q.value(0).toBool());
}

QString UnfinishedCopyText()
{
    return QStringLiteral("このデータベースのワークプレースには行がひとつもありません"
                          "（以前の版でコピーが途中で止まり、表だけが残っています）。"
                          "もう一度ワークプレースをコピーするか、「サーバーに接続」で新しいワークプレースを作成してください。");
}

Result<ServerContent> ProbeServer(const QString& uri)
{
    using R = Result<ServerContent>;
    const QString connection = QStringLiteral("divez-probe-") + QString::number(QRandomGenerator::global()->generate64());
    if (const DbResult opened = OpenServer(uri, connection, true, false); !opened)
        return R::Fail(opened.error);
    R outcome;
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        const Result<int> version = ServerSchemaVersion(db);
        const Result<int> tables = ServerTableCount(db);
        if (!version)
            outcome = R::Fail(version.error);
        else if (!tables)
            outcome = R::Fail(tables.error);
        else if (*version == kServerSchemaVersion) {
            const Result<bool> bare = WorkplaceHoldsNoRows(db);
            if (!bare)
                outcome = R::Fail(bare.error);
            else
                outcome = R::Ok(*bare ? ServerContent::Unfinished : ServerContent::Workplace);
        }
        else if (*tables == 0)
            outcome = R::Ok(ServerContent::Empty);
        else
            outcome = R::Ok(ServerContent::Other);
    }
    CloseWorkplaceFile(connection);
    return outcome;
}

}  // namespace divez
