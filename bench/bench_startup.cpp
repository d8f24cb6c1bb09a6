// Start-up must not grow with the workplace file and must cost little more
// than the least a Qt program does with it. ProgramStart: from a child's
// start until its first window is painted, taking turns in each round:
// divez's own start (this program run again as a child, through the very
// function its main runs: the fonts read beside the application's start,
// the single-instance guard, the main window shown, its file checked after
// the first paint); the yardstick, minimal_qt_start, a program of its own
// linked with Qt Widgets and Qt Sql alone that opens the same file with
// Qt's SQLite driver, reads the employees and the company name, shows them
// in a window of the same size and is painted; and the same minimal window
// run in this program, which loads every library divez loads.
// The goal is the counter `ratio` (divez / the minimal program) within
// 1.15, on the sample and on a generated file of about 285 MB;
// `ratio_same_libraries` (divez / the minimal window in this program) shows
// what divez's own start costs beyond loading its libraries. WindowStart
// measures the minimal window and divez's main window inside one process
// (without the application's own start), to show what the main window
// itself costs. The automatic backup copy runs in the background and is
// waited for outside the timing.
// Without a platform named it runs offscreen. With QT_QPA_PLATFORM=xcb and a
// DISPLAY (an X server with a window manager) the children inherit both and
// open real windows, so the first paint then waits for the window to be
// mapped and exposed, as a user's start does; there the fonts' read is
// hidden behind the X connection, offscreen it is not.
#include "bench_main.h"
#include "data/database.h"
#include "shell/divez_start.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <map>
#include <string>
#include <memory>
#include <vector>

