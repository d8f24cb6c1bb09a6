/*
 * Keeps a shift grid's rows in memory and turns them into cell texts, headings and edit flags for
 * the views. The column list given at construction ties each position to a field, and cell access
 * goes from position to field to text. An edit does not touch the rows: setData hands it to the
 * screen's handler, and the rows change only when the screen calls one of the row methods, which
 * notify the views. Texts that could not be stored lie over the rows, keyed by row id and field,
 * and data looks there first.
 */
#include "shifts/shift_rows_model.h"

#include "data/stored_date.h"

#include <QColor>

namespace divez {

using namespace Qt::Literals::StringLiterals;

QString ShiftFieldColumnName(ShiftField field)
{
    switch (field) {
    case ShiftField::Id: return u"ID"_s;
    case ShiftField::Date: return u"日付"_s;
    case ShiftField::Duty: return u"担当ID"_s;
    case ShiftField::EmployeeId: return u"氏名ID"_s;
    case ShiftField::Name: return u"氏名"_s;
    case ShiftField::Start: return u"出勤時刻"_s;
    case ShiftField::End: return u"退勤時刻"_s;
    case ShiftField::Break: return u"休憩時間"_s;
    case ShiftField::Worked: return u"勤務時間"_s;
    case ShiftField::Overtime: return u"残業時間"_s;
    case ShiftField::Early: return u"早朝時間"_s;
    case ShiftField::Night: return u"深夜時間"_s;
    case ShiftField::Special: return u"特別手当"_s;
    case ShiftField::Commute: return u"通勤"_s;
    }
    // The switch has no default, so a compiler can warn when a new field lacks its name. Only a
    // value outside the enumeration gets here.
    return {};
}

QList<ShiftColumn> StoredShiftColumns()
{
    QList<ShiftColumn> columns;
    // Counts through the enumeration by number, which needs Id to be 0, no gaps, and Commute to
    // stay last. A field added after Commute would be left out of every grid built from this list.
    for (int f = 0; f <= static_cast<int>(ShiftField::Commute); ++f) {
        const auto field = static_cast<ShiftField>(f);
        columns.append({field, ShiftFieldColumnName(field), 0});
    }
    return columns;
}

// Starts from columns of width 0, so whatever the switch does not size stays hidden. Start and End
// each get the full timesTwips; 700 makes both 700 wide.
QList<ShiftColumn> ScheduleGridColumns(const ShiftGridWidths& widths)
{
    QList<ShiftColumn> cols = StoredShiftColumns();
    for (ShiftColumn& c : cols) {
        switch (c.field) {
        case ShiftField::Start:
        case ShiftField::End: c.widthTwips = widths.timesTwips; break;
        case ShiftField::Break:
        case ShiftField::Worked: c.widthTwips = 520; break;
        case ShiftField::Overtime: c.widthTwips = widths.overtimeTwips; break;
        case ShiftField::Early:
        case ShiftField::Night:
        case ShiftField::Special: c.widthTwips = 820; break;
        default:
            // Only fields without a case of their own can be the lead. With lead Date and
            // leadTwips 1200, Date becomes 1200 wide and Name stays at 0.
            if (c.field == widths.lead)
                c.widthTwips = widths.leadTwips;
            break;
        }
    }
    return cols;
}

ShiftRowsModel::ShiftRowsModel(QList<ShiftColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

int ShiftRowsModel::ColumnOf(ShiftField field) const
{
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].field == field)
            return c;
    return -1;
}

// Compares the heading as shown, so a column given an alias is no longer found under the table's
// own name.
int ShiftRowsModel::ColumnOf(const QString& header) const
{
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].header == header)
            return c;
    return -1;
}

void ShiftRowsModel::SetRows(QList<ShiftRow> rows)
{
    // A model reset makes the views drop their selection and current cell, so a screen that wants
    // a row selected must select it again afterwards.
    beginResetModel();
    rows_ = std::move(rows);
    unsaved_.clear();
    endResetModel();
}

void ShiftRowsModel::KeepUnsaved(int row, ShiftField field, const QString& text)
{
    const int column = ColumnOf(field);
    if (row < 0 || row >= rows_.size() || column < 0)
        return;
    // Keyed by the row's id and not its position, so a mark stays with its shift when rows above
    // it are removed.
    const std::pair<qint64, int> key{rows_[row].id, int(field)};
    // Only a null string clears the mark. An empty string that is not null is kept as typed text,
    // so a cell the user emptied can be marked too.
    if (text.isNull())
        unsaved_.erase(key);
    else
        unsaved_[key] = text;
    // Sent without a list of roles, which tells the views that all of them changed: the colour and
    // the tooltip must follow the text.
    emit dataChanged(index(row, column), index(row, column));
}

