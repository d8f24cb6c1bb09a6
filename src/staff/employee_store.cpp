/*
 * Reads and writes the employee master 従業員情報 over the connection the caller passes in, and
 * renumbers its keys across the tables that refer to them. Rows travel as value lists in
 * EmployeeColumns order, which the SELECT, INSERT and UPDATE texts are built from. Failures come
 * back as a DbResult carrying the storage layer's message. Adding a row and removing nameless ones
 * join a transaction the caller already has open, or else open and commit their own; renumbering
 * starts its own. The row with key 0 is kept out of the bulk delete and the renumbering.
 */
#include "staff/employee_store.h"

#include "data/like_pattern.h"
#include "data/record_ids.h"
#include "staff/employee_record.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

QString ColumnList()
{
    return EmployeeColumns().join(u", "_s);
}

DbResult Fail(const QSqlQuery& q)
{
    return DbResult::Fail(StorageFailureText(q));
}

// Reads by position, so the query must select exactly ColumnList() in that order.
QVariantList ReadRow(const QSqlQuery& q)
{
    QVariantList row;
    const int n = static_cast<int>(EmployeeColumns().size());
    row.reserve(n);
    for (int i = 0; i < n; ++i)
        row << q.value(i);
    return row;
}

// Runs one of the ledger's list reads: `sql` with its WHERE part and bound
// values, narrowed to the staff still employed when asked, in key order.
// `*out` is replaced only when the whole read succeeded.
template <class Row, class ReadOne>
DbResult ReadLedgerList(const QSqlDatabase& db, QString sql, const QVariantList& values, bool hideRetired,
                        ReadOne readOne, QList<Row>* out)
{
    // The text is appended with AND, so the caller's SQL must already end inside a WHERE
    // condition. COALESCE keeps rows whose 退職 is NULL: NULL <> -1 is not true in SQL, and such
    // staff would vanish from the list.
    if (hideRetired)
        sql += u" AND COALESCE(退職, 0) <> -1"_s;
    sql += u" ORDER BY 氏名ID ASC"_s;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return Fail(q);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return Fail(q);
    QList<Row> result;
    while (q.next())
        result << readOne(q);
    *out = std::move(result);
    return DbResult::Ok();
}

}  // namespace

DbResult LoadLedgerRows(const QSqlDatabase& db, const QString& search, bool hideRetired,
                        QList<QVariantList>* rows)
{
    QString sql = u"SELECT "_s + ColumnList() + u" FROM 従業員情報 WHERE "_s;
    QVariantList values;
    if (search.isEmpty()) {
        // Key 0 is left out only when nothing is searched for; a name search can return it if its
        // name matches.
        sql += u"氏名ID <> 0"_s;
    } else {
        sql += u"氏名 LIKE ?"_s + LikeEscapeClause();
        values << LikeContaining(search);
    }
    return ReadLedgerList(db, sql, values, hideRetired, ReadRow, rows);
}

DbResult LoadLedgerNames(const QSqlDatabase& db, const QString& search, bool hideRetired,
                         QList<LedgerName>* names)
{
    // Unlike the row list, this one drops NULL names, though an empty string still counts as a
    // name. A caller must therefore not assume that both lists line up by index.
    QString sql = u"SELECT 氏名ID, 氏名, 退職 FROM 従業員情報 WHERE 氏名 IS NOT NULL"_s;
    QVariantList values;
    if (!search.isEmpty()) {
        sql += u" AND 氏名 LIKE ?"_s + LikeEscapeClause();
        values << LikeContaining(search);
    }
    return ReadLedgerList(db, sql, values, hideRetired, [](const QSqlQuery& q) {
        return LedgerName{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() == kRetired};
    }, names);
}

// A key that does not exist is no failure: the result is Ok and the row comes back empty, so
// callers test the list for emptiness.
DbResult LoadEmployee(const QSqlDatabase& db, int key, QVariantList* row)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(u"SELECT "_s + ColumnList() + u" FROM 従業員情報 WHERE 氏名ID = ?"_s))
        return Fail(q);
    q.addBindValue(key);
    if (!q.exec())
        return Fail(q);
    *row = q.next() ? ReadRow(q) : QVariantList{};
    return DbResult::Ok();
}

