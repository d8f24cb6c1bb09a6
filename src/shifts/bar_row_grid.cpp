/*
 * Lets the base grid scroll or lay itself out first, then moves the rows so that the top one
 * starts exactly at the viewport's upper edge.
 */
#include "shifts/bar_row_grid.h"

#include <QHeaderView>
#include <QScrollBar>

namespace divez {

BarRowGrid::BarRowGrid(QWidget* parent) : DataGrid(parent) {}

void BarRowGrid::scrollContentsBy(int dx, int dy)
{
    DataGrid::scrollContentsBy(dx, dy);
    KeepTopRowWhole();
}

void BarRowGrid::updateGeometries()
{
    DataGrid::updateGeometries();
    KeepTopRowWhole();
}

void BarRowGrid::KeepTopRowWhole()
{
    if (verticalScrollMode() != ScrollPerItem)
        return;
    QHeaderView* rows = verticalHeader();
    // An empty grid has no such row and gives -1.
    const int top = rows->logicalIndex(verticalScrollBar()->value());
    if (top < 0)
        return;
    const int wanted = rows->sectionPosition(top);
    // Offset 110 with the top row at 120 gives -10: the cells move up 10 pixels.
    const int shift = rows->offset() - wanted;
    if (shift == 0)
        return;
    rows->setOffset(wanted);
    // The cells and any open cell editor move with the rows.
    viewport()->scroll(0, shift);
}

}  // namespace divez
