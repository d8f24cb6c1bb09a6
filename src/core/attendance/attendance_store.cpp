/*
 * Reads, counts and writes the rows of 出勤簿 and lists the employees of 従業員情報. An AttendanceListing
 * carries the conditions of a long list: CountListed and CountByDay count under them and ListPage
 * fetches under the same ones, so counts and pages fit together. A new entry or a correction is
 * written in one transaction with its hours, and the row is then read back for the caller. Results
 * come through reference parameters, success or failure through DbResult, which has to be looked
 * at first because an empty result can mean either.
 */
#include "core/attendance/attendance_store.h"

#include "core/attendance/attendance_rules.h"
#include "data/database.h"
#include "data/day_span.h"
#include "data/like_pattern.h"
#include "data/payroll_rules.h"
#include "data/query_rows.h"
#include "data/record_ids.h"
#include "data/stored_date.h"
#include "core/shifts/shift_row_calculation.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// RowFrom reads these by position and AttendanceColumn numbers them the same way, so a column
// added or moved here has to change in both.
const QString kColumns =
    u"ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, 早朝時間, 深夜時間, "
    u"特別手当, 通勤, 担当ID"_s;

AttendanceRow RowFrom(const QSqlQuery& q)
{
    AttendanceRow r;
    r.id = q.value(0).toLongLong();
    r.date = FromStoredDate(q.value(1).toString());
    r.employeeId = q.value(2).toInt();
    r.name = q.value(3).toString();
    r.start = q.value(4).toString();
    // A NULL end becomes an empty string, so IsOpen treats it like a stored empty text.
    r.end = q.value(5).toString();
    // Kept as the raw value so that a null or a text that is no number reaches ReadBreakMinutes as
    // stored; toInt would turn both into 0.
    r.breakMinutes = q.value(6);
    r.worked = q.value(7).toDouble();
    r.overtime = q.value(8).toDouble();
    r.early = q.value(9).toDouble();
    r.night = q.value(10).toDouble();
    r.special = q.value(11).toInt();
    r.commute = q.value(12).toInt();
    r.dutyId = q.value(13).toInt();
    return r;
}

// The book's rows of a read, whole or not at all; the query is let go at
// once: an open read would keep the time-card program from writing.
DbResult ReadRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QList<AttendanceRow>& rows)
{
    Result<QList<AttendanceRow>> read = QueryRows<AttendanceRow>(db, sql, values, RowFrom);
    rows = read ? std::move(*read) : QList<AttendanceRow>();
    return read ? DbResult::Ok() : DbResult::FailFrom(read);
}

// The where text is joined into the statement, so it may hold only conditions written in this
// class. Text from outside goes in through values, in the order of the question marks.
DbResult QueryEmployees(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                        QList<AttendanceEmployee>& employees)
{
    employees.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(u"SELECT 氏名ID, 氏名, 退職 FROM 従業員情報 WHERE "_s + where +
                   u" ORDER BY 氏名ID ASC"_s))
        return DbResult::Fail(StorageFailureText(q));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return DbResult::Fail(StorageFailureText(q));
    while (q.next())
        employees << AttendanceEmployee{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() == -1};
    q.finish();
    return DbResult::Ok();
}

// The column an edited field is stored in; only the program's own names.
QString ColumnName(AttendanceColumn column)
{
    return AttendanceColumnNames().at(static_cast<int>(column));
}

QString RowGoneMessage() { return u"この出勤簿の行は既に削除されています。"_s; }

// The row as it stands after a write; a row gone meanwhile is a failure.
DbResult ReadBack(const AttendanceStore& store, qint64 id, AttendanceRow& stored)
{
    // Read reports success with an empty optional when the row is missing, so both the result and
    // the optional have to be looked at.
    std::optional<AttendanceRow> read;
    if (const DbResult r = store.Read(id, read); !r)
        return r;
    if (!read)
        return DbResult::Fail(RowGoneMessage());
    stored = *read;
    return DbResult::Ok();
}

}  // namespace

