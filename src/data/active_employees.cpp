/*
 * Builds the employee list and the head count on one shared condition, so both agree on who is
 * active, and turns database errors into a failed Result.
 */
#include "data/active_employees.h"

#include "data/like_pattern.h"
#include "data/storage_failure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace divez {

QString ActiveEmployeeCondition()
{
    // Without COALESCE a NULL 退職 would make the comparison NULL, and WHERE would drop that row.
    return QStringLiteral("氏名ID <> 0 AND COALESCE(退職, 0) <> -1");
}

Result<QList<ActiveEmployee>> ReadActiveEmployees(const QSqlDatabase& db,
                                                  const std::optional<QString>& nameContaining)
{
    using R = Result<QList<ActiveEmployee>>;
    QString sql = QStringLiteral("SELECT 氏名ID, 氏名, メールアドレス, 愛称 FROM 従業員情報 WHERE ")
                  + ActiveEmployeeCondition();
    if (nameContaining)
        sql += QStringLiteral(" AND 氏名 LIKE ?") + LikeEscapeClause();
    sql += QStringLiteral(" ORDER BY 氏名ID ASC");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return R::Fail(StorageFailureText(q));
    // The SQL holds a ? only in this case.
    if (nameContaining)
        q.addBindValue(LikeContaining(*nameContaining));
    if (!q.exec())
        return R::Fail(StorageFailureText(q));
    QList<ActiveEmployee> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    // next() also returns false on a fetch error; unchecked, a broken read would pass for a
    // complete list.
    if (q.lastError().isValid())
        return R::Fail(StorageFailureText(q));
    return R::Ok(std::move(rows));
}

Result<int> CountActiveEmployees(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // COUNT(*) yields a row even when nobody matches, so zero employees is a success.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM 従業員情報 WHERE ") + ActiveEmployeeCondition()) || !q.next())
        return Result<int>::Fail(StorageFailureText(q));
    return Result<int>::Ok(q.value(0).toInt());
}

}  // namespace divez
