/*
 * Answers, for one connection, which kind of workplace it is and how names, catalogue queries and
 * transaction state differ between the two kinds. The driver name picks the SQL, while the
 * transaction checks go by the type of the driver's native handle. Names go out through
 * ServerSpelling and column names come back through CanonicalColumnName, so callers see one
 * spelling. A process-wide set of connection names, guarded by a mutex, records the server
 * transactions. It is right only if NoteServerTransaction is called both when a transaction opens
 * and when it ends.
 */
#include "data/workplace_kind.h"

#include "data/database.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSet>
#include <QSqlRecord>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace divez {

namespace {

// Gives libpq's connection behind the Qt one, or nullptr when there is no driver or its handle is
// of another type, as with SQLite. Callers use that nullptr to tell a file from a server.
PGconn* ServerHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // The type name is checked before the cast below, since the variant's data is read as a raw
    // pointer. Both spellings of the same libpq type are accepted.
    if (!v.isValid() || (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(v.data());
}

}  // namespace

bool OnServer(const QSqlDatabase& db) { return db.driverName() == QStringLiteral("QPSQL"); }

QString QuotedName(const QSqlDatabase& db, const QString& name)
{
    QString n = name;
    if (OnServer(db))
        n = ServerSpelling(n);
    // A quote inside the name is doubled so that it cannot end the identifier: a"b becomes "a""b".
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString CanonicalColumnName(const QString& name)
{
    // Every ASCII letter in the workplace's names is a capital (ID, TEL,
    // 氏名ID); the server keeps them folded to small ones.
    QString n = name;
    // Only a to z are touched, by range and not by locale, so kanji and full-width letters stay as
    // they are.
    for (QChar& c : n)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = c.toUpper();
    return n;
}

QString ServerSpelling(const QString& name)
{
    QString n = name;
    for (QChar& c : n)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = c.toLower();
    return n;
}

namespace {

// Connections with a write transaction open on the server. A connection
// that broke inside one must not be renewed under it: the statements that
// follow would run outside the transaction, each on its own.
// Written and read by the threads whose connections they are (a window's,
// a work beside it, a backup): each look holds the lock.
struct ServerTransactions {
    QMutex lock;
    // Keyed by connection name, so an entry outlives a broken native connection until the end is
    // noted.
    QSet<QString> open;
};

ServerTransactions& OpenServerTransactions()
{
    static ServerTransactions transactions;
    return transactions;
}

bool HasOpenServerTransaction(const QString& connectionName)
{
    ServerTransactions& t = OpenServerTransactions();
    const QMutexLocker hold(&t.lock);
    return t.open.contains(connectionName);
}

}  // namespace

void NoteServerTransaction(const QSqlDatabase& db, bool open)
{
    ServerTransactions& t = OpenServerTransactions();
    const QMutexLocker hold(&t.lock);
    // A set keeps no count: noting an opening twice still takes one removal to clear.
    if (open)
        t.open.insert(db.connectionName());
    else
        t.open.remove(db.connectionName());
}

bool HasTable(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    if (OnServer(db))
        q.prepare(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                 "AND tablename = ?"));
    else
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    // The name is bound as a value, not quoted as an identifier, so it must match the catalogue's
    // stored spelling exactly. A query that fails counts as "no such table".
    q.addBindValue(OnServer(db) ? ServerSpelling(table) : table);
    return q.exec() && q.next();
}

bool HasIndex(const QSqlDatabase& db, const QString& index)
{
    QSqlQuery q(db);
    if (OnServer(db))
        q.prepare(QStringLiteral("SELECT 1 FROM pg_catalog.pg_indexes WHERE schemaname = current_schema() "
                                 "AND indexname = ?"));
    else
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    q.addBindValue(OnServer(db) ? ServerSpelling(index) : index);
    return q.exec() && q.next();
}

QStringList TableColumns(const QSqlDatabase& db, const QString& table)
{
    QStringList columns;
    QSqlQuery q(db);
    if (OnServer(db)) {
        q.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                 "WHERE table_schema = current_schema() AND table_name = ? "
                                 "ORDER BY ordinal_position"));
        q.addBindValue(ServerSpelling(table));
        if (q.exec())
            while (q.next())
                columns << CanonicalColumnName(q.value(0).toString());
        return columns;
    }
    if (q.exec(QStringLiteral("PRAGMA table_info(") + QuotedName(db, table) + QLatin1Char(')')))
        while (q.next())
            columns << q.value(1).toString();
    return columns;
}

QString StoredOrderColumn(const QSqlDatabase& db)
{
    return OnServer(db) ? QStringLiteral("ctid") : QStringLiteral("rowid");
}

QString NullsFirst(const QSqlDatabase& db, const QString& column)
{
    return OnServer(db) ? column + QStringLiteral(" NULLS FIRST") : column;
}

bool InOpenedTransaction(const QSqlDatabase& db)
{
    // On a server only noted transactions count; one begun by plain SQL shows in InTransaction but
    // not here.
    return ServerHandle(db) ? HasOpenServerTransaction(db.connectionName()) : InTransaction(db);
}

bool InTransaction(const QSqlDatabase& db)
{
    if (PGconn* conn = ServerHandle(db)) {
        // Asked before libpq, because a broken connection reports an unknown status and would look
        // as if no transaction were open.
        if (HasOpenServerTransaction(db.connectionName()))
            return true;
        const PGTransactionStatusType status = PQtransactionStatus(conn);
        // A failed transaction stays open until it is rolled back, so INERROR counts too. ACTIVE
        // means a command is still running.
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
    }
    sqlite3* handle = NativeHandle(db);
    // SQLite switches autocommit off from BEGIN until COMMIT or ROLLBACK, so 0 means inside a
    // transaction.
    return handle && sqlite3_get_autocommit(handle) == 0;
}

}  // namespace divez
