#pragma once

// The cell drawing of the calendar grids: a day's own colours (today's back
// colour, the chosen day's text) stay as they are on the current cell, which
// wears a thin dotted frame and nothing else. The style's focus, selection
// and hover fills would tint those colours away while the grid has the focus.
// `Base` is the delegate that draws the cell itself. A line drawn cut short
// (a long nickname) shows whole in a tooltip over it; a reservation's line
// is cut before its party, which stays whole.

#include "calendars/cut_line_tip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>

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

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event && view && index.isValid() && event->type() == QEvent::ToolTip) {
            // The lines whole, as the cell holds them.
            QStyleOptionViewItem look(option);
            Base::initStyleOption(&look, index);
            const QString whole = CutLineUnder(look, event->pos());
            if (!whole.isEmpty()) {
                QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
                return true;
            }
        }
        return Base::helpEvent(event, view, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        Base::initStyleOption(option, index);
        option->text = WithPartiesKeptWhole(*option);
    }
};

}  // namespace divez
