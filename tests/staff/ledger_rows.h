#pragma once

// The employee table as stored, for comparing before and after a screen.

#include "support/fixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <gtest/gtest.h>

namespace divez::test {

// Every stored employee, each row as one line of all its values.
inline QStringList StoredEmployeeRows(const TempWorkplace& w)
{
    QStringList rows;
    QSqlQuery q(w.db());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM 従業員情報 ORDER BY 氏名ID")));
    while (q.next()) {
        QStringList values;
        for (int c = 0; c < q.record().count(); ++c)
            values << (q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
        rows << values.join(u'|');
    }
    return rows;
}

}  // namespace divez::test
