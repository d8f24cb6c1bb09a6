#pragma once

#include "data/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace divez {

// Who counts as an active employee, in every screen and program: a real key
// (氏名ID other than 0, the "undecided" placeholder) and not marked retired.
// 退職 is -1 for a retired employee; NULL (a row stored before the column had
// a value) and 0 are active.
QString ActiveEmployeeCondition();  // "氏名ID <> 0 AND COALESCE(退職, 0) <> -1"

struct ActiveEmployee {
    int id = 0;
    QString name;      // NULL reads ""
    QString mail;      // メールアドレス
    QString nickname;  // 愛称
};

// The active employees in key order; only those whose name contains
// `nameContaining` (a bound LIKE pattern) when given.
Result<QList<ActiveEmployee>> ReadActiveEmployees(const QSqlDatabase& db,
                                                  const std::optional<QString>& nameContaining = std::nullopt);

// How many active employees the file has.
Result<int> CountActiveEmployees(const QSqlDatabase& db);

}  // namespace divez
