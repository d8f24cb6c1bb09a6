/*
 * Builds and runs the reads behind the shift, attendance and ledger exports, and makes two updates
 * that tidy stored values. The builders return SQL together with the values for its question
 * marks, in the same order, and run nothing themselves. Shared choice helpers add the same
 * conditions to the count, the whole read and the pages, so these agree on which rows belong.
 * QueryRecords runs a statement and collects its rows; the functions that return ledger, shift,
 * attendance or weekday rows are a builder followed by that call. Failures come back as a Result
 * with a message.
 */
#include "core/transfer/export_store.h"

#include "data/database.h"
#include "data/like_pattern.h"
#include "data/query_rows.h"
#include "data/stored_date.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// The date leads because the paged reads resume from a date. The text ends without a limit so that
// callers can append the ID and then LIMIT.
const QString kOrder = u" ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID ASC"_s;

// Strips spaces, tabs and full-width spaces (U+3000) from both ends only; line breaks and inner
// blanks stay. A text of blanks alone becomes empty, as `begin` runs up to `end`.
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

}  // namespace

QString ExportAllEmployeesText() { return u"すべての従業員"_s; }

// Values are bound by position, so their order must follow the question marks in `sql`. All rows
// are held in memory at once.
Result<RecordList> QueryRecords(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return Result<RecordList>::Fail(u"データを読み込めませんでした。\n"_s + StorageFailureText(query));
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        return Result<RecordList>::Fail(u"データを読み込めませんでした。\n"_s + StorageFailureText(query));
    RecordList rows;
    while (query.next())
        rows << query.record();
    return Result<RecordList>::Ok(rows);
}

Result<QList<PickerEmployee>> QueryPickerEmployees(const QSqlDatabase& db, const QString& text, bool excludeRetired)
{
    QString sql = u"SELECT 氏名ID, 氏名, 退職 FROM 従業員情報 WHERE 氏名ID <> 0"_s;
    QVariantList values;
    // -1 marks a retired employee. COALESCE keeps those whose 退職 is Null: Null <> -1 is not true
    // in SQL and would drop them.
    if (excludeRetired)
        sql += u" AND COALESCE(退職, 0) <> -1"_s;
    // Only the exact "all employees" text lifts the name filter; anything else is searched for
    // within 氏名.
    if (text != ExportAllEmployeesText()) {
        // A file's LIKE ignores the case of ASCII letters; on the server ILIKE
        // does so, and over the "C" columns it folds ASCII letters only too.
        sql += (OnServer(db) ? u" AND 氏名 ILIKE ?"_s : u" AND 氏名 LIKE ?"_s) + LikeEscapeClause();
        values << LikeContaining(text);
    }
    sql += u" ORDER BY 氏名ID ASC"_s;
    const auto rows = QueryRecords(db, sql, values);
    if (!rows)
        return Result<QList<PickerEmployee>>::FailFrom(rows);
    QList<PickerEmployee> out;
    // Read by position, so this order must match the SELECT list above.
    for (const QSqlRecord& r : *rows)
        out << PickerEmployee{r.value(0).toInt(), r.value(1).toString(), r.value(2).toInt() == -1};
    return Result<QList<PickerEmployee>>::Ok(out);
}


namespace {

// The choice part of the shift reads, after "WHERE 日付 >= ? AND 日付 <= ?".
void AddShiftChoice(ExportQuery& q, int dutyId, int employeeId)
{
    // Condition and value are added together to keep question marks and values in step. This has
    // to run before ORDER BY or LIMIT is appended, and after the period's two values are in place.
    if (dutyId != 0) {
        q.sql += u" AND 担当ID = ?"_s;
        q.values << dutyId;
    }
    if (employeeId != 0) {
        q.sql += u" AND 氏名ID = ?"_s;
        q.values << employeeId;
    }
}

}  // namespace

ExportQuery ShiftRowsQuery(const QDate& from, const QDate& to, int dutyId, int employeeId)
{
    ExportQuery q{u"SELECT * FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?"_s, {ToStoredDate(from), ToStoredDate(to)}};
    AddShiftChoice(q, dutyId, employeeId);
    // The ID last: rows alike in everything else keep one order, read after
    // read (the screen's pages find their place again by it).
    q.sql += kOrder + u", ID ASC"_s;
    return q;
}

// The count and the whole read are made now, the page query at each call. The lambda holds copies
// of the choices, so it can outlive this function.
PagedExportRead ShiftRowsPaged(const QDate& from, const QDate& to, int dutyId, int employeeId)
{
    PagedExportRead read;
    read.count = ExportQuery{u"SELECT count(*) FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?"_s,
                             {ToStoredDate(from), ToStoredDate(to)}};
    AddShiftChoice(read.count, dutyId, employeeId);
    read.all = ShiftRowsQuery(from, to, dutyId, employeeId);
    read.dateColumn = u"日付"_s;
    // `skip` counts the rows of resumeDate already shown: if three rows of the last date are on
    // screen, the page starts at that date and passes over three. For a first page resumeDate is
    // invalid and `skip` should be 0, as it is applied there too.
    read.page = [from, to, dutyId, employeeId](const QVariant& resumeDate, int skip, int limit) {
        ExportQuery q{u"SELECT * FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?"_s,
                      {resumeDate.isValid() ? resumeDate : QVariant(ToStoredDate(from)), ToStoredDate(to)}};
        AddShiftChoice(q, dutyId, employeeId);
        q.sql += kOrder + u", ID ASC LIMIT ? OFFSET ?"_s;
        // The limit goes first, as in the SQL, although the parameters come the other way round.
        q.values << limit << skip;
        return q;
    };
    return read;
}

