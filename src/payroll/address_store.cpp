/*
 * Finds employees by a fragment of their name with one bound, forward-only query and copies each
 * row into a plain struct. A failed prepare or execute comes back as a failed result with the
 * storage error text, never as an empty list.
 */
#include "payroll/address_store.h"
#include "data/like_pattern.h"
#include "data/storage_failure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace divez {

Result<QList<EmployeeAddress>> FindEmployeeAddresses(const QSqlDatabase& db, const QString& text)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A NULL 氏名 is compared as an empty string: NULL LIKE anything is not true, so such a row
    // would vanish even from the search that lists everybody.
    if (!q.prepare(u"SELECT 氏名ID, 氏名, 郵便番号, 住所1, 住所2, 退職 FROM 従業員情報 "
                   "WHERE COALESCE(氏名, '') LIKE ?"_s
                   + LikeEscapeClause() + u" ORDER BY 氏名ID"_s))
        return Result<QList<EmployeeAddress>>::Fail(u"従業員情報を読めませんでした。\n"_s + StorageFailureText(q));
    q.addBindValue(LikeContaining(text));
    if (!q.exec())
        return Result<QList<EmployeeAddress>>::Fail(u"従業員情報を読めませんでした。\n"_s + StorageFailureText(q));
    QList<EmployeeAddress> rows;
    while (q.next()) {
        EmployeeAddress a;
        a.id = q.value(0).toInt();
        a.name = q.value(1).toString();
        a.zip = q.value(2).toString();
        a.address1 = q.value(3).toString();
        a.address2 = q.value(4).toString();
        a.retired = q.value(5).toInt() != 0;
        rows.append(a);
    }
    return Result<QList<EmployeeAddress>>::Ok(rows);
}

}  // namespace divez
