#pragma once

#include "core/payroll/pay_history_row.h"

#include <QDialog>

class QLineEdit;

namespace divez {

// The read-only detail view of one stored pay row (DialogPrintA2,
// "個別給料明細"), with the two amounts the history does not store: the
// taxable amount and the amount after the insurance deductions. Without a
// row it shows its design values and 0 as both derived amounts.
class PayDetailView : public QDialog {
    Q_OBJECT
public:
    PayDetailView(const PayHistoryRow& row, bool hasRow, QWidget* parent = nullptr);

    // The text of a box by the column name it shows ("課税対象額" and
    // "控除後対象額" for the derived amounts).
    QString BoxText(const QString& name) const;

private:
    QHash<QString, QLineEdit*> boxes_;
};

}  // namespace divez
