#include "shifts/shift_rows_store.h"

#include "data/stored_date.h"
#include "core/shifts/shift_row_calculation.h"
#include "core/shifts/time_cell.h"
#include "data/query_rows.h"
#include "data/storage_failure.h"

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

QList<ShiftRow> LoadShiftRows(const QSqlDatabase& db, const ShiftRowQuery& query)
{
    QVariantList values;
    const QString sql = u"SELECT * FROM シフト表"_s + Where(query, values) + OrderBy(query.order);
    QSqlQuery q(db);
    // Read once, front to back: no copy of every row kept for stepping back.
    q.setForwardOnly(true);
    QList<ShiftRow> rows;
    if (!RunBoundQuery(q, sql, values))
        return rows;
    ShiftRowReader reader;
    while (q.next())
        rows << reader.Read(q);
    // Let go of the read at once, so the time card can write.
    q.finish();
    return rows;
}

DbResult DeleteShiftRow(const QSqlDatabase& db, qint64 id)
{
    return Exec(db, u"DELETE FROM シフト表 WHERE ID = ?"_s, {id});
}

DbResult DeleteShiftRows(const QSqlDatabase& db, const ShiftRowQuery& query, int* deleted)
{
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
