// bench_startup's yardstick: the least a Qt program does to show a
// workplace file. It is linked with Qt Widgets and Qt Sql alone, so its
// start loads only what such a program loads. It opens the file given on
// its command line with Qt's SQLite driver, reads the company name and the
// employees, shows them in a maximised window, says "painted" on stdout
// once its first paint is done (its labels painted and the image handed to
// the window system) and ends. With --stay after the file it stays open
// instead, for a watcher of the X server's drawing.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

class PaintSaid : public QObject {
public:
    PaintSaid(QWidget* window, bool stay) : stay_(stay) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || said_)
            return false;
        said_ = true;
        // The window's own paint comes first; its children follow and the
        // image is handed over before the loop turns again.
        QTimer::singleShot(0, this, [this] {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            if (!stay_)
                QCoreApplication::quit();
        });
        return false;
    }

private:
    bool stay_;
    bool said_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool stay = args.size() == 3 && args.at(2) == QStringLiteral("--stay");
    if (args.size() != 2 && !stay)
        return 2;
    QMainWindow window;
    auto* body = new QWidget(&window);
    auto* layout = new QVBoxLayout(body);
    auto* company = new QLabel(body);
    auto* names = new QLabel(body);
    layout->addWidget(company);
    layout->addWidget(names);
    window.setCentralWidget(body);
    // The size of divez's window with no stored settings.
    window.setWindowState(Qt::WindowMaximized);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("minimal"));
        db.setDatabaseName(args.at(1));
        if (!db.open())
            return 1;
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT 会社名 FROM 給料支払者")) && q.next())
            company->setText(q.value(0).toString());
        QStringList list;
        if (q.exec(QStringLiteral("SELECT * FROM 従業員情報")))
            while (q.next())
                list << q.value(QStringLiteral("氏名")).toString();
        names->setText(list.join(QLatin1Char('\n')));
    }
    PaintSaid said(&window, stay);
    window.show();
    return app.exec();
}