bool ShiftRowsModel::HasUnsaved(int row, ShiftField field) const
{
    return row >= 0 && row < rows_.size() && unsaved_.count({rows_[row].id, int(field)}) > 0;
}

int ShiftRowsModel::RowOfId(qint64 id) const
{
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_[r].id == id)
            return r;
    return -1;
}

void ShiftRowsModel::AppendRow(const ShiftRow& row)
{
    // The range names the positions the new rows will have, here first and last alike: with three
    // rows present it is 3 to 3. Views need the announcement before the list changes.
    beginInsertRows({}, rows_.size(), rows_.size());
    rows_.append(row);
    endInsertRows();
}

// Leaves the unsaved texts alone. A marked cell goes on showing its typed text over the new value
// until KeepUnsaved clears it or SetRows runs.
void ShiftRowsModel::ReplaceRow(int row, const ShiftRow& value)
{
    if (row < 0 || row >= rows_.size())
        return;
    rows_[row] = value;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void ShiftRowsModel::RemoveRowAt(int row)
{
    // Checked before the removal is announced, since the views would otherwise adjust to a change
    // that never happens.
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

QString ShiftRowsModel::FieldText(const ShiftRow& row, ShiftField field)
{
    // Ten significant digits in the general format drop trailing zeros and binary rounding noise:
    // 8.0 shows as 8, 7.50 as 7.5, and 0.1 + 0.2 as 0.3.
    auto number = [](double v) { return QString::number(v, 'g', 10); };
    switch (field) {
    case ShiftField::Id: return QString::number(row.id);
    case ShiftField::Date: return ToShownDate(row.date);
    // A shift without a duty shows a blank cell, which keeps it apart from one with duty 0.
    case ShiftField::Duty: return row.dutyId ? QString::number(*row.dutyId) : QString();
    case ShiftField::EmployeeId: return QString::number(row.employeeId);
    case ShiftField::Name: return row.name.value_or(QString());
    case ShiftField::Start: return row.start;
    case ShiftField::End: return row.end;
    case ShiftField::Break: return QString::number(row.breakMinutes);
    case ShiftField::Worked: return number(row.workedHours);
    case ShiftField::Overtime: return number(row.overtimeHours);
    case ShiftField::Early: return number(row.earlyHours);
    case ShiftField::Night: return number(row.nightHours);
    case ShiftField::Special: return QString::number(row.specialAllowance);
    case ShiftField::Commute: return QString::number(row.commute);
    }
    return {};
}

bool ShiftRowsModel::IsTypedField(ShiftField field)
{
    return field == ShiftField::Name || field == ShiftField::Start || field == ShiftField::End
           || field == ShiftField::Break;
}

int ShiftRowsModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a table have no children, so a valid parent must give 0; columnCount follows the
    // same rule.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ShiftRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ShiftRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const ShiftField field = columns_[index.column()].field;
    const auto unsaved = unsaved_.find({rows_[index.row()].id, int(field)});
    if (unsaved != unsaved_.end()) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return unsaved->second;
        case Qt::ForegroundRole: return QColor(Qt::red);
        case Qt::ToolTipRole: return QStringLiteral("保存されていません");
        // Roles the mark does not change, such as the alignment, go on to the normal answers
        // below.
        default: break;
        }
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return FieldText(rows_[index.row()], field);
    case Qt::TextAlignmentRole:
        if (field == ShiftField::Name)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant ShiftRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? columns_[section].header : QVariant();
    return QVariant();
}

Qt::ItemFlags ShiftRowsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // An empty handler also makes the cell read-only, and setData relies on this: it calls the
    // handler only after this flag is present.
    if (index.isValid() && editable_ && handler_ && IsTypedField(columns_[index.column()].field))
        f |= Qt::ItemIsEditable;
    return f;
}

// Checks the flags itself because code can call it without going through a view. It emits no
// change signal; the cell is redrawn by the ReplaceRow or KeepUnsaved call that follows from the
// edit. The result is the handler's own answer.
bool ShiftRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return handler_(index.row(), columns_[index.column()].field, value.toString());
}

}  // namespace divez
