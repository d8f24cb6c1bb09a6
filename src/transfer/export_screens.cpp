/*
 * Ties five form names to functions that build the matching dialog under the context's parent.
 * Ledger, attendance and calendar entries also read the request for their starting values, while
 * the combined and shift exports ignore it.
 */
#include "transfer/export_screens.h"

#include "transfer/combined_export_dialog.h"
#include "transfer/shift_export_dialogs.h"
#include "transfer/table_export_dialog.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

namespace divez {

void RegisterExportScreens(ScreenTable& table)
{
    table.Add(QStringLiteral("DialogExportA"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new CombinedExportDialog(c, c.parent);
    });
    table.Add(QStringLiteral("DialogExportE"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        auto* dialog = new TableExportDialog(c, TableExportDialog::Table::Ledger, c.parent);
        // Without a preset in the request the dialog is returned as constructed.
        if (const auto* preset = r.As<EmployeeExportRequest>())
            dialog->SetLedgerPreset(*preset);
        return dialog;
    });
    table.Add(QStringLiteral("DialogExportD"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        auto* dialog = new TableExportDialog(c, TableExportDialog::Table::Attendance, c.parent);
        const auto* period = r.As<AttendanceExportRequest>();
        // Each end of the period falls back separately, so an invalid requested start comes from
        // the session, or is today without one, while a valid requested end is kept.
        const QDate from = period && period->from.isValid() ? period->from
                           : c.session                      ? c.session->Period.From
                                                            : QDate::currentDate();
        // With no session, a request holding only the start 2024/05/10 gives the single day
        // 2024/05/10.
        const QDate to = period && period->to.isValid() ? period->to : c.session ? c.session->Period.To : from;
        dialog->SetPeriod(from, to);
        return dialog;
    });
    table.Add(QStringLiteral("DialogExportC"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* target = r.As<CalendarExportRequest>();
        // A request of another type leaves the flag false.
        return new CalendarExportDialog(c, target && target->outlook, c.parent);
    });
    table.Add(QStringLiteral("DialogExportB"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new ShiftExportDialog(c, c.parent);
    });
}

}  // namespace divez
