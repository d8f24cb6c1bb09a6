#include "shifts/shift_rows_store.h"

#include "data/database.h"
#include "data/stored_date.h"
#include "core/shifts/shift_row_calculation.h"
#include "core/shifts/time_cell.h"
#include "data/query_rows.h"
#include "data/storage_failure.h"
#include "data/text_rows.h"
#include "data/workplace_kind.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// The WHERE clause of a query and its values.
QString Where(const ShiftRowQuery& query, QVariantList& values)
{
    values << ToStoredDate(query.date);
    QString where = u" WHERE 日付 = ?"_s;
    if (query.dutyId) {
        where += u" AND 担当ID = ?"_s;
        values << *query.dutyId;
    }
    return where;
}

QString OrderBy(ShiftRowQuery::Order order)
{
    switch (order) {
    case ShiftRowQuery::Order::TimesThenId: return u" ORDER BY 出勤時刻, 退勤時刻, ID"_s;
    case ShiftRowQuery::Order::TimesThenEmployee: break;
    }
    return u" ORDER BY 出勤時刻, 退勤時刻, 氏名ID"_s;
}

bool Run(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

// How the file holds the values the sweep judges a row by, taken before
// any of them is read: reading a value in another kind converts it.
struct SweepKinds {
    TextRows::StoredKind employee, name, start, end;
};

// Whether the sweep would change or delete the row just read, judged as
// its statements judge it. A value held in a kind other than its column's
// counts as one the sweep may touch, so that the sweep looks for itself.
bool SweptByPurge(const SweepKinds& k, qint64 employeeKey, const ShiftRow& row)
{
    using Kind = TextRows::StoredKind;
    const auto textOrNull = [](Kind kind) { return kind == Kind::Text || kind == Kind::Null; };
    if (!textOrNull(k.name) || !textOrNull(k.start) || !textOrNull(k.end) ||
        (k.employee != Kind::Integer && k.employee != Kind::Null))
        return true;
    const bool nameless = !row.name || row.name->isEmpty();
    if (nameless && (k.employee == Kind::Null || employeeKey != 0))
        return true;
    if (row.start == u"0"_s || row.end == u"0"_s)
        return true;
    return row.end == u"00:00"_s && (row.start == u"00:00"_s || row.start == u"e00:00"_s);
}

CellEditOutcome Outcome(const RowCalculationResult& r)
{
    switch (r.status) {
    case RowCalculationStatus::Stored: return {};
    case RowCalculationStatus::RefusedBreakTooLong:
    case RowCalculationStatus::RefusedBadBreak: return {CellEditStatus::RefusedBreak, {}};
    case RowCalculationStatus::RowNotFound: return {CellEditStatus::Failed, u"このシフトは他の画面またはプログラムで削除されています。"_s};
    case RowCalculationStatus::DatabaseError: break;
    }
    return {CellEditStatus::Failed, r.error};
}

}  // namespace

