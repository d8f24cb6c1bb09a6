#pragma once

#include "data/result.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace divez {

// The company name of an open workplace file: the first 給料支払者 row's
// 会社名, absent when it is Null. A file without that table or without its
// row is not a workplace file of this system: a failure.
Result<std::optional<QString>> ReadCompanyName(const QSqlDatabase& db);

}  // namespace divez
