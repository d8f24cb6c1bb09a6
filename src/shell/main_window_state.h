#pragma once

#include "core/printing/printer_catalog.h"
#include "data/database.h"
#include "shell/idle_warm_up.h"
#include "ui/font_preload.h"
#include "workplace/file_lock.h"
#include "workplace/session_state.h"
#include "workplace/workplace_connect.h"

#include <QList>

#include <memory>
#include <optional>

namespace divez {

// The start's workplace, opened and read before the window is built while
// the fonts are read on a thread of their own (neither needs the other); the
// built window then takes up what came of it.
struct StartOpening {
    QStringList damagedSettings;  // settings that could not be read: nothing was opened
    QString path;
    ConnectRequest request;
    std::optional<ConnectOutcome> outcome;
};

// What the main window holds: the session values that screens read when they
// open, and the open file with what was loaded from it.
class MainWindowState {
public:
    SessionState session;
    bool connectionOpen = false;   // ConnectionState "Open"/"Close"
    bool backupFileOpen = false;   // the backup file is the open file
    QList<Duty> duties;            // DutyRecordset (担当ID <> 0)
    ActiveEmployees employees;     // the active employees of the open file
    WorkplaceFileLock lock;        // shared lock on the open file
    SystemPrinterCatalog printers; // the printers and the PDF output
    CurrentPrinter printer;        // where every print-out goes
    // Whether `printer` has been checked against the installed printers:
    // asking the system for them is left to a read beside the window once
    // it has painted (printers.ReadAhead) or, without one, to the first
    // screen that opens, so start-up does not wait for it.
    bool printerChecked = false;
    // The small first-time costs of the screens, taken at idle once the
    // start has painted.
    std::unique_ptr<IdleWarmUp> warmUp;
    // Reads the fonts beside the start's opening of its workplace.
    std::unique_ptr<FontDatabasePreload> fontPreload;
    // A start that shows the window before the file's pages are checked:
    // the connect still to finish, set until the first paint has run it.
    std::optional<ConnectRequest> startRequest;
    std::optional<ConnectOutcome> startOutcome;
    // The page check of such a start, running beside the screen once the
    // window has been painted; startRequest/startOutcome wait for its verdict.
    std::unique_ptr<BackgroundPageCheck> pageCheck;
    quint64 pageCheckRun = 0;  // which check a late verdict belongs to

    // Without a stored printer, the system's default one (else the first;
    // the PDF output is always there). A stored printer that has gone is
    // kept, so the print dialog tells the user and lets them choose rather
    // than printing elsewhere without a word. Asks the system only once:
    // the listing read beside the window serves when there is one (a
    // screen opened while it is read waits for the rest of it), and a
    // stored printer needs no listing at all.
    void CheckPrinter()
    {
        if (printerChecked)
            return;
        printerChecked = true;
        if (printer.deviceName.isEmpty()) {
            const std::optional<PrinterListing> early = printers.TakeReadAhead();
            printer.deviceName = early ? FallbackPrinterName(*early) : FallbackPrinterName(printers);
        }
        session.PrinterDeviceName = printer.deviceName;
    }
};

}  // namespace divez
