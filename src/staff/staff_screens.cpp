/*
 * Fills the screen table with one factory per form name; each builds a new dialog from the opening
 * context (connection, rights, session, opener, parent) and returns it unshown. What the opener
 * asks for travels in the request: As gives null when the request is of another kind, and the
 * dialog then opens on its defaults. The session and the opener may both be absent, so what
 * depends on them is set only when they are there. The ledger goes further than the others: its
 * handlers open more dialogs long after its factory has returned.
 */
#include "staff/staff_screens.h"

#include "staff/duty_change_dialog.h"
#include "staff/duty_register.h"
#include "staff/employee_card.h"
#include "staff/employee_ledger.h"
#include "staff/shift_reassign_dialog.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

namespace divez {

void RegisterStaffScreens(ScreenTable& table)
{
    table.Add(QStringLiteral("frmTekiyo"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        auto* ledger = new EmployeeLedger(c.db, c.rights, c.parent);
        // The main window's state and, when that is normal, its size.
        TakeMainWindowGeometry(ledger, c.session);
        if (c.session)
            ledger->SetSharedPeriod(c.session->Period.From, c.session->Period.To);
        if (const auto* request = r.As<EmployeeLedgerRequest>(); request && !request->searchText.isEmpty())
            ledger->SetSearchText(request->searchText);
        // A retired or deleted employee's shifts are handed over in the
        // reassignment dialog, over the session's duty filter.
        const SessionState* session = c.session;
        // Copied out because the handler runs later, when the context reference may no longer be
        // valid. The copied QSqlDatabase is a handle to the same connection.
        const QSqlDatabase db = c.db;
        const EditRights rights = c.rights;
        // The duty scope is read through the session pointer each time the handler runs, so a
        // change made while the ledger is open counts. The session therefore has to outlive the
        // ledger.
        ledger->SetReassignHandler([session, db, rights, ledger](const ShiftReassignRequest& request) {
            ShiftReassignDialog dialog(db, rights, PresetsFromLedger(request),
                                       session ? session->Duty : DutyScope{},
                                       session && session->PerDutyMode, ledger);
            dialog.exec();
        });
        // Without an opener the three handlers below stay unset. They keep the bare pointer, so
        // the opener has to live as long as the ledger can call them.
        ScreenOpener* opener = c.opener;
        if (opener)
            ledger->SetAddressPrintHandler([opener, ledger, rights](std::optional<int> employeeId) {
                AddressPrintRequest request;
                // Key 0 stands for no particular employee in this request.
                request.employeeId = employeeId.value_or(0);
                opener->Open(QStringLiteral("DialogHagakiA"), ScreenRequest(request).WithRights(rights), ledger);
            });
        if (opener)
            ledger->SetImportHandler([opener, ledger, rights] {
                opener->Open(QStringLiteral("DialogInport"),
                             ScreenRequest(ImportRequest{ImportRequest::Kind::Employees, false}).WithRights(rights),
                             ledger);
            });
        if (opener)
            ledger->SetExportHandler([opener, ledger, rights](const QString& nameText, bool excludeRetired) {
                opener->Open(QStringLiteral("DialogExportE"),
                             ScreenRequest(EmployeeExportRequest{nameText, excludeRetired}).WithRights(rights), ledger);
            });
        return ledger;
    });
    table.Add(QStringLiteral("frmTekiyoSub"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        auto* card = new EmployeeCard(c.db, c.rights, c.parent);
        // The ledger its 変更 opens comes from this table too, with every
        // hand-off the ledger has from the main window.
        card->SetOpener(c.opener);
        if (const auto* request = r.As<EmployeeCardRequest>())
            card->SetEmployeeKey(request->employeeId);
        return card;
    });
    table.Add(QStringLiteral("frmKubun"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new DutyRegister(c.db, c.rights, c.parent);
    });
    table.Add(QStringLiteral("frmSplashKubun"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new DutyChangeDialog(c.db, c.rights, c.session ? c.session->Period : SharedPeriod{}, c.parent);
    });
    table.Add(QStringLiteral("frmSplashName"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        ShiftReassignPresets presets;
        // The session's period comes first and each valid date of the request replaces its own end
        // alone: 1 to 31 May with a request holding only a first day of 10 May gives 10 to 31 May.
        if (c.session) {
            presets.from = c.session->Period.From;
            presets.to = c.session->Period.To;
        }
        if (const auto* request = r.As<ShiftReassignScreenRequest>()) {
            if (request->from.isValid())
                presets.from = request->from;
            if (request->to.isValid())
                presets.to = request->to;
            // Key 0 means that no employee was given; 42 switches to selection by key with the
            // text "42".
            if (request->fromEmployeeId != 0) {
                presets.selectByKey = true;
                presets.sourceKeyText = QString::number(request->fromEmployeeId);
            }
            if (request->fromName)
                presets.sourceName = *request->fromName;
            presets.sourceUndecided = request->fromUndecided;
        }
        return new ShiftReassignDialog(c.db, c.rights, presets, c.session ? c.session->Duty : DutyScope{},
                                       c.session && c.session->PerDutyMode, c.parent);
    });
}

}  // namespace divez
