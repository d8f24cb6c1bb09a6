/*
 * Ties the screen name DialogHagakiA to a factory that builds the address print dialog and, when
 * the request carries address data, applies it before the dialog is handed back.
 */
#include "payroll/address_screens.h"

#include "payroll/address_print_dialog.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

namespace divez {

void RegisterAddressScreens(ScreenTable& table)
{
    table.Add(QStringLiteral("DialogHagakiA"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        auto* dialog = new AddressPrintDialog(c.db, c.session, c.printer, c.printers, c.parent);
        if (const auto* request = r.As<AddressPrintRequest>())
            dialog->ApplyRequest(*request);
        return dialog;
    });
}

}  // namespace divez