AttendanceStore::AttendanceStore(const QSqlDatabase& db) : db_(db) {}

namespace {

// The book's order. A missing time sorts first, as the file sorts it; a
// server would put it last, so both say so.
const QString kListOrder =
    u" ORDER BY 日付, 出勤時刻 IS NOT NULL, 出勤時刻, 退勤時刻 IS NOT NULL, 退勤時刻, 氏名ID, ID"_s;

// Which of the period's rows the listing takes: its condition beside the
// days, with the values it binds.
QString ListingCondition(const AttendanceListing& listing, QVariantList& values)
{
    // The limit on the key keeps out rows that were added with higher keys after the listing was
    // made. Each value is appended in the order its question mark appears; the conditions on the
    // days are left to the caller.
    QString condition = u"ID <= ?"_s;
    values = {listing.lastKey};
    if (listing.employeeId) {
        condition += u" AND 氏名ID = ?"_s;
        values << *listing.employeeId;
    }
    if (!listing.setApart.isEmpty()) {
        // Keys are numbers of our own, written out rather than bound: a
        // long edit session sets apart more rows than a statement may bind.
        QStringList keys;
        keys.reserve(listing.setApart.size());
        for (const qint64 id : listing.setApart)
            keys << QString::number(id);
        condition += u" AND ID NOT IN ("_s + keys.join(u',') + u')';
    }
    return condition;
}

// The listing's rows from `from` on: its WHERE with the bound values.
QString ListingWhere(const AttendanceListing& listing, const QVariant& from, QVariantList& values)
{
    QVariantList taken;
    const QString condition = ListingCondition(listing, taken);
    // The day marks come first in the text, so their values go in front of the condition's; the
    // other way round a key would be bound as a day. The first day is a QVariant, so a day value
    // can be bound in the form in which CountByDay read it.
    values = QVariantList{from, ToStoredDate(listing.to)} + taken;
    return u" WHERE 日付 >= ? AND 日付 <= ? AND "_s + condition;
}

}  // namespace

DbResult AttendanceStore::List(const QDate& from, const QDate& to, std::optional<int> employeeId,
                               QList<AttendanceRow>& rows) const
{
    QString sql = u"SELECT "_s + kColumns + u" FROM 出勤簿 WHERE 日付 >= ? AND 日付 <= ?"_s;
    QVariantList values{ToStoredDate(from), ToStoredDate(to)};
    if (employeeId) {
        sql += u" AND 氏名ID = ?"_s;
        values << *employeeId;
    }
    // Sorted as text, e02:00 comes after 22:00, so a start after midnight stands behind the
    // evening starts of its business day. The closing ID settles ties and gives the same order on
    // each read.
    sql += kListOrder;
    return ReadRows(db_, sql, values, rows);
}

DbResult AttendanceStore::LastKey(qint64& key) const
{
    // max over an empty table gives one row holding NULL, which reads as key 0. A failed read
    // gives 0 as well.
    const Result<QList<qint64>> read = QueryRows<qint64>(db_, u"SELECT max(ID) FROM 出勤簿"_s, {},
                                                         [](const QSqlQuery& q) { return q.value(0).toLongLong(); });
    key = read && !read->isEmpty() ? read->first() : 0;
    return read ? DbResult::Ok() : DbResult::FailFrom(read);
}