QList<ShiftRow> LoadShiftRows(const QSqlDatabase& db, const ShiftRowQuery& query, ShiftRowsSweepLook* look)
{
    if (look)
        *look = ShiftRowsSweepLook{query.date, query.dutyId, std::nullopt, true};
    QVariantList values;
    const QString sql = u"SELECT ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間,"
                        " 早朝時間, 深夜時間, 特別手当, 通勤 FROM シフト表"_s
                        + Where(query, values) + OrderBy(query.order);
    // Read once, front to back, texts as stored; the read is let go at its
    // end, so the time card can write. A day's rows are few: on a server
    // they come in one piece.
    TextRows r(db, TextRows::Rows::Few);
    QList<ShiftRow> rows;
    if (const DbResult ran = r.Run(sql, values); !ran) {
        if (look)
            look->failure = ran.error.isEmpty() ? u"シフト表を読み込めませんでした。"_s : ran.error;
        return rows;
    }
    if (const int size = r.Size(); size > 0)
        rows.reserve(size);
    bool anythingToSweep = false;
    QString dayText;
    QDate day;
    while (r.Next()) {
        const SweepKinds kinds =
            anythingToSweep ? SweepKinds{} : SweepKinds{r.Kind(3), r.Kind(4), r.Kind(5), r.Kind(6)};
        ShiftRow& row = rows.emplace_back();
        row.id = r.WholeNumber(0);
        // Every row of a day holds the same day: read into a date once.
        if (const QString text = r.SharedText(1); text.isNull() || text != dayText) {
            dayText = text;
            day = FromStoredDate(text);
        }
        row.date = day;
        if (!r.IsNull(2))
            row.dutyId = int(r.WholeNumber(2));
        const qint64 employeeKey = r.WholeNumber(3);
        row.employeeId = int(employeeKey);
        row.name = r.OptionalText(4);
        row.start = r.SharedText(5);
        row.end = r.SharedText(6);
        row.breakMinutes = int(r.WholeNumber(7));
        row.workedHours = r.Number(8);
        row.overtimeHours = r.Number(9);
        row.earlyHours = r.Number(10);
        row.nightHours = r.Number(11);
        row.specialAllowance = int(r.WholeNumber(12));
        row.commute = int(r.WholeNumber(13));
        if (!anythingToSweep)
            anythingToSweep = SweptByPurge(kinds, employeeKey, row);
    }
    // A read cut short keeps what it read, as the screens always had it;
    // nothing is known of the rows it did not reach.
    if (const DbResult done = look ? r.Done() : DbResult::Ok(); !done)
        look->failure = done.error.isEmpty() ? u"シフト表を読み込めませんでした。"_s : done.error;
    else if (look) {
        // The file as this read found it, taken after it without a look of
        // its own: a write that came after the read moves the next mark.
        // A server gives no mark.
        if (const std::optional<ContentMark> mark = ContentMarkOfLastRead(db)) {
            look->mark = mark;
            look->anythingToSweep = anythingToSweep;
        }
    }
    return rows;
}

bool SweepKnownNeedless(const QSqlDatabase& db, const ShiftRowQuery& query, const ShiftRowsSweepLook& look)
{
    if (look.anythingToSweep || !look.mark || look.date != query.date || look.dutyId != query.dutyId)
        return false;
    return SweepKnownNeedless(query, look, ReadContentMark(db));
}

bool SweepKnownNeedless(const ShiftRowQuery& query, const ShiftRowsSweepLook& look,
                        const std::optional<ContentMark>& now)
{
    if (look.anythingToSweep || !look.mark || look.date != query.date || look.dutyId != query.dutyId)
        return false;
    return now && *now == *look.mark;
}

DbResult DeleteShiftRow(const QSqlDatabase& db, qint64 id)
{
    return Exec(db, u"DELETE FROM シフト表 WHERE ID = ?"_s, {id});
}

DbResult DeleteShiftRows(const QSqlDatabase& db, const ShiftRowQuery& query, int* deleted)
{
    if (const DbResult answers = WaitBeforeServerWrite(db); !answers)
        return answers;
    QVariantList values;
    const QString sql = u"DELETE FROM シフト表"_s + Where(query, values);
    QSqlQuery q(db);
    if (!Run(q, sql, values))
        return DbResult::Fail(StorageFailureText(q));
    if (deleted)
        *deleted = q.numRowsAffected();
    return DbResult::Ok();
}

bool IsBlankShiftTimes(const QString& start, const QString& end)
{
    return end == u"00:00"_s && (start == u"00:00"_s || start == u"e00:00"_s);
}

