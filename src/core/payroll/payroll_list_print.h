#pragma once

// The payroll list of a period: one line per employee with a stored pay row
// of exactly the period, fifteen lines to an A4 landscape page, the bank
// account the pay goes to, and the period's totals on the last page.

#include "data/result.h"
#include "core/payroll/pay_history_store.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace divez {

class PrintCanvas;

struct PayrollListRow {
    QString name;
    // Amounts as stored; nothing for an empty (NULL) one.
    std::optional<qint64> basePay, overtimePay, earlyPay, nightPay, specialAllowance, commuting, pension,
        socialInsurance, incomeTax, residentTax, adjustment, staffPurchases, net;
    // The bank account; no transfer line when the bank name is empty (NULL).
    std::optional<QString> bankName;
    QString branch, accountType, accountNumber, accountHolder;
    // The row's own period (the pay history list prints it instead of the
    // bank account).
    QDate periodFrom, periodTo;
};

// Pay rows of exactly the period joined with their employees (rows of
// deleted employees left out), ordered by 期間1 and 氏名ID.
[[nodiscard]] DbResult ReadPayrollListRows(const QSqlDatabase& db, const PayPeriod& period,
                                           QList<PayrollListRow>& rows);

inline constexpr int kPayrollListRowsPerPage = 15;

// Draws the list on the canvas (A4 landscape, millimetres) in the font
// `fontName` and ends the job; false, with the canvas's error, when the job
// could not be written.
[[nodiscard]] Result<> PrintPayrollList(PrintCanvas& canvas, const PayPeriod& period,
                                        const QList<PayrollListRow>& rows, const QString& fontName);

// The pay history list: the same page with the rows' own periods in the
// last column, for the rows a history query showed (pay and bonus rows
// alike) under the query's period.
[[nodiscard]] Result<> PrintPayHistoryList(PrintCanvas& canvas, const PayPeriod& period,
                                           const QList<PayrollListRow>& rows, const QString& fontName);

}  // namespace divez
