/*
 * Looks up active employees, stores clock-ins and clock-outs in the attendance table, and reads
 * the day's grid and lists. The list reads clear the caller's list first, so a failed one leaves
 * no rows of an earlier day behind. Each stamp opens a write transaction, reads the rows it
 * depends on inside it, decides, writes and commits; a refusal returns before anything is written.
 * For a clock-out of the day, FindClockOutRow picks the row, ComputeClockOut works out the hours
 * from that row's start and date, and the update goes through only while the row's end is still
 * the one read.
 */
#include "core/timecard/time_card_store.h"

#include "data/like_pattern.h"
#include "data/query_rows.h"
#include "data/reservation_store.h"

#include "data/active_employees.h"
#include "data/record_ids.h"
#include "data/stored_date.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

DbResult Run(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    return RunBoundQuery(q, sql, values);
}

// `where` becomes part of the SQL text, so callers pass constant conditions and put values in as ?
// parameters. It is joined with AND behind the active-employee condition; a condition containing
// OR needs its own parentheses, or inactive employees would slip through.
DbResult ReadEmployees(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                       QList<ClockEmployee>* out)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const DbResult r = Run(q,
                           u"SELECT 氏名ID, 氏名 FROM 従業員情報 WHERE "_s +
                               ActiveEmployeeCondition() + u" AND "_s + where +
                               u" ORDER BY 氏名ID ASC"_s,
                           values);
    if (!r)
        return r;
    while (q.next())
        out->append({q.value(0).toInt(), q.value(1).toString()});
    return DbResult::Ok();
}

// Reads by position, so the column order of the SELECT in ReadAttendance and the indexes here must
// change together.
AttendanceEntry EntryOf(const QSqlQuery& q)
{
    AttendanceEntry e;
    e.id = q.value(0).toLongLong();
    e.date = FromStoredDate(q.value(1).toString());
    e.employeeId = q.value(2).toInt();
    e.name = q.value(3).toString();
    e.start = q.value(4).toString();
    e.end = q.value(5).isNull() ? QString() : q.value(5).toString();
    return e;
}

// `order` is joined into the statement because a sort order cannot be a bound value; it has to be
// a constant of the calling code. Callers rely on it, since they take the first or last row of the
// list as the one that counts.
DbResult ReadAttendance(const QSqlDatabase& db, int employeeId, const QDate& date,
                        const QString& order, QList<AttendanceEntry>* out)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const DbResult r = Run(q,
                           u"SELECT ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻 FROM 出勤簿 "
                           "WHERE 氏名ID = ? AND 日付 = ? ORDER BY "_s +
                               order,
                           {employeeId, ToStoredDate(date)});
    if (!r)
        return r;
    while (q.next())
        out->append(EntryOf(q));
    return DbResult::Ok();
}

ClockInOutcome TryClockIn(const QSqlDatabase& db, const ClockInRequest& request)
{
    // The status starts as DatabaseError, so the failing paths below only fill in the error text.
    ClockInOutcome out;
    WriteTransaction tx(db);
    if (!tx.Started()) {
        out.error = tx.Error();
        return out;
    }
    // The day's rows are read again inside the transaction, so a clock-in
    // made meanwhile by another program is seen before ours is added.
    QList<AttendanceEntry> rows;
    if (const DbResult r = ReadAttendance(db, request.employee.id, request.date, u"ID ASC"_s, &rows);
        !r) {
        out.error = r.error;
        return out;
    }
    if (!rows.isEmpty()) {
        // The question comes before the check of the last row. An unconfirmed request on a day
        // with rows therefore gets NeedsConfirmation even when the last row is still open; only
        // the confirmed repeat can end in Refused.
        if (!request.furtherConfirmed) {
            out.status = ClockInStatus::NeedsConfirmation;
            return out;
        }
        const AttendanceEntry& last = rows.last();
        if (!FollowsLastRow(last.start, last.end, request.now, request.dayOffset)) {
            out.status = ClockInStatus::Refused;
            return out;
        }
    }
    qint64 id = 0;
    const DbResult added = AddRowWithNextId(db, u"出勤簿"_s,
                                            {{u"日付"_s, ToStoredDate(request.date)},
                                             {u"氏名ID"_s, request.employee.id},
                                             {u"氏名"_s, request.employee.name},
                                             {u"出勤時刻"_s, request.startText},
                                             {u"退勤時刻"_s, QString(u""_s)}},
                                            &id);
    if (!added) {
        out.error = added.error;
        return out;
    }
    if (const DbResult c = tx.Commit(); !c) {
        out.error = c.error;
        return out;
    }
    // Status and key are set only after the commit, so a caller never holds the key of a row that
    // was not stored.
    out.status = ClockInStatus::Stored;
    out.id = id;
    return out;
}

