#pragma once

#include "data/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace divez {

// Writes a workbook with one sheet "Sheet1": the headings, then one row per
// entry (numbers as numbers, dates as yyyy/MM/dd, an invalid value as an
// empty cell). The workbook is written beside `path` under a temporary name
// and renamed over it only once it is complete, so a failure leaves an
// existing file as it was.
[[nodiscard]] Result<> WriteWorkbook(const QString& path, const QStringList& headings,
                                     const QList<QVariantList>& rows);

// Fills `row` with the next row and gives true, or gives false after the
// last one; a failure to read sets `error` (and gives false).
using WorkbookRowSource = std::function<bool(QVariantList& row, QString& error)>;

// The same, taking the rows one at a time from `next`, so the caller never
// holds them all beside the workbook's own copy. A failure of `next` leaves
// an existing file as it was.
[[nodiscard]] Result<> WriteWorkbookFrom(const QString& path, const QStringList& headings,
                                         const WorkbookRowSource& next);

}  // namespace divez
