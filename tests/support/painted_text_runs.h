#pragma once

// What a widget's paint draws as text, for tests that check the words a
// screen shows (a cut line, a label past its bar): the widget is painted
// onto a device that keeps each run of text with where it stands and the
// clip it was drawn under, instead of pixels.

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

namespace divez::test {

struct PaintedTextRun {
    QString text;
    QRectF place;  // in the widget's pixels
    QRectF clip;   // empty: drawn unclipped
};

class PaintedTextEngine final : public QPaintEngine {
public:
    PaintedTextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    // Everything but text is passed over.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QTransform toDevice = painter()->transform();
        PaintedTextRun run;
        run.text = item.text();
        run.place = toDevice.mapRect(
            QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        if (painter()->hasClipping())
            run.clip = toDevice.mapRect(painter()->clipBoundingRect());
        runs.append(run);
    }
    Type type() const override { return QPaintEngine::User; }

    QList<PaintedTextRun> runs;
};

class PaintedTextDevice final : public QPaintDevice {
public:
    explicit PaintedTextDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QList<PaintedTextRun>& Runs() const { return engine_.runs; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize size_;
    mutable PaintedTextEngine engine_;
};

// The runs of text `widget` draws when painted (its children included).
inline QList<PaintedTextRun> PaintedTextOf(QWidget* widget)
{
    PaintedTextDevice device(widget->size());
    widget->render(&device);
    return device.Runs();
}

}  // namespace divez::test
