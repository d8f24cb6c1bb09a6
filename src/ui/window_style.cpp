#include "ui/window_style.h"

#include <QApplication>
#include <QGroupBox>
#include <QIconEngine>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>

namespace divez {
namespace {

// The gap above a group box's frame: the platform style leaves room for the
// title (or the check box) and a few pixels more.
constexpr int kFrameTopGap = 4;

// Opaque colours only: an opaque fill of a rectangle is one block copy,
// while a blended one goes through the span painter that Qt may split over
// threads.
QColor FrameLine(const QPalette& palette) { return palette.window().color().darker(111); }
QColor FrameInside(const QPalette& palette) { return palette.window().color().darker(101); }

// A standard icon read from the style only when it is first shown. Every
// menu bar and tool bar makes an overflow button with such an icon, which the
// style reads from several picture files; the main window's never overflow
// at its usual size.
class LaterIcon final : public QIconEngine {
public:
    LaterIcon(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("divez-later"); }
    QIconEngine* clone() const override { return new LaterIcon(style_, which_); }

private:
    const QIcon& Icon()
    {
        if (icon_.isNull() && style_)
            icon_ = style_->standardIcon(which_);
        return icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    QIcon icon_;
};

class WindowStyle final : public QProxyStyle {
public:
    explicit WindowStyle(QStyle* base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new LaterIcon(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element == PE_FrameGroupBox && frame && !(frame->features & QStyleOptionFrame::Flat) && OverFusion()) {
            DrawGroupBoxFrame(*option, *painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // A vertical scroll bar is drawn by the platform style as it is, a
        // band of rows at a time (see PaintInBands). Its groove is opaque and
        // covers the bar, so a band drawn apart is the same as drawn in place.
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control == CC_ScrollBar && bar && bar->orientation == Qt::Vertical
            && (bar->subControls & SC_ScrollBarGroove) && OverFusion() && painter->transform().isIdentity()) {
            PaintInBands(*painter, option->rect, [&](QPainter& band) {
                QProxyStyle::drawComplexControl(control, option, &band, widget);
            });
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // Only a main window's tool bar has the band; others draw nothing.
        if (element == CE_ToolBar && widget && qobject_cast<const QMainWindow*>(widget->parentWidget())
            && OverFusion()) {
            DrawToolBarBand(*option, *painter);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    // The frames copy the places and colours of the style Qt uses where the
    // desktop names none; under a desktop's own style they are left to it.
    bool OverFusion() const { return baseStyle()->name().compare(u"fusion", Qt::CaseInsensitive) == 0; }

    void DrawGroupBoxFrame(const QStyleOption& option, QPainter& painter, const QWidget* widget) const
    {
        const auto* box = qobject_cast<const QGroupBox*>(widget);
        int top = kFrameTopGap;
        if (!box || box->isCheckable() || !box->title().isEmpty())
            top += qMax(pixelMetric(PM_ExclusiveIndicatorHeight, &option, widget), option.fontMetrics.height());
        // One pixel in from the left, as the platform's frame is.
        const QRect r = option.rect.adjusted(1, top, 0, 0);
        if (r.width() < 3 || r.height() < 3)
            return;
        painter.fillRect(r.adjusted(1, 1, -1, -1), FrameInside(option.palette));
        const QColor line = FrameLine(option.palette);
        painter.fillRect(QRect(r.left() + 1, r.top(), r.width() - 2, 1), line);
        painter.fillRect(QRect(r.left() + 1, r.bottom(), r.width() - 2, 1), line);
        painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), line);
        painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), line);
    }

    // Paints `draw` for each band of a few rows of `area` on a picture of
    // that band alone, then lays the picture in place. Qt hands a fill of
    // more than about a hundred spans (rows, mostly) to its paint threads and
    // waits for them; a band holds too few spans for that.
    template <typename Draw>
    static void PaintInBands(QPainter& painter, const QRect& area, const Draw& draw)
    {
        constexpr int kBandRows = 32;  // two spans a row at the most stay under the threshold
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
        for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
            const QRect band(area.left(), top, area.width(), std::min(kBandRows, area.bottom() - top + 1));
            QImage picture(band.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            {
                QPainter p(&picture);
                p.setRenderHints(painter.renderHints());
                p.setFont(painter.font());
                p.translate(-band.topLeft());
                draw(p);
            }
            painter.drawImage(band.topLeft(), picture);
        }
    }

    static void DrawToolBarBand(const QStyleOption& option, QPainter& painter)
    {
        const QRect r = option.rect;
        const QColor window = option.palette.window().color();
        painter.fillRect(r, window);
        if (option.state & State_Horizontal) {
            painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 1), window.darker(110));
            painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), window.lighter(104));
        } else {
            painter.fillRect(QRect(r.right() - 1, r.top(), 1, r.height()), window.darker(110));
            painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), window.lighter(104));
        }
    }
};

}  // namespace

QStyle* MakeWindowStyle(QStyle* base) { return new WindowStyle(base); }

void InstallWindowStyle() { QApplication::setStyle(MakeWindowStyle()); }

}  // namespace divez