DbResult AddEmployeeRow(const QSqlDatabase& db, int* newKey)
{
    // Stays empty when the caller already has a transaction open; the new row then lasts only if
    // the caller commits.
    std::optional<WriteTransaction> tx;
    if (!InTransaction(db)) {
        tx.emplace(db);
        if (!tx->Started())
            return DbResult::Fail(tx->Error());
    }
    // Picked inside the same transaction as the insert that uses it.
    const std::optional<int> key = NextEmployeeId(db);
    if (!key)
        return DbResult::Fail(u"新しい氏名ID番号を割り当てられません。"_s);
    QStringList marks;
    for (int i = 0; i < EmployeeColumns().size(); ++i)
        marks << u"?"_s;
    QSqlQuery q(db);
    if (!q.prepare(u"INSERT INTO 従業員情報 ("_s + ColumnList() + u") VALUES ("_s +
                   marks.join(u","_s) + u")"_s))
        return Fail(q);
    // These values come in EmployeeColumns order, the same order ColumnList() gave the INSERT, so
    // each one meets its own placeholder.
    for (const QVariant& v : NewEmployeeValues(*key))
        q.addBindValue(v);
    if (!q.exec())
        return Fail(q);
    if (tx) {
        const DbResult done = tx->Commit();
        if (!done)
            return done;
    }
    // Set only after the insert and any commit of its own succeeded, so on failure the caller's
    // variable is untouched.
    if (newKey)
        *newKey = *key;
    return DbResult::Ok();
}

DbResult SaveEmployeeRow(const QSqlDatabase& db, const QVariantList& row)
{
    const QStringList& columns = EmployeeColumns();
    // The bindings below index the row by column position; a shorter list would be read past its
    // end.
    if (row.size() != columns.size())
        return DbResult::Fail(u"列の数が違います。"_s);
    // A row left for another on a server that has just fallen silent would
    // hold the window: asked first, as the data layer's own writes are.
    if (const DbResult answers = WaitBeforeServerWrite(db); !answers)
        return answers;
    QStringList sets;
    // Starts at 1 because the key is never rewritten here; it is bound last, for the WHERE part.
    for (int i = 1; i < columns.size(); ++i)
        sets << columns[i] + u" = ?"_s;
    QSqlQuery q(db);
    if (!q.prepare(u"UPDATE 従業員情報 SET "_s + sets.join(u", "_s) + u" WHERE 氏名ID = ?"_s))
        return Fail(q);
    for (int i = 1; i < columns.size(); ++i)
        q.addBindValue(row[i]);
    q.addBindValue(row[0]);
    if (!q.exec())
        return Fail(q);
    return DbResult::Ok();
}

DbResult DeleteEmployeeRow(const QSqlDatabase& db, int key)
{
    return Exec(db, u"DELETE FROM 従業員情報 WHERE 氏名ID = ?"_s, {key});
}

DbResult DeleteAllEmployeeRows(const QSqlDatabase& db)
{
    // The row with key 0 survives, in line with the unfiltered list, which does not show it.
    return Exec(db, u"DELETE FROM 従業員情報 WHERE 氏名ID <> 0"_s);
}

DbResult RetireEmployeeRow(const QSqlDatabase& db, int key)
{
    // Sets the flag only; a leaving date has to be saved through SaveEmployeeRow.
    return Exec(db, u"UPDATE 従業員情報 SET 退職 = -1 WHERE 氏名ID = ?"_s, {key});
}

DbResult DeleteNamelessEmployees(const QSqlDatabase& db, const QList<int>& keys)
{
    if (keys.isEmpty())
        return DbResult::Ok();
    std::optional<WriteTransaction> tx;
    if (!InTransaction(db)) {
        tx.emplace(db);
        if (!tx->Started())
            return DbResult::Fail(tx->Error());
    }
    QSqlQuery q(db);
    // The name is tested in the DELETE itself, not beforehand, so a listed row that has been given
    // a name in the meantime stays.
    if (!q.prepare(u"DELETE FROM 従業員情報 WHERE 氏名ID = ? AND COALESCE(氏名, '') = ''"_s))
        return Fail(q);
    for (int key : keys) {
        q.addBindValue(key);
        if (!q.exec())
            return Fail(q);
    }
    return tx ? tx->Commit() : DbResult::Ok();
}

