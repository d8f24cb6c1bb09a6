/*
 * Turns rows of シフト表 into ShiftRow values and writes them back. Reading goes through
 * ShiftRowFromRecord for a record or ShiftRowReader for a running query; both fill the same
 * fields, and LoadShiftRow and LoadDatedShiftRows use the reader. AddShiftRow and SaveShiftRow
 * send the same thirteen columns and differ only in how the key is handled. Dates pass through
 * FromStoredDate on the way in and ToStoredDate on the way out, so the rest of the program sees a
 * QDate.
 */
#include "data/shift_row.h"

#include "data/record_ids.h"
#include "data/stored_date.h"
#include "data/stored_time.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace divez {
namespace {

// An unset value becomes a null QVariant that still carries its type, so it is bound as SQL NULL
// and not as 0 or an empty text.
QVariant Nullable(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>()); }
QVariant Nullable(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(QMetaType::fromType<QString>()); }

}  // namespace

bool ShiftRow::IsBlank() const
{
    // Only the start is stripped of its marker; the end is compared as it stands. A newly made
    // ShiftRow is blank by its defaults, while empty texts are not.
    return WithoutMarker(start) == QStringLiteral("00:00") && end == QStringLiteral("00:00");
}

ShiftRow ShiftRowFromRecord(const QSqlRecord& r)
{
    ShiftRow row;
    row.id = r.value(QStringLiteral("ID")).toLongLong();
    row.date = FromStoredDate(r.value(QStringLiteral("日付")).toString());
    const QVariant duty = r.value(QStringLiteral("担当ID"));
    // Null is kept apart from 0 here and for the name below; in the other number columns a null
    // reads as 0.
    if (!duty.isNull())
        row.dutyId = duty.toInt();
    row.employeeId = r.value(QStringLiteral("氏名ID")).toInt();
    const QVariant name = r.value(QStringLiteral("氏名"));
    if (!name.isNull())
        row.name = name.toString();
    row.start = r.value(QStringLiteral("出勤時刻")).toString();
    row.end = r.value(QStringLiteral("退勤時刻")).toString();
    row.breakMinutes = r.value(QStringLiteral("休憩時間")).toInt();
    row.workedHours = r.value(QStringLiteral("勤務時間")).toDouble();
    row.overtimeHours = r.value(QStringLiteral("残業時間")).toDouble();
    row.earlyHours = r.value(QStringLiteral("早朝時間")).toDouble();
    row.nightHours = r.value(QStringLiteral("深夜時間")).toDouble();
    row.specialAllowance = r.value(QStringLiteral("特別手当")).toInt();
    row.commute = r.value(QStringLiteral("通勤")).toInt();
    return row;
}

ShiftRow ShiftRowReader::Read(const QSqlQuery& q)
{
    if (!columns_) {
        const QSqlRecord head = q.record();
        // The order of the names fixes the positions used below, so both must change together. For
        // a query giving only ID and 氏名, at[0] is 0, at[4] is 1 and the rest are -1.
        std::array<int, 14> at{};
        const char* const names[] = {"ID",     "日付",     "担当ID",   "氏名ID",   "氏名",     "出勤時刻", "退勤時刻",
                                     "休憩時間", "勤務時間", "残業時間", "早朝時間", "深夜時間", "特別手当", "通勤"};
        for (std::size_t i = 0; i < std::size(names); ++i)
            at[i] = head.indexOf(QString::fromUtf8(names[i]));
        // Kept for the reader's whole life: a query with other columns or another column order
        // needs a new reader.
        columns_ = at;
    }
    const std::array<int, 14>& c = *columns_;
    // A column the query left out reads as null, as QSqlRecord::value does.
    const auto value = [&q](int i) { return i < 0 ? QVariant() : q.value(i); };
    ShiftRow row;
    row.id = value(c[0]).toLongLong();
    row.date = FromStoredDate(value(c[1]).toString());
    if (const QVariant duty = value(c[2]); !duty.isNull())
        row.dutyId = duty.toInt();
    row.employeeId = value(c[3]).toInt();
    if (const QVariant name = value(c[4]); !name.isNull())
        row.name = name.toString();
    row.start = value(c[5]).toString();
    row.end = value(c[6]).toString();
    row.breakMinutes = value(c[7]).toInt();
    row.workedHours = value(c[8]).toDouble();
    row.overtimeHours = value(c[9]).toDouble();
    row.earlyHours = value(c[10]).toDouble();
    row.nightHours = value(c[11]).toDouble();
    row.specialAllowance = value(c[12]).toInt();
    row.commute = value(c[13]).toInt();
    return row;
}

