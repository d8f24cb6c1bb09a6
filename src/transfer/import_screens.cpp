/*
 * Registers the factories that open the import and FTP settings dialogs, keyed by form name. A
 * factory takes a ScreenContext and a ScreenRequest and returns a new dialog, or null where it
 * needs a session and there is none. The FTP part travels as a set of callbacks built by
 * StoredFtpHooks, which load the stored settings when they are called, so a change saved in the
 * settings dialog counts from the next call on.
 */
#include "transfer/import_screens.h"

#include "core/transfer/ftp_settings.h"
#include "core/transfer/ftp_transfer.h"
#include "transfer/ftp_file_picker.h"
#include "transfer/ftp_settings_dialog.h"
#include "transfer/import_dialog.h"
#include "transfer/import_mapping_dialog.h"
#include "transfer/single_import_screen.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QDesktopServices>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

QDialog* MakeFtpSettingsDialog(QWidget* parent)
{
    const SettingsStore store;
    const SecretBox box;
    const FtpSettingsRead read = LoadFtpSettings(store, box);
    // A password sealed for another user cannot be shown: say so, so that an
    // OK with the empty box is a choice, not a surprise.
    if (!read.error.isEmpty())
        Inform(parent, read.error);
    auto* dialog = new FtpSettingsDialog({read.settings.url, read.settings.user, read.settings.password, read.settings.dir},
                                         [](const FtpSettingsValues& v) {
                                             // The callback captures nothing, because the store
                                             // and box above are gone by the time the dialog runs
                                             // it.
                                             SettingsStore writable;
                                             const Result<> saved = SaveFtpSettings(
                                                 writable, SecretBox(), {v.url, v.user, v.password, v.dir});
                                             // An empty string means saved; otherwise the error
                                             // text goes back to the dialog.
                                             return saved ? QString() : saved.error;
                                         },
                                         parent);
    return dialog;
}

ImportFtpHooks StoredFtpHooks()
{
    ImportFtpHooks hooks;
    hooks.addressSet = [] { return !FtpAddressNotSet(SettingsStore().Read(keys::InetURL)); };
    hooks.openSettings = [](QWidget* parent) {
        // The unique_ptr deletes the dialog as soon as exec returns, instead of leaving it to live
        // as long as its parent.
        std::unique_ptr<QDialog> dialog(MakeFtpSettingsDialog(parent));
        dialog->exec();
    };
    hooks.fetch = [](QWidget* parent) {
        // The settings are read afresh for every transfer.
        const FtpSettingsRead read = LoadFtpSettings(SettingsStore(), SecretBox());
        if (!read.error.isEmpty()) {
            Inform(parent, read.error);
            // A failed read and a cancelled picker both give an empty path, so the receiver needs
            // just one test for no file.
            return QString();
        }
        FtpFilePicker picker(read.settings, parent);
        if (picker.exec() != QDialog::Accepted)
            return QString();
        return picker.LocalPath();
    };
    hooks.openSite = [] {
        const FtpSettingsRead read = LoadFtpSettings(SettingsStore(), SecretBox());
        const QUrl site(FtpTransfer(read.settings).SiteAddress());
        // Only an FTP address goes to the desktop, and never with a login in it.
        if (site.isValid() && (site.scheme() == u"ftp"_s || site.scheme() == u"ftps"_s))
            QDesktopServices::openUrl(site.adjusted(QUrl::RemoveUserInfo));
    };
    return hooks;
}

}  // namespace

void RegisterImportScreens(ScreenTable& table)
{
    table.Add(u"DialogInport"_s, [](const ScreenContext& c, const ScreenRequest& request) -> QDialog* {
        if (!c.session)
            return nullptr;
        auto* dialog = new ImportDialog(c.db, *c.session, c.rights, c.duties ? *c.duties : QList<Duty>{},
                                        StoredFtpHooks(), c.parent);
        // The request decides the kind: shifts by default, attendance for an
        // AttendanceImportRequest, and an ImportRequest's own kind over both. An ImportRequest
        // with kind None and fromFtp set opens on shifts with the FTP source chosen.
        ImportKind kind = ImportKind::Shifts;
        if (request.As<AttendanceImportRequest>())
            kind = ImportKind::Attendance;
        if (const auto* r = request.As<ImportRequest>()) {
            kind = r->kind == ImportKind::None ? ImportKind::Shifts : r->kind;
            dialog->ChooseKind(kind);
            if (r->fromFtp)
                dialog->SetFromFtp(true);
        }
        dialog->ChooseKind(kind);
        return dialog;
    });
    table.Add(u"DialogInet"_s, [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return MakeFtpSettingsDialog(c.parent);
    });
    const struct {
        const char16_t* form;
        MappingKind kind;
    } mappings[] = {{u"DialogTabN", MappingKind::Employee},
                    {u"DialogTabS", MappingKind::Shift},
                    {u"DialogTabE", MappingKind::Attendance}};
    for (const auto& m : mappings) {
        // Copied out of the loop variable, since the lambda stays in the table after the local
        // array is gone.
        const MappingKind kind = m.kind;
        // Unlike the other import screens, a mapping opens without a session too; its folder is
        // then empty.
        table.Add(QString::fromUtf16(m.form), [kind](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
            return new ImportMappingDialog(kind, false, QString(), c.session ? c.session->ExportFolder : QString(),
                                           StoredFtpHooks().fetch, c.parent);
        });
    }
    table.Add(u"DialogExcelN"_s, [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        // The session is dereferenced below, so without one no screen is made.
        if (!c.session)
            return nullptr;
        return new SingleImportScreen(SingleImportScreen::Kind::Employees, c.db, *c.session, c.rights, c.opener,
                                      c.parent);
    });
    table.Add(u"DialogExcelE"_s, [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        if (!c.session)
            return nullptr;
        return new SingleImportScreen(SingleImportScreen::Kind::Attendance, c.db, *c.session, c.rights, c.opener,
                                      c.parent);
    });
}

}  // namespace divez
