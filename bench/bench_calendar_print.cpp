// The printed month calendar for fifty employees, every one working every
// day, written to a PDF file: the reads, the cells and the compact pages
// must take well under a second. The per-employee print is timed as well.
#include "month_workplace.h"
#include "core/printing/calendar_print_run.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;

struct Workplace : bench::MonthWorkplace {
    Workplace() : MonthWorkplace(QStringLiteral("bench-calendar-print")) {}
};

// Both benchmarks call this inside their timed loops, so printedAt is read afresh for each
// drawing. The month is fixed and must agree with options.month, or the header would disagree with
// the plan it is drawn over.
CalendarPageHeader Header()
{
    CalendarPageHeader h;
    h.month = QDate(2026, 5, 1);
    h.printedAt = QDateTime::currentDateTime();
    return h;
}

void BM_MonthCalendarPdf(benchmark::State& state)
{
    Workplace w;
    CalendarPrintOptions options;
    options.month = QDate(2026, 5, 1);
    options.schedule = true;
    options.reservations = true;
    const QString pdf = w.dir.filePath(QStringLiteral("month.pdf"));
    // A round is the whole print: collect the plan from the database, make a canvas for the same
    // path, draw, and finish the document, so the time spent in EndDoc() counts too.
    for (auto _ : state) {
        const auto plan = CollectMonthCalendar(w.db(), options, std::nullopt);
        auto canvas = PainterCanvas::ForPdfFile(pdf);
        benchmark::DoNotOptimize(DrawCalendarPlan(*canvas, *plan, Header(), true, true));
        benchmark::DoNotOptimize(canvas->EndDoc());
    }
}
BENCHMARK(BM_MonthCalendarPdf)->Unit(benchmark::kMillisecond);

void BM_EmployeeCalendarsPdf(benchmark::State& state)
{
    Workplace w;
    CalendarPrintOptions options;
    options.month = QDate(2026, 5, 1);
    // Read once before the loop, so this query stays out of the timings; each round collects for
    // the same employees.
    const auto employees = ReadActiveEmployees(w.db());
    const QString pdf = w.dir.filePath(QStringLiteral("each.pdf"));
    for (auto _ : state) {
        const auto plan = CollectEmployeeCalendars(w.db(), options, *employees);
        auto canvas = PainterCanvas::ForPdfFile(pdf);
        benchmark::DoNotOptimize(DrawCalendarPlan(*canvas, *plan, Header(), false, false));
        benchmark::DoNotOptimize(canvas->EndDoc());
    }
}
BENCHMARK(BM_EmployeeCalendarsPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Declared before the application so that it outlives it; the folder is deleted when main
    // returns.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    // Qt picks its platform plugin while QApplication is constructed, so this must be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