// Writes the hours of row `id` while its 退勤時刻 is still `expectedEnd` (a
// missing end counts as empty), inside the caller's transaction. Zero rows
// changed means the row is gone or another terminal wrote it: never a
// success.
DbResult UpdateClockOutRow(const QSqlDatabase& db, qint64 id, const QString& expectedEnd,
                           const ClockOutHours& hours)
{
    QSqlQuery q(db);
    // The values are bound by position: the eight new column values, then the key, then the
    // expected end. COALESCE stands on both sides because NULL = NULL is not true in SQL; without
    // it a row whose end is null would never match and could not be closed.
    const DbResult r = Run(q,
                           u"UPDATE 出勤簿 SET 退勤時刻 = ?, 休憩時間 = ?, 勤務時間 = ?, 早朝時間 = ?, "
                           "深夜時間 = ?, 残業時間 = ?, 特別手当 = ?, 通勤 = ? "
                           "WHERE ID = ? AND COALESCE(退勤時刻, '') = COALESCE(?, '')"_s,
                           {hours.storedEnd, hours.breakMinutes, hours.columns.worked,
                            hours.columns.earlyMorning, hours.columns.lateNight,
                            hours.columns.overtime, hours.columns.specialAllowance,
                            hours.columns.commute, id, expectedEnd});
    if (!r)
        return r;
    if (q.numRowsAffected() != 1)
        return DbResult::Fail(u"出勤の記録が見つからないか、すでに退勤が記録されています。"_s);
    return DbResult::Ok();
}

// Closes a row whose hours the caller has already computed. Unlike TryClockOutOfDay it has no way
// to complete a row again: any end that is not blank makes it fail.
DbResult TryClockOut(const QSqlDatabase& db, qint64 id, const ClockOutHours& hours)
{
    WriteTransaction tx(db);
    if (!tx.Started())
        return DbResult::Fail(tx.Error());
    // Read inside the transaction: an end written by another terminal since
    // the caller looked is kept, and this write fails instead.
    QSqlQuery q(db);
    if (const DbResult r = Run(q, u"SELECT 退勤時刻 FROM 出勤簿 WHERE ID = ?"_s, {id}); !r)
        return r;
    if (!q.next())
        return DbResult::Fail(u"出勤の記録が見つかりません。"_s);
    const QString end = q.value(0).isNull() ? QString() : q.value(0).toString();
    // Ends the SELECT after its single row, so that it is no longer active when the update and the
    // commit run.
    q.finish();
    if (!end.trimmed().isEmpty())
        return DbResult::Fail(u"この出勤にはすでに退勤が記録されています。"_s);
    // `end` is passed on untrimmed. A stored end of two blanks counts as open above, but the
    // update compares the exact text and would not match it against an empty one.
    if (const DbResult r = UpdateClockOutRow(db, id, end, hours); !r)
        return r;
    return tx.Commit();
}

// Compares the key and the two times, not the name or the date. If the person agreed to redo a row
// ending at 17:00 and another terminal has since stored 18:00, the ends differ and the question is
// asked again with the 18:00 row.
bool SameRow(const AttendanceEntry& a, const AttendanceEntry& b)
{
    return a.id == b.id && a.start == b.start && a.end == b.end;
}

