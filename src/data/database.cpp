#include "data/database.h"

#include "data/paths.h"
#include "data/storage_failure.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QVariant>

#include <algorithm>

#include <sqlite3.h>

namespace divez {

DbResult OpenWorkplaceFile(const QString& path, const QString& connectionName, bool readOnly)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return DbResult::Fail(QStringLiteral("ファイルが見つかりません: ") + path);
    if (QSqlDatabase::contains(connectionName))
        CloseWorkplaceFile(connectionName);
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
    return DbResult::Ok();
}

Result<QStringList> CheckPages(const QSqlDatabase& db)
{
    sqlite3* handle = NativeHandle(db);
    if (!handle || !db.isOpen())
        return Result<QStringList>::Fail(QStringLiteral("データベースが開かれていません。"));
    // A handful of findings says enough; the check stops there.
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(handle, "PRAGMA quick_check(10)", -1, &statement, nullptr);
    QStringList lines;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            lines << QString::fromUtf8(text ? text : "");
        }
    }
    const int primary = rc & 0xff;
    const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(statement);
    // A page too damaged to walk stops the check with an error of its own.
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return Result<QStringList>::Ok({why});
    if (rc != SQLITE_DONE)
        return Result<QStringList>::Fail(StorageFailureText(sqlite3_extended_errcode(handle), why,
                                                            db.databaseName(), QStringLiteral("ファイルの検査")));
    if (lines == QStringList{QStringLiteral("ok")})
        return Result<QStringList>::Ok({});
    if (lines.isEmpty())
        lines << QStringLiteral("quick_check");
    return Result<QStringList>::Ok(lines);
}

void CloseWorkplaceFile(const QString& connectionName)
{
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

DbResult Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return DbResult::Fail(StorageFailureText(query));
    for (const QVariant& v : values)
        query.addBindValue(v);
    // Outside a transaction a statement refused as busy changed nothing and
    // may run again; inside one, the caller's transaction decides.
    sqlite3* handle = NativeHandle(db);
    const bool standalone = handle && sqlite3_get_autocommit(handle) != 0;
    if (standalone) {
        const DbResult done = RetryBusy(db, [&query] {
            query.exec();
            return query.lastError();
        });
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

// The connection's busy timeout (sqlite3_busy_timeout() has no getter; the
// pragma reads it back), or `fallback` without a handle.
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

}  // namespace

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

DbResult RetryBusy(const QSqlDatabase& db, const std::function<QSqlError()>& attempt,
                   qint64 alreadyWaitedMs)
{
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
    if (started_ && !done_) {
        QSqlQuery q(db_);
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

DbResult WriteTransaction::Commit()
{
    if (!started_)
        return DbResult::Fail(error_);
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

DbResult CreateServerWorkplace(const QString&)
{
    return DbResult::Fail(QStringLiteral("サーバーにワークプレースを作成できませんでした。"));
}

}  // namespace divez

namespace divez {

Result<ServerContent> ProbeServer(const QString&)
{
    return Result<ServerContent>::Fail(QStringLiteral("サーバーに接続できませんでした。"));
}

}  // namespace divez
