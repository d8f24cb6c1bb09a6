#include "core/printing/print_canvas.h"
#include "data/program_log.h"
#include "stampora/time_card_window.h"
#include "ui/button_enter.h"
#include "ui/date_typing.h"
#include "ui/number_typing.h"
#include "ui/japanese_language.h"
#include "ui/window_style.h"
#include "workplace/companions.h"
#include "workplace/server_passwords.h"
#include "workplace/single_instance.h"

#include <QApplication>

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
    // A second start brings the running one to the front and ends before it
    // reads or writes any setting.
    divez::SingleInstance guard(QStringLiteral("Stampora"));
    if (guard.IsSecondary() && guard.ActivateFirst())
        return 0;
    // Japanese whatever the system's language: dates, standard buttons and
    // dialogs; without Qt's translations only its standard captions stay English.
    divez::InstallJapaneseLanguage().Ignore();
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
    return app.exec();
}
