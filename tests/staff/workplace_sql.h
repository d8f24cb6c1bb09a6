#pragma once

// SQL that the staff tests run on their own workplace, in one form for the
// file and one for the server where the two cannot share a statement.

#include "support/fixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace divez::test {

// The first column of every row of `sql`, in the query's order, joined by
// `separator` (group_concat is the file's alone).
inline QString JoinedRows(const TempWorkplace& w, const QString& sql, const QString& separator = QStringLiteral(","))
{
    QSqlQuery q(w.db());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values.join(separator);
}

// Makes the workplace refuse every `event` (UPDATE, DELETE or INSERT) on
// `table` with `message`, as a table another program has locked would.
inline void RefuseOn(const TempWorkplace& w, const QString& name, const QString& event, const QString& table,
                     const QString& message)
{
    if (!w.onServer()) {
        w.Run(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, '%4'); END;")
                  .arg(name, event, table, message));
        return;
    }
    w.Run(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                         "$$BEGIN RAISE EXCEPTION '%4'; END$$;"
                         "CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1();")
              .arg(name, event, table, message));
}

}  // namespace divez::test
