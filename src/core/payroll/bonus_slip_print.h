#pragma once

// The bonus slip "賞与明細": an A4 portrait page with the bonus, its
// deductions, the taxable amount, the tax, the adjustment and the net bonus
// in an upper box and an empty lower box.

#include "data/result.h"

#include <QDate>
#include <QString>

namespace divez {

class PrintCanvas;

struct BonusSlip {
    QString companyName;
    QString employeeName;
    QDate date;
    qint64 bonus = 0, pension = 0, socialInsurance = 0, taxable = 0, incomeTax = 0, adjustment = 0, net = 0;
    QString adjustmentLabel;
};

// Draws one bonus slip in the font `fontName` and ends the job.
[[nodiscard]] Result<> PrintBonusSlip(PrintCanvas& canvas, const BonusSlip& slip, const QString& fontName);

}  // namespace divez
