/*
 * Runs the queries behind the shift list print: the shifts of a period, whether there are any, the
 * employees a typed name matches, and one day's reservations and schedule entries. The free
 * functions hand a failed query back as a Result, with a Japanese message in front of the query's
 * own error. ShiftListDayStore returns an empty day instead and notes the error, so its caller has
 * to look at FirstError after the days are read.
 */
#include "printing/shift_list_store.h"

#include "data/like_pattern.h"
#include "data/query_rows.h"
#include "data/reservation_store.h"
#include "data/stored_date.h"
#include "core/printing/calendar_print_store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

using namespace Qt::Literals::StringLiterals;

namespace divez {
Result<QList<ShiftRow>> LoadShiftListRows(const QSqlDatabase& db, const ShiftListSelection& s)
{
    QString sql = u"SELECT ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, "
                  u"早朝時間, 深夜時間 FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?"_s;
    // Values are bound by position, so a condition added below must append its value in the same
    // step. The literal 氏名ID = 0 appends none.
    QVariantList values{ToStoredDate(s.from), ToStoredDate(s.to)};
    if (s.dutyId != 0) {
        sql += u" AND 担当ID = ?"_s;
        values << s.dutyId;
    }
    // An employee takes precedence: undecidedOnly is not looked at when employeeId is set.
    if (s.employeeId) {
        sql += u" AND 氏名ID = ?"_s;
        values << *s.employeeId;
        sql += u" ORDER BY 日付, 出勤時刻, 退勤時刻"_s;
    } else {
        if (s.undecidedOnly)
            sql += u" AND 氏名ID = 0"_s;
        sql += u" ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID"_s;
    }
    ShiftRowReader reader;
    auto rows = QueryRows<ShiftRow>(db, sql, values, [&reader](const QSqlQuery& q) { return reader.Read(q); });
    if (!rows)
        return Result<QList<ShiftRow>>::Fail(u"シフト表を読めませんでした。\n"_s + rows.error);
    return rows;
}

Result<bool> PeriodHasShifts(const QSqlDatabase& db, const QDate& from, const QDate& to, int dutyId)
{
    const Result<int> count = CountCalendarShifts(db, from, to, dutyId, std::nullopt);
    if (!count)
        return Result<bool>::Fail(u"シフト表を読めませんでした。\n"_s + count.error);
    return Result<bool>::Ok(*count > 0);
}

QString AllEmployeesChoiceText() { return u"すべての従業員分"_s; }

Result<QList<PrintEmployeeChoice>> FindEmployeeChoices(const QSqlDatabase& db, const QString& text)
{
    // Only the exact text selects everyone; with an extra blank it is searched for as part of a
    // name.
    const bool everyone = text == AllEmployeesChoiceText();
    // A missing 退職 counts as 0, so that employee stays on offer; only -1 leaves one out.
    const QString sql = everyone ? u"SELECT 氏名ID, 氏名 FROM 従業員情報 WHERE 氏名ID <> 0 AND COALESCE(退職, 0) <> -1 "
                                   u"ORDER BY 氏名ID"_s
                                 : u"SELECT 氏名ID, 氏名 FROM 従業員情報 WHERE COALESCE(退職, 0) <> -1 "
                                   u"AND 氏名 LIKE ?"_s + LikeEscapeClause() + u" ORDER BY 氏名ID"_s;
    auto choices = QueryRows<PrintEmployeeChoice>(db, sql, everyone ? QVariantList{} : QVariantList{LikeContaining(text)},
                                             [](const QSqlQuery& q) {
                                                 return PrintEmployeeChoice{q.value(0).toInt(), q.value(1).toString()};
                                             });
    if (!choices)
        return Result<QList<PrintEmployeeChoice>>::Fail(u"従業員情報を読めませんでした。\n"_s + choices.error);
    return choices;
}

QList<ShiftListReservation> ShiftListDayStore::Reservations(const QDate& day) const
{
    // The reservation book's own store, in the book's order.
    const auto rows = LoadReservationRows(db_, day, day);
    if (!rows) {
        // Both day queries share error_ and nothing clears it, so a failed reservation query hides
        // a later schedule failure for the life of this store.
        if (error_.isEmpty())
            error_ = u"予約表を読めませんでした。\n"_s + rows.error;
        return {};
    }
    QList<ShiftListReservation> reservations;
    for (const ReservationRow& r : *rows)
        reservations.append({r.At(ReservationColumn::Start), r.At(ReservationColumn::End),
                             r.Text(ReservationColumn::Name)});
    return reservations;
}

QList<ShiftListDiaryEntry> ShiftListDayStore::DiaryEntries(const QDate& day) const
{
    // IS NOT NULL gives 0 for a missing time, which puts entries without a start first; ID settles
    // equal times.
    const auto rows = QueryRows<ShiftListDiaryEntry>(
        db_, u"SELECT 開始時刻, 終了時刻, 内容 FROM 予定表 WHERE 日付 = ? ORDER BY 日付, 開始時刻 IS NOT NULL, 開始時刻, 終了時刻 IS NOT NULL, 終了時刻, ID"_s,
        {ToStoredDate(day)}, [](const QSqlQuery& q) {
            return ShiftListDiaryEntry{OptionalText(q.value(0)), OptionalText(q.value(1)), OptionalText(q.value(2))};
        });
    if (!rows) {
        if (error_.isEmpty())
            error_ = u"予定表を読めませんでした。\n"_s + rows.error;
        return {};
    }
    return *rows;
}

}  // namespace divez
