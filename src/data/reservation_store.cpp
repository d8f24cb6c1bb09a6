/*
 * Reads, adds, changes and deletes rows of 予約表, exchanging them with callers as ReservationRow
 * values. Loading goes through Rows, which builds the SELECT from the shared column list and lets
 * ReadRow pick the values by position. Statements run through Run, so a database error comes back
 * as a failed result that the caller passes on. Adding, deleting and the clean-up functions open a
 * WriteTransaction before they write and commit it last; saving a row is a single UPDATE without
 * one.
 */
#include "data/reservation_store.h"

#include "data/database.h"
#include "data/query_rows.h"
#include "data/stored_date.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace divez {

namespace {

// The order here must match the values of ReservationColumn and the indices of
// ReservationRow::text, because SELECT, UPDATE and ReservationColumnName all use this list by
// position. ID and 日付 stay at 0 and 1, where they are handled apart from the texts.
const QStringList& ColumnNames()
{
    static const QStringList names{
        QStringLiteral("ID"),     QStringLiteral("日付"),     QStringLiteral("開始時刻"), QStringLiteral("終了時刻"),
        QStringLiteral("ご予約名"), QStringLiteral("最大人数"), QStringLiteral("最低人数"), QStringLiteral("座席"),
        QStringLiteral("内容"),   QStringLiteral("ご担当者"), QStringLiteral("料金"),     QStringLiteral("TEL"),
        QStringLiteral("携帯"),   QStringLiteral("住所1"),    QStringLiteral("住所2"),    QStringLiteral("備考")};
    return names;
}

QString SelectColumns() { return ColumnNames().join(QStringLiteral(", ")); }

ReservationRow ReadRow(const QSqlQuery& q)
{
    ReservationRow row;
    row.id = q.value(0).toLongLong();
    row.date = FromStoredDate(q.value(1).toString());
    // Starts at 2 because id and date have their own fields. A null column leaves its slot unset,
    // which keeps NULL apart from an empty text when the row is saved again.
    for (int c = 2; c < kReservationColumns; ++c) {
        const QVariant v = q.value(c);
        if (!v.isNull())
            row.text[c] = v.toString();
    }
    return row;
}

// A value that is not set becomes a null of string type, so the column is stored as NULL and not
// as an empty text.
QVariant Bound(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::QString));
}

// Returns the query itself, moved out, with its rows still to be stepped through. It is forward
// only, so a caller can visit them just once.
Result<QSqlQuery> Run(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // On a server one exchange, not three for a prepared statement run once.
    if (const DbResult ran = RunBoundQuery(q, sql, values); !ran)
        return Result<QSqlQuery>::Fail(ran.error);
    return Result<QSqlQuery>::Ok(std::move(q));
}

// The condition goes into the SQL as written, so pass only fixed text in it and put data into
// values.
Result<QList<ReservationRow>> Rows(const QSqlDatabase& db, const QString& where, const QVariantList& values)
{
    using R = Result<QList<ReservationRow>>;
    // arg() applies to the ORDER BY literal alone, not to the joined text. ID comes last so that
    // reservations with equal times keep a steady order.
    auto q = Run(db,
                 QStringLiteral("SELECT ") + SelectColumns() + QStringLiteral(" FROM 予約表 WHERE ") + where +
                     QStringLiteral(" ORDER BY 日付, %1, %2, ID")
                         .arg(NullsFirst(db, QStringLiteral("開始時刻")), NullsFirst(db, QStringLiteral("終了時刻"))),
                 values);
    if (!q)
        return R::FailFrom(q);
    QList<ReservationRow> rows;
    while (q->next())
        rows << ReadRow(*q);
    // next() returns false at the end and on an error alike; without this test a broken read would
    // look like a shorter list.
    if (q->lastError().isValid())
        return R::Fail(StorageFailureText(*q));
    return R::Ok(std::move(rows));
}

// 3 gives "?, ?, ?". Zero gives an empty text, and the callers return early on an empty list.
QString Placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

}  // namespace

QString ReservationColumnName(ReservationColumn column) { return ColumnNames().at(static_cast<int>(column)); }

// Missing and empty both come out as an empty text; use At() where the difference matters.
QString ReservationRow::Text(ReservationColumn c) const
{
    const auto& v = At(c);
    return IsMissingValue(v) ? QString() : *v;
}

