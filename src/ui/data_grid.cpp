#include "ui/data_grid.h"

#include <utility>

namespace divez {

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {}

bool DataGrid::IsLiveEditor(const QWidget* editor) const
{
    if (!editor)
        return false;
    for (const QObject* child : viewport()->children()) {
        if (child == editor)
            return true;
    }
    return false;
}

void DataGrid::commitData(QWidget* editor)
{
    // A second commit asked for while the first shows its message would
    // show the same refusal again.
    if (committing_ || !IsLiveEditor(editor))
        return;
    committing_ = true;
    QTableView::commitData(editor);
    committing_ = false;
    if (QWidget* pending = std::exchange(closeAfterCommit_, nullptr); IsLiveEditor(pending))
        QTableView::closeEditor(pending, closeHint_);
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!IsLiveEditor(editor))
        return;
    if (committing_) {
        // The commit below still uses the editor; close it when it is done.
        closeAfterCommit_ = editor;
        closeHint_ = hint;
        return;
    }
    QTableView::closeEditor(editor, hint);
}

}  // namespace divez
