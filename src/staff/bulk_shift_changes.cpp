/*
 * Builds and runs the SQL behind bulk edits of the shift table シフト表 and the lookups the edit
 * screens need. Conditions are collected in a Where, which keeps SQL terms and bound values in
 * step; the previews hand the text and values back unrun, while the duty change, reassignment and
 * deletion go through CountAndChange, which counts and writes in one transaction. Bad input is
 * refused before the database is touched, and database errors come back as results with a reason.
 * FillBlankShiftDuties should run before a change from duty 0, because a NULL duty matches no
 * equality test.
 */
#include "staff/bulk_shift_changes.h"

#include "data/active_employees.h"
#include "data/like_pattern.h"
#include "data/stored_date.h"
#include "data/storage_failure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

// Every column of a shift row, the date in the form the screens show.
const QString kPreviewColumns =
    u"ID, replace(日付, '-', '/') AS 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, "
    u"勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤"_s;
const QString kPreviewOrder = u" ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID ASC"_s;

// Terms and values grow together, and the placeholders are positional, so the order of the Add
// calls is also the order of binding.
struct Where {
    QStringList terms;
    QVariantList values;

    void Add(const QString& term, const QVariant& value)
    {
        terms << term;
        values << value;
    }
    void AddRange(const DateRange& range)
    {
        Add(u"日付 >= ?"_s, ToStoredDate(range.first));
        Add(u"日付 <= ?"_s, ToStoredDate(range.last));
    }
    // With no terms this would give "WHERE ()", which is not valid SQL. The builders here avoid
    // that by always adding the date range.
    QString Text() const { return u" WHERE ("_s + terms.join(u" AND "_s) + u")"_s; }
};

// Dereferences sourceId unchecked, so callers must refuse a missing one first. With duty 3 and
// source 12 the terms are duty, owner, first day, last day, and the values 3, 12 and the two
// dates. Duty 0 adds no term, so it cannot single out rows whose duty is 0.
Where OwnerWhere(const OwnerSelection& s)
{
    Where w;
    if (s.dutyId != 0)
        w.Add(u"担当ID = ?"_s, s.dutyId);
    w.Add(u"氏名ID = ?"_s, *s.sourceId);
    w.AddRange(s.range);
    return w;
}

// Here duty 0 is a real condition, unlike in OwnerWhere: it selects the rows that hold 0.
Where DutyWhere(const DutyChange& c)
{
    Where w;
    w.Add(u"担当ID = ?"_s, c.sourceDutyId);
    if (c.employeeId)
        w.Add(u"氏名ID = ?"_s, *c.employeeId);
    w.AddRange(c.range);
    return w;
}

// On false the reason stays in `q`, where the caller reads it for its message.
bool Run(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

BulkOutcome Failed(const QString& why)
{
    BulkOutcome o;
    o.status = BulkOutcome::Status::Failed;
    o.error = why;
    return o;
}

// Counts the rows of `where`, then runs `change` (its own values first, then
// the where values) in one immediate transaction, so that no other program
// can slip a row in between and the reported number is the changed one.
BulkOutcome CountAndChange(const QSqlDatabase& db, const Where& where, const QString& change,
                           const QVariantList& changeValues)
{
    // Declared before both queries, so it is destroyed after them on every return path.
    WriteTransaction tx(db);
    if (!tx.Started())
        return Failed(tx.Error());

    BulkOutcome out;
    QSqlQuery count(db);
    if (!Run(count, u"SELECT COUNT(*) FROM シフト表"_s + where.Text(), where.values) || !count.next())
        return Failed(StorageFailureText(count));
    out.counted = count.value(0).toInt();
    // The count has been read; this closes the SELECT before the same connection writes and
    // commits.
    count.finish();

    QSqlQuery q(db);
    // The SET placeholders stand before those of WHERE, so their values come first. Changing duty
    // 2 to 5 binds 5, 2, first day, last day.
    if (!Run(q, change + where.Text(), changeValues + where.values))
        return Failed(StorageFailureText(q));
    out.rows = q.numRowsAffected();
    q.finish();

    // A failed commit returns a fresh Failed outcome, so neither count collected above reaches the
    // caller.
    if (const DbResult c = tx.Commit(); !c.ok)
        return Failed(c.error);
    return out;
}

}  // namespace

DateRange WeekdayTemplateRange()
{
    return {WeekdayKeyDate(1), WeekdayKeyDate(7)};
}

