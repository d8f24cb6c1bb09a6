#pragma once
// Read-only look-up of employees' postal addresses for the address print.

#include "data/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace divez {

struct EmployeeAddress {
    int id = 0;  // 氏名ID
    QString name;
    QString zip;
    QString address1;
    QString address2;
    bool retired = false;
};

// Employees whose 氏名 contains `text` anywhere (typed % and _ match
// themselves), retired ones included, in 氏名ID order. Empty text: all.
Result<QList<EmployeeAddress>> FindEmployeeAddresses(const QSqlDatabase& db, const QString& text);

}  // namespace divez