namespace {

// The choice part of the attendance reads, after the period.
void AddAttendanceChoice(ExportQuery& q, int employeeId)
{
    if (employeeId != 0) {
        q.sql += u" AND 氏名ID = ?"_s;
        q.values << employeeId;
    }
}

// The part of the ledger reads after "WHERE 氏名ID <> 0".
void AddLedgerChoice(ExportQuery& q, bool excludeRetired, int employeeId)
{
    if (employeeId != 0) {
        q.sql += u" AND 氏名ID = ?"_s;
        q.values << employeeId;
    }
    // Needs no bound value, so it may stand after the employee condition without disturbing the
    // order of values.
    if (excludeRetired)
        q.sql += u" AND COALESCE(退職, 0) <> -1"_s;
}

}  // namespace

ExportQuery LedgerRowsQuery(bool excludeRetired, int employeeId)
{
    // The fixed condition keeps the entry with 氏名ID 0 out and gives the helper a WHERE to add its
    // AND parts to.
    ExportQuery q{u"SELECT * FROM 従業員情報 WHERE 氏名ID <> 0"_s, {}};
    AddLedgerChoice(q, excludeRetired, employeeId);
    q.sql += u" ORDER BY 氏名ID ASC"_s;
    return q;
}

ExportQuery AttendanceRowsQuery(const QDate& from, const QDate& to, int employeeId)
{
    ExportQuery q{u"SELECT * FROM 出勤簿 WHERE 日付 >= ? AND 日付 <= ?"_s, {ToStoredDate(from), ToStoredDate(to)}};
    AddAttendanceChoice(q, employeeId);
    // The ID last, as for the shifts: one order read after read.
    q.sql += kOrder + u", ID ASC"_s;
    return q;
}

// Pages as ShiftRowsPaged does, resuming by date and skipping that day's shown rows, but without a
// duty choice.
PagedExportRead AttendanceRowsPaged(const QDate& from, const QDate& to, int employeeId)
{
    PagedExportRead read;
    read.count = ExportQuery{u"SELECT count(*) FROM 出勤簿 WHERE 日付 >= ? AND 日付 <= ?"_s,
                             {ToStoredDate(from), ToStoredDate(to)}};
    AddAttendanceChoice(read.count, employeeId);
    read.all = AttendanceRowsQuery(from, to, employeeId);
    read.dateColumn = u"日付"_s;
    read.page = [from, to, employeeId](const QVariant& resumeDate, int skip, int limit) {
        ExportQuery q{u"SELECT * FROM 出勤簿 WHERE 日付 >= ? AND 日付 <= ?"_s,
                      {resumeDate.isValid() ? resumeDate : QVariant(ToStoredDate(from)), ToStoredDate(to)}};
        AddAttendanceChoice(q, employeeId);
        q.sql += kOrder + u", ID ASC LIMIT ? OFFSET ?"_s;
        q.values << limit << skip;
        return q;
    };
    return read;
}

PagedExportRead LedgerRowsPaged(bool excludeRetired, int employeeId)
{
    PagedExportRead read;
    read.count = ExportQuery{u"SELECT count(*) FROM 従業員情報 WHERE 氏名ID <> 0"_s, {}};
    AddLedgerChoice(read.count, excludeRetired, employeeId);
    read.all = LedgerRowsQuery(excludeRetired, employeeId);
    // 氏名ID is the ledger's order and its key: a page goes on after the
    // last ID shown.
    read.dateColumn = u"氏名ID"_s;
    read.page = [excludeRetired, employeeId](const QVariant& resumeId, int skip, int limit) {
        ExportQuery q{u"SELECT * FROM 従業員情報 WHERE 氏名ID <> 0"_s, {}};
        AddLedgerChoice(q, excludeRetired, employeeId);
        // The resume ID itself is included, so the caller skips it: after ID 57, resuming at 57
        // with skip 1 starts at the next higher ID.
        if (resumeId.isValid()) {
            q.sql += u" AND 氏名ID >= ?"_s;
            q.values << resumeId;
        }
        q.sql += u" ORDER BY 氏名ID ASC LIMIT ? OFFSET ?"_s;
        // Without a resume ID the skip is dropped, so the first page starts at the first employee
        // whatever was passed.
        q.values << limit << (resumeId.isValid() ? skip : 0);
        return q;
    };
    return read;
}