namespace {

const QString kOpenRow = u"(退勤時刻 = '' OR 退勤時刻 IS NULL)"_s;
const QString kOpenOrder = u" ORDER BY 日付, 出勤時刻 IS NOT NULL, 出勤時刻, 氏名ID, ID"_s;

// How a read of the period counts the listing's rows, with the values it
// binds before the days.
DbResult CountedRows(const AttendanceStore& store, const AttendanceListing& listing, QString& counted,
                     QVariantList& values)
{
    // The CASE has no ELSE and gives NULL where the condition fails, and count skips NULL, so the
    // WHERE needs the days only. These question marks stand in the SELECT list, ahead of the
    // days', which is why the callers append the days to values afterwards.
    counted = u"count(CASE WHEN "_s + ListingCondition(listing, values) + u" THEN 1 END)"_s;
    // A listing of every row up to the table's top key counts them all:
    // a plain count spares the condition's look at each of a long
    // period's hundred thousand rows.
    if (!OnServer(store.Database()) && !listing.employeeId && listing.setApart.isEmpty()) {
        qint64 top = 0;
        if (const DbResult r = store.LastKey(top); !r)
            return r;
        // With a last key of 500 and a top key of 500, no row can fail the key condition and the
        // plain count gives the same number. A top key of 501 means a row has come in since, and
        // the CASE has to stay.
        if (top <= listing.lastKey) {
            counted = u"count(*)"_s;
            // The plain count has no question marks. Left in place, the last key would be bound as
            // the first day.
            values.clear();
        }
    }
    return DbResult::Ok();
}

}  // namespace

DbResult AttendanceStore::CountListed(const AttendanceListing& listing, int& total) const
{
    total = 0;
    // The top key and the count see one state of the file.
    const FileReadState state(db_);
    QString counted;
    QVariantList values;
    if (const DbResult r = CountedRows(*this, listing, counted, values); !r)
        return r;
    // Every column the count looks at is in the date index: the table's
    // rows themselves are not read.
    values << ToStoredDate(listing.from) << ToStoredDate(listing.to);
    const Result<QList<int>> read =
        QueryRows<int>(db_, u"SELECT "_s + counted + u" FROM 出勤簿 WHERE 日付 >= ? AND 日付 <= ?"_s, values,
                       [](const QSqlQuery& q) { return q.value(0).toInt(); });
    if (!read)
        return DbResult::FailFrom(read);
    // An aggregate without GROUP BY gives one row even for a period without rows, so the 0 only
    // guards the call to first.
    total = read->isEmpty() ? 0 : read->first();
    return DbResult::Ok();
}

// There are two ways to the same day counts. Without openKeys the listing's conditions stand in
// the WHERE. With openKeys they move into the count, because open rows outside the listing must
// still be read for their keys; openKeys therefore covers the period's open rows of every
// employee, even when the listing is for one.
DbResult AttendanceStore::CountByDay(const AttendanceListing& listing, QList<DayRows>& days,
                                     QList<qint64>* openKeys) const
{
    if (openKeys) {
        // Every row of the period once: counted where the listing takes it,
        // its key noted where it is open. The listing's own conditions
        // become the count's, bound first as they come first.
        openKeys->clear();
        const bool onServer = OnServer(db_);
        // The top key and the count see one state of the file, so a row
        // another program adds meanwhile is in neither or in both.
        const FileReadState state(db_);
        QVariantList values;
        QString counted;
        if (const DbResult r = CountedRows(*this, listing, counted, values); !r) {
            days.clear();
            return r;
        }
        values << ToStoredDate(listing.from) << ToStoredDate(listing.to);
        // The file's group_concat writes a key as its digits itself.
        const QString joined =
            onServer ? u"string_agg(CAST(CASE WHEN "_s + kOpenRow + u" THEN ID END AS TEXT), ',')"_s
                     : u"group_concat(CASE WHEN "_s + kOpenRow + u" THEN ID END, ',')"_s;
        const QString sql = u"SELECT 日付, "_s + counted + u", "_s + joined +
                            u" FROM 出勤簿 WHERE 日付 >= ? AND 日付 <= ? GROUP BY 日付 ORDER BY 日付"_s;
        // Collected apart and handed over only after the read has succeeded, so a failure leaves
        // openKeys empty.
        QList<qint64> keys;
        Result<QList<DayRows>> read = QueryRows<DayRows>(db_, sql, values, [&keys](const QSqlQuery& q) {
            // A day without open rows gives NULL here, since the aggregate skips the NULLs of the
            // closed ones; splitting that as an empty text would add a key 0. A day with "12,15"
            // adds the keys 12 and 15.
            if (!q.isNull(2))
                for (const QString& key : q.value(2).toString().split(u','))
                    keys << key.toLongLong();
            return DayRows{q.value(0), q.value(1).toInt()};
        });
        if (!read) {
            days.clear();
            return DbResult::FailFrom(read);
        }
        days.clear();
        // The grouping also returns days on which the listing takes no row, with a count of 0. The
        // other branch does not return such days, so they are dropped here to give the same
        // result.
        for (const DayRows& d : *read)
            if (d.rows > 0)
                days << d;
        *openKeys = std::move(keys);
        return DbResult::Ok();
    }
    QVariantList values;
    const QString sql = u"SELECT 日付, count(*) FROM 出勤簿"_s +
                        ListingWhere(listing, ToStoredDate(listing.from), values) + u" GROUP BY 日付 ORDER BY 日付"_s;
    Result<QList<DayRows>> read = QueryRows<DayRows>(
        db_, sql, values, [](const QSqlQuery& q) { return DayRows{q.value(0), q.value(1).toInt()}; });
    days = read ? std::move(*read) : QList<DayRows>();
    return read ? DbResult::Ok() : DbResult::FailFrom(read);
}

