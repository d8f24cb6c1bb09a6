#include "data/content_mark.h"

#include "data/database.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"
#include "data/writer_lock.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <sqlite3.h>

namespace divez {

std::optional<ContentMark> ReadContentMark(const QSqlDatabase& db)
{
    if (OnServer(db)) {
        // The workplace's change counter moves with every statement that
        // changed a table, on any connection, this one's own included:
        // equal marks mean nobody wrote in between. Another connection
        // holding the writer lock may have moved it for rows it has not
        // committed yet (pg_locks takes no lock itself, so no writer waits
        // for this look).
        if (!db.isOpen())
            return std::nullopt;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT last_value, EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' "
                                   "AND granted AND pid <> pg_backend_pid() AND objsubid = 1 "
                                   "AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                                   "AND classid = %1 AND objid = %2) FROM divez_changes")
                        .arg(quint32(quint64(kWriterLockKey) >> 32))
                        .arg(quint32(quint64(kWriterLockKey) & 0xffffffffU))) ||
            !q.next())
            return std::nullopt;
        return ContentMark{0, q.value(0).toLongLong(), !q.value(1).toBool()};
    }
    sqlite3* handle = NativeHandle(db);
    if (!handle || !db.isOpen())
        return std::nullopt;
    // The pragma's read brings the connection's view of the file up to
    // date (another connection's commit is found then); the mark is then
    // taken as after any read.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA data_version", -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    const bool read = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return read ? ContentMarkOfLastRead(db) : std::nullopt;
}

std::optional<ContentMark> ContentMarkOfLastRead(const QSqlDatabase& db)
{
    if (OnServer(db))
        return std::nullopt;
    sqlite3* handle = NativeHandle(db);
    if (!handle || !db.isOpen())
        return std::nullopt;
    // The file's data version as the last read found it: it moves with
    // every commit, this connection's and any other's, and is brought up to
    // date only as a read begins, so no look at the file is needed here.
    // Rows written on this connection and not yet committed are counted
    // apart.
    unsigned int version = 0;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return std::nullopt;
    return ContentMark{sqlite3_total_changes64(handle), qint64(version)};
}

namespace {

// The look's own connection: one for each look thread, named after it.
QString LookConnectionName()
{
    return QStringLiteral("divez-look-%1").arg(quintptr(QThread::currentThread()), 0, 16);
}

// What a look beside found: the mark, or why there is none.
struct LookOutcome {
    std::optional<ContentMark> mark;
    QString cause;
};

// On the look's thread: the mark of the workplace `source` names, read on a
// connection of the thread's own with the same settings (made anew when the
// address changed), renewed when the server closed it.
LookOutcome LookOnOwnConnection(const QString& source, const QString& address)
{
    const QString own = LookConnectionName();
    static thread_local QString openedFor;
    if (openedFor != address || !QSqlDatabase::contains(own)) {
        if (QSqlDatabase::contains(own))
            CloseWorkplaceFile(own);
        openedFor.clear();
        if (const DbResult opened = OpenServerConnectionLike(source, own); !opened)
            return {std::nullopt, opened.error};
        openedFor = address;
    }
    const QSqlDatabase db = QSqlDatabase::database(own, false);
    // The server is away: looked at again next time.
    if (const DbResult connected = EnsureConnected(db); !connected)
        return {std::nullopt, connected.error};
    if (!db.isOpen())
        return {std::nullopt, StorageCauseText(StorageCause::ServerLost)};
    LookOutcome out{ReadContentMark(db), {}};
    if (!out.mark) {
        out.cause = ServerSilenceText(db.driver());
        if (out.cause.isEmpty())
            out.cause = StorageCauseText(StorageCause::ServerLost);
    }
    return out;
}

qint64 SteadyNowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The file's mark when it can be had at once: a file another program holds
// (a long write) is looked at again next time, never waited for on the
// window's thread.
std::optional<ContentMark> MarkWithoutWaiting(const QSqlDatabase& db)
{
    sqlite3* handle = NativeHandle(db);
    if (!handle)
        return ReadContentMark(db);
    int waitMs = 0;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA busy_timeout", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        waitMs = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_busy_timeout(handle, 0);
    const std::optional<ContentMark> mark = ReadContentMark(db);
    sqlite3_busy_timeout(handle, waitMs);
    return mark;
}

}  // namespace

