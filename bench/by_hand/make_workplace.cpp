// Makes a workplace file of `staff` employees kept for `years` years up to
// 2026-12-31, filled as the daily screens' bench fills its files (every
// column as the sample fills it), for runs of the built program by hand.
//   make_workplace OUT.qrd [staff=300] [years=10]
#include "../bench_files.h"
#include "data/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: make_workplace OUT.qrd [staff] [years]\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DIVEZ_PROGRAM_DIR"))
        qputenv("DIVEZ_PROGRAM_DIR",
                QDir(app.applicationDirPath()).absoluteFilePath(QStringLiteral("../bin")).toLocal8Bit());
    const QString out = args.at(1);
    const int staff = args.size() > 2 ? args.at(2).toInt() : 300;
    const int years = args.size() > 3 ? args.at(3).toInt() : 10;
    const QDate last(2026, 12, 31);
    const QDate first(last.year() - years + 1, 1, 1);
    QFile::remove(out);
    const QString connection = QStringLiteral("make-workplace");
    if (!divez::CreateWorkplaceFile(out, divez::WorkplaceScripts(true)).ok ||
        !divez::OpenWorkplaceFile(out, connection).ok) {
        QTextStream(stderr) << "make_workplace: cannot make " << out << '\n';
        return 1;
    }
    const bool filled = divez::bench::FillWorkplace(QSqlDatabase::database(connection, false), staff, first, last,
                                                    int(first.daysTo(last)) + 1);
    divez::CloseWorkplaceFile(connection);
    if (!filled) {
        QTextStream(stderr) << "make_workplace: the fill failed\n";
        return 1;
    }
    return 0;
}
