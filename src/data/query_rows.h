#pragma once

#include "data/database.h"
#include "data/result.h"
#include "data/storage_failure.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <utility>

namespace divez {

// A stored text that may be Null: nothing for Null, else the text.
inline std::optional<QString> OptionalText(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}

// Prepares `sql` on `q`, binds `values` in order and runs it, leaving the
// rows on `q` for the caller to step through. A read whose server connection
// was lost runs once more on a new one. A failure carries the cause.
inline DbResult RunBoundQuery(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    for (bool again = true;; again = false) {
        if (q.prepare(sql)) {
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (q.exec())
                return DbResult::Ok();
        }
        if (!again || !RenewedForRead(q, sql))
            return DbResult::Fail(StorageFailureText(q));
    }
}

// Runs a read with bound values and turns each row into a Row with
// `read(const QSqlQuery&)`. The rows are read forward only; an error met
// while stepping through them fails the whole read rather than handing back
// a list cut short.
template <class Row, class Read>
Result<QList<Row>> QueryRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values, Read read)
{
    using R = Result<QList<Row>>;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (const DbResult ran = RunBoundQuery(q, sql, values); !ran)
        return R::FailFrom(ran);
    QList<Row> rows;
    while (q.next())
        rows.append(read(q));
    if (q.lastError().isValid())
        return R::Fail(StorageFailureText(q));
    return R::Ok(std::move(rows));
}

}  // namespace divez
