// Build tool: writes a workplace file from SQL scripts.
//   qrdgen <out.qrd> <script.sql>...
#include "data/database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts too, so three arguments mean one output and at least one script.
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: qrdgen OUT.qrd SCRIPT.sql...\n";
        return 2;
    }
    const QString out = args.at(1);
    // Built beside the target, so a failing script leaves an existing output file untouched.
    const QString work = out + QStringLiteral(".new");
    QFile::remove(work);
    const divez::DbResult r = divez::CreateWorkplaceFile(work, args.mid(2));
    if (!r) {
        QTextStream(stderr) << "qrdgen: " << r.error << '\n';
        return 1;
    }
    // QFile::rename never overwrites, so the old output has to go before the finished file can
    // take its name.
    QFile::remove(out);
    if (!QFile::rename(work, out)) {
        QTextStream(stderr) << "qrdgen: cannot write " << out << '\n';
        return 1;
    }
    return 0;
}