// A lone NUL character counts as missing just as an unset value does. An empty text does not.
bool IsMissingValue(const std::optional<QString>& value)
{
    return !value || (value->size() == 1 && value->at(0) == QChar(0));
}

Result<QList<ReservationRow>> LoadReservationRows(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    // Both ends are included, so the same day given twice reads that one day.
    return Rows(db, QStringLiteral("日付 >= ? AND 日付 <= ?"), {ToStoredDate(from), ToStoredDate(to)});
}

Result<QStringList> ReservationDayLines(const QSqlDatabase& db, const QDate& day)
{
    const Result<QList<ReservationRow>> rows = LoadReservationRows(db, day, day);
    if (!rows)
        return Result<QStringList>::FailFrom(rows);
    QStringList lines;
    for (const ReservationRow& row : rows.value) {
        // The start as stored, after-midnight marker and all ("e00:30"), as
        // the schedule list shows it; the honorific stands even without a name.
        QString line = QStringLiteral("   ");
        const std::optional<QString>& start = row.At(ReservationColumn::Start);
        if (!IsMissingValue(start) && !start->isEmpty())
            line += *start + QStringLiteral("  ");
        line += row.Text(ReservationColumn::Name) + QStringLiteral("様");
        // Start 18:00 and name A give "   18:00  A様"; without a start the line is "   A様".
        lines << line;
    }
    return Result<QStringList>::Ok(lines);
}

Result<std::optional<ReservationRow>> LoadReservationRow(const QSqlDatabase& db, qint64 id)
{
    using R = Result<std::optional<ReservationRow>>;
    auto rows = Rows(db, QStringLiteral("ID = ?"), {id});
    if (!rows)
        return R::FailFrom(rows);
    // No such row is a success without a value, so a caller can tell a deleted reservation from a
    // failed read.
    if (rows->isEmpty())
        return R::Ok(std::nullopt);
    return R::Ok(rows->first());
}

