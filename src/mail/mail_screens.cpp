#include "mail/mail_screens.h"

#include "mail/mail_account_dialog.h"
#include "mail/outlook_shift_mail_dialog.h"
#include "mail/sent_mail_log_viewer.h"
#include "mail/shift_mail_window.h"
#include "mail/transfer_mail_dialog.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/mail_account.h"

#include <memory>

namespace divez {
namespace {

// The account dialog of the main window's menu edits the account of
// `Account`; the dialog keeps the loaded account while it is open.
class MainMenuAccountDialog : public MailAccountDialog {
public:
    MainMenuAccountDialog(std::unique_ptr<CurrentMail> current, QWidget* parent)
        : MailAccountDialog(current.get(), parent), current_(std::move(current))
    {
    }

private:
    std::unique_ptr<CurrentMail> current_;
};

}  // namespace

void RegisterMailScreens(ScreenTable& table)
{
    table.Add(QStringLiteral("frmMailAll"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<ShiftMailRequest>();
        return new ShiftMailWindow(c, request ? *request : ShiftMailRequest{}, c.parent);
    });
    table.Add(QStringLiteral("frmOptions"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        auto current = std::make_unique<CurrentMail>();
        (void)LoadCurrentMailAccount(current.get());
        return new MainMenuAccountDialog(std::move(current), c.parent);
    });
    table.Add(QStringLiteral("frmLog"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new SentMailLogViewer(c.parent);
    });
    table.Add(QStringLiteral("DialogExportMail"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<TransferMailRequest>();
        return new TransferMailDialog(c, request ? *request : TransferMailRequest{}, c.parent);
    });
    // The table lives as long as the main window, and so does what the
    // hand-off dialog's cancel keeps.
    auto kept = std::make_shared<OutlookDialogEntries>();
    table.Add(QStringLiteral("DialogPrintS5"), [kept](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<ShiftListPrintRequest>();
        return new OutlookShiftMailDialog(c, request ? *request : ShiftListPrintRequest{}, c.parent, kept.get());
    });
}

}  // namespace divez
