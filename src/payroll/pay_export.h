#pragma once

#include "data/result.h"
#include "core/payroll/pay_history_store.h"
#include "core/transfer/workbook.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>

class QWidget;

namespace divez {

// The file name the pay export proposes: the workplace file's name without
// its extension, "(給料明細)" and the period's last day as yyyy_MM_dd.
QString PayExportProposal(const QString& databasePath, const QDate& lastDay);

// Asks where to save a workbook: the save dialog opens at `proposal` (a
// folder, or a file path to propose), a name without ".xlsx" gets it, and a
// file already there is replaced only when the user says so. Empty when the
// user stops.
QString AskWorkbookPath(QWidget& parent, const QString& proposal);

// The payroll window's Excel command: asks for the file (proposal in the
// workplace file's folder), asks before replacing one, writes the period's
// rows and opens the workbook with `openFile`. Messages go through the
// shared message path.
void ExportPeriodPay(QWidget& parent, const QSqlDatabase& db, const QString& databasePath, const PayPeriod& period,
                     bool noRowsShown, const std::function<void(const QString&)>& openFile);

}  // namespace divez
