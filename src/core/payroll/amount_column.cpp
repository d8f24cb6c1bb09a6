/*
 * Fits an amount at the canvas's current size, retries with a lower floor if it is still too wide,
 * and prints it flush with the column's right end.
 */
#include "core/payroll/amount_column.h"

#include "core/printing/print_canvas.h"

namespace divez {

FittedText PrintAmountInColumn(PrintCanvas& canvas, double left, double end, double y, const QString& amount)
{
    const double room = end - left;
    FittedText fitted = FitColumnText(canvas, ColumnText::Whole(amount), room);
    if (fitted.width > room)
        fitted = FitColumnText(canvas, ColumnText::Whole(amount), room, kAmountLastFloorPoints);
    if (fitted.text.isEmpty())
        return fitted;
    // A smaller amount stands on the line's baseline.
    const double size = canvas.Font().size;
    // Read before the size changes, so the difference moves smaller text down.
    const double ascent = canvas.TextAscent();
    canvas.SetFontSize(fitted.size);
    canvas.PrintAt(end - fitted.width, y + (ascent - canvas.TextAscent()), fitted.text);
    canvas.SetFontSize(size);
    return fitted;
}

}  // namespace divez