// Rows are skipped from the start of the given day, not of the period. With 10 rows on the first
// day and 8 on the second, the row at index 13 is reached with the second day and a skip of 3,
// which spares the database the walk past the first ten. Paging needs an order without ties, which
// kListOrder gives by ending in the ID.
DbResult AttendanceStore::ListPage(const AttendanceListing& listing, const QVariant& day, int skip, int limit,
                                   QList<AttendanceRow>& rows) const
{
    QVariantList values;
    const QString sql = u"SELECT "_s + kColumns + u" FROM 出勤簿"_s + ListingWhere(listing, day, values) +
                        kListOrder + u" LIMIT ? OFFSET ?"_s;
    // The values follow the marks in the text, the limit before the offset.
    values << limit << skip;
    return ReadRows(db_, sql, values, rows);
}

DbResult AttendanceStore::ListOpen(const QDate& from, const QDate& to, QList<AttendanceRow>& rows) const
{
    // The condition and order are the same as in kOpenRow and kOpenOrder, which ListOpenByKeys
    // uses. A change to one has to be made to the other, or the two reads stop agreeing.
    return ReadRows(db_,
                     u"SELECT "_s + kColumns +
                         u" FROM 出勤簿 WHERE 日付 >= ? AND 日付 <= ? AND (退勤時刻 = '' OR 退勤時刻 IS NULL)"
                         u" ORDER BY 日付, 出勤時刻 IS NOT NULL, 出勤時刻, 氏名ID, ID"_s,
                     {ToStoredDate(from), ToStoredDate(to)}, rows);
}

DbResult AttendanceStore::ListOpenByKeys(const QList<qint64>& keys, QList<AttendanceRow>& rows) const
{
    rows.clear();
    // Without keys the statement would contain an empty IN list, which standard SQL does not
    // accept, and there is nothing to find anyway.
    if (keys.isEmpty())
        return DbResult::Ok();
    // Keys are numbers the file gave, written out rather than bound: a
    // period may hold more open rows than a statement may bind.
    QStringList written;
    written.reserve(keys.size());
    for (const qint64 key : keys)
        written << QString::number(key);
    // The open condition is asked again, so a row clocked out or deleted since its key was noted
    // drops out of the result without an error.
    return ReadRows(db_,
                    u"SELECT "_s + kColumns + u" FROM 出勤簿 WHERE ID IN ("_s + written.join(u',') + u") AND "_s +
                        kOpenRow + kOpenOrder,
                    {}, rows);
}

DbResult AttendanceStore::ListByDateAndKey(int employeeId, const QDate& from, const QDate& to,
                                           QList<AttendanceRow>& rows) const
{
    // Within a day the rows come by key and not by start time, unlike in List.
    return ReadRows(db_,
                     u"SELECT "_s + kColumns +
                         u" FROM 出勤簿 WHERE 氏名ID = ? AND 日付 >= ? AND 日付 <= ? ORDER BY 日付, ID"_s,
                     {employeeId, ToStoredDate(from), ToStoredDate(to)}, rows);
}

