// Start-up must not grow with the workplace file: the main window shows
// within 1.5 times the time a minimal Qt program takes to open the same file
// and read one table, at any file size, because the automatic backup copy
// is taken in the background. Compare MainWindowShown/N with MinimalOpen/N.
#include "data/database.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using namespace divez;

QString ProgramDir()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin"));
}

// A workplace file (the sample) grown by `rows` shift rows of about 120
// bytes each: 150,000 rows make a file of about 18 MB.
class Workplace {
public:
    explicit Workplace(int rows) : path_(dir_.filePath(QStringLiteral("bench.qrd")))
    {
        const QString connection = QStringLiteral("bench-fill");
        ok_ = CreateWorkplaceFile(path_, WorkplaceScripts(true)).ok &&
              OpenWorkplaceFile(path_, connection).ok;
        if (ok_) {
            ok_ = ExecScript(QSqlDatabase::database(connection, false),
                             QStringLiteral(
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < %1) INSERT INTO シフト表 (日付, 氏名ID, 氏名, 出勤時刻, "
                                 "退勤時刻) SELECT date('2000-01-01', '+' || (i / 20) || ' days'), "
                                 "i % 20, printf('従業員%08d-%060d', i, i), '09:00', '17:00' FROM n;")
                                 .arg(rows))
                      .ok;
            CloseWorkplaceFile(connection);
        }
    }
    bool ok() const { return ok_; }
    const QString& path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    bool ok_ = false;
};

Workplace& WorkplaceOf(int rows)
{
    static std::map<int, std::unique_ptr<Workplace>> made;
    auto& w = made[rows];
    if (!w)
        w = std::make_unique<Workplace>(rows);
    return *w;
}

// The yardstick: open the file and read the employees, nothing else.
void MinimalOpen(benchmark::State& state)
{
    Workplace& w = WorkplaceOf(int(state.range(0)));
    if (!w.ok()) {
        state.SkipWithError("cannot make the workplace file");
        return;
    }
    for (auto _ : state) {
        const QString connection = QStringLiteral("bench-minimal");
        if (!OpenWorkplaceFile(w.path(), connection).ok) {
            state.SkipWithError("cannot open");
            break;
        }
        {
            QSqlQuery q(QSqlDatabase::database(connection, false));
            q.exec(QStringLiteral("SELECT * FROM 従業員情報"));
            while (q.next())
                benchmark::DoNotOptimize(q.value(0));
        }
        CloseWorkplaceFile(connection);
    }
}
BENCHMARK(MinimalOpen)->Arg(1000)->Arg(150000)->Arg(400000)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The main window from construction until it is shown; the background copy
// is waited for outside the timing.
void MainWindowShown(benchmark::State& state)
{
    Workplace& w = WorkplaceOf(int(state.range(0)));
    if (!w.ok()) {
        state.SkipWithError("cannot make the workplace file");
        return;
    }
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>(QStringList{w.path()});
        window->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (!window->IsDatabaseOpen())
            state.SkipWithError("the window did not open the file");
        window->WaitForBackup();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(MainWindowShown)->Arg(1000)->Arg(150000)->Arg(400000)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir user;
    qputenv("DIVEZ_USER_DIR", user.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", user.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DIVEZ_PROGRAM_DIR"))
        qputenv("DIVEZ_PROGRAM_DIR", ProgramDir().toLocal8Bit());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
