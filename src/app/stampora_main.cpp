#include "printing/core/print_canvas.h"
#include "stampora/time_card_window.h"
#include "workplace/single_instance.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stampora"));
    QApplication::setOrganizationName(QStringLiteral("divez"));
    // A second start brings the running one to the front and ends before it
    // reads or writes any setting.
    divez::SingleInstance guard(QStringLiteral("Stampora"));
    if (guard.IsSecondary() && guard.ActivateFirst())
        return 0;
    // Japanese whatever the system's language: dates, standard buttons and dialogs.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QTranslator qtJapanese;
    if (qtJapanese.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtJapanese);
    divez::InstallPrintFontSubstitutes();
    divez::TimeCardWindow window;
    guard.SetWindow(&window);
    window.show();
    return app.exec();
}
