/*
 * Stateless helpers that turn a cell's style option into text width and line options, and supply a
 * fixed grid font.
 */
#include "ui/cell_text_layout.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>

namespace divez {

qreal CellTextWidth(const QStyleOptionViewItem& option)
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    // With a margin of 3, a 100-pixel cell leaves 94; a 4-pixel one gives 0, never a negative
    // width.
    return qMax(0, option.rect.width() - 2 * margin);
}

QFont ShiftCellFont()
{
    QFont font(QStringLiteral("MS UI Gothic"));
    font.setFamilies({QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic")});
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    return font;
}

QTextOption CellLineOption(const QStyleOptionViewItem& option)
{
    QTextOption lines;
    lines.setWrapMode(QTextOption::ManualWrap);
    lines.setTextDirection(option.direction);
    return lines;
}

}  // namespace divez
