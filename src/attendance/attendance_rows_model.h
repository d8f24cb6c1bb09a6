#pragma once

#include "core/attendance/attendance_row.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <optional>

namespace divez {

// The rows a grid of the attendance book shows, held in memory: the rows
// are read once by the store and no statement stays open while the grid is
// shown. An edit of a cell is handed to the correction handler, which
// stores it (and gives back the row as stored) or refuses it; a refused
// edit leaves the cell showing the stored value.
class AttendanceRowsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Gives back the row as stored after the edit, or nothing when the edit
    // was refused or discarded.
    using CorrectionHandler =
        std::function<std::optional<AttendanceRow>(const AttendanceRow& row, AttendanceColumn column,
                                                    const QString& typed)>;

    explicit AttendanceRowsModel(QObject* parent = nullptr);

    void SetRows(QList<AttendanceRow> rows);
    const QList<AttendanceRow>& Rows() const { return rows_; }
    const AttendanceRow& RowAt(int row) const { return rows_.at(row); }
    void Append(const AttendanceRow& row);
    void Replace(int row, const AttendanceRow& stored);
    void Remove(int row);
    void Clear() { SetRows({}); }
    // Whether cells may be edited (the screen's editing rights).
    void SetEditable(bool editable) { editable_ = editable; }
    void SetCorrectionHandler(CorrectionHandler handler) { handler_ = std::move(handler); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QList<AttendanceRow> rows_;
    bool editable_ = false;
    bool handling_ = false;
    CorrectionHandler handler_;
};

}  // namespace divez
