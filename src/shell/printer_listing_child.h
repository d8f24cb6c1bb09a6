#pragma once

#include "core/printing/printer_catalog.h"

#include <QByteArray>

#include <optional>

namespace divez {

// The printers are listed once after the start, for the printer check of
// the first screen that opens. Asked in the window's process, the question
// would load the print libraries there (and the TLS, Kerberos and service
// discovery libraries they bring), which then stay for the whole run
// although only the print dialog needs them. A short process of divez's own
// asks instead and writes the listing: the window's process keeps only the
// names, and loads the print libraries when a print dialog first asks.

// divez started with this option writes the listing and ends.
inline constexpr char kPrinterListingOption[] = "--printer-listing";

// The listing as that process writes it: a first line saying what follows,
// the default printer's name (empty when there is none), then one line a
// printer, each line ended, in UTF-8. Decoding refuses anything else,
// a listing cut short among it (its last line unended, or without the PDF
// output, which every listing holds).
QByteArray EncodePrinterListing(const PrinterListing& listing);
std::optional<PrinterListing> DecodePrinterListing(const QByteArray& bytes);

// That process's side: asks the print service and writes the listing on
// standard output. 0 when it was written.
int WritePrinterListing(int argc, char* argv[]);

// Starts `program` with the option, without any of this process's open
// files, and reads what it writes. Nothing when it could not be started,
// failed, did not end within `waitMs`, or wrote no listing: the caller
// then asks itself.
std::optional<PrinterListing> ReadPrinterListingOf(const char* program, int waitMs = 20000);

}  // namespace divez