DbResult AttendanceStore::Read(qint64 id, std::optional<AttendanceRow>& row) const
{
    QList<AttendanceRow> rows;
    const DbResult r = ReadRows(db_, u"SELECT "_s + kColumns + u" FROM 出勤簿 WHERE ID = ?"_s, {id}, rows);
    // A missing row is a success with an empty optional. A failure leaves the optional empty too,
    // so only the returned result tells them apart.
    row = rows.isEmpty() ? std::nullopt : std::optional<AttendanceRow>(rows.first());
    return r;
}

DbResult AttendanceStore::HasRowOn(int employeeId, const QDate& date, bool& found) const
{
    // Stays false when the query fails, so a caller must check the result before taking false to
    // mean that the day is free.
    found = false;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(u"SELECT 1 FROM 出勤簿 WHERE 氏名ID = ? AND 日付 = ? LIMIT 1"_s);
    q.addBindValue(employeeId);
    q.addBindValue(ToStoredDate(date));
    if (!q.exec())
        return DbResult::Fail(StorageFailureText(q));
    found = q.next();
    q.finish();
    return DbResult::Ok();
}

DbResult AttendanceStore::AddEntry(const NewAttendanceRow& row, const HourOptions& options,
                                   const PayrollRules& rules, AttendanceRow& stored)
{
    qint64 id = 0;
    {
        WriteTransaction tx(db_);
        if (!tx.Started())
            return DbResult::Fail(tx.Error());
        // The hour columns start at 0 because the calculation finds the row by its key, so the row
        // has to exist first. Commute starts at 1 and the duty at 0.
        const ColumnValues values{{u"日付"_s, ToStoredDate(row.date)},
                                  {u"氏名ID"_s, row.employeeId},
                                  {u"氏名"_s, row.name},
                                  {u"出勤時刻"_s, row.start},
                                  {u"退勤時刻"_s, row.end},
                                  {u"休憩時間"_s, row.breakMinutes},
                                  {u"勤務時間"_s, 0.0},
                                  {u"残業時間"_s, 0.0},
                                  {u"早朝時間"_s, 0.0},
                                  {u"深夜時間"_s, 0.0},
                                  {u"特別手当"_s, 0},
                                  {u"通勤"_s, 1},
                                  {u"担当ID"_s, 0}};
        if (const DbResult added = AddRowWithNextId(db_, u"出勤簿"_s, values, &id); !added)
            return added;
        // Runs before the commit, so a row whose hours are refused is not committed with its
        // zeros.
        const RowCalculationResult hours =
            ShiftHoursCalculation(db_, HourRowTable::Attendance, id, options, rules);
        if (!hours.stored()) {
            // A result without an error text of its own is reported as times and break that do not
            // fit together.
            return DbResult::Fail(hours.error.isEmpty() ? AttendanceBreakTooLongMessage() : hours.error);
        }
        if (const DbResult done = tx.Commit(); !done)
            return done;
    }
    // Read once the transaction's block has ended, so the caller gets the hours the calculation
    // stored and not the figures of a plan.
    return ReadBack(*this, id, stored);
}

