#pragma once

// Amounts of the payroll lists right-aligned in their columns. An amount is
// never cut: it is fitted as every column text is (smaller, down to the
// floor), and a total too wide even at the floor (a year of a large shop)
// is drawn smaller still, down to a last size, rather than run into the
// amount before it.

#include "core/printing/column_text.h"

#include <QString>

namespace divez {

class PrintCanvas;

// The size below the column floor a too-wide amount may still be drawn at.
inline constexpr double kAmountLastFloorPoints = 4.0;

// Prints the amount ending at `end`, starting no further left than `left`
// where it can, on the baseline of the canvas's current size.
FittedText PrintAmountInColumn(PrintCanvas& canvas, double left, double end, double y, const QString& amount);

}  // namespace divez
