#include "chart/today_store.h"
#include "data/query_rows.h"

#include "data/stored_date.h"
#include "data/storage_failure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace divez {

DbResult LoadTodayShifts(const QSqlDatabase& db, const QDate& date, int dutyId, QList<TodayShift>* out)
{
    out->clear();
    QSqlQuery q(db);
    // Text order of the stored times is business-day order: "e" starts last.
    const QString sql = dutyId == 0
        ? QStringLiteral("SELECT 出勤時刻, 退勤時刻, 氏名, 氏名ID FROM シフト表 WHERE 日付 = ? "
                         "ORDER BY 出勤時刻, 退勤時刻, 氏名ID")
        : QStringLiteral("SELECT 出勤時刻, 退勤時刻, 氏名, 氏名ID FROM シフト表 WHERE 担当ID = ? AND 日付 = ? "
                         "ORDER BY 出勤時刻, 退勤時刻, 氏名ID");
    if (!q.prepare(sql))
        return DbResult::Fail(StorageFailureText(q));
    if (dutyId != 0)
        q.addBindValue(dutyId);
    q.addBindValue(ToStoredDate(date));
    if (!q.exec())
        return DbResult::Fail(StorageFailureText(q));
    while (q.next()) {
        TodayShift s;
        s.start = q.value(0).toString();
        s.end = q.value(1).toString();
        s.name = OptionalText(q.value(2));
        s.nameId = q.value(3).toInt();
        out->append(s);
    }
    return DbResult::Ok();
}

DbResult LoadScheduleEntries(const QSqlDatabase& db, const QDate& date, QList<ScheduleEntry>* out)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Entries without a time first on the server too, where nulls would sort
    // last; there in one exchange, as the day's shifts.
    if (const DbResult ran = RunBoundQuery(
            q, QStringLiteral("SELECT 開始時刻, 内容 FROM 予定表 WHERE 日付 = ? ORDER BY 開始時刻 IS NOT NULL, 開始時刻"),
            {ToStoredDate(date)});
        !ran)
        return ran;
    while (q.next())
        out->append({OptionalText(q.value(0)), q.value(1).toString()});
    return DbResult::Ok();
}

}  // namespace divez
