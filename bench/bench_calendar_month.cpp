// A month of the shift calendar for fifty employees, every one working every
// day, must build in well under 50 ms: the reads, the cell texts and the grid.
// Repainting the month's grid (fifty lines a day, 31 days) must stay well
// inside a frame: BM_MonthPaint/0/* paints it with the standard cell drawing,
// BM_MonthPaint/1/* as the screen does, from the cells' kept pictures; */0
// repaints alone, */1 rebuilds the month first (every cell drawn anew).
//
// BM_MonthStep/<staff>/<years>: the month step as a user steps it (the
// month box a month back, then the grid painted) on a file filled as a shop
// fills it, a month of every employee, against the month's rows read by the
// calendar's own statement through SQLite's C API on a second connection
// (every column of every row, texts as stored): `build_ratio` is the
// month's rows read and its cells made over that read (goal 1.5), `ratio`
// the whole step with the grid's paint over it. BM_MonthOpen/<staff>/<years>: the calendar's
// opening on the same file (goal 50 ms), below.
#include "bench_files.h"
#include "bench_main.h"
#include "sqlite_rows.h"
#include "calendars/calendar_cells.h"
#include "calendars/calendar_store.h"
#include "calendars/shift_calendar.h"
#include "month_workplace.h"
#include "data/month_frame_rule.h"
#include "data/program_log.h"
#include "data/stored_date.h"

#include <QApplication>
#include <QDateEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
#include <vector>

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

// The calendar's own statement over the weeks a month shows.
const char* const kMonthSql =
    "SELECT s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, s.氏名, s.ID FROM シフト表 s WHERE s.氏名ID <> 0 "
    "AND s.日付 >= ? AND s.日付 <= ? AND s.出勤時刻 IS NOT NULL";

// A shop's file of `staff` employees over `years` years up to 2026-12-31.
class ShopFile {
public:
    ShopFile(int staff, int years)
    {
        const QDate last(2026, 12, 31);
        const QDate first(last.year() - years + 1, 1, 1);
        ok_ = CreateWorkplaceFile(path_, WorkplaceScripts(true)).ok && OpenWorkplaceFile(path_, connection_).ok &&
              bench::FillWorkplace(db(), staff, first, last, 1);
        if (ok_)
            ok_ = sqlite3_open_v2(path_.toUtf8().constData(), &raw_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    }
    ~ShopFile()
    {
        if (raw_)
            sqlite3_close(raw_);
        CloseWorkplaceFile(connection_);
    }
    bool ok() const { return ok_; }
    QSqlDatabase db() const { return QSqlDatabase::database(connection_, false); }

    // The statement stepped by SQLite itself with every column read; the
    // milliseconds taken.
    double Read(const QDate& from, const QDate& to) const
    {
        QElapsedTimer clock;
        clock.start();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw_, kMonthSql, -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray a = ToStoredDate(from).toUtf8();
            const QByteArray b = ToStoredDate(to).toUtf8();
            sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_STATIC);
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                bench::TakeEveryColumn(st, columns);
            }
        }
        sqlite3_finalize(st);
        return bench::Ms(clock);
    }

private:
    QTemporaryDir dir_;
    QString path_ = dir_.filePath(QStringLiteral("shop.qrd"));
    QString connection_ = QStringLiteral("bench-calendar-shop");
    sqlite3* raw_ = nullptr;
    bool ok_ = false;
};

// The shop's file of a bench's staff and years, with the session and
// screen context a calendar on it opens with; the bench is skipped where
// the file could not be made.
struct ShopScreen {
    explicit ShopScreen(benchmark::State& state) : file(int(state.range(0)), int(state.range(1)))
    {
        if (!file.ok())
            state.SkipWithError("the shop's file could not be made");
        context.db = file.db();
        context.session = &session;
    }
    ShopScreen(const ShopScreen&) = delete;
    ShopScreen& operator=(const ShopScreen&) = delete;
    bool ok() const { return file.ok(); }
    ShopFile file;
    SessionState session;
    ScreenContext context;
};

