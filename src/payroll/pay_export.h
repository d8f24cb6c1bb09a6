#pragma once

#include "data/result.h"
#include "payroll/core/pay_history_store.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>

class QWidget;

namespace divez {

// The file name the pay export proposes: the workplace file's name without
// its extension, "(給料明細)" and the period's last day as yyyy_MM_dd.
QString PayExportProposal(const QString& databasePath, const QDate& lastDay);

// Writes a workbook with one sheet "Sheet1": the headings, then one row per
// entry (numbers as numbers, dates as yyyy/MM/dd, an invalid value as an
// empty cell). The workbook is written beside `path` under a temporary name
// and renamed over it only once it is complete, so a failure leaves an
// existing file as it was.
[[nodiscard]] Result<> WriteWorkbook(const QString& path, const QStringList& headings,
                                     const QList<QVariantList>& rows);

// The payroll window's Excel command: asks for the file (proposal in the
// workplace file's folder), asks before replacing one, writes the period's
// rows and opens the workbook with `openFile`. Messages go through the
// shared message path.
void ExportPeriodPay(QWidget& parent, const QSqlDatabase& db, const QString& databasePath, const PayPeriod& period,
                     bool noRowsShown, const std::function<void(const QString&)>& openFile);

}  // namespace divez