ClockOutResult TryClockOutOfDay(const QSqlDatabase& db, const ClockOutRequest& request)
{
    ClockOutResult out;
    WriteTransaction tx(db);
    if (!tx.Started()) {
        out.error = tx.Error();
        return out;
    }
    // The search runs inside the write transaction: no other terminal can
    // complete the row between this look and the write below.
    const ClockOutTarget target = FindClockOutRow(db, request.employeeId, request.searchDate);
    // Filled in before the outcomes are told apart, so that a question or a refusal also tells the
    // caller which row it concerns.
    out.row = target.row;
    out.onSearchDay = target.onSearchDay;
    switch (target.search) {
    case ClockOutSearch::Found:
        break;
    case ClockOutSearch::AskToRedo:
        // Completing a row again needs the person's yes about this row as
        // it is now; one agreed to while another terminal changed it is
        // asked about again.
        if (!request.agreedRedo || !SameRow(*request.agreedRedo, target.row)) {
            out.status = ClockOutStatus::NeedsConfirmation;
            return out;
        }
        break;
    case ClockOutSearch::NoRow:
        out.status = ClockOutStatus::NoRow;
        return out;
    case ClockOutSearch::PreviousDayClosed:
        out.status = ClockOutStatus::PreviousDayClosed;
        return out;
    case ClockOutSearch::PreviousDayUnclear:
        out.status = ClockOutStatus::PreviousDayUnclear;
        return out;
    case ClockOutSearch::DatabaseError:
        out.error = target.error;
        return out;
    }

    // The request's own start and row date are overwritten with those of the row found, so the
    // hours always belong to the row that is written. End, break and clock date stay as the caller
    // gave them.
    ClockOutInput input = request.input;
    input.storedStart = target.row.start;
    input.rowDate = target.row.date;
    out.hours = ComputeClockOut(input, request.options, request.rules);
    // Returns before the update; `out.hours` keeps the outcome, from which the caller can tell why
    // the hours were refused.
    if (!out.hours.computed()) {
        out.status = ClockOutStatus::HoursRefused;
        return out;
    }
    // The expected end is the one just read: blank for an open row, but for an agreed redo the old
    // time, such as 17:00. That is what lets this path overwrite a completed row while still
    // noticing a changed one.
    if (const DbResult r = UpdateClockOutRow(db, target.row.id, target.row.end, out.hours); !r) {
        out.error = r.error;
        return out;
    }
    if (const DbResult c = tx.Commit(); !c) {
        out.error = c.error;
        return out;
    }
    out.status = ClockOutStatus::Stored;
    return out;
}

}  // namespace

DbResult FindEmployeesByName(const QSqlDatabase& db, const QString& fragment,
                             QList<ClockEmployee>* out)
{
    // The always-true condition fills the place after AND, so an empty fragment lists all active
    // employees.
    if (fragment.isEmpty())
        return ReadEmployees(db, u"1 = 1"_s, {}, out);
    // The pattern and the escape clause belong together: the clause tells the database which
    // character LikeContaining uses to make % and _ literal.
    return ReadEmployees(db, u"氏名 LIKE ?"_s + LikeEscapeClause(), {LikeContaining(fragment)}, out);
}

DbResult FindEmployeesByExactName(const QSqlDatabase& db, const QString& name,
                                  QList<ClockEmployee>* out)
{
    return ReadEmployees(db, u"氏名 = ?"_s, {name}, out);
}

DbResult FindEmployeeById(const QSqlDatabase& db, qint64 id, QList<ClockEmployee>* out)
{
    return ReadEmployees(db, u"氏名ID = ?"_s, {id}, out);
}

DbResult FirstShiftOfDay(const QSqlDatabase& db, int employeeId, const QDate& date,
                         std::optional<QPair<QString, QString>>* out)
{
    // A day without a shift is a success with an empty result; only a failed query returns an
    // error.
    out->reset();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Starts are compared as text, which matches clock order as long as hours have two digits:
    // 09:00 comes before 10:00.
    const DbResult r = Run(q,
                           u"SELECT 出勤時刻, 退勤時刻 FROM シフト表 WHERE 氏名ID = ? AND 日付 = ? "
                           "ORDER BY 出勤時刻 ASC, ID ASC LIMIT 1"_s,
                           {employeeId, ToStoredDate(date)});
    if (!r)
        return r;
    if (q.next())
        *out = QPair<QString, QString>(q.value(0).toString(), q.value(1).toString());
    return DbResult::Ok();
}

