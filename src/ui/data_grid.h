#pragma once

#include <QAbstractItemDelegate>
#include <QTableView>

namespace divez {

// Widens every shown column of `grid` that is narrower than its caption, so
// a heading sized for a narrower font still shows whole. Columns already
// wide enough keep their widths.
void FitColumnsToCaptions(QTableView* grid);

// The grid of the editing screens. It ends cell edits safely when the
// model refuses a value with a message box. Enter ends an edit through a
// queued commit; when the screen moves the focus meanwhile, the editor is
// committed on losing the focus, and the queued commit and close then run
// inside the refusal box's modal loop, deleting the editor under the commit
// that showed the box. This grid closes an editor only once no commit is
// using it, and ignores editors that no longer exist.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

protected slots:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Compares addresses only: a deleted editor is no longer a child.
    bool IsLiveEditor(const QWidget* editor) const;

    bool committing_ = false;
    QWidget* closeAfterCommit_ = nullptr;
    QAbstractItemDelegate::EndEditHint closeHint_ = QAbstractItemDelegate::NoHint;
};

}  // namespace divez
