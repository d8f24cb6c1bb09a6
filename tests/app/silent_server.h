#pragma once

// A workplace server made silent for a while: its processes stopped, so it
// takes no connection and answers nothing, as a hung server or a network cut
// without a reset leaves the program.

#include "data/database.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QCryptographicHash>
#include <QMap>
#include <QStringList>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <vector>

namespace divez::test {

// Every process of the test's cluster that could answer: the main one and
// each session's. They go on when this ends, whatever the test met.
class SilentServer {
public:
    explicit SilentServer(const QSqlDatabase& db)
    {
        std::vector<qint64> pids{MainServerProcessOf(db)};
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE backend_type = 'client backend'")))
            while (q.next())
                pids.push_back(q.value(0).toLongLong());
        for (const qint64 pid : pids)
            if (pid > 0)
                stopped_.push_back(std::make_unique<StoppedServerProcess>(pid));
    }
    bool Stopped() const
    {
        return stopped_.size() > 1 &&
               std::all_of(stopped_.cbegin(), stopped_.cend(), [](const auto& s) { return s->stopped(); });
    }

private:
    std::vector<std::unique_ptr<StoppedServerProcess>> stopped_;
};

// Every row of each table of the workplace on the server, read on the
// test's own connection, a digest a table: equal digests, equal tables.
// Empty when a table could not be read.
inline QMap<QString, QByteArray> ServerTableDigests(const TempWorkplace& workplace)
{
    QMap<QString, QByteArray> digests;
    for (const QString& table : WorkplaceTables()) {
        QSqlQuery q(workplace.db());
        if (!q.exec(QStringLiteral("SELECT COALESCE(string_agg(t::text, '|' ORDER BY t::text), '') FROM \"%1\" t")
                        .arg(table)) ||
            !q.next())
            return {};
        digests.insert(table, QCryptographicHash::hash(q.value(0).toString().toUtf8(), QCryptographicHash::Sha256));
    }
    return digests;
}

// The tables whose rows differ between two such looks ("all" when either
// could not be read).
inline QStringList ChangedServerTables(const QMap<QString, QByteArray>& before,
                                       const QMap<QString, QByteArray>& after)
{
    if (before.isEmpty() || after.isEmpty())
        return {QStringLiteral("all")};
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key()) != it.value())
            changed << it.key();
    return changed;
}

}  // namespace divez::test
