#include "core/printing/print_canvas.h"
#include "data/program_log.h"
#include "stampora/time_card_window.h"
#include "ui/button_enter.h"
#include "ui/date_typing.h"
#include "ui/number_typing.h"
#include "ui/server_connect_notice.h"
#include "ui/japanese_language.h"
#include "ui/window_style.h"
#include "workplace/companions.h"
#include "workplace/server_passwords.h"
#include "workplace/single_instance.h"

#include "data/server_address.h"
#include "ui/messages.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Taken before the command line, which every user of the machine can
    // read, loses the passwords a URI carries.
    const QStringList arguments = QCoreApplication::arguments();
    divez::HidePasswordsOnCommandLine(argc, argv);
    // A server workplace connects with the password the main program sealed
    // for it, when there is one (else libpq's own password file).
    divez::InstallServerPasswordSource();
    // The password the main program handed over, if it started this one.
    divez::TakeHandedOverPassword(arguments);
    QApplication::setApplicationName(QStringLiteral("Stampora"));
    divez::SendQtMessagesToLog();
    QApplication::setApplicationVersion(QStringLiteral(DIVEZ_VERSION));
    QApplication::setOrganizationName(QStringLiteral("divez"));
    // A second start for the workplace already open brings that time card
    // to the front and ends before it writes any setting; a start for
    // another workplace (the main program switched to another shop) opens
    // its own, so no stamp goes into the other shop.
    const QString workplace = divez::WorkplaceOfStart(arguments);
    divez::SingleInstance guard(divez::CompanionInstanceName(QStringLiteral("Stampora"), workplace));
    if (guard.IsSecondary() && guard.ActivateFirst())
        return 0;
    // Whether a time card of another workplace runs beside this one: the
    // first of them all holds this name.
    auto anyWorkplace = std::make_unique<divez::SingleInstance>(QStringLiteral("Stampora"));
    const bool besideAnother = anyWorkplace->IsSecondary();
    if (besideAnother)
        anyWorkplace.reset();
    // Japanese whatever the system's language: dates, standard buttons and
    // dialogs; without Qt's translations only its standard captions stay English.
    divez::InstallJapaneseLanguage().Ignore();
    // A renewed server connection that waits says so over the window.
    divez::ShowServerConnectWaits();
    // Date boxes take "20261201" and a retyped day as a Japanese user types them.
    divez::AcceptTypedDatesEverywhere(&app);
    divez::AcceptFullWidthNumbersEverywhere(&app);
    // A focused button runs on Enter as on Space.
    divez::PressFocusedButtonsOnEnter(&app);
    // Frames drawn with plain lines: the first paint needs no paint threads.
    divez::InstallWindowStyle();
    divez::InstallPrintFontSubstitutes();
    divez::TimeCardWindow window;
    // The main program names the file it has open; started alone, the
    // window opens the stored last file.
    window.UseWorkplaceFile(divez::WorkplaceFileArgument(arguments));
    guard.SetWindow(&window);
    window.show();
    if (besideAnother && !workplace.isEmpty())
        QTimer::singleShot(0, &window, [&window, workplace] {
            divez::Inform(&window, QStringLiteral("別のワークプレースのタイムカードも起動しています。"
                                                  "このタイムカードは「%1」に記録します。")
                                       .arg(divez::WorkplaceDisplayName(workplace)));
        });
    return app.exec();
}
