// The viewer must come up about as fast as the least a Qt program can do with
// the same file: open it, read the company name and one day's shifts. Compare
// BM_ViewerStart with BM_MinimalOpen (goal: within 1.5 times) on a file with
// a year of shifts for thirty people.
#include "dailora/dailora_window.h"
#include "data/database.h"
#include "data/stored_date.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;

// Resolved from the program's own folder, not the working directory, so the bench can be started
// from anywhere. applicationDirPath() needs the application object to exist, so call this only
// after main has made it.
QString ScriptPath(const char* name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/") + QLatin1String(name));
}

struct Workplace {
    QTemporaryDir dir;
    // Initialised from dir, so dir must stay declared first. The file goes when dir is destroyed.
    QString path = dir.filePath(QStringLiteral("bench.qrd"));
    Workplace()
    {
        if (!CreateWorkplaceFile(path, {ScriptPath("schema.sql"), ScriptPath("template.sql")}))
            return;
        const QString c = QStringLiteral("bench-fill");
        if (!OpenWorkplaceFile(path, c))
            return;
        // Makes 10950 rows, 30 people on each of 365 days, from 180 days back to 184 days ahead.
        // Row 5400, for example, falls on day 5400 / 30 = 180, which is today, for 氏名ID 1 from
        // 06:00 to 12:00. Today therefore has 30 shifts to read.
        const QString fill = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 10949) "
            "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
            "SELECT date('now', '-180 days', '+' || (i / 30) || ' days'), 0, i % 30 + 1, 'S' || (i % 30), "
            "printf('%02d:00', 6 + i % 12), printf('%02d:00', 12 + i % 10) FROM n;");
        ExecScript(QSqlDatabase::database(c, false), fill).Ignore();
        CloseWorkplaceFile(c);
    }
};

void BM_MinimalOpen(benchmark::State& state)
{
    Workplace w;
    for (auto _ : state) {
        // A fresh name each round, so that each one registers and opens a new connection.
        const QString c = QUuid::createUuid().toString();
        {
            // The inner block destroys the query and the database handle before removeDatabase(),
            // which otherwise warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c);
            db.setDatabaseName(w.path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT 会社名 FROM 給料支払者"));
            q.next();
            q.prepare(QStringLiteral("SELECT * FROM シフト表 WHERE 日付 = ? ORDER BY 出勤時刻"));
            q.addBindValue(ToStoredDate(QDate::currentDate()));
            q.exec();
            // SQLite produces rows as they are stepped, so the day is fully read only once this
            // loop ends.
            while (q.next())
                benchmark::DoNotOptimize(q.value(0));
        }
        QSqlDatabase::removeDatabase(c);
    }
}
BENCHMARK(BM_MinimalOpen)->Unit(benchmark::kMillisecond);

void BM_ViewerStart(benchmark::State& state)
{
    Workplace w;
    SettingsStore store;
    // The window is given no path, so the file is named in the settings before the first one is
    // built.
    store.Write(keys::cdbFileName, w.path);
    store.Sync();
    for (auto _ : state) {
        // Built and destroyed within the round, so closing down is timed as well.
        DailoraWindow window;
        window.show();
        benchmark::DoNotOptimize(window.RowCount());
    }
}
BENCHMARK(BM_ViewerStart)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
