#pragma once
// Plays the address line model on a print canvas and draws the body text
// into its rectangle, one band: what does not fit is cut off.

#include "core/payroll/address_layout.h"

#include <QPageSize>

#include <limits>

class QTextDocument;

namespace divez {

class PrintCanvas;
struct CurrentPrinter;

// The paper each kind prints on (postcard 100×148, 長形3号, C5, 角形2号).
QPageSize AddressPaperSize(AddressPaperKind kind);

// The unprintable margins of the current printer at the left and top edge,
// in twips; the PDF output prints on the whole sheet (0, 0).
PhysicalOffset PrinterPhysicalOffset(const CurrentPrinter& printer, const QPageSize& paper);

// How far the address block stays inside the paper's right edge: the
// border a printer cannot print on.
inline constexpr double kAddressEdgeMm = 5;

// Draws the steps from the top-left corner of the printable area. A line
// keeps its place; where it would reach past `right` (millimetres from the
// printable area's left edge) it is drawn smaller, and a text that is still
// too long is cut with "…": the postal code boxes, the address lines and the
// name stay on the paper.
void PlayAddressSteps(PrintCanvas& canvas, const QList<AddressStep>& steps,
                      double right = std::numeric_limits<double>::infinity());

// Draws the body laid out at the rectangle's width, its pictures standing on
// their lines; lines that would reach below the rectangle are left out.
void DrawBodyText(PrintCanvas& canvas, const QTextDocument& body, const BodyTwipsRect& rect);

// One page: the address block, then the body below it. The canvas's paper
// is set to the kind's paper, portrait. The caller ends the document.
struct AddressPage {
    AddressPaperKind kind = AddressPaperKind::Postcard;
    AddressFields fields;
    QString addressFont;
    double horizontal = 0;
    double vertical = 0;
    PhysicalOffset offset;
};
void DrawAddressPage(PrintCanvas& canvas, const AddressPage& page, const QTextDocument* body);

}  // namespace divez
