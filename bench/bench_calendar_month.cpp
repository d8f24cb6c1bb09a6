// A month of the shift calendar for fifty employees, every one working every
// day, must build in well under 50 ms: the reads, the cell texts and the grid.
// Repainting the month's grid (fifty lines a day, 31 days) must stay well
// inside a frame: BM_MonthPaint/0/* paints it with the standard cell drawing,
// BM_MonthPaint/1/* as the screen does, from the cells' kept pictures; */0
// repaints alone, */1 rebuilds the month first (every cell drawn anew).
#include "calendars/calendar_cells.h"
#include "calendars/calendar_store.h"
#include "calendars/shift_calendar.h"
#include "month_workplace.h"

#include <QApplication>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;

struct Workplace : bench::MonthWorkplace {
    Workplace() : MonthWorkplace(QStringLiteral("bench-calendar")) {}
};

void BM_MonthCells(benchmark::State& state)
{
    Workplace w;
    const MonthFrame frame = MonthFrameFor(QDate(2026, 5, 1), false);
    for (auto _ : state) {
        const auto shifts = LoadCalendarShifts(w.db(), frame.start, frame.end, {});
        const MonthCells cells = BuildMonthShiftCells(frame, *shifts, {}, {}, CalendarOptions{});
        benchmark::DoNotOptimize(cells.counts.shifts);
    }
}
BENCHMARK(BM_MonthCells)->Unit(benchmark::kMillisecond);

// The shift calendar on the month workplace, showing May 2026.
struct OpenCalendar {
    OpenCalendar() : calendar(Context(), DayScheduleRequest{QDate(2026, 5, 10)}) {}
    ScreenContext Context()
    {
        ScreenContext c;
        c.db = w.db();
        c.session = &session;
        return c;
    }

    Workplace w;
    SessionState session;
    ShiftCalendar calendar;
};

void BM_MonthScreen(benchmark::State& state)
{
    OpenCalendar open;
    ShiftCalendar& calendar = open.calendar;
    calendar.show();
    for (auto _ : state)
        calendar.Rebuild();
}
BENCHMARK(BM_MonthScreen)->Unit(benchmark::kMillisecond);

void BM_MonthPaint(benchmark::State& state)
{
    OpenCalendar open;
    ShiftCalendar& calendar = open.calendar;
    calendar.resize(1280, 960);
    calendar.show();
    auto* grid = calendar.findChild<QTableWidget*>(QStringLiteral("MSFlexGrid1"));
    if (!grid) {
        state.SkipWithError("no grid");
        return;
    }
    if (state.range(0) == 0)
        grid->setItemDelegate(new QStyledItemDelegate(grid));
    QCoreApplication::processEvents();
    const bool rebuild = state.range(1) != 0;
    for (auto _ : state) {
        if (rebuild)
            calendar.Rebuild();
        grid->viewport()->repaint();
    }
    state.counters["cells"] = grid->rowCount() * grid->columnCount();
}
// {standard drawing, kept pictures} x {repaint alone, rebuild then paint}.
BENCHMARK(BM_MonthPaint)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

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