PurgeResult PurgeBlankShiftRows(const QSqlDatabase& db, const ShiftRowQuery& query)
{
    PurgeCounts out;
    QVariantList values;
    const QString where = Where(query, values);
    QSqlQuery q(db);
    // Every step away from a day comes here: a day with nothing to sweep is
    // left untouched (no write lock, no journal, no sync), so the time card
    // and the viewer are not held up and the file does not change.
    // On a server the look is one exchange, not a prepared statement's three.
    if (const DbResult looked =
            RunBoundQuery(q, u"SELECT 1 FROM シフト表"_s + where
                                 + u" AND (((氏名 IS NULL OR 氏名 = '') AND (氏名ID IS NULL OR 氏名ID <> 0))"
                                   " OR 出勤時刻 = '0' OR 退勤時刻 = '0'"
                                   " OR (出勤時刻 IN ('00:00', 'e00:00') AND 退勤時刻 = '00:00')) LIMIT 1"_s,
                          values);
        !looked)
        return PurgeResult::Fail(looked.error);
    const bool anything = q.next();
    q.finish();
    if (!anything)
        return PurgeResult::Ok(out);
    WriteTransaction tx(db);
    if (!tx.Started())
        return PurgeResult::Fail(tx.Error());
    auto step = [&](const QString& sql, int* count) {
        if (!Run(q, sql, values))
            return false;
        if (count)
            *count = q.numRowsAffected();
        return true;
    };
    const bool ok =
        step(u"UPDATE シフト表 SET 氏名ID = 0"_s + where
                 + u" AND (氏名 IS NULL OR 氏名 = '') AND (氏名ID IS NULL OR 氏名ID <> 0)"_s,
             &out.unassigned)
        && step(u"UPDATE シフト表 SET 出勤時刻 = '00:00'"_s + where + u" AND 出勤時刻 = '0'"_s, nullptr)
        && step(u"UPDATE シフト表 SET 退勤時刻 = '00:00'"_s + where + u" AND 退勤時刻 = '0'"_s, nullptr)
        && step(u"DELETE FROM シフト表"_s + where
                    + u" AND 出勤時刻 IN ('00:00', 'e00:00') AND 退勤時刻 = '00:00'"_s,
                &out.deleted);
    if (!ok)
        return PurgeResult::Fail(StorageFailureText(q));
    q.finish();
    if (const DbResult committed = tx.Commit(); !committed)
        return PurgeResult::FailFrom(committed);
    return PurgeResult::Ok(out);
}

CellEditOutcome ApplyShiftCellEdit(const QSqlDatabase& db, qint64 id, ShiftCellColumn column,
                                   const QString& typed, const HourOptions& options,
                                   const PayrollRules& rules, std::optional<int> employeeId)
{
    if (column == ShiftCellColumn::Name) {
        WriteTransaction tx(db);
        if (!tx.Started())
            return {CellEditStatus::Failed, tx.Error()};
        const QVariant name = typed.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(typed);
        const DbResult w = employeeId
                               ? Exec(db, u"UPDATE シフト表 SET 氏名 = ?, 氏名ID = ? WHERE ID = ?"_s,
                                      {name, *employeeId, id})
                               : Exec(db, u"UPDATE シフト表 SET 氏名 = ? WHERE ID = ?"_s, {name, id});
        if (!w)
            return {CellEditStatus::Failed, w.error};
        const CellEditOutcome recomputed =
            Outcome(ShiftHoursCalculation(db, HourRowTable::Shift, id, options, rules));
        if (!recomputed.stored())
            return recomputed;  // the transaction rolls the name back
        if (const DbResult c = tx.Commit(); !c)
            return {CellEditStatus::Failed, c.error};
        return {};
    }

    const TimeCellColumn timeColumn = column == ShiftCellColumn::Start ? TimeCellColumn::Start
                                      : column == ShiftCellColumn::End ? TimeCellColumn::End
                                                                       : TimeCellColumn::Break;
    const TimeCellResult parsed = ParseTimeCell(typed, timeColumn, options);
    if (!parsed.accepted)
        return {CellEditStatus::BadInput, parsed.message};
    ShiftRowEdit edit;
    switch (column) {
    case ShiftCellColumn::Start: edit.start = parsed.text; break;
    case ShiftCellColumn::End: edit.end = parsed.text; break;
    case ShiftCellColumn::Break: edit.breakMinutes = QVariant(parsed.text); break;
    case ShiftCellColumn::Name: break;
    }
    return Outcome(ShiftHoursCalculation(db, HourRowTable::Shift, id, options, rules, edit));
}

CellEditOutcome StoreShiftTimes(const QSqlDatabase& db, qint64 id, const std::optional<QString>& start,
                                const std::optional<QString>& end, const std::optional<int>& breakMinutes,
                                const HourOptions& options, const PayrollRules& rules)
{
    ShiftRowEdit edit;
    edit.start = start;
    edit.end = end;
    if (breakMinutes)
        edit.breakMinutes = QVariant(*breakMinutes);
    return Outcome(ShiftHoursCalculation(db, HourRowTable::Shift, id, options, rules, edit));
}

}  // namespace divez