std::optional<ShiftRow> LoadShiftRow(const QSqlDatabase& db, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM シフト表 WHERE ID = ?"));
    q.addBindValue(id);
    // A failed query and a missing key both give nullopt.
    if (!q.exec() || !q.next())
        return std::nullopt;
    return ShiftRowReader().Read(q);
}

DbResult AddShiftRow(const QSqlDatabase& db, ShiftRow& row)
{
    qint64 id = 0;
    const DbResult r = AddRowWithNextId(
        db, QStringLiteral("シフト表"),
        {{QStringLiteral("日付"), ToStoredDate(row.date)},
         {QStringLiteral("担当ID"), Nullable(row.dutyId)},
         {QStringLiteral("氏名ID"), row.employeeId},
         {QStringLiteral("氏名"), Nullable(row.name)},
         {QStringLiteral("出勤時刻"), row.start},
         {QStringLiteral("退勤時刻"), row.end},
         {QStringLiteral("休憩時間"), row.breakMinutes},
         {QStringLiteral("勤務時間"), row.workedHours},
         {QStringLiteral("残業時間"), row.overtimeHours},
         {QStringLiteral("早朝時間"), row.earlyHours},
         {QStringLiteral("深夜時間"), row.nightHours},
         {QStringLiteral("特別手当"), row.specialAllowance},
         {QStringLiteral("通勤"), row.commute}},
        &id);
    // After a failure the row keeps the id it came with.
    if (r)
        row.id = id;
    return r;
}

DbResult SaveShiftRow(const QSqlDatabase& db, const ShiftRow& row)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "UPDATE シフト表 SET 日付 = ?, 担当ID = ?, 氏名ID = ?, 氏名 = ?, 出勤時刻 = ?, 退勤時刻 = ?, "
        "休憩時間 = ?, 勤務時間 = ?, 残業時間 = ?, 早朝時間 = ?, 深夜時間 = ?, 特別手当 = ?, 通勤 = ? "
        "WHERE ID = ?"));
    // The values follow the order of the question marks, with the key last for the WHERE. Each is
    // a QVariant because a braced list in a for loop needs one common type.
    for (const QVariant& v :
         {QVariant(ToStoredDate(row.date)), Nullable(row.dutyId), QVariant(row.employeeId),
          Nullable(row.name), QVariant(row.start), QVariant(row.end), QVariant(row.breakMinutes),
          QVariant(row.workedHours), QVariant(row.overtimeHours), QVariant(row.earlyHours),
          QVariant(row.nightHours), QVariant(row.specialAllowance), QVariant(row.commute),
          QVariant(row.id)})
        q.addBindValue(v);
    if (!q.exec())
        return DbResult::Fail(StorageFailureText(q));
    // An UPDATE that matches no row still succeeds as a statement, so only the count shows that
    // the id is not there.
    if (q.numRowsAffected() != 1)
        return DbResult::Fail(QStringLiteral("シフトが見つかりません。"));
    return DbResult::Ok();
}

DbResult LoadDatedShiftRows(const QSqlDatabase& db, const QDate& from, const QDate& to,
                            std::optional<int> employeeId, QList<ShiftRow>& rows)
{
    // Cleared first, so a failed prepare or exec leaves an empty list and not the rows of an
    // earlier call.
    rows.clear();
    QString sql = QStringLiteral("SELECT * FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?");
    QVariantList values{ToStoredDate(from), ToStoredDate(to)};
    if (employeeId) {
        sql += QStringLiteral(" AND 氏名ID = ?");
        values << *employeeId;
    }
    // ID comes last to give shifts with the same date and start a fixed order.
    sql += QStringLiteral(" ORDER BY 日付, %1, ID").arg(NullsFirst(db, QStringLiteral("出勤時刻")));
    QSqlQuery q(db);
    // Has to be set before the query runs; it spares the driver from keeping rows already passed,
    // and the loop below only moves forward.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return DbResult::Fail(StorageFailureText(q));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return DbResult::Fail(StorageFailureText(q));
    // One reader serves the whole loop, so 60 rows cost 14 name lookups and not 840.
    ShiftRowReader reader;
    while (q.next())
        rows.append(reader.Read(q));
    // Read to the end and let go at once, so the time card can write.
    q.finish();
    return DbResult::Ok();
}

}  // namespace divez
