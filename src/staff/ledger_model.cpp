/*
 * Holds the ledger's rows twice, as edited and as last read or stored, and answers Qt's views from
 * the edited copy. A grid edit enters through setData, which hands the text to SetText; that
 * converts it by the kind of its column and passes the value to SetValue, which writes it and
 * signals the views. The two lists run in parallel by index, so whatever adds or removes a row
 * does so in both. Nothing here writes to a database: after saving a row the caller calls
 * MarkStored, or the row goes on counting as changed.
 */
#include "staff/ledger_model.h"

#include "staff/employee_record.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

bool IsDateColumn(const QString& column)
{
    return column == u"生年月日"_s || column == u"入社年月日"_s || column == u"退社年月日"_s;
}

}  // namespace

LedgerModel::LedgerModel(QObject* parent) : QAbstractTableModel(parent) {}

void LedgerModel::Reset(QList<QVariantList> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    stored_ = rows_;
    endResetModel();
}

void LedgerModel::AppendRow(const QVariantList& row)
{
    const int at = static_cast<int>(rows_.size());
    beginInsertRows({}, at, at);
    rows_ << row;
    stored_ << row;
    endInsertRows();
}

void LedgerModel::RemoveRowAt(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    stored_.removeAt(row);
    endRemoveRows();
}

int LedgerModel::RowOfKey(int key) const
{
    // Column 0 holds the key. The scan is linear and returns the first match.
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_[r][0].toInt() == key)
            return r;
    return -1;
}

QVariant LedgerModel::Value(int row, int column) const
{
    if (row < 0 || row >= rows_.size() || column < 0 || column >= rows_[row].size())
        return {};
    return rows_[row][column];
}

QString LedgerModel::Text(int row, int column) const
{
    const QVariant v = Value(row, column);
    return v.isNull() ? QString() : v.toString();
}

bool LedgerModel::SetText(int row, int column, const QString& text)
{
    if (row < 0 || row >= rows_.size() || column < 0 || column >= EmployeeColumns().size())
        return false;
    const QString& name = EmployeeColumns()[column];
    QVariant value;
    switch (KindOfEmployeeColumn(name)) {
    case EmployeeColumnKind::Key:
        return false;
    case EmployeeColumnKind::Whole: {
        // A blank box means 0 in a number column, so it is never refused here.
        if (text.trimmed().isEmpty()) {
            value = 0;
            break;
        }
        if (name == u"雇用保険料率"_s) {
            const std::optional<QVariant> rate = EmploymentInsuranceRateValue(text);
            if (!rate)
                return false;
            value = *rate;
            break;
        }
        const std::optional<qint64> n = ParseWholeNumber(text);
        // Checked as 64 bits before the cast: 2147483648 is refused instead of wrapping to a
        // negative int.
        if (!n || *n < INT_MIN || *n > INT_MAX)
            return false;
        value = static_cast<int>(*n);
        break;
    }
    case EmployeeColumnKind::YesNo: {
        const std::optional<qint64> n = ParseWholeNumber(text);
        if (!n || (*n != 0 && *n != kRetired))
            return false;
        value = static_cast<int>(*n);
        break;
    }
    case EmployeeColumnKind::Text:
        // An emptied date skips the normaliser and is stored as empty text; any other text must
        // normalise or the cell keeps its old value.
        if (IsDateColumn(name) && !text.isEmpty()) {
            const std::optional<QString> date = NormalizeLedgerDate(text);
            if (!date)
                return false;
            value = *date;
        } else {
            value = text;
        }
        break;
    }
    SetValue(row, column, value);
    return true;
}

void LedgerModel::SetValue(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= rows_.size() || column < 0 || column >= rows_[row].size())
        return;
    // A null variant can compare equal to the empty value of its type, so the null state is
    // compared too. An unchanged value sends no dataChanged.
    if (rows_[row][column] == value && rows_[row][column].isNull() == value.isNull())
        return;
    rows_[row][column] = value;
    emit dataChanged(index(row, column), index(row, column));
}

QString LedgerModel::StoredText(int row, int column) const
{
    if (row < 0 || row >= stored_.size() || column < 0 || column >= stored_[row].size())
        return {};
    const QVariant& v = stored_[row][column];
    return v.isNull() ? QString() : v.toString();
}

bool LedgerModel::IsChanged(int row) const
{
    // Compared by value, not by a flag: a cell changed from 5 to 6 and back to 5 leaves its row
    // unchanged.
    return row >= 0 && row < rows_.size() && rows_[row] != stored_[row];
}

void LedgerModel::MarkStored(int row)
{
    if (row >= 0 && row < rows_.size())
        stored_[row] = rows_[row];
}

void LedgerModel::RevertRow(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    rows_[row] = stored_[row];
    // The signal spans the whole row, since several columns may have gone back at once.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int LedgerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LedgerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(EmployeeColumns().size());
}

QVariant LedgerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return Text(index.row(), index.column());
    return {};
}

QVariant LedgerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < EmployeeColumns().size())
        return EmployeeColumns()[section];
    return {};
}

Qt::ItemFlags LedgerModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The key column stays read-only. editable_ governs editing through the views only; direct
    // calls to SetText and SetValue do not look at it.
    if (editable_ && index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool LedgerModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !editable_)
        return false;
    // SetText has already sent dataChanged when cellEdited goes out, so a listener reads the new
    // value from the model.
    if (!SetText(index.row(), index.column(), value.toString())) {
        emit cellRefused(index.row(), index.column());
        return false;
    }
    emit cellEdited(index.row(), index.column());
    return true;
}

}  // namespace divez
