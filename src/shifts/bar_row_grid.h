#pragma once

#include "ui/data_grid.h"

namespace divez {

// The grid of the shift screens whose bars stand beside its rows: bar i
// shows the row at visible grid position i, so the grid's top row is always
// a whole row. (Scrolled to its end, a plain table view puts its last row
// flush with the foot and cuts the top row when the rows do not fill the
// height exactly, which would leave every bar a part of a row off its row.)
// At the end the last row is shown whole with room to spare below it.
class BarRowGrid : public DataGrid {
    Q_OBJECT
public:
    explicit BarRowGrid(QWidget* parent = nullptr);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void KeepTopRowWhole();
};

}  // namespace divez