DbResult AttendanceStore::StoreCorrection(qint64 id, const AttendanceCorrection& planned,
                                          const HourOptions& options, const PayrollRules& rules,
                                          AttendanceRow& stored, AttendanceCorrection* applied)
{
    // Plans that discard or refuse have nothing to write and are turned away before a transaction
    // is started.
    if (planned.action != AttendanceCorrectionAction::StoreField &&
        planned.action != AttendanceCorrectionAction::StoreWithHours)
        return DbResult::Fail(u"保存する修正がありません。"_s);
    {
        WriteTransaction tx(db_);
        if (!tx.Started())
            return DbResult::Fail(tx.Error());
        // The plan was made on the screen's copy; the time card may have
        // closed or changed the row since. Plan again on the row as it is
        // now, while the write lock keeps it so.
        std::optional<AttendanceRow> current;
        if (const DbResult r = Read(id, current); !r)
            return r;
        if (!current)
            return DbResult::Fail(RowGoneMessage());
        // From here on only the column and the typed text of the planned correction count; its
        // value and hours are worked out again. A break edited on a row shown as open, for
        // example, turns from StoreField into StoreWithHours when the row has been clocked out
        // meanwhile.
        const AttendanceCorrection c = PlanAttendanceCorrection(*current, planned.column, planned.typed, options, rules);
        // Handed out before the plan's action is looked at, so the caller sees the new plan behind
        // a refusal as well.
        if (applied)
            *applied = c;
        if (c.action == AttendanceCorrectionAction::Refuse)
            return DbResult::Fail(c.message);
        if (c.action == AttendanceCorrectionAction::Discard) {
            // Nothing has been written, so the row just read is the stored one and needs no second
            // read.
            stored = *current;
            return DbResult::Ok();
        }
        // Three cases follow. On a row without both times the UPDATE alone stores the edit. On a
        // complete row a corrected time or break goes in through the calculation alone. On a
        // complete row another field, such as the date, needs both: the UPDATE for the field and
        // the calculation for the hours.
        const bool timeOrBreak = c.column == AttendanceColumn::Start || c.column == AttendanceColumn::End ||
                                 c.column == AttendanceColumn::Break;
        // The edited field itself, unless the row calculation writes it.
        if (c.action == AttendanceCorrectionAction::StoreField || !timeOrBreak) {
            QSqlQuery q(db_);
            q.prepare(u"UPDATE 出勤簿 SET "_s + ColumnName(c.column) + u" = ? WHERE ID = ?"_s);
            q.addBindValue(c.value);
            q.addBindValue(id);
            if (!q.exec())
                return DbResult::Fail(StorageFailureText(q));
            // An UPDATE that meets no row is no error to the database, so the number of rows is
            // what tells that the row is gone.
            if (q.numRowsAffected() == 0)
                return DbResult::Fail(RowGoneMessage());
        }
        if (c.action == AttendanceCorrectionAction::StoreWithHours) {
            // Only the edited time is passed as start or end. The hours go by hoursStart and
            // hoursEnd instead: if the rounding makes 18:00 of an end corrected to 17:50, the row
            // keeps 17:50 and its hours run to 18:00.
            ShiftRowEdit edit;
            if (c.column == AttendanceColumn::Start)
                edit.start = c.value.toString();
            if (c.column == AttendanceColumn::End)
                edit.end = c.value.toString();
            edit.breakMinutes = c.breakMinutes;
            edit.hoursStart = c.hoursStart;
            edit.hoursEnd = c.hoursEnd;
            const RowCalculationResult hours =
                ShiftHoursCalculation(db_, HourRowTable::Attendance, id, options, rules, edit);
            // Each failure returns before Commit, so a field updated above is not committed
            // without its hours.
            switch (hours.status) {
            case RowCalculationStatus::Stored: break;
            case RowCalculationStatus::RowNotFound: return DbResult::Fail(RowGoneMessage());
            case RowCalculationStatus::RefusedBreakTooLong: return DbResult::Fail(AttendanceBreakTooLongMessage());
            case RowCalculationStatus::RefusedBadBreak: return DbResult::Fail(AttendanceBadBreakMessage());
            case RowCalculationStatus::DatabaseError: return DbResult::Fail(hours.error);
            }
        }
        if (const DbResult done = tx.Commit(); !done)
            return done;
    }
    return ReadBack(*this, id, stored);
}