DbResult AttendanceOfDay(const QSqlDatabase& db, int employeeId, const QDate& date,
                         QList<AttendanceEntry>* out)
{
    return ReadAttendance(db, employeeId, date, u"ID ASC"_s, out);
}

ClockInOutcome StoreClockIn(const QSqlDatabase& db, const ClockInRequest& request)
{
    // The transaction waits for a busy file within the one busy budget; a
    // second round on top would only make the user wait several times over.
    return TryClockIn(db, request);
}

// Searches the given day and, only if it has no rows at all, the day before; older open rows are
// not found. The result starts as DatabaseError, so a failed read only adds its text.
ClockOutTarget FindClockOutRow(const QSqlDatabase& db, int employeeId, const QDate& searchDate)
{
    ClockOutTarget t;
    QList<AttendanceEntry> rows;
    if (const DbResult r = AttendanceOfDay(db, employeeId, searchDate, &rows); !r) {
        t.error = r.error;
        return t;
    }
    if (!rows.isEmpty()) {
        t.onSearchDay = true;
        // Only the first row decides between the two outcomes. With row 1 closed and row 2 open,
        // the result is AskToRedo carrying row 2, so the row asked about may itself be open.
        if (rows.first().IsOpen()) {
            t.search = ClockOutSearch::Found;
            t.row = rows.first();
        } else {
            t.search = ClockOutSearch::AskToRedo;
            t.row = rows.last();
        }
        return t;
    }
    // Marked starts (after midnight) sort after every digit, so the first
    // row is the latest start of that business day; a row without a start
    // stays last, as the file sorts it (a server would put it first).
    if (const DbResult r = ReadAttendance(db, employeeId, searchDate.addDays(-1),
                                          u"出勤時刻 IS NULL, 出勤時刻 DESC, ID DESC"_s, &rows);
        !r) {
        t.error = r.error;
        return t;
    }
    t.onSearchDay = false;
    // The day before never leads to a question: its latest start is either open and taken, or the
    // search ends without a row. With starts 09:00 and 18:00, the 18:00 row is looked at; if it is
    // closed the result is PreviousDayUnclear, even if the 09:00 row is open.
    if (rows.isEmpty())
        t.search = ClockOutSearch::NoRow;
    else if (!rows.first().IsOpen())
        t.search = rows.size() == 1 ? ClockOutSearch::PreviousDayClosed
                                    : ClockOutSearch::PreviousDayUnclear;
    else {
        t.search = ClockOutSearch::Found;
        t.row = rows.first();
    }
    return t;
}

DbResult StoreClockOut(const QSqlDatabase& db, qint64 id, const ClockOutHours& hours)
{
    // The columns mean something only for computed hours, so others are turned away before a
    // transaction is opened.
    if (!hours.computed())
        return DbResult::Fail(u"勤務時間が計算されていません。"_s);
    return TryClockOut(db, id, hours);
}

ClockOutResult StoreClockOutOfDay(const QSqlDatabase& db, const ClockOutRequest& request)
{
    return TryClockOutOfDay(db, request);
}

namespace {

// Ends in WHERE, so each user must append a condition. The order of the columns here is the order
// of the names and values the grid receives.
const QString kGridColumns =
    u"SELECT ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, 早朝時間, "
    "深夜時間, 特別手当, 通勤, 担当ID FROM 出勤簿 WHERE "_s;

DbResult ReadGridRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                      QStringList* columns, QList<QVariantList>* rows)
{
    columns->clear();
    rows->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (const DbResult r = Run(q, sql, values); !r)
        return r;
    // The names come from the query's record and not from a row, so the column list is filled on a
    // day without attendance too.
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        columns->append(CanonicalColumnName(record.fieldName(i)));  // a server says "id" for ID
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < record.count(); ++i)
            row.append(q.value(i));
        rows->append(row);
    }
    return DbResult::Ok();
}

}  // namespace