DbResult FillBlankShiftDuties(const QSqlDatabase& db, int* changed)
{
    // Cleared first, so that every failure and the nothing-to-do path report 0; the real number is
    // stored only after the commit.
    if (changed)
        *changed = 0;
    QSqlQuery q(db);
    // Runs on every opening of the screen: a file with nothing to fill is
    // only read, so opening writes nothing and takes no write lock.
    if (!q.exec(u"SELECT 1 FROM シフト表 WHERE 担当ID IS NULL LIMIT 1"_s))
        return DbResult::Fail(StorageFailureText(q));
    const bool anything = q.next();
    q.finish();
    if (!anything)
        return DbResult::Ok();
    WriteTransaction tx(db);
    if (!tx.Started())
        return DbResult::Fail(tx.Error());
    // Another program may have filled the rows since the probe. The statement then changes 0 rows
    // and the call still succeeds.
    if (!q.exec(u"UPDATE シフト表 SET 担当ID = 0 WHERE 担当ID IS NULL"_s))
        return DbResult::Fail(StorageFailureText(q));
    const int n = q.numRowsAffected();
    q.finish();
    if (const DbResult c = tx.Commit(); !c.ok)
        return c;
    if (changed)
        *changed = n;
    return DbResult::Ok();
}

BulkOutcome ChangeShiftDuties(const QSqlDatabase& db, const DutyChange& change)
{
    if (!change.range.IsValid())
        return BulkOutcome::Refused(BulkOutcome::Status::BadRange);
    return CountAndChange(db, DutyWhere(change), u"UPDATE シフト表 SET 担当ID = ?"_s,
                          {change.targetDutyId});
}

// An absent filter adds no term, while a given 0 does filter. The range is not checked for missing
// dates here.
BoundQuery DutyChangePreviewQuery(const DateRange& range, std::optional<int> employeeId,
                                  std::optional<int> sourceDutyId)
{
    Where w;
    if (sourceDutyId)
        w.Add(u"担当ID = ?"_s, *sourceDutyId);
    if (employeeId)
        w.Add(u"氏名ID = ?"_s, *employeeId);
    w.AddRange(range);
    return {u"SELECT "_s + kPreviewColumns + u" FROM シフト表"_s + w.Text() + kPreviewOrder, w.values};
}

// Uses the same condition as the reassignment and the deletion, but outside their transaction, so
// the number may be out of date by the time a change runs.
BulkOutcome CountOwnerShifts(const QSqlDatabase& db, const OwnerSelection& selection)
{
    if (!selection.sourceId)
        return BulkOutcome::Refused(BulkOutcome::Status::NoSourceKey);
    if (!selection.range.IsValid())
        return BulkOutcome::Refused(BulkOutcome::Status::BadRange);
    const Where w = OwnerWhere(selection);
    QSqlQuery q(db);
    if (!Run(q, u"SELECT COUNT(*) FROM シフト表"_s + w.Text(), w.values) || !q.next())
        return Failed(StorageFailureText(q));
    BulkOutcome out;
    out.counted = q.value(0).toInt();
    return out;
}

// Nobody is written as 氏名ID 0 with a NULL 氏名, and an employee given without a name also gets NULL.
BulkOutcome ReassignShiftOwner(const QSqlDatabase& db, const OwnerSelection& selection,
                               const NewOwner& owner)
{
    if (!selection.sourceId)
        return BulkOutcome::Refused(BulkOutcome::Status::NoSourceKey);
    if (!selection.range.IsValid())
        return BulkOutcome::Refused(BulkOutcome::Status::BadRange);
    // An undecided shift carries no name at all, not an empty one.
    const QVariant name = owner.IsNobody() || !owner.name ? QVariant(QMetaType(QMetaType::QString))
                                                          : QVariant(*owner.name);
    return CountAndChange(db, OwnerWhere(selection), u"UPDATE シフト表 SET 氏名ID = ?, 氏名 = ?"_s,
                          {owner.employeeId, name});
}

BulkOutcome DeleteOwnerShifts(const QSqlDatabase& db, const OwnerSelection& selection)
{
    if (!selection.sourceId)
        return BulkOutcome::Refused(BulkOutcome::Status::NoSourceKey);
    if (!selection.range.IsValid())
        return BulkOutcome::Refused(BulkOutcome::Status::BadRange);
    // DELETE has no placeholders ahead of WHERE, hence the empty list. A source of 0 is accepted
    // and deletes the undecided shifts.
    return CountAndChange(db, OwnerWhere(selection), u"DELETE FROM シフト表"_s, {});
}