ContentFollower::ContentFollower(QObject* parent, std::function<QSqlDatabase()> database,
                                 std::function<void()> changed, int intervalMs)
    : QObject(parent), database_(std::move(database)), changed_(std::move(changed)), timer_(new QTimer(this)),
      lastReachedMs_(SteadyNowMs())
{
    setObjectName(QStringLiteral("ContentFollower"));
    timer_->setInterval(intervalMs);
    connect(timer_, &QTimer::timeout, this, [this] { Look(); });
    timer_->start();
}

void ContentFollower::Rebase()
{
    const QSqlDatabase db = database_();
    last_ = db.isValid() && db.isOpen() && !InTransaction(db) ? ReadContentMark(db) : std::nullopt;
    lastConnection_ = db.isValid() ? db.connectionName() : QString();
}

void ContentFollower::Rebase(const std::optional<ContentMark>& mark)
{
    const QSqlDatabase db = database_();
    last_ = mark;
    lastConnection_ = db.isValid() ? db.connectionName() : QString();
}

ContentFollower::~ContentFollower()
{
    if (!lookThread_)
        return;
    // The look's own connection is closed on its thread; a look under way
    // ends within the answer limit.
    QMetaObject::invokeMethod(looker_, [] { CloseWorkplaceFile(LookConnectionName()); },
                              Qt::BlockingQueuedConnection);
    lookThread_->quit();
    lookThread_->wait();
    delete looker_;
    delete lookThread_;
}

void ContentFollower::Look()
{
    const QSqlDatabase db = database_();
    if (!db.isValid() || InTransaction(db))
        return;
    if (OnServer(db)) {
        LookBeside(db);
        return;
    }
    if (!db.isOpen())
        return;
    const std::optional<ContentMark> mark = MarkWithoutWaiting(db);
    Compare(mark, db.connectionName(), mark ? QString() : StorageCauseText(StorageCause::Busy));
}

void ContentFollower::LookBeside(const QSqlDatabase& db)
{
    // The last look still waits for the server: one at a time.
    if (looking_)
        return;
    if (!lookThread_) {
        lookThread_ = new QThread;
        lookThread_->setObjectName(QStringLiteral("ContentFollowerLook"));
        looker_ = new QObject;
        looker_->moveToThread(lookThread_);
        lookThread_->start();
    }
    looking_ = true;
    // The workplace the window shows now: another one opened under the same
    // name gets a new connection of the look's own.
    const QString source = db.connectionName();
    const QString address = QStringList{db.hostName(), QString::number(db.port()), db.databaseName(), db.userName(),
                                        db.connectOptions(),
                                        QString::fromLatin1(OpenedWorkplaceIdentity(db.connectionName()))}
                                .join(QLatin1Char('\n'));
    const qint64 startedMs = SteadyNowMs();
    QMetaObject::invokeMethod(looker_, [this, source, address, startedMs] {
        const LookOutcome found = LookOnOwnConnection(source, address);
        QMetaObject::invokeMethod(this, [this, found, source, startedMs] {
            looking_ = false;
            // A look the server left unanswered to the limit is trouble at
            // once: it has already waited longer than any other would.
            if (!found.mark && SteadyNowMs() - startedMs >= troubleAfterMs_)
                lastReachedMs_ = std::min(lastReachedMs_, SteadyNowMs() - troubleAfterMs_);
            Compare(found.mark, source, found.cause);
        });
    });
}

void ContentFollower::Compare(const std::optional<ContentMark>& mark, const QString& connection,
                              const QString& cause)
{
    if (!mark) {
        // Not reached: looked at again next time, and told once it lasts.
        missedSinceReached_ = true;
        if (trouble_ && SteadyNowMs() - lastReachedMs_ >= troubleAfterMs_) {
            const QSqlDatabase db = database_();
            if (db.isValid() && db.connectionName() == connection)
                trouble_(cause);
        }
        return;
    }
    lastReachedMs_ = SteadyNowMs();
    // A write still open is looked at again once it has ended.
    if (!mark->settled)
        return;
    const QSqlDatabase db = database_();
    if (!db.isValid() || db.connectionName() != connection)
        return;
    const bool reachedAgain = missedSinceReached_;
    missedSinceReached_ = false;
    // Another workplace opened meanwhile: its first mark is only taken.
    const bool sameWorkplace = db.connectionName() == lastConnection_;
    const bool same = sameWorkplace && last_;
    const bool moved = same && *mark != *last_;
    last_ = mark;
    lastConnection_ = db.connectionName();
    if (moved || (reachedAgain && sameWorkplace))
        changed_();
}

}  // namespace divez
