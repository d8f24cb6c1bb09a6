/*
 * Registers three screens by name, each with a function that builds its dialog from the screen
 * context; the two print dialogs are also filled from the request when it is of the matching kind.
 */
#include "printing/printing_screens.h"

#include "printing/printer_settings_dialog.h"
#include "printing/shift_calendar_print_dialog.h"
#include "printing/shift_list_print_dialog.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

namespace divez {

void RegisterPrintingScreens(ScreenTable& table)
{
    table.Add(QStringLiteral("frmPrinterP"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        // The dialog takes references, so a missing session, printer or catalog gives no dialog at
        // all.
        if (!c.session || !c.printer || !c.printers)
            return nullptr;
        return new PrinterSettingsDialog(*c.session, *c.printer, *c.printers, c.parent);
    });
    table.Add(QStringLiteral("DialogPrintS11"), [](const ScreenContext& c, const ScreenRequest& request) -> QDialog* {
        // Needs no such test: this dialog keeps the context itself, falls back to a session of its
        // own and checks the printer pointers before use.
        auto* dialog = new ShiftCalendarPrintDialog(c, c.parent);
        if (const auto* r = request.As<CalendarPrintRequest>())
            dialog->ApplyRequest(*r);
        return dialog;
    });
    table.Add(QStringLiteral("DialogPrintS1"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        if (!c.session || !c.printer || !c.printers)
            return nullptr;
        auto* dialog = new ShiftListPrintDialog(c.db, *c.session, *c.printer, *c.printers, c.opener, c.parent);
        if (const auto* request = r.As<ShiftListPrintRequest>())
            dialog->ApplyRequest(*request);
        return dialog;
    });
}

}  // namespace divez
