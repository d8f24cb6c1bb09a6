#pragma once

#include "data/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace divez {

// Writes a workbook with one sheet "Sheet1": the headings, then one row per
// entry (numbers as numbers, dates as yyyy/MM/dd, an invalid value as an
// empty cell). The workbook is written beside `path` under a temporary name
// and renamed over it only once it is complete, so a failure leaves an
// existing file as it was.
[[nodiscard]] Result<> WriteWorkbook(const QString& path, const QStringList& headings,
                                     const QList<QVariantList>& rows);

}  // namespace divez
