/*
 * Reads and writes the entries of the table 予定表 and generates birthday entries into it. Loads go
 * through Select, which fixes the columns and their order, and the deletes and clean-ups that
 * report a number go through ExecCount. Weekly entries are ordinary rows on seven reserved dates,
 * so they share the period query. Database errors come back in the result, and where several rows
 * change, the function returns its count only after the commit has succeeded.
 */
#include "calendars/schedule_store.h"
#include "data/query_rows.h"

#include "calendars/schedule_rules.h"
#include "data/database.h"
#include "data/record_ids.h"
#include "data/stored_date.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace divez {

namespace {

const QString kTable = QStringLiteral("予定表");
// Select reads these columns by position, so a change of their order must be made there too. The
// trailing space separates the table name from the WHERE text joined on.
const QString kColumns = QStringLiteral("SELECT ID, 日付, 開始時刻, 終了時刻, 内容 FROM 予定表 ");
// Entries without a time come first, as a file sorts nulls; the server would put them last.
const QString kOrder =
    QStringLiteral(" ORDER BY 日付, 開始時刻 IS NOT NULL, 開始時刻, 終了時刻 IS NOT NULL, 終了時刻, ID ASC");

// An empty text stays an empty text: a null QString would be bound as NULL.
QVariant Stored(const std::optional<QString>& v)
{
    // No value becomes a typed NULL, so the column keeps "no text" apart from "empty text" when
    // the row is read back.
    if (!v)
        return QVariant(QMetaType::fromType<QString>());
    return v->isNull() ? QVariant(QStringLiteral("")) : QVariant(*v);
}

// `where` holds one ? per item of `values`, in the same order, since the binding is by position.
Result<QList<ScheduleEntryRow>> Select(const QSqlDatabase& db, const QString& where, const QVariantList& values)
{
    using R = Result<QList<ScheduleEntryRow>>;
    QSqlQuery q(db);
    // Rows are visited once with next(), so the driver need not keep earlier ones for stepping
    // back.
    q.setForwardOnly(true);
    if (!q.prepare(kColumns + where + kOrder))
        return R::Fail(StorageFailureText(q));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return R::Fail(StorageFailureText(q));
    QList<ScheduleEntryRow> rows;
    while (q.next()) {
        rows.append(ScheduleEntryRow{q.value(0).toLongLong(), FromStoredDate(q.value(1).toString()),
                                  OptionalText(q.value(2)), OptionalText(q.value(3)), OptionalText(q.value(4))});
    }
    return R::Ok(std::move(rows));
}

Result<int> ExecCount(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return Result<int>::Fail(StorageFailureText(q));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return Result<int>::Fail(StorageFailureText(q));
    return Result<int>::Ok(q.numRowsAffected());
}

}  // namespace

Result<QList<ScheduleEntryRow>> LoadBookEntriesOfPeriod(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    // Both ends are included: the same date given twice loads that one day.
    return Select(db, QStringLiteral("WHERE 日付 >= ? AND 日付 <= ?"), {ToStoredDate(from), ToStoredDate(to)});
}

Result<QList<ScheduleEntryRow>> LoadWeeklyEntries(const QSqlDatabase& db)
{
    return LoadBookEntriesOfPeriod(db, FirstWeeklyDate(), LastWeeklyDate());
}

Result<qint64> AddScheduleEntry(const QSqlDatabase& db, const ScheduleEntryRow& entry)
{
    // The key comes from AddRowWithNextId through this variable; the id inside `entry` is ignored,
    // so callers may leave it 0.
    qint64 id = 0;
    const DbResult added = AddRowWithNextId(db, kTable,
                                            {{QStringLiteral("日付"), ToStoredDate(entry.date)},
                                             {QStringLiteral("開始時刻"), Stored(entry.start)},
                                             {QStringLiteral("終了時刻"), Stored(entry.end)},
                                             {QStringLiteral("内容"), Stored(entry.content)}},
                                            &id);
    if (!added)
        return Result<qint64>::FailFrom(added);
    return Result<qint64>::Ok(id);
}

DbResult UpdateScheduleEntry(const QSqlDatabase& db, const ScheduleEntryRow& entry)
{
    // The values follow the order of the question marks, with the key last for the WHERE. An unset
    // time or content overwrites the column with NULL, so the caller must pass the whole entry,
    // not just the changed fields.
    return Exec(db, QStringLiteral("UPDATE 予定表 SET 日付 = ?, 開始時刻 = ?, 終了時刻 = ?, 内容 = ? WHERE ID = ?"),
                {ToStoredDate(entry.date), Stored(entry.start), Stored(entry.end), Stored(entry.content), entry.id});
}

DbResult DeleteScheduleEntry(const QSqlDatabase& db, qint64 id)
{
    return Exec(db, QStringLiteral("DELETE FROM 予定表 WHERE ID = ?"), {id});
}

Result<int> DeleteScheduleEntriesOfPeriod(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    return ExecCount(db, QStringLiteral("DELETE FROM 予定表 WHERE 日付 >= ? AND 日付 <= ?"),
                     {ToStoredDate(from), ToStoredDate(to)});
}

