// The printed month calendar for fifty employees, every one working every
// day, written to a PDF file: the reads, the cells and the compact pages
// must take well under a second. The per-employee print is timed as well.
#include "data/database.h"
#include "printing/core/calendar_print_run.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;

QString Script(const char* name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/") + QLatin1String(name));
}

struct Workplace {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bench.qrd"));
    QString connection = QStringLiteral("bench-calendar-print");
    Workplace()
    {
        if (!CreateWorkplaceFile(path, {Script("schema.sql"), Script("template.sql")}) || !OpenWorkplaceFile(path, connection))
            return;
        ExecScript(db(), QStringLiteral(
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                             "INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) SELECT i, '社員' || i, 'S' || i, 0 FROM n;"
                             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1549) "
                             "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                             "SELECT date('2026-05-01', '+' || (i / 50) || ' days'), 0, i % 50 + 1, '社員' || (i % 50 + 1), "
                             "printf('%02d:00', 6 + i % 12), printf('%02d:00', 12 + i % 10) FROM n;"))
            .Ignore();
    }
    ~Workplace() { CloseWorkplaceFile(connection); }
    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
};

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
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