DbResult AttendanceGridRows(const QSqlDatabase& db, const QDate& date, GridFilter filter,
                            int employeeId, QStringList* columns, QList<QVariantList>* rows)
{
    // Condition and values grow side by side: each ? added to the text needs its value appended in
    // the same order. NoEmployee compares with a literal 0 and adds none.
    QString where = u"日付 = ?"_s;
    QVariantList values{ToStoredDate(date)};
    if (filter == GridFilter::NoEmployee) {
        where += u" AND 氏名ID = 0"_s;
    } else if (filter == GridFilter::OneEmployee) {
        where += u" AND 氏名ID = ?"_s;
        values << employeeId;
    }
    // COALESCE makes a null end sort like an empty one, ahead of every time, wherever the database
    // would place nulls. Ends of null, 17:00 and 18:00 come out in that order.
    return ReadGridRows(db,
                        kGridColumns + where +
                            u" ORDER BY COALESCE(退勤時刻, ''), COALESCE(出勤時刻, ''), ID"_s,
                        values, columns, rows);
}

DbResult AttendanceRowById(const QSqlDatabase& db, qint64 id, QStringList* columns,
                           QList<QVariantList>* rows)
{
    return ReadGridRows(db, kGridColumns + u"ID = ?"_s, {id}, columns, rows);
}

namespace {

DbResult DayLines(const QSqlDatabase& db, const QString& table, const QString& textColumn,
                  const QString& suffix, const QDate& date, QStringList* lines)
{
    lines->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Table and column names are this file's constants. Lines without a
    // start come first, as the file sorts them; a server would put them last.
    const DbResult r = Run(q,
                           u"SELECT 開始時刻, "_s + textColumn + u" FROM "_s + table +
                               u" WHERE 日付 = ? ORDER BY 開始時刻 IS NOT NULL, 開始時刻 ASC, ID ASC"_s,
                           {ToStoredDate(date)});
    if (!r)
        return r;
    while (q.next()) {
        // A start of 09:00 gives three blanks, 09:00, two blanks and the text; without a start the
        // text follows the three blanks directly.
        QString line = u"   "_s;
        if (!q.value(0).isNull())
            line += q.value(0).toString() + u"  "_s;
        line += q.value(1).toString() + suffix;
        lines->append(line);
    }
    if (lines->isEmpty())
        *lines = QStringList{u"   "_s, u"   "_s, u"   "_s};
    return DbResult::Ok();
}

}  // namespace

DbResult DayScheduleLines(const QSqlDatabase& db, const QDate& date, QStringList* lines)
{
    return DayLines(db, u"予定表"_s, u"内容"_s, QString(), date, lines);
}

DbResult DayReservationLines(const QSqlDatabase& db, const QDate& date, QStringList* lines)
{
    // Cleared before the read, so after a failure the list is empty and not filled with the blank
    // lines that stand for a day without reservations.
    lines->clear();
    const Result<QStringList> read = ReservationDayLines(db, date);
    if (!read)
        return DbResult::FailFrom(read);
    *lines = read.value.isEmpty() ? QStringList{u"   "_s, u"   "_s, u"   "_s} : read.value;
    return DbResult::Ok();
}

DbResult LoadRuleTexts(const QSqlDatabase& db, RuleTexts* out)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const DbResult r = Run(q,
                           u"SELECT 深夜手当1, 深夜手当2, 早朝手当1, 早朝手当2, 残業手当 FROM 給料支払者 "
                           "LIMIT 1"_s,
                           {});
    if (!r)
        return r;
    // A missing row is an error, not a set of empty times. `out` is written only below this point,
    // so the caller's earlier texts survive every failure.
    if (!q.next())
        return DbResult::Fail(u"給料計算の基準がありません。"_s);
    out->night1 = q.value(0).toString();
    out->night2 = q.value(1).toString();
    out->early1 = q.value(2).toString();
    out->early2 = q.value(3).toString();
    out->overtime = q.value(4).toString();
    return DbResult::Ok();
}

}  // namespace divez