Result<qint64> AddReservationRow(const QSqlDatabase& db, const QDate& day)
{
    using R = Result<qint64>;
    if (!day.isValid())
        return R::Fail(QStringLiteral("予約の日付がありません。"));
    // Opened before the maximum is read, so that no other writer can take the same ID between the
    // read and the insert.
    WriteTransaction transaction(db);
    if (!transaction.Started())
        return R::Fail(transaction.Error());
    auto top = Run(db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM 予約表"), {});
    if (!top)
        return R::FailFrom(top);
    if (!top->next())
        return R::Fail(QStringLiteral("予約表を読めません。"));
    const qint64 id = top->value(0).toLongLong() + 1;
    // Ends the SELECT before the same connection writes and commits. The value has to be taken
    // first, as the result is gone afterwards.
    top->finish();
    // 最大人数 starts as an empty text, the same form SweepShownReservations gives to a NULL there.
    if (auto added = Run(db, QStringLiteral("INSERT INTO 予約表 (ID, 日付, 最大人数) VALUES (?, ?, '')"),
                         {id, ToStoredDate(day)});
        !added)
        return R::FailFrom(added);
    if (auto done = transaction.Commit(); !done)
        return R::FailFrom(done);
    return R::Ok(id);
}

DbResult SaveReservationRow(const QSqlDatabase& db, const ReservationRow& row)
{
    // All columns but ID are written, changed or not. Pass a row that was loaded in full, since a
    // text left unset overwrites the stored one with NULL.
    QStringList sets;
    QVariantList values;
    sets << QStringLiteral("日付 = ?");
    values << (row.date.isValid() ? QVariant(ToStoredDate(row.date)) : QVariant(QMetaType(QMetaType::QString)));
    for (int c = 2; c < kReservationColumns; ++c) {
        sets << ColumnNames().at(c) + QStringLiteral(" = ?");
        values << Bound(row.text[c]);
    }
    // Bound last, because its mark stands in the WHERE clause after those of the SET list.
    values << row.id;
    auto q = Run(db, QStringLiteral("UPDATE 予約表 SET ") + sets.join(QStringLiteral(", ")) +
                         QStringLiteral(" WHERE ID = ?"),
                 values);
    if (!q)
        return DbResult::FailFrom(q);
    // ID picks out one row, so a count of 0 means that it was deleted since it was loaded.
    if (q->numRowsAffected() != 1)
        return DbResult::Fail(QStringLiteral("この予約は既に削除されています。"));
    return DbResult::Ok();
}

DbResult DeleteReservationRows(const QSqlDatabase& db, const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return DbResult::Ok();
    WriteTransaction transaction(db);
    if (!transaction.Started())
        return DbResult::Fail(transaction.Error());
    // Bound in chunks well below SQLite's limit of host parameters.
    for (qsizetype at = 0; at < ids.size(); at += 500) {
        // mid() stops at the end of the list: 1200 ids go as 500, 500 and 200, all under the one
        // transaction.
        const auto part = ids.mid(at, 500);
        QVariantList values;
        for (qint64 id : part)
            values << id;
        if (auto q = Run(db, QStringLiteral("DELETE FROM 予約表 WHERE ID IN (") + Placeholders(part.size()) +
                                 QStringLiteral(")"),
                         values);
            !q)
            return DbResult::FailFrom(q);
    }
    return transaction.Commit();
}

Result<int> SweepShownReservations(const QSqlDatabase& db, const QList<qint64>& ids, bool dropNameless)
{
    using R = Result<int>;
    if (ids.isEmpty())
        return R::Ok(0);
    WriteTransaction transaction(db);
    if (!transaction.Started())
        return R::Fail(transaction.Error());
    int deleted = 0;
    for (qsizetype at = 0; at < ids.size(); at += 500) {
        const auto part = ids.mid(at, 500);
        QVariantList values;
        for (qint64 id : part)
            values << id;
        // The leading space matters, as the statements below end in "AND" directly before this
        // text.
        const QString in = QStringLiteral(" ID IN (") + Placeholders(part.size()) + QStringLiteral(")");
        // A text on a server cannot hold a NUL character: nothing to compare.
        const QString nul = OnServer(db) ? QStringLiteral("NULL") : QStringLiteral("char(0)");
        // On a server the second comparison reads 最大人数 = NULL, which is never true, so the IS NULL
        // half decides alone.
        if (auto q = Run(db,
                         QStringLiteral("UPDATE 予約表 SET 最大人数 = '' WHERE (最大人数 IS NULL OR 最大人数 = %1) AND")
                                 .arg(nul) +
                             in,
                         values);
            !q)
            return R::FailFrom(q);
        if (dropNameless) {
            // Rows without a date go too, not just those without a name. Only the ids passed in
            // are looked at.
            auto q = Run(db,
                         QStringLiteral("DELETE FROM 予約表 WHERE (ご予約名 IS NULL OR ご予約名 = '' OR ご予約名 = %1 "
                                        "OR 日付 IS NULL OR 日付 = '') AND")
                                 .arg(nul) +
                             in,
                         values);
            if (!q)
                return R::FailFrom(q);
            // Counts deleted rows only; those whose 最大人数 was filled in are not part of the result.
            deleted += q->numRowsAffected();
        }
    }
    if (auto done = transaction.Commit(); !done)
        return R::FailFrom(done);
    return R::Ok(deleted);
}

// Replaces a lone NUL by an empty text in 開始時刻 and ご予約名; other columns keep theirs.
DbResult ClearNullCharReservationFields(const QSqlDatabase& db)
{
    // A server's texts never hold a NUL character.
    if (OnServer(db))
        return DbResult::Ok();
    // Runs at every opening of the reservation book and such texts are rare:
    // a look first spares the write, which would otherwise wait for any
    // reader of the file (a backup copy) to finish.
    {
        auto q = Run(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM 予約表 WHERE 開始時刻 = char(0) "
                                        "OR ご予約名 = char(0))"),
                     {});
        if (!q)
            return DbResult::FailFrom(q);
        // EXISTS yields exactly one row holding 0 or 1, so having no row here means the read
        // failed.
        if (!q->next())
            return DbResult::Fail(StorageFailureText(*q));
        if (q->value(0).toInt() == 0)
            return DbResult::Ok();
    }
    // The block above has closed and ended its SELECT, so this connection holds no open read when
    // the write begins.
    WriteTransaction transaction(db);
    if (!transaction.Started())
        return DbResult::Fail(transaction.Error());
    // One statement per column, so a row with a NUL in just one of them keeps the other as it is.
    if (auto q = Run(db, QStringLiteral("UPDATE 予約表 SET 開始時刻 = '' WHERE 開始時刻 = char(0)"), {}); !q)
        return DbResult::FailFrom(q);
    if (auto q = Run(db, QStringLiteral("UPDATE 予約表 SET ご予約名 = '' WHERE ご予約名 = char(0)"), {}); !q)
        return DbResult::FailFrom(q);
    return transaction.Commit();
}

}  // namespace divez
