#include "workplace/single_instance.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // A second start brings the running one to the front and ends before it
    // reads or writes any setting.
    divez::SingleInstance guard(QStringLiteral("Stampora"));
    if (guard.IsSecondary() && guard.ActivateFirst())
        return 0;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("タイムカード"));
    guard.SetWindow(&window);
    window.show();
    return app.exec();
}
