#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>

namespace divez {

// The ledger's selection held in memory: the rows as read, with the edits
// made since. A row counts as changed while its values differ from what was
// last stored. Both grids and the bound boxes show this one model.
// UI thread only.
class LedgerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LedgerModel(QObject* parent = nullptr);

    void Reset(QList<QVariantList> rows);
    void AppendRow(const QVariantList& row);
    void RemoveRowAt(int row);
    void SetEditable(bool editable) { editable_ = editable; }

    int RowOfKey(int key) const;  // -1 when not in the selection
    const QVariantList& Row(int row) const { return rows_[row]; }
    QVariant Value(int row, int column) const;
    // The text a box shows for a value.
    QString Text(int row, int column) const;
    // Writes a box's text into a column; false (nothing written) when the
    // text does not fit the column (letters in a number, a non-date).
    bool SetText(int row, int column, const QString& text);
    void SetValue(int row, int column, const QVariant& value);
    // The text of a value as last read or stored.
    QString StoredText(int row, int column) const;
    bool IsChanged(int row) const;
    void MarkStored(int row);
    void RevertRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // A cell edited in a grid was taken / refused.
    void cellEdited(int row, int column);
    void cellRefused(int row, int column);

private:
    QList<QVariantList> rows_;
    QList<QVariantList> stored_;
    bool editable_ = true;
};

}  // namespace divez
