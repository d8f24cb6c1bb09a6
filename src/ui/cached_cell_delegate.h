#pragma once

// Draws the cells of a grid whose cells hold long texts (a month of shifts,
// dozens of lines a day) from a picture of each cell kept between paints.
// Laying out such a text is most of what a repaint costs, and a repaint
// comes with every scroll, hover or focus change while the texts stay the
// same. The picture is the standard delegate's own drawing, so the grid
// looks exactly as before; it is drawn afresh whenever anything that shapes
// the cell (text, font, colours, size, state) differs from when it was kept.
// UI thread only.

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace divez {

class CachedCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Drops every kept picture (the memory, not the look: the next paint
    // draws them again).
    void Forget() { kept_.clear(); }
    int KeptCount() const { return int(kept_.size()); }
    // How many cells with text were drawn through the standard delegate so
    // far (each one's text laid out again).
    int DrawnCount() const { return drawn_; }

private:
    struct Kept {
        QStyleOptionViewItem option;  // as initStyleOption made it, at its own place
        QBrush underneath;
        qreal pixelRatio = 0;
        QPixmap picture;
    };
    mutable QHash<quint64, Kept> kept_;
    mutable int drawn_ = 0;
};

}  // namespace divez
