#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;
class QSqlQueryModel;
class QTableView;

namespace divez {

// The read-only grid of shift rows that the bulk dialogs preview their
// selection in: all fourteen columns of シフト表, the key, the employee key
// and the pay columns hidden.

struct PreviewColumn {
    QString name;
    int widthTwips = 0;  // 0: hidden
};

// The columns in their order, with their widths in twips.
const QList<PreviewColumn>& ShiftPreviewColumns();

// Row height of the preview grids in twips.
inline constexpr double kPreviewRowHeightTwips = 345.2599;

// Twips to device-independent pixels at 15 twips per pixel.
int TwipsToPixels(double twips);

// Applies the widths, the hidden columns, the row height and the fixed
// single border to a grid whose model carries the preview columns.
void ApplyShiftPreviewLayout(QTableView* grid);

struct BoundQuery;
// Runs a preview query into `model`, reads every row, and lays `grid` out.
// False when the query could not be prepared or run (no rows are shown).
bool ShowShiftPreview(const QSqlDatabase& db, const BoundQuery& query, QSqlQueryModel* model, QTableView* grid);

}  // namespace divez
