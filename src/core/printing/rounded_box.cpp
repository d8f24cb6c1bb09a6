/*
 * Draws a rounded outline as four arcs and four lines on an abstract surface, and supplies a
 * surface that paints through QPainter. The box stays in the caller's units; the painter surface
 * applies its scale and converts radians to the degrees QPainterPath takes. The colour set for an
 * arc or line stays in the painter's pen afterwards.
 */
#include "core/printing/rounded_box.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <numbers>

namespace divez {

void DrawRoundedBox(ArcLineSurface& surface, float left, float top, float right, float bottom,
                    float radius, const QColor& colour)
{
    // π to seven decimals, as the print-outs have always used; the quarter
    // angles are formed from it in single precision.
    constexpr float kPi = 3.1415926f;
    const float r = radius;
    const float leftIn = left + r;
    const float rightIn = right - r;
    const float topIn = top + r;
    const float bottomIn = bottom - r;

    surface.Arc(leftIn, topIn, r, kPi * 0.5f, kPi * 1.0f, colour);
    surface.Arc(leftIn, bottomIn, r, kPi * 1.0f, kPi * 1.5f, colour);
    // Ending at a full turn instead of 0 keeps the span a plain quarter.
    surface.Arc(rightIn, bottomIn, r, kPi * 1.5f, kPi + kPi, colour);
    surface.Arc(rightIn, topIn, r, 0.0f, kPi * 0.5f, colour);

    surface.Line(leftIn, top, rightIn, top, colour);
    surface.Line(left, topIn, left, bottomIn, colour);
    surface.Line(leftIn, bottom, rightIn, bottom, colour);
    surface.Line(right, topIn, right, bottomIn, colour);
}

double ArcSpan(double startAngle, double endAngle)
{
    double span = endAngle - startAngle;
    // From 3π/2 to 0 the difference is -3π/2, and one added turn leaves π/2. Equal angles give 0,
    // not a full circle.
    if (span < 0)
        span += 2 * std::numbers::pi;
    return span;
}

PainterArcLineSurface::PainterArcLineSurface(QPainter& painter, double pixelsPerUnit)
    : painter_(painter), scale_(pixelsPerUnit)
{
}

void PainterArcLineSurface::Arc(double cx, double cy, double radius, double startAngle,
                                double endAngle, const QColor& colour)
{
    // The negated test also rejects NaN.
    if (!(radius > 0))
        return;
    QPen pen = painter_.pen();
    pen.setColor(colour);
    painter_.setPen(pen);
    const double r = radius * scale_;
    const QRectF bounds(cx * scale_ - r, cy * scale_ - r, 2 * r, 2 * r);
    constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
    const double startDeg = startAngle * kDegreesPerRadian;
    QPainterPath path;
    // Without this move, arcTo would join the path's origin to the arc with a line.
    path.arcMoveTo(bounds, startDeg);
    path.arcTo(bounds, startDeg, ArcSpan(startAngle, endAngle) * kDegreesPerRadian);
    painter_.save();
    // A brush left set by the caller would fill the area between arc and chord.
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(path);
    painter_.restore();
}

void PainterArcLineSurface::Line(double x1, double y1, double x2, double y2, const QColor& colour)
{
    QPen pen = painter_.pen();
    pen.setColor(colour);
    painter_.setPen(pen);
    painter_.drawLine(QPointF(x1 * scale_, y1 * scale_), QPointF(x2 * scale_, y2 * scale_));
}

}  // namespace divez
