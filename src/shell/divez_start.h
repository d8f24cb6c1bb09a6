#pragma once

// divez's windowed start, from its first line to the end of its event loop:
// the program's main calls it once the headless commands are told apart,
// and the start-up bench calls the very same, so what is timed is what the
// user waits for.

#include <functional>

namespace divez {

class MainWindow;

struct DivezStartHooks {
    // Called with the main window right after it is shown, before its first
    // paint; the event loop runs after it returns.
    std::function<void(MainWindow&)> shown;
    // A program that writes the printers' listing when started with
    // kPrinterListingOption (shell/printer_listing_child.h): the listing for
    // the first screen's printer check is read by it, so the print
    // libraries are not loaded in this process before a print dialog asks.
    // Without one they are asked here.
    const char* printerListingProgram = nullptr;
};

int RunDivez(int argc, char* argv[], const DivezStartHooks& hooks = {});

}  // namespace divez