void BM_MonthStep(benchmark::State& state)
{
    const int years = int(state.range(1));
    const ShopScreen screen(state);
    if (!screen.ok())
        return;
    const ShopFile& file = screen.file;
    const SessionState& session = screen.session;
    const ScreenContext& context = screen.context;
    const QDate lastMonth(2026, 12, 1);
    ShiftCalendar calendar(context, DayScheduleRequest{QDate(2026, 12, 10)});
    calendar.resize(1366, 700);
    calendar.show();
    auto* grid = calendar.findChild<QTableWidget*>(QStringLiteral("MSFlexGrid1"));
    if (!grid) {
        state.SkipWithError("no grid");
        return;
    }
    QCoreApplication::processEvents();
    grid->viewport()->repaint();
    QDate month = lastMonth;
    std::vector<double> steps;
    std::vector<double> builds;
    std::vector<double> reads;
    for (auto _ : state) {
        // A month back, from the file's first month round to its last.
        month = month.addMonths(-1);
        if (month.year() <= 2026 - years)
            month = lastMonth;
        const MonthFrame frame = MonthFrameFor(month, session.WeekStartsMonday);
        reads.push_back(file.Read(frame.start, frame.end));
        const double cpu = ThreadCpuMs();
        calendar.ShowMonthOf(month.addDays(9));
        const double built = ThreadCpuMs();
        grid->viewport()->repaint();
        const double spent = ThreadCpuMs() - cpu;
        steps.push_back(spent);
        builds.push_back(built - cpu);
        state.SetIterationTime(spent / 1e3);
    }
    const double step = bench::Median(steps);
    const double build = bench::Median(builds);
    const double read = bench::Median(reads);
    state.counters["step_cpu_ms"] = step;
    state.counters["sqlite_ms"] = read;
    state.counters["ratio"] = read > 0 ? step / read : 0;
    // The month's rows read and its cells made, before the grid is painted.
    state.counters["build_cpu_ms"] = build;
    state.counters["build_ratio"] = read > 0 ? build / read : 0;
}
BENCHMARK(BM_MonthStep)->Args({300, 1})->Args({300, 10})->UseManualTime()->Iterations(41)->Unit(benchmark::kMillisecond);

// Opens the calendar on `request` each iteration, `before` run first
// untimed, and reports its window thread's CPU beside the month's read.
void TimeOpenings(benchmark::State& state, const QDate& month, const DayScheduleRequest& request,
                  const std::function<void(const ShopScreen&)>& before = {})
{
    const ShopScreen screen(state);
    if (!screen.ok())
        return;
    const MonthFrame frame = MonthFrameFor(month, screen.session.WeekStartsMonday);
    std::vector<double> opens;
    std::vector<double> reads;
    for (auto _ : state) {
        reads.push_back(screen.file.Read(frame.start, frame.end));
        if (before) {
            state.PauseTiming();
            before(screen);
            state.ResumeTiming();
        }
        const double cpu = ThreadCpuMs();
        {
            ShiftCalendar calendar(screen.context, request);
            calendar.resize(1366, 700);
            calendar.show();
            calendar.repaint();
            const double spent = ThreadCpuMs() - cpu;
            opens.push_back(spent);
            state.SetIterationTime(spent / 1e3);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double open = bench::Median(opens);
    const double read = bench::Median(reads);
    state.counters["open_cpu_ms"] = open;
    state.counters["sqlite_ms"] = read;
    state.counters["ratio"] = read > 0 ? open / read : 0;
}

// BM_MonthOpen/<staff>/<years>: the calendar opened on the same file as a
// user opens it (made, shown at a window's size and painted whole, then
// closed), its window thread's CPU beside the month's statement read by
// SQLite's C API. Goal: within 50 ms. The first opening in a process also
// meets the styles and fonts afresh, which the later ones find ready.
void BM_MonthOpen(benchmark::State& state)
{
    TimeOpenings(state, QDate(2026, 12, 1), DayScheduleRequest{QDate(2026, 12, 10)});
}
BENCHMARK(BM_MonthOpen)->Args({300, 10})->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// BM_MonthFirstOpen/<staff>/<years>: the first opening after the start as
// the program makes it: this month's shifts read at idle beforehand (the
// start's warm-up, untimed), then the calendar opened on today. Its ratio
// is over the same month's statement read by SQLite's C API.
void BM_MonthFirstOpen(benchmark::State& state)
{
    TimeOpenings(state, QDate::currentDate(), DayScheduleRequest{}, [](const ShopScreen& screen) {
        for (int part = 0; part < 10; ++part)
            if (ShiftCalendar::ReadFirstMonthAhead(screen.context.db, screen.session, 14))
                break;
    });
}
BENCHMARK(BM_MonthFirstOpen)->Args({300, 10})->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The start every screen bench makes: its own folders, offscreen unless
    // a platform is named, and the application as divez sets it up, so the
    // grid paints in the program's own style.
    divez::bench::BenchFolders folders;
    QApplication app(argc, argv);
    divez::bench::SetUpAsDivez(app);
    divez::bench::BenchFolders::FindProgramFolder();
    divez::bench::RunBenchmarks(&argc, argv);
    return 0;
}
