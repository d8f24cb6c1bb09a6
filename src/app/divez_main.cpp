#include "shell/main_window.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("divez"));
    QApplication::setOrganizationName(QStringLiteral("divez"));
    divez::MainWindow window(app.arguments().mid(1));
    window.show();
    QTimer::singleShot(0, &window, [&window] { window.Activate(); });
    return app.exec();
}
