#include "calendars/cut_line_tip.h"

#include "ui/cell_text_layout.h"

#include <QPoint>
#include <QStyleOptionViewItem>
#include <QTextLayout>

namespace divez {

QString CutLineUnder(const QStyleOptionViewItem& option, const QPoint& pos)
{
    if (option.textElideMode == Qt::ElideNone || !option.rect.contains(pos) || option.text.isEmpty())
        return {};
    const qreal width = CellTextWidth(option);
    // The lines stand one under the other from the cell's top, as the style
    // lays them out: each its own, never wrapped.
    QString text = option.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const qreal below = pos.y() - option.rect.top();
    QTextLayout layout(text, option.font);
    layout.setTextOption(CellLineOption(option));
    layout.beginLayout();
    qreal y = 0;
    QString found;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        const qreal height = line.height();
        if (below >= y && below < y + height) {
            if (line.naturalTextWidth() > width)
                found = text.mid(line.textStart(), line.textLength());
            break;
        }
        y += height;
        if (y > below)
            break;
    }
    layout.endLayout();
    while (found.endsWith(QChar::LineSeparator))
        found.chop(1);
    return found.trimmed().isEmpty() ? QString() : found;
}

}  // namespace divez
