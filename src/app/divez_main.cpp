#include "core/printing/print_canvas.h"
#include "workplace/single_instance.h"
#include "shell/main_window.h"

#include "ui/date_typing.h"
#include "ui/number_typing.h"
#include "ui/japanese_language.h"
#include "ui/window_style.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Japanese whatever the desktop speaks; without Qt's translations only its
    // standard captions stay English.
    divez::InstallJapaneseLanguage().Ignore();
    // Date boxes take "20261201" and a retyped day as a Japanese user types them.
    divez::AcceptTypedDatesEverywhere(&app);
    divez::AcceptFullWidthNumbersEverywhere(&app);
    // Frames drawn with plain lines: the first paint needs no paint threads.
    divez::InstallWindowStyle();
    QApplication::setApplicationName(QStringLiteral("divez"));
    QApplication::setOrganizationName(QStringLiteral("divez"));
    // A second start brings the running one to the front and ends before it
    // reads or writes any setting or file.
    divez::SingleInstance guard(QStringLiteral("divez"));
    if (guard.IsSecondary() && guard.ActivateFirst())
        return 0;
    divez::InstallPrintFontSubstitutes();
    // The window appears first; the file's page check and the activation
    // follow its first paint.
    divez::MainWindow window(app.arguments().mid(1), nullptr, divez::MainWindow::StartOrder::WindowFirst);
    guard.SetWindow(&window);
    window.show();
    return app.exec();
}
