/*
 * Serves the day screens with staff name lookups, duty changes, basic shifts, weekday templates,
 * captions and text lines, keeping no state between calls. Basic shifts and weekday templates live
 * in the shift table itself under key dates, so the date filter is what tells them from the shifts
 * of real days. The template copy and the zero-time sweep may change several rows and therefore
 * run inside a WriteTransaction that counts only after Commit(). The checks for a held file work
 * on the native SQLite handle, change its busy wait for one read and put it back.
 */
#include "shifts/day_shift_store.h"

#include "data/database.h"
#include "data/reservation_store.h"

#include "data/query_rows.h"
#include "data/record_ids.h"
#include "data/stored_date.h"
#include "data/holidays.h"

#include <QLocale>
#include <QSqlError>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/active_employees.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <sqlite3.h>

#include <algorithm>

namespace divez {

using namespace Qt::Literals::StringLiterals;

QList<StaffName> LoadActiveStaff(const QSqlDatabase& db)
{
    QList<StaffName> staff;
    const auto read = ReadActiveEmployees(db);
    if (!read)
        return staff;  // the name lists stay empty on a file without staff
    for (const ActiveEmployee& e : *read)
        staff.append({e.id, e.name});
    return staff;
}

QList<StaffName> StaffContaining(const QList<StaffName>& staff, const QString& text)
{
    QList<StaffName> found;
    // Key 0 never names an employee, whatever list the caller passes.
    for (const StaffName& s : staff)
        if (s.employeeId != 0 && s.name.contains(text, Qt::CaseInsensitive))
            found.append(s);
    return found;
}

std::optional<StaffName> MatchStaff(const QList<StaffName>& staff, const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // The exact pass comes first so that "田中" finds its owner although "田中一郎" contains the same
    // text; the partial pass alone would see two candidates and give up.
    QList<StaffName> exact;
    for (const StaffName& s : staff)
        if (s.employeeId != 0 && s.name == text)
            exact.append(s);
    if (exact.size() == 1)
        return exact.first();
    if (!exact.isEmpty())
        return std::nullopt;  // two people of the same name: the user must choose otherwise
    // Reached only when nobody has the text as a full name: "一郎" still finds "田中一郎" if no other
    // name contains it.
    const QList<StaffName> partial = StaffContaining(staff, text);
    if (partial.size() == 1)
        return partial.first();
    return std::nullopt;
}

QStringList UnscheduledStaff(const QList<StaffName>& staff, const QList<ShiftRow>& rows)
{
    // Each row's name takes one employee of that name off the list, the
    // first still on it: the rows' names are counted once, rather than the
    // list searched for every row of a day.
    QHash<QString, int> held;
    held.reserve(rows.size());
    // Rows without a name take nobody off the list, so they are not counted.
    for (const ShiftRow& r : rows)
        if (r.name)
            ++held[*r.name];
    QStringList names;
    names.reserve(staff.size());
    for (const StaffName& s : staff) {
        // With staff 佐藤, 佐藤, 鈴木 and one row for 佐藤, the count starts at 1: the first 佐藤 uses it up
        // and is skipped, the second finds 0 and stays, and 鈴木 has no count and stays.
        if (const auto found = held.find(s.name); found != held.end() && *found > 0) {
            --*found;
            continue;
        }
        names.append(s.name);
    }
    return names;
}

DbResult SetShiftRowDuty(const QSqlDatabase& db, qint64 rowId, int dutyId)
{
    // Asked before the statement is prepared, so a refusal returns with the row untouched.
    if (const DbResult answers = WaitBeforeServerWrite(db); !answers)
        return answers;
    QSqlQuery q(db);
    q.prepare(u"UPDATE シフト表 SET 担当ID = ? WHERE ID = ?"_s);
    q.addBindValue(dutyId);
    q.addBindValue(rowId);
    if (!q.exec())
        return DbResult::Fail(StorageFailureText(q));
    // An UPDATE that matches no row is not an SQL error; the affected count is what reveals that
    // the row has gone.
    if (q.numRowsAffected() != 1)
        return DbResult::Fail(u"このシフトは他の画面またはプログラムで削除されています。"_s);
    return {};
}

namespace {

// The handle of a workplace file connection; none on a server.
sqlite3* FileHandleOf(const QSqlDatabase& db) { return OnServer(db) ? nullptr : NativeHandle(db); }

int BusyWaitOf(sqlite3* handle) { return BusyTimeoutOf(handle, 0); }

}  // namespace

FrameBoundRowsRead LoadShiftRowsWithinAFrame(const QSqlDatabase& db, const ShiftRowQuery& query,
                                             ShiftRowsSweepLook* look)
{
    FrameBoundRowsRead out;
    sqlite3* handle = FileHandleOf(db);
    if (!handle) {
        out.rows = LoadShiftRows(db, query, look);
        return out;
    }
    const int waitMs = BusyWaitOf(handle);
    // The smaller value wins: a connection set to 5000 ms waits 15 here, while one set to 0 keeps
    // its 0 and is not made to wait longer. The old value must go back before returning, because
    // the connection is shared with other reads and writes.
    sqlite3_busy_timeout(handle, std::min(waitMs, kFrameWaitMs));
    out.rows = LoadShiftRows(db, query, look);
    sqlite3_busy_timeout(handle, waitMs);
    // Busy is worked out from the failure text in `look`, so a caller that passes null gets busy =
    // false even when the file was held.
    out.busy = look && !look->failure.isEmpty() && StorageCauseIn(look->failure) == StorageCause::Busy;
    return out;
}

int FileBusyWaitMs(const QSqlDatabase& db)
{
    sqlite3* handle = FileHandleOf(db);
    return handle ? BusyWaitOf(handle) : 0;
}

bool WorkplaceFileHeld(const QSqlDatabase& db)
{
    sqlite3* handle = FileHandleOf(db);
    if (!handle)
        return false;
    // A read of the schema's first page takes the shared lock a read of
    // the day needs: refused at once while another program holds the file.
    const int waitMs = BusyWaitOf(handle);
    // With a wait of 0 SQLite answers a lock conflict at once instead of retrying, so the probe
    // does not stall the screen that asks.
    sqlite3_busy_timeout(handle, 0);
    const int rc = sqlite3_exec(handle, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(handle, waitMs);
    // Extended result codes keep the primary code in their low byte: 261 & 0xff is 5, SQLITE_BUSY.
    // Errors of another kind answer false, as they do not mean that the file is held.
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

QStringList BasicShiftNames(const QSqlDatabase& db)
{
    QStringList names;
    QSqlQuery q(db);
    q.prepare(u"SELECT 氏名 FROM シフト表 WHERE 日付 = ? ORDER BY 出勤時刻, 退勤時刻, 氏名ID"_s);
    q.addBindValue(ToStoredDate(BasicShiftKeyDate()));
    if (!q.exec())
        return names;
    // A failed query has already returned the empty list above; here just null names are dropped,
    // and equal names stay as separate entries.
    while (q.next())
        if (!q.value(0).isNull())
            names.append(q.value(0).toString());
    return names;
}

CellEditOutcome ApplyBasicShift(const QSqlDatabase& db, qint64 rowId, const QString& basicShiftName,
                                const HourOptions& options, const PayrollRules& rules)
{
    QSqlQuery q(db);
    q.prepare(u"SELECT 出勤時刻, 退勤時刻, 休憩時間 FROM シフト表 WHERE 日付 = ? AND 氏名 = ? "
              "ORDER BY 出勤時刻, 退勤時刻, ID"_s);
    // The key date confines the search to basic shifts; without it a real shift of an employee
    // with the same name could be taken as the pattern.
    q.addBindValue(ToStoredDate(BasicShiftKeyDate()));
    q.addBindValue(basicShiftName);
    if (!q.exec())
        return {CellEditStatus::Failed, StorageFailureText(q)};
    if (!q.next())
        return {CellEditStatus::Failed, u"選んだ基本シフトが見つかりません（削除された可能性があります）。"_s};
    const QString start = q.value(0).toString();
    const QString end = q.value(1).toString();
    // A null break reads as 0 minutes.
    const int breakMinutes = q.value(2).toInt();
    // Ends the read before the row is written, so the open statement does not hold its lock on the
    // table during StoreShiftTimes().
    q.finish();
    return StoreShiftTimes(db, rowId, start, end, breakMinutes, options, rules);
}

QDate WeekdayTemplateDateFor(const QDate& day) { return WeekdayKeyDate(day.dayOfWeek()); }

TemplateCopyResult CopyWeekdayTemplateToDay(const QSqlDatabase& db, const QDate& day,
                                            std::optional<int> dutyId)
{
    TemplateCopyCounts out;
    // Opened before the day is checked, so the check for existing rows and the inserts belong to
    // one transaction and nothing can slip in between them.
    WriteTransaction tx(db);
    if (!tx.Started())
        return TemplateCopyResult::Fail(tx.Error());
    ShiftRowQuery own;
    own.date = day;
    own.dutyId = dutyId;
    ShiftRowsSweepLook ownLook;
    const QList<ShiftRow> already = LoadShiftRows(db, own, &ownLook);
    if (!ownLook.failure.isEmpty())
        return TemplateCopyResult::Fail(ownLook.failure);
    // A normal outcome, not a failure: the result is Ok with dayRows set and copied at 0, and
    // since nothing was written there is nothing to commit.
    if (!already.isEmpty()) {
        out.dayRows = static_cast<int>(already.size());
        return TemplateCopyResult::Ok(out);
    }
    ShiftRowQuery query;
    query.date = WeekdayTemplateDateFor(day);
    query.dutyId = dutyId;
    ShiftRowsSweepLook look;
    const QList<ShiftRow> templates = LoadShiftRows(db, query, &look);
    if (!look.failure.isEmpty())
        return TemplateCopyResult::Fail(look.failure);
    out.templates = static_cast<int>(templates.size());
    // Taken by value because the date is replaced for the insert. A failed insert returns without
    // Commit(), so the rows added earlier in the loop are not kept.
    for (ShiftRow row : templates) {
        row.date = day;
        if (const DbResult r = AddShiftRow(db, row); !r)
            return TemplateCopyResult::FailFrom(r);
        ++out.copied;
    }
    if (const DbResult committed = tx.Commit(); !committed)
        return TemplateCopyResult::FailFrom(committed);
    return TemplateCopyResult::Ok(out);
}

int WeekdayTableColumn(const QDate& day, bool weekStartsMonday)
{
    // Sunday (7) gives 7 - 1 = 6 in a Monday-first table and 7 % 7 = 0 in a Sunday-first one;
    // Wednesday (3) gives 2 and 3.
    const int iso = day.dayOfWeek();  // 1 = Monday
    return weekStartsMonday ? iso - 1 : iso % 7;
}

DayCaption DayCaptionFor(const QDate& day)
{
    static const char16_t* const kSuffix[] = {u" (月）", u" (火）", u" (水）", u" (木）",
                                              u" (金）", u" (土）", u" (日）"};
    // The day must be valid: dayOfWeek() is 0 for an invalid date, which has no entry in the
    // suffix table. Friday is 5 and reads index 4.
    DayCaption c;
    c.date = day.toString(u"MM / dd"_s) + QString::fromUtf16(kSuffix[day.dayOfWeek() - 1]);
    // The locale is named outright so that the weekday stays English whatever language the system
    // runs in.
    c.weekday = QLocale(QLocale::English).dayName(day.dayOfWeek(), QLocale::LongFormat);
    c.red = day.dayOfWeek() == 7;
    // A holiday replaces the weekday name and turns the caption red on whichever weekday it falls.
    if (const QString holiday = HolidayNameWithSubstitute(day); !holiday.isEmpty()) {
        c.weekday = holiday;
        c.red = true;
    }
    return c;
}

namespace {

// Table and column names cannot be bound, so they are joined into the SQL text and must come from
// constants in the code; the day is a bound value.
Result<QStringList> DayLines(const QSqlDatabase& db, const QString& table, const QString& textColumn,
                             const QString& suffix, const QDate& day)
{
    QStringList lines;
    QSqlQuery q(db);
    // Lines without a time first, as the file sorts nulls; the server would put them last.
    // On a server the read is one exchange, not a prepared statement's three.
    if (const DbResult ran = RunBoundQuery(q, u"SELECT 開始時刻, "_s + textColumn + u" FROM "_s + table +
                                                  u" WHERE 日付 = ? ORDER BY 開始時刻 IS NOT NULL, 開始時刻"_s,
                                           {ToStoredDate(day)});
        !ran)
        return Result<QStringList>::Fail(ran.error);
    while (q.next()) {
        const QString start = q.value(0).toString();
        const QString text = q.value(1).isNull() ? QString() : q.value(1).toString() + suffix;
        lines.append(start.isEmpty() ? QString(u"   "_s + text) : QString(u"   "_s + start + u"  "_s + text));
    }
    // next() returns false both at the end and on an error, so without this check a read that
    // broke off would pass for a complete, shorter list.
    if (q.lastError().isValid())
        return Result<QStringList>::Fail(StorageFailureText(q));
    return Result<QStringList>::Ok(lines);
}

// A list that could not be read says so in its own place, with the cause,
// rather than standing empty as a day without plans would.
QStringList LinesOrFailure(const Result<QStringList>& read, const QString& what)
{
    if (read)
        return read.value;
    // The cause may span several lines; they are joined with spaces so that it fills one entry of
    // the list.
    return {u"   "_s + what + u"を読み込めませんでした。"_s,
            u"   "_s + ShownFailure(read.error, what + u"の読み込み"_s).split(u'\n').join(u' ')};
}

}  // namespace

QStringList DayScheduleLines(const QSqlDatabase& db, const QDate& day)
{
    return LinesOrFailure(DayLines(db, u"予定表"_s, u"内容"_s, QString(), day), u"予定"_s);
}

QStringList DayReservationLines(const QSqlDatabase& db, const QDate& day)
{
    return LinesOrFailure(ReservationDayLines(db, day), u"予約"_s);
}

ZeroSweep SweepZeroTimeRows(const QSqlDatabase& db, const QList<ShiftRow>& rows)
{
    ZeroSweep out;
    WriteTransaction tx(db);
    if (!tx.Started()) {
        out.result = DbResult::Fail(tx.Error());
        return out;
    }
    for (const ShiftRow& row : rows) {
        // Normalised before the blank test, so "0" to "0" is deleted just like "00:00" to "00:00",
        // while "0" to "17:00" is kept and stored as "00:00" to "17:00".
        const QString start = row.start == u"0"_s ? u"00:00"_s : row.start;
        const QString end = row.end == u"0"_s ? u"00:00"_s : row.end;
        if (IsBlankShiftTimes(start, end)) {
            if (const DbResult r = Exec(db, u"DELETE FROM シフト表 WHERE ID = ?"_s, {row.id}); !r) {
                out.result = r;
                // The earlier changes of this sweep are not committed, so the lists are emptied: a
                // caller must not drop rows from its screen that are still in the table.
                out.deleted.clear();
                out.changed.clear();
                return out;
            }
            out.deleted << row.id;
        } else if (start != row.start || end != row.end) {
            if (const DbResult r = Exec(db, u"UPDATE シフト表 SET 出勤時刻 = ?, 退勤時刻 = ? WHERE ID = ?"_s,
                                        {start, end, row.id});
                !r) {
                out.result = r;
                out.deleted.clear();
                out.changed.clear();
                return out;
            }
            out.changed << row.id;
        }
    }
    // The lists hold good only once the commit has succeeded; a failed one empties them as a
    // failed statement does.
    out.result = tx.Commit();
    if (!out.result) {
        out.deleted.clear();
        out.changed.clear();
    }
    return out;
}


}  // namespace divez
