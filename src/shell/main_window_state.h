#pragma once

#include "core/printing/printer_catalog.h"
#include "workplace/file_lock.h"
#include "workplace/session_state.h"
#include "workplace/workplace_connect.h"

#include <QList>

namespace divez {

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
};

}  // namespace divez
