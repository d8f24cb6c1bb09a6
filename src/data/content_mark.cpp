#include "data/content_mark.h"

#include "data/database.h"
#include "data/workplace_kind.h"

#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <sqlite3.h>

namespace divez {

std::optional<ContentMark> ReadContentMark(const QSqlDatabase& db)
{
    if (OnServer(db)) {
        // The workplace's change counter moves with every statement that
        // changed a table, on any connection, this one's own included:
        // equal marks mean nobody wrote in between.
        if (!db.isOpen())
            return std::nullopt;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT last_value FROM divez_changes")) || !q.next())
            return std::nullopt;
        return ContentMark{0, q.value(0).toLongLong()};
    }
    sqlite3* handle = NativeHandle(db);
    if (!handle || !db.isOpen())
        return std::nullopt;
    // data_version moves only with other connections' commits; this
    // connection's own writes are counted apart.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA data_version", -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    std::optional<ContentMark> mark;
    if (sqlite3_step(statement) == SQLITE_ROW)
        mark = ContentMark{sqlite3_total_changes64(handle), sqlite3_column_int64(statement, 0)};
    sqlite3_finalize(statement);
    return mark;
}

ContentFollower::ContentFollower(QObject* parent, std::function<QSqlDatabase()> database,
                                 std::function<void()> changed, int intervalMs)
    : QObject(parent), database_(std::move(database)), changed_(std::move(changed)), timer_(new QTimer(this))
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

void ContentFollower::Look()
{
    const QSqlDatabase db = database_();
    if (!db.isValid() || InTransaction(db))
        return;
    if (OnServer(db) && !EnsureConnected(db))
        return;  // the server is away: looked at again next time
    if (!db.isOpen())
        return;
    const std::optional<ContentMark> mark = ReadContentMark(db);
    if (!mark)
        return;
    // Another workplace opened meanwhile: its first mark is only taken.
    const bool same = db.connectionName() == lastConnection_ && last_;
    const bool moved = same && *mark != *last_;
    last_ = mark;
    lastConnection_ = db.connectionName();
    if (moved)
        changed_();
}

}  // namespace divez