// The weekday templates sit in シフト表 under seven fixed dates, so an ordinary shift read over those
// dates finds them.
ExportQuery WeekdayRowsQuery(int dutyId, int employeeId)
{
    return ShiftRowsQuery(WeekdayKeyDate(1), WeekdayKeyDate(7), dutyId, employeeId);
}

// Wraps the read in EXISTS, so `query.sql` must be a single SELECT without a closing semicolon.
// The database can stop at the first match.
Result<bool> HasRows(const QSqlDatabase& db, const ExportQuery& query)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const DbResult ran = RunBoundQuery(q, u"SELECT EXISTS ("_s + query.sql + u")"_s, query.values);
    // EXISTS gives one row even when nothing matches, so a missing row is a failure, not a "no".
    if (!ran || !q.next())
        return Result<bool>::Fail(u"データを読み込めませんでした。\n"_s + (ran ? StorageFailureText(q) : ran.error));
    return Result<bool>::Ok(q.value(0).toInt() != 0);
}

Result<RecordList> QueryLedgerRows(const QSqlDatabase& db, bool excludeRetired, int employeeId)
{
    const ExportQuery q = LedgerRowsQuery(excludeRetired, employeeId);
    return QueryRecords(db, q.sql, q.values);
}

Result<RecordList> QueryShiftRows(const QSqlDatabase& db, const QDate& from, const QDate& to, int dutyId,
                                  int employeeId)
{
    const ExportQuery q = ShiftRowsQuery(from, to, dutyId, employeeId);
    return QueryRecords(db, q.sql, q.values);
}

Result<RecordList> QueryAttendanceRows(const QSqlDatabase& db, const QDate& from, const QDate& to, int employeeId)
{
    const ExportQuery q = AttendanceRowsQuery(from, to, employeeId);
    return QueryRecords(db, q.sql, q.values);
}

Result<RecordList> QueryWeekdayRows(const QSqlDatabase& db, int dutyId, int employeeId)
{
    const ExportQuery q = WeekdayRowsQuery(dutyId, employeeId);
    return QueryRecords(db, q.sql, q.values);
}

// Reads all contacts first, then updates only the employees whose texts change. The early returns
// after the transaction starts skip Commit, so updates already made in the loop are not kept.
Result<> TrimEmployeeContacts(const QSqlDatabase& db)
{
    const auto rows = QueryRecords(
        db, u"SELECT 氏名ID, フリガナ, メールアドレス, TEL, 携帯 FROM 従業員情報 WHERE 氏名ID <> 0"_s);
    if (!rows)
        return Result<>::FailFrom(rows);
    WriteTransaction transaction(db);
    if (!transaction.Started())
        return Result<>::Fail(u"従業員情報を更新できませんでした。\n"_s + transaction.Error());
    // This order must match the SET list of the UPDATE, since the values are bound by position.
    const QStringList columns{u"フリガナ"_s, u"メールアドレス"_s, u"TEL"_s, u"携帯"_s};
    for (const QSqlRecord& r : *rows) {
        QVariantList values;
        bool changed = false;
        for (const QString& c : columns) {
            const QVariant v = r.value(c);
            // Null is passed on as it is because the UPDATE writes all four columns; going through
            // toString would store an empty text instead.
            if (v.isNull()) {
                values << v;
                continue;
            }
            const QString trimmed = TrimBlanks(v.toString());
            changed = changed || trimmed != v.toString();
            values << trimmed;
        }
        if (!changed)
            continue;
        // The ID comes last, for the question mark in WHERE.
        values << r.value(0);
        if (const DbResult done = Exec(
                db, u"UPDATE 従業員情報 SET フリガナ = ?, メールアドレス = ?, TEL = ?, 携帯 = ? WHERE 氏名ID = ?"_s,
                values);
            !done)
            return Result<>::Fail(u"従業員情報を更新できませんでした。\n"_s + done.error);
    }
    if (const DbResult committed = transaction.Commit(); !committed)
        return Result<>::Fail(u"従業員情報を更新できませんでした。\n"_s + committed.error);
    return Result<>::Ok();
}

}  // namespace divez

namespace divez {

Result<> FillBlankShiftDuties(const QSqlDatabase& db)
{
    // Runs on every opening of the export: a file with nothing to fill is
    // only read, so opening writes nothing and takes no write lock.
    {
        // The inner block ends this query before the UPDATE runs, so no open read on シフト表 is left
        // beside the write.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT 1 FROM シフト表 WHERE 担当ID IS NULL LIMIT 1")))
            return Result<>::Fail(StorageFailureText(q));
        if (!q.next())
            return Result<>::Ok();
    }
    // Shifts that have a duty do not match and stay as they are. After a success, another call
    // finds no Null and returns above, unless new ones were stored meanwhile.
    if (const DbResult done = Exec(db, QStringLiteral("UPDATE シフト表 SET 担当ID = 0 WHERE 担当ID IS NULL")); !done)
        return Result<>::Fail(done.error);
    return Result<>::Ok();
}

}  // namespace divez
