#pragma once

#include "data/database.h"
#include "data/result.h"
#include "data/storage_failure.h"

#include <QList>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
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

// `sql` with each placeholder outside quotes replaced by its value as the
// driver writes a literal (its own escaping), or a null string when the
// placeholders and the values do not pair up.
inline QString WithValuesWritten(const QSqlDriver* driver, const QString& sql, const QVariantList& values)
{
    QString out;
    out.reserve(sql.size() + 16 * values.size());
    qsizetype next = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            if (next >= values.size())
                return {};
            const QVariant& v = values.at(next++);
            QSqlField field(QString(), v.metaType());
            field.setValue(v);
            out += driver->formatValue(field);
            continue;
        }
        out += c;
    }
    return next == values.size() ? out : QString();
}

// Prepares `sql` on `q`, binds `values` in order and runs it, leaving the
// rows on `q` for the caller to step through. A read whose server connection
// was lost runs once more on a new one. A failure carries the cause. On a
// server the statement goes with its values written in, in one exchange: a
// prepared one costs three (prepare, execute, let go) for a statement run
// once, and the server's driver writes bound values into the execution as
// literals all the same.
inline DbResult RunBoundQuery(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    for (bool again = true;; again = false) {
        bool ran = false;
        if (const QSqlDriver* driver = q.driver(); driver && driver->dbmsType() == QSqlDriver::PostgreSQL) {
            if (const QString written = WithValuesWritten(driver, sql, values); !written.isNull()) {
                ran = true;
                if (q.exec(written))
                    return DbResult::Ok();
            }
        }
        if (!ran && q.prepare(sql)) {
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (q.exec())
                return DbResult::Ok();
        }
        QString renewal;
        if (!again || !RenewedForRead(q, sql, &renewal))
            return DbResult::Fail(renewal.isEmpty() ? StorageFailureText(q) : renewal);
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
