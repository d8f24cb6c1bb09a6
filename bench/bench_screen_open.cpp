// Every screen must open within 100 ms however large the workplace file has
// grown: each form of the main window's screen table is opened through the
// main window on the month workplace grown to about 285 MB (1,850,000 more
// shift rows over the years before it), from the call until the screen's
// first paint; the screen is then closed. One benchmark a form, and a last
// one, SlowestScreen, whose `slowest_ms` counter is the goal's figure.
// Message boxes are answered with the answer that changes nothing, file
// dialogs are cancelled; forms that start programs or pages are left out.
#include "bench_files.h"
#include "bench_main.h"
#include "month_workplace.h"
#include "shell/main_window.h"
#include "ui/messages.h"

#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

using namespace divez;

constexpr int kMoreRows = 1850000;

// Forms that start another program, a browser or a desktop shortcut.
const QStringList kLeftOut = {QStringLiteral("Stampora"),     QStringLiteral("Dailora"),
                              QStringLiteral("ShortcutStampora"), QStringLiteral("ShortcutDailora"),
                              QStringLiteral("HelpMain"),     QStringLiteral("HelpProcedure"),
                              QStringLiteral("HelpSupport")};

struct Bench {
    bench::MonthWorkplace workplace{
        QStringLiteral("bench-screens"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                       "SELECT date('2000-01-01', '+' || (i / 1000) || ' days'), 0, i % 50 + 1, "
                       "printf('社員%d-%060d', i % 50 + 1, i), '09:00', '17:00' FROM n;")
            .arg(kMoreRows)};
    std::unique_ptr<MainWindow> window;
    std::map<QString, double> worst;

    Bench()
    {
        CloseWorkplaceFile(workplace.connection);  // the main window is the only user
        window = std::make_unique<MainWindow>(QStringList{workplace.path});
        window->show();
        window->Activate();
        QCoreApplication::processEvents();
    }
};

// Made on first use and ended before the application.
std::unique_ptr<Bench> theBench;

Bench& TheBench()
{
    if (!theBench)
        theBench = std::make_unique<Bench>();
    return *theBench;
}

// Closes every modal screen as soon as it has been painted, noting when the
// first one was.
class FirstPaint : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    QElapsedTimer clock;
    double ms = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog)
            return false;
        if (ms < 0)
            ms = double(clock.nsecsElapsed()) / 1e6;
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard] {
            if (guard)
                guard->reject();
        });
        return false;
    }
};

void OpenScreen(benchmark::State& state, const QString& form)
{
    Bench& b = TheBench();
    if (!b.window->IsDatabaseOpen()) {
        state.SkipWithError("the main window did not open the file");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        FirstPaint first;
        // A screen that never paints (one that did its work without a
        // window) is closed after a while all the same.
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                if (auto* d = qobject_cast<QDialog*>(modal))
                    d->reject();
        });
        stop.start(10000);
        first.clock.start();
        b.window->OpenForm(form);
        const double ms = first.ms >= 0 ? first.ms : double(first.clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        worst = std::max(worst, ms);
    }
    b.worst[form] = worst;
}

void SlowestScreen(benchmark::State& state)
{
    Bench& b = TheBench();
    for (auto _ : state) {
    }
    const auto slowest = std::max_element(b.worst.begin(), b.worst.end(),
                                          [](const auto& x, const auto& y) { return x.second < y.second; });
    if (slowest == b.worst.end()) {
        state.SkipWithError("no screen was opened");
        return;
    }
    state.SetLabel(slowest->first.toStdString());
    state.counters["slowest_ms"] = slowest->second;
    state.counters["file_MB"] = double(QFileInfo(b.workplace.path).size()) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::BenchFolders folders;
    QApplication app(argc, argv);
    bench::BenchFolders::FindProgramFolder();
    bench::AnswerWithWhatChangesNothing();
    benchmark::Initialize(&argc, argv);
    // The forms are those the main window's table holds; listing them needs
    // no file, so a throw-away window made on the sample names them.
    QStringList forms;
    {
        MainWindow lister(QStringList{});
        forms = lister.Screens().Forms();
        lister.WaitForBackup();
    }
    forms.sort();
    for (const QString& form : forms) {
        if (kLeftOut.contains(form))
            continue;
        benchmark::RegisterBenchmark(("OpenScreen/" + form.toStdString()).c_str(),
                                     [form](benchmark::State& s) { OpenScreen(s, form); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    benchmark::RegisterBenchmark("SlowestScreen", SlowestScreen)->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (theBench)
        theBench->window->WaitForBackup();
    theBench.reset();
    return 0;
}
