#pragma once

// The cell drawing of the calendar grids: a day's own colours (today's back
// colour, the chosen day's text) stay as they are on the current cell, which
// wears a thin dotted frame and nothing else. The style's focus, selection
// and hover fills would tint those colours away while the grid has the focus.
// `Base` is the delegate that draws the cell itself.

#include <QAbstractItemView>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace divez {

template <class Base>
class DayMarksDelegate final : public Base {
public:
    using Base::Base;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain(option);
        plain.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_MouseOver);
        Base::paint(painter, plain, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (!view || view->currentIndex() != index)
            return;
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::WindowText), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

}  // namespace divez
