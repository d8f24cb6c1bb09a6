/*
 * Recomputes the hour columns of one row and saves them together with a pending edit in a single
 * UPDATE. An edited break is checked first, then the stored row fills in whatever the edit leaves
 * out, and the hours are computed from the merged values. Every refusal returns before the UPDATE,
 * so the row is left as it was. The function commits only a transaction it opened itself.
 */
#include "core/shifts/shift_row_calculation.h"

#include "data/database.h"
#include "data/payroll_rules.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The columns keep their defaults here, so a caller should read them only after checking the
// status.
RowCalculationResult Failed(RowCalculationStatus status, const QString& error = {})
{
    RowCalculationResult r;
    r.status = status;
    r.error = error;
    return r;
}

}  // namespace

RowCalculationResult ShiftHoursCalculation(const QSqlDatabase& db, HourRowTable table, qint64 id,
                                           const HourOptions& options, const PayrollRules& rules,
                                           const ShiftRowEdit& edit)
{
    // The table name is one of two fixed names, never taken from input.
    const QString name = table == HourRowTable::Shift ? u"シフト表"_s : u"出勤簿"_s;

    // Stays an invalid QVariant until either the edit or the stored row supplies the break.
    QVariant breakValue;
    if (edit.breakMinutes) {
        bool isNumber = true;
        // Checked before any database access, so a bad break opens no transaction. Zero is
        // accepted.
        const int minutes = ReadBreakMinutes(*edit.breakMinutes, &isNumber);
        if (!isNumber || minutes < 0)
            return Failed(RowCalculationStatus::RefusedBadBreak);
        breakValue = minutes;
    }

    // Inside a caller's transaction (an import, a period recalculation) the
    // row is written as part of it; otherwise the read and the write are one
    // unit of their own. The connection is asked, not the file's handle, so
    // a workplace on a server holds the row for its write too.
    const bool ownTransaction = db.isOpen() && !InTransaction(db);
    // Stays empty inside a caller's transaction, and committing is then left to that caller. A
    // closed connection also leaves it empty; the SELECT below then fails and reports the error.
    std::optional<WriteTransaction> tx;
    if (ownTransaction) {
        tx.emplace(db);
        if (!tx->Started())
            return Failed(RowCalculationStatus::DatabaseError, tx->Error());
    }

    QSqlQuery read(db);
    // A table name cannot be a bound value, so it is joined into the text, while the ID is bound.
    // The column order must match the indexes 0 to 2 read below.
    read.prepare(u"SELECT 出勤時刻, 退勤時刻, 休憩時間 FROM "_s + name + u" WHERE ID = ?"_s);
    read.addBindValue(id);
    if (!read.exec())
        return Failed(RowCalculationStatus::DatabaseError, StorageFailureText(read));
    if (!read.next())
        return Failed(RowCalculationStatus::RowNotFound);
    const QString start = edit.start ? *edit.start : read.value(0).toString();
    const QString end = edit.end ? *edit.end : read.value(1).toString();
    if (!edit.breakMinutes)
        breakValue = read.value(2);
    // The values are copied out by now; ending the SELECT keeps its cursor from staying active
    // through the UPDATE and the commit.
    read.finish();

    // The hour times take precedence for the computation only. With start 09:03 and hoursStart
    // 09:00, the hours count from 09:00 while 09:03 is stored.
    const ShiftHoursResult hours = ComputeShiftHours(
        ShiftHoursInputFromText(edit.hoursStart.value_or(start), edit.hoursEnd.value_or(end), breakValue),
        options, rules);
    switch (hours.outcome) {
    case ShiftHoursOutcome::Computed: break;
    case ShiftHoursOutcome::BreakTooLong: return Failed(RowCalculationStatus::RefusedBreakTooLong);
    case ShiftHoursOutcome::NegativeBreak: return Failed(RowCalculationStatus::RefusedBadBreak);
    }

    const ShiftHourColumns& c = hours.columns;
    QString sql = u"UPDATE "_s + name
                  + u" SET 勤務時間 = ?, 早朝時間 = ?, 深夜時間 = ?, 残業時間 = ?, 特別手当 = ?, 通勤 = ?"_s;
    // Placeholders are filled by position, so each column added to the SQL below needs its value
    // appended in the same order. Columns without an edit stay out of the statement and keep their
    // stored values.
    QVariantList values{c.worked, c.earlyMorning, c.lateNight, c.overtime, c.specialAllowance,
                        c.commute};
    if (edit.start) {
        sql += u", 出勤時刻 = ?"_s;
        values << *edit.start;
    }
    if (edit.end) {
        sql += u", 退勤時刻 = ?"_s;
        values << *edit.end;
    }
    if (edit.breakMinutes) {
        sql += u", 休憩時間 = ?"_s;
        // Stores the checked integer, not the value as it was typed.
        values << breakValue;
    }
    sql += u" WHERE ID = ?"_s;
    values << id;
    if (const DbResult w = Exec(db, sql, values); !w)
        return Failed(RowCalculationStatus::DatabaseError, w.error);
    // A failed commit is reported as a database error. In a caller's transaction, success means
    // only that the UPDATE ran; the caller can still roll it back.
    if (tx) {
        if (const DbResult done = tx->Commit(); !done)
            return Failed(RowCalculationStatus::DatabaseError, done.error);
    }

    RowCalculationResult r;
    r.columns = c;
    return r;
}

}  // namespace divez
