/*
 * Hands out new keys as one more than the highest key stored. AddRowWithNextId goes from reading
 * the maximum to storing the row under one transaction, while NextEmployeeId only returns a number
 * and leaves the transaction to its caller. Table names are joined into the SQL as plain text, so
 * they have to come from the fixed lists here; IsIdKeyedTable turns away other names before a
 * statement is built.
 */
#include "data/record_ids.h"
#include "data/storage_failure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

namespace divez {

bool IsIdKeyedTable(const QString& table)
{
    static const QStringList tables{
        QStringLiteral("シフト表"),     QStringLiteral("出勤簿"), QStringLiteral("休日"),
        QStringLiteral("給料明細履歴"), QStringLiteral("給料支払予定"),
        QStringLiteral("予定表"),       QStringLiteral("予約表")};
    return tables.contains(table);
}

namespace {

// The highest key, or why it could not be read (the cause in Japanese).
Result<qint64> ReadHighestId(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    // The table name comes from the fixed list above, never from input.
    if (!q.exec(QStringLiteral("SELECT MAX(ID) FROM ") + table) || !q.next())
        return Result<qint64>::Fail(q.lastError().isValid() ? StorageFailureText(q)
                                                            : QStringLiteral("新しい番号を読み取れませんでした。"));
    // MAX over an empty table still yields one row, holding null. It becomes 0 here, so the first
    // key is 1.
    return Result<qint64>::Ok(q.value(0).isNull() ? 0 : q.value(0).toLongLong());
}

}  // namespace

std::optional<qint64> HighestRecordId(const QSqlDatabase& db, const QString& table)
{
    if (!IsIdKeyedTable(table))
        return std::nullopt;
    const Result<qint64> highest = ReadHighestId(db, table);
    return highest ? std::optional<qint64>(*highest) : std::nullopt;
}

DbResult AddRowWithNextId(const QSqlDatabase& db, const QString& table, const ColumnValues& values,
                          qint64* newId)
{
    if (!IsIdKeyedTable(table))
        return DbResult::Fail(QStringLiteral("不明なテーブルです: ") + table);
    // Stays empty inside a transaction the caller already opened; committing is then the caller's
    // task.
    std::optional<WriteTransaction> tx;
    if (!InTransaction(db)) {
        tx.emplace(db);
        if (!tx->Started())
            return DbResult::Fail(tx->Error());
    }
    // Has to follow the start of the transaction: a maximum read earlier could be outdated by
    // another program's insert, and two rows would claim one key.
    const Result<qint64> highest = ReadHighestId(db, table);
    if (!highest)
        return DbResult::FailFrom(highest);
    const qint64 id = *highest + 1;

    // Names, marks and bound values share one order with ID first. Columns a and b give three
    // names, three marks, then id and the two values.
    QStringList names{QStringLiteral("ID")};
    QStringList marks{QStringLiteral("?")};
    for (const auto& [column, value] : values) {
        // Column names are the program's own constants; quote them anyway.
        names << QuotedName(db, column);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
        return DbResult::Fail(StorageFailureText(q));
    q.addBindValue(id);
    for (const auto& pair : values)
        q.addBindValue(pair.second);
    if (!q.exec())
        return DbResult::Fail(StorageFailureText(q));
    if (tx) {
        const DbResult committed = tx->Commit();
        if (!committed)
            return committed;
    }
    // Written only after the insert and this function's own commit succeeded.
    if (newId)
        *newId = id;
    return DbResult::Ok();
}

const QStringList& EmployeeKeyTables()
{
    static const QStringList tables{QStringLiteral("従業員情報"), QStringLiteral("シフト表"),
                                    QStringLiteral("休日"), QStringLiteral("出勤簿"),
                                    QStringLiteral("給料明細履歴"), QStringLiteral("給料支払予定")};
    return tables;
}

std::optional<int> NextEmployeeId(const QSqlDatabase& db)
{
    qint64 highest = 0;
    // One unreadable table stops the search, since its keys could be the highest. A null maximum
    // counts as 0: maxima of 12, 40 and null give 41.
    for (const QString& table : EmployeeKeyTables()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT MAX(氏名ID) FROM ") + table) || !q.next())
            return std::nullopt;
        highest = std::max(highest, q.value(0).toLongLong());
    }
    // A highest key of 32766 still yields 32767; from 32767 on there is none left.
    if (highest >= kHighestEmployeeId)
        return std::nullopt;
    return static_cast<int>(highest + 1);
}

}  // namespace divez
