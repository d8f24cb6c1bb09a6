// A month of the printed shift list for fifty employees, every one working
// every day, must read and render to a PDF file in under a second, in each
// page layout, with the day's reservations and schedule entries read per day.
#include "month_workplace.h"
#include "printing/shift_list_print.h"
#include "printing/shift_list_store.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;

// The month, with three reservations a day and two schedule entries every
// other day.
struct Workplace : bench::MonthWorkplace {
    Workplace()
        : MonthWorkplace(QStringLiteral("bench-shift-list"),
                         QStringLiteral(
                             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 92) "
                             "INSERT INTO 予約表 (日付, 開始時刻, 終了時刻, ご予約名) "
                             "SELECT date('2026-05-01', '+' || (i / 3) || ' days'), '18:00', '20:00', '予約' || i FROM n;"
                             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 61) "
                             "INSERT INTO 予定表 (日付, 開始時刻, 終了時刻, 内容) "
                             "SELECT date('2026-05-01', '+' || (i / 2) || ' days'), '09:00', '10:00', '予定' || i FROM n;"))
    {
    }
};

void BM_MonthToPdf(benchmark::State& state)
{
    Workplace w;
    const auto layout = static_cast<ShiftListLayout>(state.range(0));
    ShiftListPrintOptions o;
    o.baseHour = 5;
    o.from = QDate(2026, 5, 1);
    o.to = QDate(2026, 5, 31);
    o.reservations = true;
    const QString file = w.dir.filePath(QStringLiteral("list.pdf"));
    for (auto _ : state) {
        ShiftListSelection selection;
        selection.from = o.from;
        selection.to = o.to;
        const auto rows = LoadShiftListRows(w.db(), selection);
        ShiftListDayStore days(w.db());
        auto canvas = PainterCanvas::ForPdfFile(file);
        RenderShiftList(*canvas, layout, *rows, days, o);
        benchmark::DoNotOptimize(canvas->EndDoc());
    }
}
BENCHMARK(BM_MonthToPdf)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
