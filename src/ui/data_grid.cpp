#include "ui/data_grid.h"

#include "ui/typing_guards.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>

#include <utility>

namespace divez {

void FitColumnsToCaptions(QTableView* grid)
{
    QHeaderView* header = grid ? grid->horizontalHeader() : nullptr;
    if (!header || !grid->model())
        return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString caption = grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const int needed = header->fontMetrics().horizontalAdvance(caption) + 2 * margin;
        if (header->sectionSize(c) < needed)
            grid->setColumnWidth(c, needed);
    }
}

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
    // A composition still open in the editor is what the user typed there:
    // it goes into the editor before the cell reads it, never after (the
    // editor stands empty under a composition that replaced its text).
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        EndComposition(line);
    else if (editor)
        EndCompositionsWithin(editor);
    if (!IsLiveEditor(editor)) {
        committing_ = false;
        return;
    }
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
