/*
 * Reads and changes the duty table for the register dialog. Numbers run up to kHighestDutyId, and
 * 0 is the default duty, which DeleteDutyRow refuses and CreateDefaultDuty inserts. Operations
 * that look before they write do both in one write transaction, so no other connection can change
 * the table in between. DutyIdFromCellText turns typed text into a number that may be passed to
 * ChangeDutyId, which does not check the range itself.
 */
#include "staff/duty_store.h"

#include "data/record_ids.h"
#include "data/storage_failure.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace divez {

// Builds the list aside and hands it over only at the end, so a failed query leaves the caller's
// list untouched.
DbResult LoadDuties(const QSqlDatabase& db, QList<DutyRow>* rows)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(u"SELECT 担当ID, 担当 FROM 担当 ORDER BY 担当ID ASC"_s))
        return DbResult::Fail(StorageFailureText(q));
    QList<DutyRow> result;
    while (q.next())
        result << DutyRow{q.value(0).toInt(), q.value(1).toString()};
    *rows = std::move(result);
    return DbResult::Ok();
}

DbResult AddDutyRow(const QSqlDatabase& db, int* newId)
{
    std::optional<WriteTransaction> tx;
    // Joins a transaction the caller already has open and leaves the commit to it; otherwise it
    // opens and commits its own.
    if (!InTransaction(db)) {
        tx.emplace(db);
        if (!tx->Started())
            return DbResult::Fail(tx->Error());
    }
    QSqlQuery q(db);
    if (!q.exec(u"SELECT MAX(担当ID) FROM 担当"_s) || !q.next())
        return DbResult::Fail(StorageFailureText(q));
    // MAX is NULL on an empty table, which gives 1. With a highest number of 12 the new one is 13.
    // Gaps are not reused, so once 32767 is taken adding fails even if lower numbers are free.
    const qint64 id = q.value(0).isNull() ? 1 : q.value(0).toLongLong() + 1;
    if (id > kHighestDutyId)
        return DbResult::Fail(u"新しい担当IDを割り当てられません。"_s);
    q.finish();
    if (!q.prepare(u"INSERT INTO 担当 (担当ID, 担当) VALUES (?, '')"_s))
        return DbResult::Fail(StorageFailureText(q));
    q.addBindValue(id);
    if (!q.exec())
        return DbResult::Fail(StorageFailureText(q));
    if (tx) {
        const DbResult done = tx->Commit();
        if (!done)
            return done;
    }
    // Set only after the commit has succeeded, so on failure the caller's value is unchanged. A
    // null pointer is allowed.
    if (newId)
        *newId = static_cast<int>(id);
    return DbResult::Ok();
}

DbResult RenameDuty(const QSqlDatabase& db, int id, const QString& name)
{
    return Exec(db, u"UPDATE 担当 SET 担当 = ? WHERE 担当ID = ?"_s, {name, id});
}

// Counts the holders of the new number and updates inside one transaction. Taken comes back
// without an error text; only Failed fills error, when the caller passed one.
DutyIdChange ChangeDutyId(const QSqlDatabase& db, int oldId, int newId, QString* error)
{
    if (oldId == newId)
        return DutyIdChange::Changed;
    WriteTransaction tx(db);
    if (!tx.Started()) {
        if (error)
            *error = tx.Error();
        return DutyIdChange::Failed;
    }
    QSqlQuery q(db);
    q.prepare(u"SELECT COUNT(*) FROM 担当 WHERE 担当ID = ?"_s);
    q.addBindValue(newId);
    if (!q.exec() || !q.next()) {
        if (error)
            *error = StorageFailureText(q);
        return DutyIdChange::Failed;
    }
    if (q.value(0).toInt() > 0)
        return DutyIdChange::Taken;
    q.finish();
    const DbResult changed =
        Exec(db, u"UPDATE 担当 SET 担当ID = ? WHERE 担当ID = ?"_s, {newId, oldId});
    // A failed update is passed on as it is, and commit is not attempted.
    const DbResult committed = changed ? tx.Commit() : changed;
    if (!committed) {
        if (error)
            *error = committed.error;
        return DutyIdChange::Failed;
    }
    return DutyIdChange::Changed;
}

DbResult DeleteDutyRow(const QSqlDatabase& db, int id)
{
    if (id == kDefaultDutyId)
        return DbResult::Fail(u"選択した勤務担当は削除できません。"_s);
    return Exec(db, u"DELETE FROM 担当 WHERE 担当ID = ?"_s, {id});
}

DefaultDutyResult CreateDefaultDuty(const QSqlDatabase& db)
{
    WriteTransaction tx(db);
    if (!tx.Started())
        return DefaultDutyResult::Failed;
    QSqlQuery q(db);
    if (!q.exec(u"SELECT COUNT(*) FROM 担当 WHERE 担当ID = 0"_s) || !q.next())
        return DefaultDutyResult::Failed;
    if (q.value(0).toInt() > 0)
        return DefaultDutyResult::AlreadyThere;
    q.finish();
    if (!Exec(db, u"INSERT INTO 担当 (担当ID, 担当) VALUES (0, ?)"_s, {u"指定なし"_s}))
        return DefaultDutyResult::Failed;
    return tx.Commit() ? DefaultDutyResult::Created : DefaultDutyResult::Failed;
}

std::optional<int> DutyIdFromCellText(const QString& text)
{
    // NFKC folding turns full-width digits from a Japanese input method into ASCII, so １２ reads as
    // 12.
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double whole = std::nearbyint(value);
    // Tested after rounding and before the cast, so the int cannot overflow. 12.5 gives 12 and
    // 13.5 gives 14, while 0.5 rounds to 0 and is refused, as is 32767.5, which rounds to 32768.
    // Refusing 0 keeps a typed number from becoming the default duty's.
    if (whole <= 0 || whole > kHighestDutyId)
        return std::nullopt;
    return static_cast<int>(whole);
}

}  // namespace divez
