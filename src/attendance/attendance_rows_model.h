#pragma once

#include "core/attendance/attendance_row.h"
#include "data/result.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace divez {

class AttendancePages;

// The rows a grid of the attendance book shows: either held in memory
// (SetRows, short lists) or read a page at a time from a listing as the
// grid shows them (SetPages, a period of any length). No statement stays
// open while the grid is shown: a page is read whole and let go.
//
// A row the book changes or adds stays where the grid showed it; a paged
// listing is told so, and goes on without it (AttendancePages). An edit of a
// cell is handed to the correction handler, which stores it (and gives back
// the row as stored) or refuses it; a refused edit leaves the cell showing
// the stored value. A page that cannot be read shows empty rows and is
// reported once, after the paint that asked for it, to the read failure
// handler. UI thread only.
class AttendanceRowsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Gives back the row as stored after the edit, or nothing when the edit
    // was refused or discarded.
    using CorrectionHandler =
        std::function<std::optional<AttendanceRow>(const AttendanceRow& row, AttendanceColumn column,
                                                    const QString& typed)>;
    using ReadFailureHandler = std::function<void(const QString& error)>;

    explicit AttendanceRowsModel(QObject* parent = nullptr);
    ~AttendanceRowsModel() override;

    void SetRows(QList<AttendanceRow> rows);
    // Shows an opened listing, reading its rows as they are asked for.
    void SetPages(std::unique_ptr<AttendancePages> pages);
    // Whether a paged listing still has days to count (the grid has every
    // row all the same: a page asked for counts what it needs first).
    bool Counting() const;
    // Counts the paged listing's next run of days; its open rows join
    // OpenKeysFound.
    [[nodiscard]] DbResult CountMore();
    // The keys of the open rows of the days the paged listing has counted.
    QList<qint64> OpenKeysFound() const;
    // Every row, in the grid's order (a paged listing reads what it has not
    // read yet).
    QList<AttendanceRow> Rows() const;
    // The row shown at `row` (its page is read when it has not been yet).
    const AttendanceRow& RowAt(int row) const;
    // The grid row of the row `id`, among the rows read so far; -1 when none.
    int RowOfKey(qint64 id) const;
    // How many rows have been read into the grid.
    int ReadRowCount() const;
    void Append(const AttendanceRow& row);
    void Replace(int row, const AttendanceRow& stored);
    void Remove(int row);
    void Clear() { SetRows({}); }
    // Whether cells may be edited (the screen's editing rights).
    void SetEditable(bool editable) { editable_ = editable; }
    void SetCorrectionHandler(CorrectionHandler handler) { handler_ = std::move(handler); }
    void SetReadFailureHandler(ReadFailureHandler handler) { readFailed_ = std::move(handler); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    // One grid row: the row once read, and its place in the paged listing
    // (-1: a row held by the grid itself, read, changed or added).
    struct Entry {
        int ordinal = -1;
        std::unique_ptr<AttendanceRow> row;
    };

    // Reads the page of the listing that holds the grid row `row`.
    void ReadPageOf(int row) const;
    // The grid row `row` keeps its row where it is: the listing goes on
    // without it.
    void Detach(int row);

    mutable std::vector<Entry> entries_;
    std::unique_ptr<AttendancePages> pages_;
    bool editable_ = false;
    bool handling_ = false;
    mutable bool failureQueued_ = false;
    CorrectionHandler handler_;
    ReadFailureHandler readFailed_;
};

}  // namespace divez
