#pragma once

#include "core/payroll/pay_history_row.h"
#include "core/payroll/pay_history_store.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <optional>

namespace divez {

// The stored pay rows of the payroll window as a table, one column per
// column name given (names of 給料明細履歴). The adjustment columns are
// editable when the model is; an edit is not stored here but handed to
// the window through `edited`, which stores it and reloads the rows.
// UI thread only.
class PayRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PayRowsModel(QStringList columns, bool editable, QObject* parent = nullptr);

    void SetRows(const QList<PayHistoryRow>& rows);
    const QList<PayHistoryRow>& Rows() const { return rows_; }
    const QStringList& Columns() const { return columns_; }
    int ColumnOf(const QString& name) const { return columns_.indexOf(name); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void edited(qint64 rowId, PayAdjustmentField field, const QVariant& value);

private:
    QStringList columns_;
    bool editable_ = false;
    QList<PayHistoryRow> rows_;
};

// The value of a named column of a stored row (dates as yyyy/MM/dd).
QVariant PayRowValue(const PayHistoryRow& row, const QString& column);
// The adjustment field a column name stands for, if it is one.
std::optional<PayAdjustmentField> AdjustmentFieldOf(const QString& column);

}  // namespace divez
