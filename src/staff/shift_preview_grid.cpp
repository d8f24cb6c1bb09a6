/*
 * Lays out and fills the grid in which shift rows are previewed. ShowShiftPreview runs a bound
 * query into the model and then applies the layout, which matches columns by heading, not
 * position. The grid must already be showing that same model, because the layout reads the
 * headings through the grid.
 */
#include "staff/shift_preview_grid.h"

#include "staff/bulk_shift_changes.h"

#include "ui/data_grid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace divez {

const QList<PreviewColumn>& ShiftPreviewColumns()
{
    static const QList<PreviewColumn> columns{
        {u"ID"_s, 0},          {u"日付"_s, 1420},    {u"担当ID"_s, 520},   {u"氏名ID"_s, 0},
        {u"氏名"_s, 1500},     {u"出勤時刻"_s, 820}, {u"退勤時刻"_s, 820}, {u"休憩時間"_s, 820},
        {u"勤務時間"_s, 820},  {u"残業時間"_s, 0},   {u"早朝時間"_s, 0},   {u"深夜時間"_s, 0},
        {u"特別手当"_s, 0},    {u"通勤"_s, 0},
    };
    return columns;
}

int TwipsToPixels(double twips)
{
    // Rounded to the nearest pixel: 820 twips are 54.67 and give 55, and the row height of
    // 345.2599 gives 23.
    return static_cast<int>(std::lround(twips / 15.0));
}

void ApplyShiftPreviewLayout(QTableView* grid)
{
    grid->setFrameShape(QFrame::Box);
    grid->setFrameShadow(QFrame::Plain);
    grid->verticalHeader()->setDefaultSectionSize(TwipsToPixels(kPreviewRowHeightTwips));
    const QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    const QList<PreviewColumn>& columns = ShiftPreviewColumns();
    // Bind by name: find each column in the model's headings.
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString heading = model->headerData(c, Qt::Horizontal).toString();
        int width = 0;
        for (const PreviewColumn& col : columns) {
            if (col.name == heading) {
                width = col.widthTwips;
                break;
            }
        }
        // A heading missing from the list keeps width 0 and is hidden as well.
        grid->setColumnHidden(c, width == 0);
        if (width > 0)
            grid->setColumnWidth(c, TwipsToPixels(width));
    }
    FitColumnsToCaptions(grid);
}

bool ShowShiftPreview(const QSqlDatabase& db, const BoundQuery& query, QSqlQueryModel* model, QTableView* grid)
{
    QSqlQuery q(db);
    bool ok = q.prepare(query.sql);
    if (ok) {
        for (const QVariant& v : query.values)
            q.addBindValue(v);
        ok = q.exec();
    }
    model->setQuery(std::move(q));
    // QSqlQueryModel may fetch rows in batches; without this loop rowCount() could report only the
    // first batch.
    while (model->canFetchMore())
        model->fetchMore();
    ApplyShiftPreviewLayout(grid);
    return ok;
}

}  // namespace divez
