/*
 * Reads and updates the mail columns of the employee table and reads shifts for the mail texts.
 * The three employee readers differ only in the condition they hand to ReadEmployees, which builds
 * the query, runs it and converts the rows. The writers keep the send flag in step with the
 * address, storing -1 for on and 0 for off.
 */
#include "core/mail/mail_store.h"

#include "data/active_employees.h"
#include "data/database.h"
#include "data/like_pattern.h"
#include "data/query_rows.h"
#include "data/stored_date.h"
#include "data/workplace_kind.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace divez {
namespace {

// COALESCE makes NULL and the empty text count alike as no address.
const QString kHasAddress = QStringLiteral("COALESCE(メールアドレス, '') <> ''");

// " AND 氏名 LIKE ?" with its escape. A file's LIKE ignores the case of ASCII
// letters; on the server ILIKE does so, and over the "C" columns it folds
// ASCII letters only, as the file does.
QString NameContainingCondition(const QSqlDatabase& db)
{
    return (OnServer(db) ? QStringLiteral(" AND 氏名 ILIKE ?") : QStringLiteral(" AND 氏名 LIKE ?")) + LikeEscapeClause();
}

// `where` is appended directly to the active-employee condition, so it must be empty or begin with
// " AND "; `values` must follow the order of its placeholders.
Result<QList<MailEmployee>> ReadEmployees(const QSqlDatabase& db, const QString& where, const QVariantList& values)
{
    using R = Result<QList<MailEmployee>>;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT 氏名ID, 氏名, メールアドレス, 送信区分 FROM 従業員情報 WHERE ") +
                        ActiveEmployeeCondition() + where + QStringLiteral(" ORDER BY 氏名ID ASC");
    if (const DbResult ran = RunBoundQuery(q, sql, values); !ran)
        return R::FailFrom(ran);
    QList<MailEmployee> rows;
    while (q.next()) {
        MailEmployee e;
        e.id = q.value(0).toInt();
        // toString() turns NULL into an empty text, so the difference is recorded separately.
        e.nameIsNull = q.value(1).isNull();
        e.name = q.value(1).toString();
        e.address = q.value(2).toString().trimmed();
        // Any non-zero number reads as on, not just the -1 written below.
        e.sendFlag = q.value(3).toInt() != 0;
        rows.append(e);
    }
    return R::Ok(rows);
}

}  // namespace

Result<QList<MailEmployee>> ReadMailEmployees(const QSqlDatabase& db, const std::optional<QString>& nameContaining)
{
    // Only an absent filter skips the name condition. A given text, even an empty one, applies it,
    // and a NULL name then drops out because LIKE is not true for NULL.
    if (!nameContaining)
        return ReadEmployees(db, QStringLiteral(" AND ") + kHasAddress, {});
    return ReadEmployees(db, QStringLiteral(" AND ") + kHasAddress + NameContainingCondition(db),
                         {LikeContaining(*nameContaining)});
}

Result<QList<MailEmployee>> ReadActiveMailEmployees(const QSqlDatabase& db)
{
    return ReadEmployees(db, {}, {});
}

Result<QList<MailEmployee>> SearchActiveEmployees(const QSqlDatabase& db, const QString& nameContaining)
{
    return ReadEmployees(db, NameContainingCondition(db), {LikeContaining(nameContaining)});
}

DbResult SetSendFlag(const QSqlDatabase& db, int employeeId, bool send)
{
    return Exec(db, QStringLiteral("UPDATE 従業員情報 SET 送信区分 = ? WHERE 氏名ID = ?"),
                {send ? -1 : 0, employeeId});
}

DbResult SetMailAddress(const QSqlDatabase& db, int employeeId, const QString& address)
{
    // Address and flag change in one UPDATE, so a failure cannot leave a flag set for an address
    // that was removed.
    if (address.isEmpty())
        return Exec(db, QStringLiteral("UPDATE 従業員情報 SET メールアドレス = NULL, 送信区分 = 0 WHERE 氏名ID = ?"),
                    {employeeId});
    return Exec(db, QStringLiteral("UPDATE 従業員情報 SET メールアドレス = ?, 送信区分 = -1 WHERE 氏名ID = ?"),
                {address, employeeId});
}

DbResult MarkAllWithAddress(const QSqlDatabase& db, bool onlyWithAddress)
{
    // Without `onlyWithAddress`, an active employee with no address is switched to 0. With it,
    // that row is not touched and keeps its flag, so the ELSE branch is never reached.
    QString sql = QStringLiteral("UPDATE 従業員情報 SET 送信区分 = CASE WHEN ") + kHasAddress +
                  QStringLiteral(" THEN -1 ELSE 0 END WHERE ") + ActiveEmployeeCondition();
    if (onlyWithAddress)
        sql += QStringLiteral(" AND ") + kHasAddress;
    return Exec(db, sql);
}

Result<QList<MailShiftLine>> ReadMailShifts(const QSqlDatabase& db, const MailShiftQuery& query)
{
    using R = Result<QList<MailShiftLine>>;
    QString sql = QStringLiteral("SELECT 日付, 出勤時刻, 退勤時刻, 担当ID, 氏名 FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?");
    // Both end dates are included. Later values are appended together with their condition, which
    // keeps them in the order of the placeholders.
    QVariantList values{ToStoredDate(query.from), ToStoredDate(query.to)};
    if (query.dutyId != 0) {
        sql += QStringLiteral(" AND 担当ID = ?");
        values.append(query.dutyId);
    }
    // Undecided shifts are those stored with 氏名ID 0. Everybody adds no condition, so it returns
    // these as well as the assigned ones.
    if (query.who == MailShiftQuery::Who::Undecided) {
        sql += QStringLiteral(" AND 氏名ID = 0");
    } else if (query.who == MailShiftQuery::Who::Employee) {
        sql += QStringLiteral(" AND 氏名ID = ?");
        values.append(query.employeeId);
    }
    sql += QStringLiteral(" ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID ASC");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (const DbResult ran = RunBoundQuery(q, sql, values); !ran)
        return R::FailFrom(ran);
    QList<MailShiftLine> rows;
    while (q.next()) {
        MailShiftLine line;
        line.date = FromStoredDate(q.value(0).toString());
        line.start = q.value(1).toString();
        line.end = q.value(2).toString();
        // A NULL duty or name leaves the field as MailShiftLine initialises it, instead of turning
        // into 0 or an empty text through the conversion.
        if (!q.value(3).isNull())
            line.dutyId = q.value(3).toInt();
        if (!q.value(4).isNull())
            line.name = q.value(4).toString();
        rows.append(line);
    }
    return R::Ok(rows);
}

}  // namespace divez