BoundQuery ReassignPreviewQuery(const DateRange& range, int dutyId, const PreviewOwner& owner)
{
    Where w;
    if (dutyId != 0)
        w.Add(u"担当ID = ?"_s, dutyId);
    switch (owner.kind) {
    case PreviewOwner::Kind::Any:
        break;
    case PreviewOwner::Kind::Employee:
        w.Add(u"氏名ID = ?"_s, owner.employeeId);
        break;
    case PreviewOwner::Kind::NoRows:
        // A constant false term empties the result. It goes into `terms` directly because it has
        // no placeholder: a value added with it would shift the date bindings that follow.
        w.terms << u"0"_s;
        break;
    }
    w.AddRange(range);
    return {u"SELECT "_s + kPreviewColumns + u" FROM シフト表"_s + w.Text() + kPreviewOrder, w.values};
}

// An empty result can mean a failed query, no row, or a row with a NULL name; `found` is true only
// in the last case.
std::optional<QString> FirstShiftName(const QSqlDatabase& db, int employeeId, bool* found)
{
    if (found)
        *found = false;
    QSqlQuery q(db);
    if (!Run(q, u"SELECT 氏名 FROM シフト表 WHERE (氏名ID = ?) ORDER BY ID LIMIT 1"_s, {employeeId}) ||
        !q.next())
        return std::nullopt;
    if (found)
        *found = true;
    if (q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toString();
}

namespace {

DbResult LoadChoices(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                     QList<BulkEmployeeChoice>* rows)
{
    // Cleared before the query, so a failure leaves an empty list instead of the previous choices.
    rows->clear();
    QSqlQuery q(db);
    if (!Run(q, sql, values))
        return DbResult::Fail(StorageFailureText(q));
    while (q.next())
        rows->append({q.value(0).toInt(), q.value(1).toString()});
    return DbResult::Ok();
}

}  // namespace

DbResult LoadActiveEmployees(const QSqlDatabase& db, const std::optional<QString>& containing,
                             QList<BulkEmployeeChoice>* rows)
{
    // A row stored before 退職 had a value is not retired.
    if (!containing)
        return LoadChoices(db,
                           u"SELECT 氏名ID, 氏名 FROM 従業員情報 WHERE "_s + ActiveEmployeeCondition()
                               + u" ORDER BY 氏名ID ASC"_s,
                           {}, rows);
    return LoadChoices(db,
                       u"SELECT 氏名ID, 氏名 FROM 従業員情報 WHERE "_s + ActiveEmployeeCondition()
                           + u" AND 氏名 LIKE ?"_s + LikeEscapeClause() + u" ORDER BY 氏名ID ASC"_s,
                       {LikeContaining(*containing)}, rows);
}

// Only the branch without a text filters out key 0; with a text, the name alone decides.
DbResult LoadSourceEmployees(const QSqlDatabase& db, const std::optional<QString>& containing,
                             QList<BulkEmployeeChoice>* rows)
{
    if (!containing)
        return LoadChoices(db,
                           u"SELECT 氏名ID, 氏名 FROM 従業員情報 WHERE 氏名ID <> 0 ORDER BY 氏名ID ASC"_s,
                           {}, rows);
    return LoadChoices(db,
                       u"SELECT 氏名ID, 氏名 FROM 従業員情報 WHERE 氏名 LIKE ?"_s + LikeEscapeClause()
                           + u" ORDER BY 氏名ID ASC"_s,
                       {LikeContaining(*containing)}, rows);
}

// A single row wins even if its name differs from the text. Among several, the text "AB" picks
// "AB" over "ABC", but two rows named "AB" give none, since the name cannot tell them apart.
std::optional<BulkEmployeeChoice> SingleMatch(const QList<BulkEmployeeChoice>& rows, const QString& text)
{
    if (rows.size() == 1)
        return rows.first();
    std::optional<BulkEmployeeChoice> exact;
    for (const BulkEmployeeChoice& r : rows) {
        if (r.name != text)
            continue;
        if (exact)
            return std::nullopt;
        exact = r;
    }
    return exact;
}

// " 42 " gives 42; "12a" and the empty text fail to parse; "40000" parses but lies outside the
// range.
std::optional<int> EmployeeKeyFromText(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < -32768 || n > 32767)
        return std::nullopt;
    return n;
}

}  // namespace divez
