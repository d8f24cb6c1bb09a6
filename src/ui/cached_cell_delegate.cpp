#include "ui/cached_cell_delegate.h"

#include <QAbstractItemView>
#include <QPainter>

namespace divez {
namespace {

// Everything in a view item's options that shapes its drawing, compared
// field by field (the palette by value: the delegate sets its text colour
// into a fresh copy every time).
bool SameLook(const QStyleOptionViewItem& a, const QStyleOptionViewItem& b)
{
    return a.rect.size() == b.rect.size() && a.text == b.text && a.state == b.state &&
           a.features == b.features && a.font == b.font && a.palette == b.palette &&
           a.backgroundBrush == b.backgroundBrush && a.displayAlignment == b.displayAlignment &&
           a.decorationAlignment == b.decorationAlignment && a.decorationPosition == b.decorationPosition &&
           a.decorationSize == b.decorationSize && a.textElideMode == b.textElideMode &&
           a.checkState == b.checkState && a.viewItemPosition == b.viewItemPosition &&
           a.direction == b.direction && a.showDecorationSelected == b.showDecorationSelected &&
           a.widget == b.widget && a.locale == b.locale;
}

// What the view has painted under its cells: the viewport's own background.
QBrush Underneath(const QStyleOptionViewItem& option)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (!view)
        return {};
    const QWidget* port = view->viewport();
    if (!port->autoFillBackground())
        return {};
    return port->palette().brush(port->backgroundRole());
}

}  // namespace

void CachedCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem look = option;
    initStyleOption(&look, index);
    const QBrush underneath = Underneath(look);
    // Kept pictures only stand in for plain, opaque cells with text drawn
    // unscaled on screen; anything else (an empty cell, icons, a selected or
    // hovered cell, whose shaded panel depends on where it lands, a
    // see-through view, printing, a scaled painter) is drawn directly.
    const int device = painter->device() ? painter->device()->devType() : 0;
    const bool keepable = !look.rect.isEmpty() && !look.text.isEmpty() && look.icon.isNull() &&
                          !(look.state & (QStyle::State_Selected | QStyle::State_MouseOver)) &&
                          underneath.style() == Qt::SolidPattern &&
                          underneath.isOpaque() && painter->transform().type() <= QTransform::TxTranslate &&
                          (device == QInternal::Widget || device == QInternal::Pixmap || device == QInternal::Image);
    if (!keepable) {
        if (!look.text.isEmpty())
            ++drawn_;
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    const quint64 key = (quint64(quint32(index.row())) << 32) | quint32(index.column());
    Kept& kept = kept_[key];
    if (kept.picture.isNull() || kept.pixelRatio != ratio || kept.underneath != underneath ||
        !SameLook(kept.option, look)) {
        ++drawn_;
        QPixmap picture(look.rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(underneath.color());
        {
            QPainter p(&picture);
            p.setRenderHints(painter->renderHints());
            p.translate(-look.rect.topLeft());
            QStyledItemDelegate::paint(&p, option, index);
        }
        kept.option = look;
        kept.underneath = underneath;
        kept.pixelRatio = ratio;
        kept.picture = picture;
    }
    painter->drawPixmap(look.rect.topLeft(), kept.picture);
}

}  // namespace divez
