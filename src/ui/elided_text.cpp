/*
 * Cuts long captions and item names with an ellipsis when they are drawn and offers the uncut text
 * as a tooltip. For the label, one width test drives both the shortened painting and the tip. The
 * item delegate instead caps the width it asks for and leaves the cutting to the style. The list
 * helpers install that delegate along with the view settings it works with.
 */
#include "ui/elided_text.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace divez {
namespace {

// Characters an elided caption keeps at its narrowest, the ellipsis included.
constexpr int kFewCharacters = 4;

// The text of an item as the style draws it, or nothing for an item without text.
QString ItemText(const QModelIndex& index)
{
    const QVariant data = index.data(Qt::DisplayRole);
    return data.canConvert<QString>() ? data.toString() : QString();
}

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

// With characters 14 pixels wide and no margins or frame, a 300 pixel caption may shrink to 56,
// while a 30 pixel one still asks for 30.
QSize ElidedLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    const int few = fontMetrics().horizontalAdvance(QChar(0x3042)) * kFewCharacters + m.left() + m.right() +
                    2 * margin() + 2 * frameWidth();
    return {qMin(whole.width(), few), whole.height()};
}

bool ElidedLabel::IsCut() const
{
    // Must stay the same rectangle as in paintEvent, or text could be drawn cut without its tip.
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return fontMetrics().horizontalAdvance(text()) > room.width();
}

void ShowWholeTextTip(QWidget* widget, const QHelpEvent* event, const QString& whole)
{
    const QString own = widget->toolTip();
    const QString tip = own.isEmpty() || own == whole ? whole : whole + QLatin1Char('\n') + own;
    QToolTip::showText(event->globalPos(), tip, widget);
}

bool ElidedLabel::event(QEvent* event)
{
    // Returning true keeps QLabel from replacing this tip with its own.
    if (event->type() == QEvent::ToolTip && IsCut()) {
        ShowWholeTextTip(this, static_cast<QHelpEvent*>(event), text());
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    // Eliding yields a single line, so text with line breaks is left to QLabel.
    if (!IsCut() || text().contains(QLatin1Char('\n')))
        return QLabel::paintEvent(event);
    QPainter painter(this);
    // QLabel's painting is skipped on this path, so the frame has to be drawn here.
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    // Cut text starts at the left whatever the alignment: its beginning is what reads.
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    style()->drawItemText(&painter, room, int(Qt::AlignLeft | vertical), palette(), isEnabled(), shown,
                          foregroundRole());
}

QSize ElidedItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        hint.setWidth(qMin(hint.width(), view->viewport()->width()));
    return hint;
}

bool ElidedItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && view && index.isValid()) {
        const QString text = ItemText(index);
        // Asks the base class, since this class's own sizeHint is capped at the viewport and would
        // hide that the text is too wide.
        const QSize whole = QStyledItemDelegate::sizeHint(option, index);
        if (!text.isEmpty() && whole.width() > option.rect.width()) {
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QString ElidedBeforeTail(const QString& line, qsizetype tail, const QFont& font, qreal width)
{
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    // Keeps the count for left() below from going negative, which would return the entire string.
    tail = std::clamp<qsizetype>(tail, 0, line.size());
    const QString end = line.right(tail);
    // A pixel spare: the head and the tail are measured apart, the style
    // measures the line whole.
    const qreal room = width - metrics.horizontalAdvance(end) - 1;
    // For width 100 and a tail of 40, room is 59, so head and tail together take at most 99.
    if (tail == 0 || room < metrics.horizontalAdvance(QChar(0x2026)))
        return metrics.elidedText(line, Qt::ElideRight, width);
    return metrics.elidedText(line.left(line.size() - tail), Qt::ElideRight, room) + end;
}

void ElideLongNames(QListWidget* list)
{
    // The view does not own its delegate; the list as parent deletes it.
    list->setItemDelegate(new ElidedItemDelegate(list));
    list->setTextElideMode(Qt::ElideRight);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void KeepNamesOnOneLine(QListWidget* list)
{
    ElideLongNames(list);
    // Worked out once from the current font, so set the font before calling.
    list->setFixedHeight(list->fontMetrics().height() + 2 * list->frameWidth());
}

}  // namespace divez
