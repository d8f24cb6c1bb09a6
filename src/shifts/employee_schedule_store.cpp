/*
 * Reads one employee's shifts for a period, sweeps blank shifts out of the table and moves a shift
 * to another date. The load and the sweep build their SQL as text with placeholders and pass it
 * with a matching value list to one shared helper, which prepares, binds and runs it. Database
 * failures come back as failed results, not exceptions.
 */
#include "shifts/employee_schedule_store.h"

#include "data/database.h"
#include "data/stored_date.h"
#include "data/storage_failure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Appends to values in the same order as the placeholders it writes, since binding is by position;
// a condition added here needs its value added at the same point.
QString Where(const EmployeeScheduleQuery& query, QVariantList& values)
{
    QString where = u" WHERE 氏名ID = ? AND 日付 >= ? AND 日付 <= ?"_s;
    values << query.employeeId << ToStoredDate(query.from) << ToStoredDate(query.to);
    if (query.dutyId) {
        where += u" AND 担当ID = ?"_s;
        values << *query.dutyId;
    }
    return where;
}

bool Run(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

}  // namespace

Result<QList<ShiftRow>> LoadEmployeeSchedule(const QSqlDatabase& db, const EmployeeScheduleQuery& query)
{
    using R = Result<QList<ShiftRow>>;
    QVariantList values;
    const QString sql = u"SELECT * FROM シフト表"_s + Where(query, values)
                        + u" ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID"_s;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Run(q, sql, values))
        return R::Fail(StorageFailureText(q));
    QList<ShiftRow> rows;
    ShiftRowReader reader;
    while (q.next())
        rows << reader.Read(q);
    // next() returns false at the end of the rows and on an error alike, so only this check keeps
    // a broken read from passing as a short list.
    if (q.lastError().isValid())
        return R::Fail(StorageFailureText(q));
    return R::Ok(std::move(rows));
}

Result<int> PurgeEmployeeScheduleBlanks(const QSqlDatabase& db, const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return Result<int>::Ok(0);
    WriteTransaction tx(db);
    if (!tx.Started())
        return Result<int>::Fail(tx.Error());
    QSqlQuery q(db);
    int deleted = 0;
    // A few hundred keys a statement keeps well within SQLite's limit of
    // bound values.
    constexpr qsizetype kKeysAStatement = 500;
    // With 1200 ids this runs three rounds, of 500, 500 and 200 keys.
    for (qsizetype first = 0; first < ids.size(); first += kKeysAStatement) {
        const QList<qint64> part = ids.mid(first, kKeysAStatement);
        QVariantList values;
        for (const qint64 id : part)
            values << id;
        QStringList marks(part.size(), u"?"_s);
        const QString where = u" WHERE ID IN ("_s + marks.join(u',') + u')';
        // The order matters: a row stored as '0' and '0' becomes '00:00' twice, and only then does
        // the DELETE match it.
        const bool ok =
            Run(q, u"UPDATE シフト表 SET 出勤時刻 = '00:00'"_s + where + u" AND 出勤時刻 = '0'"_s, values)
            && Run(q, u"UPDATE シフト表 SET 退勤時刻 = '00:00'"_s + where + u" AND 退勤時刻 = '0'"_s, values)
            && Run(q, u"DELETE FROM シフト表"_s + where + u" AND 出勤時刻 IN ('00:00', 'e00:00') AND 退勤時刻 = '00:00'"_s,
                   values);
        if (!ok)
            return Result<int>::Fail(StorageFailureText(q));
        // The DELETE ran last on q, so rows merely rewritten by the updates are not counted.
        deleted += q.numRowsAffected();
    }
    q.finish();
    if (const DbResult c = tx.Commit(); !c)
        return Result<int>::FailFrom(c);
    return Result<int>::Ok(deleted);
}

DbResult MoveShiftToDate(const QSqlDatabase& db, qint64 id, const QDate& date)
{
    if (!date.isValid())
        return DbResult::Fail(u"日付が正しくありません。"_s);
    return Exec(db, u"UPDATE シフト表 SET 日付 = ? WHERE ID = ?"_s, {ToStoredDate(date), id});
}

}  // namespace divez
