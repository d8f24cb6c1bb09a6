/*
 * Maps the seven weekday names to their key dates by list position, steps from one key date to
 * another, and reads the rows of all seven days in one query, whose failure comes back as a Result
 * carrying a message.
 */
#include "shifts/weekday_template_store.h"

#include "data/stored_date.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace divez {

QStringList TemplateWeekdayNames()
{
    return {u"月曜日"_s, u"火曜日"_s, u"水曜日"_s, u"木曜日"_s, u"金曜日"_s, u"土曜日"_s, u"日曜日"_s};
}

QDate KeyDateOfWeekdayName(const QString& name)
{
    const qsizetype i = TemplateWeekdayNames().indexOf(name);
    return i < 0 ? QDate() : WeekdayKeyDate(int(i) + 1);
}

QDate StepKeyDate(const QDate& keyDate, int step)
{
    const int weekday = WeekdayOfKeyDate(keyDate);
    if (weekday == 0)
        return keyDate;
    // Weekdays run 1 to 7, so the sum is done on 0 to 6; the extra + 7 and % 7 lift a negative
    // remainder: Monday with step -1 gives -1, then 6, then 7, Sunday.
    const int next = ((weekday - 1 + step) % 7 + 7) % 7 + 1;
    return WeekdayKeyDate(next);
}

Result<QList<ShiftRow>> LoadWeekTemplateRows(const QSqlDatabase& db, std::optional<int> dutyId)
{
    QString sql = u"SELECT * FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?"_s;
    QVariantList values{ToStoredDate(WeekdayKeyDate(1)), ToStoredDate(WeekdayKeyDate(7))};
    // The duty condition and its value are both added last, which keeps the values in placeholder
    // order.
    if (dutyId) {
        sql += u" AND 担当ID = ?"_s;
        values << *dutyId;
    }
    sql += u" ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID"_s;
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return Result<QList<ShiftRow>>::Fail(u"曜日別シフトを読み込めませんでした。"_s);
    QList<ShiftRow> rows;
    ShiftRowReader reader;
    while (q.next())
        rows << reader.Read(q);
    return Result<QList<ShiftRow>>::Ok(rows);
}

}  // namespace divez
