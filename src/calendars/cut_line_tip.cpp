#include "calendars/cut_line_tip.h"

#include <QApplication>
#include <QPoint>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

namespace divez {

QString CutLineUnder(const QStyleOptionViewItem& option, const QPoint& pos)
{
    if (option.textElideMode == Qt::ElideNone || !option.rect.contains(pos) || option.text.isEmpty())
        return {};
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const qreal width = qMax(0, option.rect.width() - 2 * margin);
    // The lines stand one under the other from the cell's top, as the style
    // lays them out: each its own, never wrapped.
    QString text = option.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const qreal below = pos.y() - option.rect.top();
    QTextOption layoutOption;
    layoutOption.setWrapMode(QTextOption::ManualWrap);
    layoutOption.setTextDirection(option.direction);
    QTextLayout layout(text, option.font);
    layout.setTextOption(layoutOption);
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
