#include "printing/printing_screens.h"

#include "printing/printer_settings_dialog.h"
#include "ui/screen_table.h"

namespace divez {

void RegisterPrintingScreens(ScreenTable& table)
{
    table.Add(QStringLiteral("frmPrinterP"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        if (!c.session || !c.printer || !c.printers)
            return nullptr;
        return new PrinterSettingsDialog(*c.session, *c.printer, *c.printers, c.parent);
    });
}

}  // namespace divez
