#pragma once

#include "support/fixture.h"

#include <QMetaType>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace divez::test {

// The rows of `sql` as text, columns joined by `columnSeparator` and rows by
// `rowSeparator`, each value as the file writes it out: a real keeps its
// ".0" ("8.0"), which a server's double precision drops; NULL is empty.
inline QString StoredRowsText(const TempWorkplace& workplace, const QString& sql,
                              const QString& columnSeparator, const QString& rowSeparator)
{
    QSqlQuery q(workplace.db());
    if (!q.exec(sql))
        return {};
    QStringList rows;
    while (q.next()) {
        QStringList columns;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            QString text = v.isNull() ? QString() : v.toString();
            if (!v.isNull() && v.typeId() == QMetaType::Double) {
                text = QString::number(v.toDouble(), 'g', 15);
                if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
                    text += QStringLiteral(".0");
            }
            columns << text;
        }
        rows << columns.join(columnSeparator);
    }
    return rows.join(rowSeparator);
}

// Makes an insert into `table` of the row with key `id` fail, as a write the
// workplace refuses half-way: an SQLite trigger on a file, a PL/pgSQL one on
// a server.
inline void RefuseInsertOfKey(const TempWorkplace& workplace, const QString& table, int id)
{
    QSqlQuery q(workplace.db());
    if (workplace.onServer()) {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_key() RETURNS trigger LANGUAGE plpgsql "
                                          "AS $$BEGIN IF NEW.id = %1 THEN RAISE EXCEPTION 'disk full'; END IF; "
                                          "RETURN NEW; END$$")
                               .arg(id)))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_key BEFORE INSERT ON %1 FOR EACH ROW "
                                          "EXECUTE FUNCTION refuse_key()")
                               .arg(table)))
            << q.lastError().text().toStdString();
        return;
    }
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_key BEFORE INSERT ON %1 WHEN NEW.ID = %2 "
                                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                           .arg(table)
                           .arg(id)))
        << q.lastError().text().toStdString();
}

}  // namespace divez::test