Result<int> PurgeBlankScheduleEntries(const QSqlDatabase& db, const QList<qint64>& ids)
{
    // With nothing to delete, no write transaction is opened.
    if (ids.isEmpty())
        return Result<int>::Ok(0);
    WriteTransaction transaction(db);
    if (!transaction.Started())
        return Result<int>::Fail(transaction.Error());
    int purged = 0;
    for (const qint64 id : ids) {
        // Blankness is tested again in the statement itself, as NULL or empty text, so an id whose
        // entry has content by now is kept and adds 0. For ids 5, 5, 8 with 5 blank and 8 filled,
        // the counts are 1, 0, 0 and the result is 1.
        const auto n = ExecCount(
            db, QStringLiteral("DELETE FROM 予定表 WHERE ID = ? AND (内容 IS NULL OR 内容 = '')"), {id});
        if (!n)
            return n;
        purged += *n;
    }
    if (const DbResult done = transaction.Commit(); !done)
        return Result<int>::FailFrom(done);
    return Result<int>::Ok(purged);
}

Result<int> PurgeBlankEntriesOfDate(const QSqlDatabase& db, const QDate& date)
{
    return ExecCount(db, QStringLiteral("DELETE FROM 予定表 WHERE 日付 = ? AND (内容 IS NULL OR 内容 = '')"),
                     {ToStoredDate(date)});
}

Result<int> ClearNulTexts(const QSqlDatabase& db)
{
    // A server text cannot hold the NUL character: only a file can need this.
    if (OnServer(db))
        return Result<int>::Ok(0);
    // A text of length one, neither null nor empty, so it is bound as a real character.
    const QString nul(QChar(0));
    // The schedule book runs this at every opening and such texts are rare:
    // a look first spares the write, which would otherwise wait for any
    // reader of the file (a backup copy) to finish.
    {
        // The braces end this query before the write transaction begins, so its read is not still
        // open then.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (const DbResult ran = RunBoundQuery(
                q, QStringLiteral("SELECT EXISTS (SELECT 1 FROM 予定表 WHERE 開始時刻 = ? OR 内容 = ?)"), {nul, nul});
            !ran)
            return Result<int>::FailFrom(ran);
        // EXISTS yields one row, 0 or 1, even for an empty table; getting no row therefore means a
        // failure.
        if (!q.next())
            return Result<int>::Fail(StorageFailureText(q));
        if (q.value(0).toInt() == 0)
            return Result<int>::Ok(0);
    }
    WriteTransaction transaction(db);
    if (!transaction.Started())
        return Result<int>::Fail(transaction.Error());
    int cleared = 0;
    // A column name cannot be bound, so it is joined in from this fixed list. The sum counts
    // texts, not rows: an entry with NUL in both columns adds 2.
    for (const QString& column : {QStringLiteral("開始時刻"), QStringLiteral("内容")}) {
        const auto n = ExecCount(db, QStringLiteral("UPDATE 予定表 SET ") + column + QStringLiteral(" = '' WHERE ") +
                                         column + QStringLiteral(" = ?"),
                                 {nul});
        if (!n)
            return n;
        cleared += *n;
    }
    if (const DbResult done = transaction.Commit(); !done)
        return Result<int>::FailFrom(done);
    return Result<int>::Ok(cleared);
}

Result<BirthdayRun> AddBirthdayEntries(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    using R = Result<BirthdayRun>;
    // Opened before the reads, so the check for existing birthdays and the inserts that depend on
    // it belong to one transaction.
    WriteTransaction transaction(db);
    if (!transaction.Started())
        return R::Fail(transaction.Error());
    struct Person {
        QString name;
        QDate birth;
    };
    QList<Person> people;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // NULL in 退職 needs its own test: NULL <> -1 is not true in SQL, and those employees would
        // drop out.
        if (!q.exec(QStringLiteral("SELECT 氏名, 生年月日 FROM 従業員情報 WHERE 氏名ID <> 0 AND "
                                   "(退職 IS NULL OR 退職 <> -1) AND 生年月日 IS NOT NULL AND 生年月日 <> '' "
                                   "ORDER BY 氏名ID")))
            return R::Fail(StorageFailureText(q));
        while (q.next()) {
            const QString text = q.value(1).toString();
            // The birth date is tried in the shown form first, then in the stored one. A text that
            // neither can read leaves the person out without failing the run, and is not counted
            // in `found`.
            QDate birth = FromShownDate(text);
            if (!birth.isValid())
                birth = FromStoredDate(text);
            if (birth.isValid())
                people.append({q.value(0).toString(), birth});
        }
    }
    const auto existing = LoadBookEntriesOfPeriod(db, from, to);
    if (!existing)
        return R::FailFrom(existing);
    // Keys are date and content, with the date rewritten by ToStoredDate on both sides so they
    // compare alike. Times play no part: an entry with the same text at 10:00 also counts as the
    // birthday already entered.
    QSet<QString> entered;
    for (const ScheduleEntryRow& e : *existing) {
        if (e.content)
            entered.insert(ToStoredDate(e.date) + QLatin1Char('|') + *e.content);
    }
    BirthdayRun run;
    for (const Person& person : people) {
        const QString text = BirthdayEntryText(person.name);
        // A period of several years can give one person several days. With two birthdays in it,
        // one of them already entered, `found` rises by 2 and `added` by 1.
        for (const QDate& day : BirthdaysInPeriod(person.birth, from, to)) {
            ++run.found;
            const QString key = ToStoredDate(day) + QLatin1Char('|') + text;
            if (entered.contains(key))
                continue;
            // Without times the entry sorts ahead of the timed ones of its day.
            const auto added = AddScheduleEntry(db, ScheduleEntryRow{0, day, std::nullopt, std::nullopt, text});
            if (!added)
                return R::FailFrom(added);
            // Remembering the new key also covers this run: two employees with the same name and
            // birthday produce one entry, counted as found 2, added 1.
            entered.insert(key);
            ++run.added;
        }
    }
    if (const DbResult done = transaction.Commit(); !done)
        return R::FailFrom(done);
    return R::Ok(run);
}

}  // namespace divez
