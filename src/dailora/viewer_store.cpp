/*
 * Runs a one-row query and keeps three outcomes apart: a failure, a stored name, and a success
 * without a name.
 */
#include "dailora/viewer_store.h"
#include "data/storage_failure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace divez {

Result<std::optional<QString>> ReadCompanyName(const QSqlDatabase& db)
{
    using R = Result<std::optional<QString>>;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT 会社名 FROM 給料支払者 LIMIT 1")))
        return R::Fail(StorageFailureText(q));
    if (!q.next())
        return R::Fail(QStringLiteral("給料支払者の行がありません。"));
    const QVariant name = q.value(0);
    // An empty 会社名 is not Null, so it comes back as a present, empty name.
    return R::Ok(name.isNull() ? std::nullopt : std::optional(name.toString()));
}

}  // namespace divez
