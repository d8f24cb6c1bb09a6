#pragma once

#include <QColor>

class QPainter;

namespace divez {

// What a rounded box needs of the surface it is drawn on: a circular arc and a
// straight line. Coordinates are in the surface's own unit (millimetres on the
// print canvas); angles are radians, 0 at three o'clock, growing
// counter-clockwise as seen on the page even though y grows downwards, and an
// arc runs counter-clockwise from start to end.
class ArcLineSurface {
public:
    virtual ~ArcLineSurface() = default;
    virtual void Arc(double cx, double cy, double radius, double startAngle, double endAngle,
                     const QColor& colour) = 0;
    virtual void Line(double x1, double y1, double x2, double y2, const QColor& colour) = 0;
};

// Draws the outline of a box with quarter-circle corners: the four arcs
// (upper-left, lower-left, lower-right, upper-right), then the top, left,
// bottom and right edges, always in that order. The sums are formed in single
// precision and nothing is normalised or clamped, so reversed corners or a
// radius larger than half the box draw exactly what the formulas give. The
// surface's pen width and style are left alone and nothing is filled.
void DrawRoundedBox(ArcLineSurface& surface, float left, float top, float right, float bottom,
                    float radius, const QColor& colour);

// An ArcLineSurface over a QPainter, for screens that draw the same boxes in a
// picture: one unit of the caller's coordinates is `pixelsPerUnit` pixels.
// The painter's current pen width and style are kept; only the colour is set.
class PainterArcLineSurface final : public ArcLineSurface {
public:
    PainterArcLineSurface(QPainter& painter, double pixelsPerUnit);
    void Arc(double cx, double cy, double radius, double startAngle, double endAngle,
             const QColor& colour) override;
    void Line(double x1, double y1, double x2, double y2, const QColor& colour) override;

private:
    QPainter& painter_;
    double scale_;
};

// The angle (radians, counter-clockwise) swept from start to end, as the
// arc primitive reads it: an end below the start wraps round once.
double ArcSpan(double startAngle, double endAngle);

}  // namespace divez