namespace {

using namespace divez;

// A workplace file (the sample) grown by `rows` shift rows of about 120
// bytes each: 150,000 rows make a file of about 18 MB, 1,750,000 one of
// about 285 MB.
class Workplace {
public:
    explicit Workplace(int rows) : path_(dir_.filePath(QStringLiteral("bench.qrd")))
    {
        const QString connection = QStringLiteral("bench-fill");
        ok_ = CreateWorkplaceFile(path_, WorkplaceScripts(true)).ok && OpenWorkplaceFile(path_, connection).ok;
        if (ok_ && rows > 0) {
            ok_ = ExecScript(QSqlDatabase::database(connection, false),
                             QStringLiteral(
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < %1) INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, "
                                 "退勤時刻) SELECT date('2000-01-01', '+' || (i / 20) || ' days'), 0, "
                                 "i % 20, printf('従業員%08d-%060d', i, i), '09:00', '17:00' FROM n;")
                                 .arg(rows))
                      .ok;
        }
        CloseWorkplaceFile(connection);
    }
    bool ok() const { return ok_; }
    const QString& path() const { return path_; }
    double megabytes() const { return double(QFileInfo(path_).size()) / (1024.0 * 1024.0); }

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

// Notes the first paint of a window.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window) { window->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void WaitForPaint(const PaintWatch& watch)
{
    for (int round = 0; !watch.painted && round < 100000; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The yardstick: a window with the company name and the employees, read
// from the file it opened, shown maximised and painted.
double MinimalStartMs(const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    const QString connection = QStringLiteral("bench-minimal");
    {
        QMainWindow window;
        auto* body = new QWidget(&window);
        auto* layout = new QVBoxLayout(body);
        auto* company = new QLabel(body);
        auto* names = new QLabel(body);
        layout->addWidget(company);
        layout->addWidget(names);
        window.setCentralWidget(body);
        // The size of divez's window: with no stored settings (as in every
        // start here, which stores none) it opens maximised. A window of
        // another size would compare the pixels filled, not the programs.
        window.setWindowState(Qt::WindowMaximized);
        if (OpenWorkplaceFile(path, connection).ok) {
            const QSqlDatabase db = QSqlDatabase::database(connection, false);
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT 会社名 FROM 給料支払者")) && q.next())
                company->setText(q.value(0).toString());
            QStringList list;
            if (q.exec(QStringLiteral("SELECT * FROM 従業員情報")))
                while (q.next())
                    list << q.value(QStringLiteral("氏名")).toString();
            names->setText(list.join(QLatin1Char('\n')));
        }
        PaintWatch watch(&window);
        window.show();
        WaitForPaint(watch);
    }
    CloseWorkplaceFile(connection);
    return double(clock.nsecsElapsed()) / 1e6;
}

// The main window as the program starts it, until its first paint. The
// backup copy is waited for and the window closed outside the timing.
double MainWindowStartMs(const QString& path, bool* opened)
{
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<MainWindow>(QStringList{path}, nullptr, MainWindow::StartOrder::WindowFirst);
    PaintWatch watch(window.get());
    window->show();
    WaitForPaint(watch);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents();  // the page check and the activation that follow the paint
    *opened = window->IsDatabaseOpen();
    window->WaitForBackup();
    window.reset();
    return ms;
}

// The counters both start benchmarks report: the minimal program's mean
// time, the goal's ratio (divez over minimal, summed over the rounds) and the
// file's size.
void ReportAgainstMinimal(benchmark::State& state, double minimal, double divez, const Workplace& w)
{
    state.counters["minimal_ms"] = minimal / double(state.iterations());
    state.counters["ratio"] = minimal > 0 ? divez / minimal : 0;
    state.counters["file_MB"] = w.megabytes();
}

void WindowStart(benchmark::State& state)
{
    Workplace& w = WorkplaceOf(int(state.range(0)));
    if (!w.ok()) {
        state.SkipWithError("cannot make the workplace file");
        return;
    }
    // One untimed round each warms the fonts, the styles and the file cache.
    bool opened = false;
    MinimalStartMs(w.path());
    MainWindowStartMs(w.path(), &opened);
    double minimal = 0;
    double divez = 0;
    for (auto _ : state) {
        const double m = MinimalStartMs(w.path());
        const double d = MainWindowStartMs(w.path(), &opened);
        if (!opened)
            state.SkipWithError("the window did not open the file");
        minimal += m;
        divez += d;
        state.SetIterationTime(d / 1000.0);
    }
    ReportAgainstMinimal(state, minimal, divez, w);
}
// 0: the sample as shipped; 1,750,000 shift rows: about 285 MB.
BENCHMARK(WindowStart)->Arg(0)->Arg(1750000)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(10);

// Says "painted" once the window's first paint is done (its children
// painted and the image handed to the window system, as the minimal
// program says it), then lets the program end as soon as what the start
// left to write is written.
class FirstPaintSaid : public QObject {
public:
    explicit FirstPaintSaid(MainWindow& window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || said_)
            return false;
        said_ = true;
        // Ended once the backup copy is written, without unwinding: a read
        // the window runs beside it (today's bars) may hold a loop of its
        // own open, which a quit would only make turn without end.
        QTimer::singleShot(0, &window_, [this] {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            window_.WaitForBackup();
            ::_exit(0);
        });
        return false;
    }

private:
    MainWindow& window_;
    bool said_ = false;
};

// The child's part: start as `kind` does on `path`, say "painted" on the
// first paint and end. divez starts through its own start, line for line
// as its main runs it, on the file alone as its command line.
int RunChild(char** argv, const QString& kind, const QString& path)
{
    if (kind == QStringLiteral("divez")) {
        QByteArray program(argv[0]);
        QByteArray file = path.toLocal8Bit();
        char* args[] = {program.data(), file.data(), nullptr};
        DivezStartHooks hooks;
        hooks.shown = [](MainWindow& window) { new FirstPaintSaid(window); };
        return RunDivez(2, args, hooks);
    }
    int argc = 1;
    QApplication app(argc, argv);
    MinimalStartMs(path);
    std::fputs("painted\n", stdout);
    std::fflush(stdout);
    return 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One child run: from its start until it says it has painted. What the
// runs before it left to write (a start's backup copy of a large file) is
// written out first, outside the timing: a user does not start the program
// again within the second its last start took to copy the file, and the
// disk still busy with that copy would slow whichever child came next.
// "standalone" is the minimal program beside this one; "divez" and
// "minimal" run in this program.
double ChildStartMs(const QString& kind, const QString& path)
{
    ::sync();
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QString program = QCoreApplication::applicationFilePath();
    QStringList args{QStringLiteral("--child"), kind, path};
    if (kind == QStringLiteral("standalone")) {
        program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("minimal_qt_start"));
        args = QStringList{path};
    }
    QElapsedTimer clock;
    clock.start();
    child.start(program, args);
    double ms = -1;
    while (child.waitForReadyRead(30000)) {
        if (child.readAllStandardOutput().contains("painted")) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    child.waitForFinished(30000);
    return ms;
}

void ProgramStart(benchmark::State& state)
{
    Workplace& w = WorkplaceOf(int(state.range(0)));
    if (!w.ok()) {
        state.SkipWithError("cannot make the workplace file");
        return;
    }
    const QString kinds[] = {QStringLiteral("standalone"), QStringLiteral("minimal"), QStringLiteral("divez")};
    for (const QString& kind : kinds)
        ChildStartMs(kind, w.path());
    // Each round's three starts follow each other within a fraction of a
    // second, so a round's ratios see the same load on a shared machine;
    // their medians over the rounds are reported.
    std::vector<double> standalone;
    std::vector<double> linked;
    std::vector<double> divez;
    std::vector<double> ratio;
    std::vector<double> ratioLinked;
    for (auto _ : state) {
        const double s = ChildStartMs(kinds[0], w.path());
        const double m = ChildStartMs(kinds[1], w.path());
        const double d = ChildStartMs(kinds[2], w.path());
        if (s <= 0 || m <= 0 || d <= 0) {
            state.SkipWithError("a child did not paint");
            break;
        }
        standalone.push_back(s);
        linked.push_back(m);
        divez.push_back(d);
        ratio.push_back(d / s);
        ratioLinked.push_back(d / m);
        state.SetIterationTime(d / 1000.0);
    }
    if (divez.empty())
        return;
    state.counters["divez_ms"] = Median(divez);
    state.counters["minimal_ms"] = Median(standalone);
    state.counters["ratio"] = Median(ratio);
    state.counters["same_libraries_ms"] = Median(linked);
    state.counters["ratio_same_libraries"] = Median(ratioLinked);
    state.counters["file_MB"] = w.megabytes();
}
BENCHMARK(ProgramStart)->Arg(0)->Arg(1750000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--child") {
        // A child keeps the parent's platform and folders (the same
        // settings, the same backup place), as a second start would.
        return RunChild(argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    bench::BenchFolders folders;
    // A desktop gives each user a runtime folder in memory, where divez keeps
    // its single-instance lock; both children start with such a folder of
    // their own, never a real user's.
    std::unique_ptr<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                               : QDir::tempPath();
        runtime = std::make_unique<QTemporaryDir>(base + QStringLiteral("/divez-bench-XXXXXX"));
        QFile::setPermissions(runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
    }
    QApplication app(argc, argv);
    // The main window of WindowStart is built as the program builds it: in
    // its language and its style (the platform style alone would hand each
    // frame's picture to the paint threads, which the program never waits on).
    bench::SetUpAsDivez(app);
    bench::BenchFolders::FindProgramFolder();
    bench::RunBenchmarks(&argc, argv);
    return 0;
}
