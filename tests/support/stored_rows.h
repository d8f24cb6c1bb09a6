#pragma once

// A table as stored, for comparing it before and after a screen.

#include "support/fixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <gtest/gtest.h>

namespace divez::test {

// Every row of `table` in the order `orderBy`, each as one line of all its
// values (NULL spelled out).
inline QStringList StoredRows(const TempWorkplace& w, const QString& table, const QString& orderBy)
{
    QStringList rows;
    QSqlQuery q(w.db());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ") + orderBy))
        << table.toStdString();
    while (q.next()) {
        QStringList values;
        for (int c = 0; c < q.record().count(); ++c)
            values << (q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
        rows << values.join(u'|');
    }
    return rows;
}

// Every stored employee.
inline QStringList StoredEmployeeRows(const TempWorkplace& w)
{
    return StoredRows(w, QStringLiteral("従業員情報"), QStringLiteral("氏名ID"));
}

}  // namespace divez::test
