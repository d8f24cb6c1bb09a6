#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName(QStringLiteral("frmAMain"));
    window.setWindowTitle(QStringLiteral("divez"));
    window.show();
    return app.exec();
}
