#pragma once

#include "data/shift_row.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <utility>

namespace divez {

// The fourteen columns of シフト表, in their stored order.
enum class ShiftField {
    Id, Date, Duty, EmployeeId, Name, Start, End, Break,
    Worked, Overtime, Early, Night, Special, Commute,
};

// The table's own column name of a field ("出勤時刻").
QString ShiftFieldColumnName(ShiftField field);

// One grid column: the field it shows, its heading (the table's column name
// or a screen's alias, such as シフト名 for 氏名) and its width in twips (0
// hides it). Grids find columns by heading or field, never by position.
struct ShiftColumn {
    ShiftField field;
    QString header;
    int widthTwips = 0;
};

// All fourteen columns under their own names, every one hidden; a screen
// sets the widths and aliases it shows.
QList<ShiftColumn> StoredShiftColumns();

// The widths the schedule screens differ in, in twips; break and worked
// hours are 520 and early, night and special hours 820 on every screen.
struct ShiftGridWidths {
    ShiftField lead = ShiftField::Name;  // the first shown column: the name or the date
    int leadTwips = 0;
    int timesTwips = 0;                  // start and end
    int overtimeTwips = 0;
};

// The stored columns with the schedule grid's shown columns sized; the
// others (key, duty, employee, commute and the unused lead) stay hidden.
QList<ShiftColumn> ScheduleGridColumns(const ShiftGridWidths& widths);

// The rows a shift screen shows, held in memory as last read or stored.
// Edits do not change the rows here: the model hands each one to the
// screen's edit handler, which stores it and puts the stored row back
// (ReplaceRow), or refuses it and the cell keeps its stored value.
// UI thread only.
class ShiftRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using EditHandler = std::function<bool(int row, ShiftField field, const QString& text)>;

    explicit ShiftRowsModel(QList<ShiftColumn> columns, QObject* parent = nullptr);

    const QList<ShiftColumn>& columns() const { return columns_; }
    int ColumnOf(ShiftField field) const;           // -1 when the grid has no such column
    int ColumnOf(const QString& header) const;      // -1 when no column has the heading
    ShiftField FieldAt(int column) const { return columns_.at(column).field; }

    void SetRows(QList<ShiftRow> rows);
    const QList<ShiftRow>& Rows() const { return rows_; }
    const ShiftRow& Row(int row) const { return rows_.at(row); }
    int RowOfId(qint64 id) const;                   // -1 when not shown
    void AppendRow(const ShiftRow& row);
    void ReplaceRow(int row, const ShiftRow& value);
    void RemoveRowAt(int row);

    // Without it (or while not editable) no cell can be edited.
    void SetEditHandler(EditHandler handler) { handler_ = std::move(handler); }
    void SetEditable(bool editable) { editable_ = editable; }
    bool IsEditable() const { return editable_; }

    // A typed text the file would not take (disk full, file moved): the cell
    // keeps showing it, marked, until it is stored (an empty text clears the
    // mark) or the rows are read again, so nothing typed vanishes unseen.
    void KeepUnsaved(int row, ShiftField field, const QString& text);
    bool HasUnsaved(int row, ShiftField field) const;

    // The text a cell shows.
    static QString FieldText(const ShiftRow& row, ShiftField field);
    // Fields the user types into; the hour columns follow from the recompute.
    static bool IsTypedField(ShiftField field);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    QList<ShiftColumn> columns_;
    QList<ShiftRow> rows_;
    EditHandler handler_;
    bool editable_ = true;
    std::map<std::pair<qint64, int>, QString> unsaved_;  // (row id, field) → typed text
};

}  // namespace divez
