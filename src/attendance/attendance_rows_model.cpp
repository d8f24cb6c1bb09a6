#include "attendance/attendance_rows_model.h"

#include "core/attendance/attendance_pages.h"

#include <QMetaObject>

namespace divez {
namespace {

// Rows shown at a time are a few dozen; a page is a few screens of them.
constexpr int kPageRows = 200;

}  // namespace

AttendanceRowsModel::AttendanceRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

AttendanceRowsModel::~AttendanceRowsModel() = default;

void AttendanceRowsModel::SetRows(QList<AttendanceRow> rows)
{
    beginResetModel();
    pages_.reset();
    entries_.clear();
    entries_.reserve(size_t(rows.size()));
    for (AttendanceRow& r : rows)
        entries_.push_back(Entry{-1, std::make_unique<AttendanceRow>(std::move(r))});
    failureQueued_ = false;
    endResetModel();
}

void AttendanceRowsModel::SetPages(std::unique_ptr<AttendancePages> pages)
{
    beginResetModel();
    pages_ = std::move(pages);
    entries_.clear();
    const int total = pages_ ? pages_->Total() : 0;
    entries_.resize(size_t(total));
    for (int i = 0; i < total; ++i)
        entries_[size_t(i)].ordinal = i;
    failureQueued_ = false;
    endResetModel();
}

bool AttendanceRowsModel::Counting() const { return pages_ && !pages_->Counted(); }

DbResult AttendanceRowsModel::CountMore() { return pages_ ? pages_->CountOn() : DbResult::Ok(); }

QList<qint64> AttendanceRowsModel::OpenKeysFound() const { return pages_ ? pages_->OpenKeys() : QList<qint64>(); }

void AttendanceRowsModel::ReadPageOf(int row) const
{
    const int ordinal = entries_[size_t(row)].ordinal;
    const int first = ordinal - ordinal % kPageRows;
    QList<AttendanceRow> read;
    const DbResult r = pages_ ? pages_->Read(first, kPageRows, read) : DbResult::Ok();
    // The grid rows of the page: the listing's rows keep their order in the
    // grid, with the rows the grid holds itself (-1) in between.
    int begin = row;
    for (int i = row - 1; i >= 0 && (entries_[size_t(i)].ordinal < 0 || entries_[size_t(i)].ordinal >= first); --i)
        begin = i;
    for (int i = begin; i < int(entries_.size()); ++i) {
        Entry& e = entries_[size_t(i)];
        if (e.ordinal < 0 || e.row)
            continue;
        if (e.ordinal >= first + kPageRows)
            break;
        const qsizetype at = e.ordinal - first;
        // A row the read did not give (it failed, or the row went since the
        // listing was made) shows empty rather than being read again at
        // every paint.
        e.row = std::make_unique<AttendanceRow>(at < read.size() ? read.at(at) : AttendanceRow{});
    }
    if (!r && !failureQueued_ && readFailed_) {
        // Told after the paint that asked for the rows, not inside it.
        failureQueued_ = true;
        auto* self = const_cast<AttendanceRowsModel*>(this);
        QMetaObject::invokeMethod(self, [self, error = r.error] {
            if (self->readFailed_)
                self->readFailed_(error);
        }, Qt::QueuedConnection);
    }
}

const AttendanceRow& AttendanceRowsModel::RowAt(int row) const
{
    Entry& e = entries_.at(size_t(row));
    if (!e.row)
        ReadPageOf(row);
    return *e.row;
}

QList<AttendanceRow> AttendanceRowsModel::Rows() const
{
    QList<AttendanceRow> rows;
    rows.reserve(qsizetype(entries_.size()));
    for (int i = 0; i < int(entries_.size()); ++i)
        rows << RowAt(i);
    return rows;
}

int AttendanceRowsModel::RowOfKey(qint64 id) const
{
    for (int i = 0; i < int(entries_.size()); ++i)
        if (entries_[size_t(i)].row && entries_[size_t(i)].row->id == id)
            return i;
    return -1;
}

int AttendanceRowsModel::ReadRowCount() const
{
    int read = 0;
    for (const Entry& e : entries_)
        read += e.row ? 1 : 0;
    return read;
}

void AttendanceRowsModel::Detach(int row)
{
    Entry& e = entries_[size_t(row)];
    if (e.ordinal < 0)
        return;
    if (pages_)
        pages_->Leave(e.ordinal, e.row ? e.row->id : 0);
    for (size_t i = size_t(row) + 1; i < entries_.size(); ++i)
        if (entries_[i].ordinal >= 0)
            --entries_[i].ordinal;
    e.ordinal = -1;
}

void AttendanceRowsModel::Append(const AttendanceRow& row)
{
    if (pages_)
        pages_->SetApart(row.id);
    const int at = int(entries_.size());
    beginInsertRows({}, at, at);
    entries_.push_back(Entry{-1, std::make_unique<AttendanceRow>(row)});
    endInsertRows();
}

void AttendanceRowsModel::Replace(int row, const AttendanceRow& stored)
{
    if (row < 0 || row >= int(entries_.size()))
        return;
    if (!entries_[size_t(row)].row)
        ReadPageOf(row);
    // A changed row may now sort elsewhere; it stays where it is shown.
    Detach(row);
    *entries_[size_t(row)].row = stored;
    emit dataChanged(index(row, 0), index(row, kAttendanceColumnCount - 1));
}

void AttendanceRowsModel::Remove(int row)
{
    if (row < 0 || row >= int(entries_.size()))
        return;
    if (!entries_[size_t(row)].row)
        ReadPageOf(row);
    beginRemoveRows({}, row, row);
    Detach(row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
}

int AttendanceRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

int AttendanceRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kAttendanceColumnCount;
}

QVariant AttendanceRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(entries_.size()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return RowAt(index.row()).Value(static_cast<AttendanceColumn>(index.column()));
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
    if (!editable_ || role != Qt::EditRole || !index.isValid() || index.row() >= int(entries_.size()) ||
        !handler_)
        return false;
    // A message shown by the handler takes the focus from the cell editor,
    // which hands its text over once more; that second hand-over is the
    // same edit and is ignored.
    if (handling_)
        return false;
    const int row = index.row();
    handling_ = true;
    const AttendanceRow shown = RowAt(row);
    const std::optional<AttendanceRow> stored =
        handler_(shown, static_cast<AttendanceColumn>(index.column()), value.toString());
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