// Writes the date alone: no correction is planned, the hours stay as they are, and the caller has
// to have checked the date.
DbResult AttendanceStore::SetDate(qint64 id, const QDate& date)
{
    if (const DbResult answers = WaitBeforeServerWrite(db_); !answers)
        return answers;
    QSqlQuery q(db_);
    q.prepare(u"UPDATE 出勤簿 SET 日付 = ? WHERE ID = ?"_s);
    q.addBindValue(ToStoredDate(date));
    q.addBindValue(id);
    if (!q.exec())
        return DbResult::Fail(StorageFailureText(q));
    if (q.numRowsAffected() == 0)
        return DbResult::Fail(RowGoneMessage());
    return DbResult::Ok();
}

DbResult AttendanceStore::Delete(qint64 id)
{
    // Goes by the key alone, while DeleteListed also repeats the period and the employee.
    return Exec(db_, u"DELETE FROM 出勤簿 WHERE ID = ?"_s, {id});
}

DbResult AttendanceStore::DeleteListed(const QList<qint64>& ids, const QDate& from, const QDate& to,
                                       std::optional<int> employeeId, int& deleted)
{
    deleted = 0;
    WriteTransaction tx(db_);
    if (!tx.Started())
        return DbResult::Fail(tx.Error());
    QSqlQuery q(db_);
    // The period and employee are asked again for each key, so a row moved to another day or
    // person since it was listed is kept. Of five keys with one such row, four are deleted and
    // counted, and the call still succeeds.
    q.prepare(u"DELETE FROM 出勤簿 WHERE ID = ? AND 日付 >= ? AND 日付 <= ?"_s +
              (employeeId ? u" AND 氏名ID = ?"_s : QString()));
    int count = 0;
    for (qint64 id : ids) {
        q.addBindValue(id);
        q.addBindValue(ToStoredDate(from));
        q.addBindValue(ToStoredDate(to));
        if (employeeId)
            q.addBindValue(*employeeId);
        if (!q.exec())
            return DbResult::Fail(StorageFailureText(q));
        // numRowsAffected gives -1 when the number is not known; the max keeps that from lowering
        // the sum.
        count += std::max(0, q.numRowsAffected());
    }
    if (const DbResult done = tx.Commit(); !done)
        return done;
    // Set only after the commit, so a failure part way through the keys reports 0 and not the rows
    // tried so far.
    deleted = count;
    return DbResult::Ok();
}

DbResult AttendanceStore::ActiveEmployees(QList<AttendanceEmployee>& employees) const
{
    // In SQL a comparison with NULL is not true, so without COALESCE an employee whose 退職 is
    // missing would drop out of the list. Key 0 is left out here as in the other employee reads.
    return QueryEmployees(db_, u"氏名ID <> 0 AND COALESCE(退職, 0) <> -1"_s, {}, employees);
}

DbResult AttendanceStore::ActiveEmployeesContaining(const QString& text,
                                                    QList<AttendanceEmployee>& employees) const
{
    // The pattern is bound as a value while the escape clause is part of the statement text; the
    // two belong together, so a change to one call needs the other.
    return QueryEmployees(db_, u"氏名ID <> 0 AND COALESCE(退職, 0) <> -1 AND 氏名 LIKE ?"_s + LikeEscapeClause(),
                          {LikeContaining(text)}, employees);
}

DbResult AttendanceStore::ActiveEmployeesNamed(const QString& name, QList<AttendanceEmployee>& employees) const
{
    // Compares the whole name. Nothing here makes names unique, so the caller has to be ready for
    // several employees or none.
    return QueryEmployees(db_, u"氏名ID <> 0 AND COALESCE(退職, 0) <> -1 AND 氏名 = ?"_s, {name}, employees);
}

DbResult AttendanceStore::AllEmployees(QList<AttendanceEmployee>& employees) const
{
    // Retired employees are included and can be told by the retired flag of the result.
    return QueryEmployees(db_, u"氏名ID <> 0"_s, {}, employees);
}

DbResult AttendanceStore::AllEmployeesContaining(const QString& text, QList<AttendanceEmployee>& employees) const
{
    return QueryEmployees(db_, u"氏名ID <> 0 AND 氏名 LIKE ?"_s + LikeEscapeClause(), {LikeContaining(text)},
                          employees);
}

}  // namespace divez
