#include "attendance/attendance_rows_model.h"

namespace divez {

AttendanceRowsModel::AttendanceRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void AttendanceRowsModel::SetRows(QList<AttendanceRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void AttendanceRowsModel::Append(const AttendanceRow& row)
{
    beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows_.size()));
    rows_ << row;
    endInsertRows();
}

void AttendanceRowsModel::Replace(int row, const AttendanceRow& stored)
{
    if (row < 0 || row >= rows_.size())
        return;
    rows_[row] = stored;
    emit dataChanged(index(row, 0), index(row, kAttendanceColumnCount - 1));
}

void AttendanceRowsModel::Remove(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

int AttendanceRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AttendanceRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kAttendanceColumnCount;
}

QVariant AttendanceRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const auto column = static_cast<AttendanceColumn>(index.column());
    const AttendanceRow& r = rows_.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return r.Value(column);
    if (role == Qt::TextAlignmentRole && index.column() >= static_cast<int>(AttendanceColumn::Break))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant AttendanceRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < kAttendanceColumnCount)
        return AttendanceColumnNames().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags AttendanceRowsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const auto column = static_cast<AttendanceColumn>(index.column());
    // The key and the employee key are never edited in a grid.
    if (editable_ && column != AttendanceColumn::Id && column != AttendanceColumn::EmployeeId)
        f |= Qt::ItemIsEditable;
    return f;
}

bool AttendanceRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!editable_ || role != Qt::EditRole || !index.isValid() || index.row() >= rows_.size() || !handler_)
        return false;
    // A message shown by the handler takes the focus from the cell editor,
    // which hands its text over once more; that second hand-over is the
    // same edit and is ignored.
    if (handling_)
        return false;
    const int row = index.row();
    handling_ = true;
    const std::optional<AttendanceRow> stored =
        handler_(rows_.at(row), static_cast<AttendanceColumn>(index.column()), value.toString());
    handling_ = false;
    if (!stored) {
        // The cell shows the stored value again.
        emit dataChanged(index, index);
        return false;
    }
    Replace(row, *stored);
    return true;
}

}  // namespace divez
