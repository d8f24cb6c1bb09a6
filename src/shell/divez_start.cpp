#include "shell/divez_start.h"

#include "core/printing/print_canvas.h"
#include "data/program_log.h"
#include "shell/main_window.h"
#include "ui/button_enter.h"
#include "ui/date_typing.h"
#include "ui/font_preload.h"
#include "ui/japanese_language.h"
#include "ui/number_typing.h"
#include "ui/server_connect_notice.h"
#include "ui/window_style.h"
#include "workplace/server_passwords.h"
#include "workplace/single_instance.h"

#include <QApplication>
#include <QStringList>

namespace divez {

int RunDivez(int argc, char* argv[], const DivezStartHooks& hooks)
{
    // The fonts' configuration is read while the application starts.
    StartFontConfigurationRead();
    QApplication app(argc, argv);
    // Taken before the command line, which every user of the machine can
    // read, loses the passwords a URI carries.
    const QStringList arguments = QCoreApplication::arguments();
    HidePasswordsOnCommandLine(argc, argv);
    // A server workplace connects with the password sealed for it, when
    // there is one (else libpq's own password file).
    InstallServerPasswordSource();
    // Japanese whatever the desktop speaks; without Qt's translations only its
    // standard captions stay English.
    InstallJapaneseLanguage().Ignore();
    // A renewed server connection that waits says so over the window.
    ShowServerConnectWaits();
    // Date boxes take "20261201" and a retyped day as a Japanese user types them.
    AcceptTypedDatesEverywhere(&app);
    AcceptFullWidthNumbersEverywhere(&app);
    // A focused button runs on Enter as on Space.
    PressFocusedButtonsOnEnter(&app);
    // Frames drawn with plain lines: the first paint needs no paint threads.
    InstallWindowStyle();
    QApplication::setApplicationName(QStringLiteral("divez"));
    SendQtMessagesToLog();
    QApplication::setApplicationVersion(QStringLiteral(DIVEZ_VERSION));
    QApplication::setOrganizationName(QStringLiteral("divez"));
    // A second start brings the running one to the front and ends before it
    // reads or writes any setting or file.
    SingleInstance guard(QStringLiteral("divez"));
    if (guard.IsSecondary() && guard.ActivateFirst())
        return 0;
    InstallPrintFontSubstitutes();
    // The window appears first; the file's page check and the activation
    // follow its first paint.
    MainWindow window(arguments.mid(1), nullptr, MainWindow::StartOrder::WindowFirst);
    guard.SetWindow(&window);
    window.show();
    if (hooks.shown)
        hooks.shown(window);
    return app.exec();
}

}  // namespace divez