// Looks for a row whose 氏名ID no longer exists among the employees and gives back the name stored
// with it. The subquery's 氏名ID <> 0 also drops NULL keys; a single NULL there would keep NOT IN
// from ever being true.
DbResult FindOrphanEmployeeName(const QSqlDatabase& db, std::optional<QString>* name)
{
    // The shifts come first and the last one in date order decides, as the
    // warning names the shift the user is most likely to recognise; rows of
    // the other tables under a vanished key are just as much at risk.
    static const QStringList searches{
        u"SELECT COALESCE(氏名, '') FROM シフト表 WHERE 日付 >= '2000-01-01' AND 氏名ID <> 0 "
        "AND 氏名ID NOT IN (SELECT 氏名ID FROM 従業員情報 WHERE 氏名ID <> 0) "
        "ORDER BY 日付 DESC, ID DESC LIMIT 1"_s,
        u"SELECT COALESCE(氏名, '') FROM 休日 WHERE 氏名ID <> 0 "
        "AND 氏名ID NOT IN (SELECT 氏名ID FROM 従業員情報 WHERE 氏名ID <> 0) "
        "ORDER BY 日付 DESC, ID DESC LIMIT 1"_s,
        u"SELECT COALESCE(氏名, '') FROM 出勤簿 WHERE 氏名ID <> 0 "
        "AND 氏名ID NOT IN (SELECT 氏名ID FROM 従業員情報 WHERE 氏名ID <> 0) "
        "ORDER BY 日付 DESC, ID DESC LIMIT 1"_s,
        u"SELECT COALESCE(氏名, '') FROM 給料明細履歴 WHERE 氏名ID <> 0 "
        "AND 氏名ID NOT IN (SELECT 氏名ID FROM 従業員情報 WHERE 氏名ID <> 0) "
        "ORDER BY 期間2 DESC, ID DESC LIMIT 1"_s};
    // Unset means no orphan was found; an orphan stored without a name gives an empty string
    // instead, so callers must check for a value and not for empty text.
    name->reset();
    for (const QString& sql : searches) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            return Fail(q);
        // The first table with a hit ends the search, so a shift outranks a newer row in the later
        // tables.
        if (q.next()) {
            *name = q.value(0).toString();
            return DbResult::Ok();
        }
    }
    return DbResult::Ok();
}

std::optional<qint64> ParseRenumberStart(const QString& text)
{
    bool ok = false;
    const double value = text.normalized(QString::NormalizationForm_KC).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e9)
        return std::nullopt;
    return static_cast<qint64>(std::nearbyint(value));  // halves to even
}

// The minimum search and both update phases run over this list. A table left out would keep its
// old keys while the employees move to new ones.
const QStringList& RenumberedTables()
{
    static const QStringList tables{u"従業員情報"_s, u"シフト表"_s,     u"休日"_s,
                                    u"給料明細履歴"_s, u"出勤簿"_s, u"給料支払予定"_s};
    return tables;
}

