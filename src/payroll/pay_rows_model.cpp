/*
 * Presents stored pay rows as a flat Qt table whose columns are chosen by name. SetRows takes in
 * the rows, and views then pull each cell through data, which has PayRowValue look it up by its
 * column name. AdjustmentFieldOf decides which columns accept edits, for flags and setData alike.
 * An edit leaves the held rows as they are: setData only announces it through edited, and the
 * table shows the new value after the next SetRows.
 */
#include "payroll/pay_rows_model.h"

#include "data/stored_date.h"

namespace divez {

QVariant PayRowValue(const PayHistoryRow& r, const QString& c)
{
    // Built once, on the first call, because views ask for cells very often. 調整 is the caption of
    // the adjustment and 調整額 its amount, so the two keys must not be swapped.
    static const QHash<QString, std::function<QVariant(const PayHistoryRow&)>> getters = {
        {QStringLiteral("ID"), [](const PayHistoryRow& r) -> QVariant { return r.id; }},
        {QStringLiteral("氏名ID"), [](const PayHistoryRow& r) -> QVariant { return r.employeeId; }},
        {QStringLiteral("氏名"), [](const PayHistoryRow& r) -> QVariant { return r.name; }},
        {QStringLiteral("期間1"), [](const PayHistoryRow& r) -> QVariant { return ToShownDate(r.from); }},
        {QStringLiteral("期間2"), [](const PayHistoryRow& r) -> QVariant { return ToShownDate(r.to); }},
        {QStringLiteral("勤務日数"), [](const PayHistoryRow& r) -> QVariant { return r.daysWorked; }},
        {QStringLiteral("勤務時間"), [](const PayHistoryRow& r) -> QVariant { return r.workHours; }},
        {QStringLiteral("残業時間"), [](const PayHistoryRow& r) -> QVariant { return r.overtimeHours; }},
        {QStringLiteral("早朝時間"), [](const PayHistoryRow& r) -> QVariant { return r.earlyHours; }},
        {QStringLiteral("深夜時間"), [](const PayHistoryRow& r) -> QVariant { return r.nightHours; }},
        {QStringLiteral("時給"), [](const PayHistoryRow& r) -> QVariant { return r.hourlyRate; }},
        {QStringLiteral("残業時給"), [](const PayHistoryRow& r) -> QVariant { return r.overtimeRate; }},
        {QStringLiteral("早朝時給"), [](const PayHistoryRow& r) -> QVariant { return r.earlyRate; }},
        {QStringLiteral("深夜時給"), [](const PayHistoryRow& r) -> QVariant { return r.nightRate; }},
        {QStringLiteral("基本給"), [](const PayHistoryRow& r) -> QVariant { return r.basePay; }},
        {QStringLiteral("残業手当"), [](const PayHistoryRow& r) -> QVariant { return r.overtimePay; }},
        {QStringLiteral("早朝手当"), [](const PayHistoryRow& r) -> QVariant { return r.earlyPay; }},
        {QStringLiteral("深夜手当"), [](const PayHistoryRow& r) -> QVariant { return r.nightPay; }},
        {QStringLiteral("特別手当"), [](const PayHistoryRow& r) -> QVariant { return r.specialAllowance; }},
        {QStringLiteral("通勤手当"), [](const PayHistoryRow& r) -> QVariant { return r.commuting; }},
        {QStringLiteral("厚生年金"), [](const PayHistoryRow& r) -> QVariant { return r.pension; }},
        {QStringLiteral("社会保険等"), [](const PayHistoryRow& r) -> QVariant { return r.socialInsurance; }},
        {QStringLiteral("所得税"), [](const PayHistoryRow& r) -> QVariant { return r.incomeTax; }},
        {QStringLiteral("調整"), [](const PayHistoryRow& r) -> QVariant { return r.adjustmentLabel; }},
        {QStringLiteral("住民税"), [](const PayHistoryRow& r) -> QVariant { return r.residentTax; }},
        {QStringLiteral("従業員販売"), [](const PayHistoryRow& r) -> QVariant { return r.staffPurchases; }},
        {QStringLiteral("調整額"), [](const PayHistoryRow& r) -> QVariant { return r.adjustment; }},
        {QStringLiteral("支給額"), [](const PayHistoryRow& r) -> QVariant { return r.net; }},
    };
    const auto it = getters.constFind(c);
    // A name without a getter gives an invalid QVariant, which a view shows as an empty cell. 時給,
    // for example, finds the getter for hourlyRate.
    return it == getters.constEnd() ? QVariant() : (*it)(r);
}

std::optional<PayAdjustmentField> AdjustmentFieldOf(const QString& column)
{
    // The names come from PayAdjustmentColumn, so the link between field and column is kept in one
    // place. A further adjustment field becomes editable in the table only when it is added to
    // this list too.
    for (const PayAdjustmentField f :
         {PayAdjustmentField::SpecialAllowance, PayAdjustmentField::Commuting, PayAdjustmentField::StaffPurchases,
          PayAdjustmentField::AdjustmentLabel, PayAdjustmentField::Adjustment}) {
        if (PayAdjustmentColumn(f) == column)
            return f;
    }
    return std::nullopt;
}

PayRowsModel::PayRowsModel(QStringList columns, bool editable, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), editable_(editable)
{
}

void PayRowsModel::SetRows(const QList<PayHistoryRow>& rows)
{
    // The rows must change between the begin and end calls: views drop their indexes, current cell
    // and selection there, and would otherwise keep pointing at old rows.
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int PayRowsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(rows_.size());
}

int PayRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant PayRowsModel::data(const QModelIndex& index, int role) const
{
    // A row past the end yields nothing: with three rows held, row 3 is already outside.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const QString& column = columns_.at(index.column());
    // Display and edit roles share one value, so an editor opens on what the cell shows.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return PayRowValue(rows_.at(index.row()), column);
    if (role == Qt::TextAlignmentRole) {
        // Text reads from the left and figures line up on the right. The prefix 期間 covers both 期間1
        // and 期間2.
        if (column == QStringLiteral("氏名") || column == QStringLiteral("調整") || column.startsWith(QStringLiteral("期間")))
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant PayRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
        return columns_.at(section);
    // Row headers end up here, and Qt's default numbers them from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PayRowsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid() && AdjustmentFieldOf(columns_.at(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool PayRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !editable_)
        return false;
    const std::optional<PayAdjustmentField> field = AdjustmentFieldOf(columns_.at(index.column()));
    if (!field)
        return false;
    // Leaving an editor without a change must not trigger a store and reload. The texts are
    // compared because the editor's value may have another type: a stored 1200 and a typed "1200"
    // count as equal.
    if (value.toString() == PayRowValue(rows_.at(index.row()), columns_.at(index.column())).toString())
        return false;
    // The row is named by its stored id, not by its position, which may differ after a reload.
    // rows_ stays untouched, so true means the edit was handed on, not that it was stored.
    emit edited(rows_.at(index.row()).id, *field, value);
    return true;
}

}  // namespace divez