DbResult RenumberEmployeeIds(const QSqlDatabase& db, qint64 start)
{
    // New keys from 1 upwards can meet neither the excluded key 0 nor the temporary keys, which
    // are all negative.
    if (start < 1)
        return DbResult::Fail(u"開始ID番号は1以上で入力してください。"_s);

    WriteTransaction tx(db);
    if (!tx.Started())
        return DbResult::Fail(tx.Error());

    QList<qint64> oldKeys;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Ascending order makes the new numbers follow the old sequence: keys 3, 7, 9 with start
        // 100 become 100, 101, 102.
        if (!q.exec(u"SELECT 氏名ID FROM 従業員情報 WHERE 氏名ID <> 0 ORDER BY 氏名ID ASC"_s))
            return Fail(q);
        while (q.next())
            oldKeys << q.value(0).toLongLong();
    }
    if (oldKeys.isEmpty())
        return tx.Commit();
    // Checks the last key to be given out before anything is written: start 100 with three
    // employees ends at 100 + 3 - 1 = 102.
    if (start + oldKeys.size() - 1 > kHighestEmployeeId)
        return DbResult::Fail(u"開始ID番号が大きすぎます。"_s);

    // Phase one moves every employee below every key stored anywhere, so
    // neither phase can meet a key still in use (氏名ID is the primary key of
    // 従業員情報) and rows of vanished employees are never caught up.
    qint64 lowest = 0;
    for (const QString& table : RenumberedTables()) {
        QSqlQuery q(db);
        if (!q.exec(u"SELECT MIN(氏名ID) FROM "_s + table) || !q.next())
            return Fail(q);
        // MIN over an empty table is NULL and is skipped. As lowest starts at 0, it ends at 0 or
        // below.
        if (!q.value(0).isNull())
            lowest = std::min(lowest, q.value(0).toLongLong());
    }

    // The connection's own scratch table: SQLite names its schema temp, the
    // server pg_temp (and its INTEGER is too narrow for every key).
    const QString map = OnServer(db) ? u"pg_temp.renumber_map"_s : u"temp.renumber_map"_s;
    const QString key = OnServer(db) ? u"bigint"_s : u"INTEGER"_s;
    {
        QSqlQuery q(db);
        if (!q.exec(u"CREATE TEMP TABLE IF NOT EXISTS renumber_map (old_key %1 PRIMARY KEY, tmp_key %1 UNIQUE, "
                    "new_key %1 UNIQUE)"_s.arg(key)))
            return Fail(q);
        // The scratch table may remain from an earlier run on this connection, and its old rows
        // would clash with the new ones or move the wrong keys.
        if (!q.exec(u"DELETE FROM "_s + map))
            return Fail(q);
        if (!q.prepare(u"INSERT INTO "_s + map + u" (old_key, tmp_key, new_key) VALUES (?, ?, ?)"_s))
            return Fail(q);
        for (int i = 0; i < oldKeys.size(); ++i) {
            q.addBindValue(oldKeys[i]);
            // With lowest at 0, keys 3, 7, 9 get -1, -2, -3; if some table already holds -5, they
            // get -6, -7, -8.
            q.addBindValue(lowest - 1 - i);
            q.addBindValue(start + i);
            if (!q.exec())
                return Fail(q);
        }
    }

    // Basic shifts (dated before the templates) keep their keys.
    auto condition = [](const QString& table) {
        return table == u"シフト表"_s ? u" AND 日付 >= '2000-01-01'"_s : QString();
    };
    for (const QString& table : RenumberedTables()) {
        QSqlQuery q(db);
        // The WHERE part limits the update to keys in the map. Without it, rows of vanished
        // employees would find no tmp_key and have their 氏名ID set to NULL.
        if (!q.exec(u"UPDATE "_s + table +
                    u" SET 氏名ID = (SELECT tmp_key FROM "_s + map + u" WHERE old_key = 氏名ID)"
                    " WHERE 氏名ID IN (SELECT old_key FROM "_s + map + u")"_s +
                    condition(table)))
            return Fail(q);
    }
    // Starts only after phase one has gone through every table. No date condition is needed: the
    // basic shifts were left on their old keys, and those never match a tmp_key.
    for (const QString& table : RenumberedTables()) {
        QSqlQuery q(db);
        if (!q.exec(u"UPDATE "_s + table +
                    u" SET 氏名ID = (SELECT new_key FROM "_s + map + u" WHERE tmp_key = 氏名ID)"
                    " WHERE 氏名ID IN (SELECT tmp_key FROM "_s + map + u")"_s))
            return Fail(q);
    }
    {
        QSqlQuery q(db);
        q.exec(u"DELETE FROM "_s + map);
    }
    // The early returns above do not reach this commit, so the tables change together or the
    // renumbering is not committed.
    return tx.Commit();
}

}  // namespace divez
