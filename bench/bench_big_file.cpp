// What users meet on a workplace of the size they keep: 300 employees, every
// one with a shift every day for ten years (about 1.1 million shifts) and two
// years of attendance (about 220,000 rows). The bench makes that file itself
// in a temporary folder at its start; nothing of it is kept.
//
// Each benchmark runs its yardstick and the program's step in turns, in the
// same process, and prints `ratio` (the step over its yardstick, summed over
// the rounds) beside the goal:
//   StartToFirstKey/0 main window shown and a key answered, big file over the
//                     sample: at most 1.2 (the page check must not hold the
//                     first key, whatever the file's size); /1 the same with
//                     the whole check before the key, for comparison
//   ExportScreenYear  the shift export screen opened with a year in its
//                     period, then the period widened to nine years: over
//                     the screen's own read (its first page), and its
//                     memory over idle against 64 MB
//   ExportScreensNineYears  the attendance and the combined export screens
//                     opened over nine years (a million shifts): their
//                     first rows, a page scrolled, their memory over idle
//   MonthCalendar300  the month calendar of 300 employees built and first
//                     painted, over the frame budget (50 ms)
//   DayLoad300        the day screens' load of a day of 300 shifts, over the
//                     day's SELECT *: at most 1.5
//   MonthRebuild300   the month calendar's rebuild (300 employees), over the
//                     month's SELECT: at most 1.5
//   MonthCalendar300  (above)
//   MonthScroll300    the month calendar of 300 employees scrolled down a
//                     wheel step (three lines) at a time, each step painted,
//                     over a frame at 60 Hz (16 ms)
//   AttendanceYear    the attendance book over thirteen months listed and
//                     painted, over its budget (100 ms)
//   AttendanceYearOpen the attendance book opened on thirteen months, from
//                     its making to its first painted frame, over the same
//                     budget (100 ms)
// The steps held to a budget of their own also print `yardstick_ms`: a fixed
// piece of arithmetic timed between their rounds, for how busy the machine
// was meanwhile.
#include "bench_files.h"
#include "bench_main.h"
#include "attendance/attendance_book.h"
#include "attendance/attendance_rows_model.h"
#include "calendars/shift_calendar.h"
#include "core/transfer/export_store.h"
#include "core/transfer/export_stream.h"
#include "data/database.h"
#include "data/query_rows.h"
#include "data/shift_row.h"
#include "data/stored_date.h"
#include "shell/main_window.h"
#include "shifts/shift_rows_store.h"
#include "transfer/combined_export_dialog.h"
#include "transfer/export_widgets.h"
#include "transfer/shift_export_dialogs.h"
#include "transfer/table_export_dialog.h"
#include "workplace/session_state.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace divez;
using bench::Ms;
using bench::StatusKb;
using bench::ResetPeak;
using bench::YardstickMs;
using namespace Qt::Literals::StringLiterals;

constexpr int kEmployees = 300;
const QDate kFirstDay(2017, 1, 1);
const QDate kLastDay(2026, 12, 31);

// The big workplace, made once: the sample's tables and rules, then the
// employees, the shifts and the attendance in three statements.
class BigWorkplace {
public:
    BigWorkplace()
    {
        const QString connection = u"bench-big-fill"_s;
        ok_ = CreateWorkplaceFile(path_, WorkplaceScripts(true)).ok && OpenWorkplaceFile(path_, connection).ok;
        if (!ok_)
            return;
        ok_ = bench::FillWorkplace(QSqlDatabase::database(connection, false), kEmployees, kFirstDay, kLastDay, 730);
        CloseWorkplaceFile(connection);
    }
    bool ok() const { return ok_; }
    const QString& path() const { return path_; }
    double megabytes() const { return double(QFileInfo(path_).size()) / (1024.0 * 1024.0); }

private:
    QTemporaryDir dir_;
    QString path_ = dir_.filePath(u"big.qrd"_s);
    bool ok_ = false;
};

BigWorkplace& Big()
{
    static BigWorkplace made;
    return made;
}

// The sample as shipped, for the start's yardstick.
class SampleWorkplace {
public:
    SampleWorkplace() { ok_ = CreateWorkplaceFile(path_, WorkplaceScripts(true)).ok; }
    bool ok() const { return ok_; }
    const QString& path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_ = dir_.filePath(u"sample.qrd"_s);
    bool ok_ = false;
};

// A connection of the benchmark's own on the big file.
struct BigConnection {
    BigConnection() { open = OpenWorkplaceFile(Big().path(), name).ok; }
    ~BigConnection() { CloseWorkplaceFile(name); }
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
    QString name = u"bench-big"_s;
    bool open = false;
};

// What a calendar screen of the big file is made with: the benchmark's own
// connection and a session of the program's defaults.
struct BigScreenContext {
    BigScreenContext()
    {
        context.db = big.db();
        context.session = &session;
    }
    BigConnection big;
    SessionState session;
    ScreenContext context;
};

// Waits for what a window has queued: paints, posted calls.
void Settle()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

// ---- start to the first key ----------------------------------------------------

// Notes the first paint of a window and the key sent after it.
class StartWatch : public QObject {
public:
    explicit StartWatch(QWidget* window) { window->installEventFilter(this); }
    bool painted = false;
    bool keyed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        if (event->type() == QEvent::KeyPress)
            keyed = true;
        return false;
    }
};

// From the main window's making until a key sent right after its first
// paint has reached it: what a user who presses a key at once waits.
double StartToKeyMs(const QString& path, bool* opened, MainWindow::StartOrder order)
{
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<MainWindow>(QStringList{path}, nullptr, order);
    StartWatch watch(window.get());
    window->show();
    for (int round = 0; !watch.painted && round < 100000; ++round)
        QCoreApplication::processEvents();
    // As a key pressed by the user: in the queue behind what the paint left.
    QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier));
    for (int round = 0; !watch.keyed && round < 100000; ++round)
        QCoreApplication::processEvents();
    const double ms = Ms(clock);
    *opened = window->IsDatabaseOpen();
    window->WaitForBackup();
    Settle();
    window.reset();
    return ms;
}

void StartToFirstKey(benchmark::State& state)
{
    static SampleWorkplace sample;
    if (!Big().ok() || !sample.ok()) {
        state.SkipWithError("cannot make the workplace files");
        return;
    }
    // 0: as the program starts; 1: the whole check before anything answers
    // (what the first key waited for while the check held the screen).
    const auto order = state.range(0) == 0 ? MainWindow::StartOrder::WindowFirst : MainWindow::StartOrder::CheckFirst;
    bool opened = false;
    StartToKeyMs(sample.path(), &opened, order);
    StartToKeyMs(Big().path(), &opened, order);
    double small = 0;
    double big = 0;
    for (auto _ : state) {
        bool a = false;
        bool b = false;
        const double s = StartToKeyMs(sample.path(), &a, order);
        const double d = StartToKeyMs(Big().path(), &b, order);
        if (!a || !b)
            state.SkipWithError("a window did not open its file");
        small += s;
        big += d;
        state.SetIterationTime(d / 1000.0);
    }
    state.counters["sample_ms"] = small / double(state.iterations());
    state.counters["ratio"] = small > 0 ? big / small : 0;
    state.counters["goal"] = 1.2;
    state.counters["file_MB"] = Big().megabytes();
}
BENCHMARK(StartToFirstKey)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---- the export screen over a year ---------------------------------------------

const QDate kYearFrom(2025, 12, 18);
const QDate kYearTo(2026, 12, 18);

// The yardstick: the screen's own read, its first page (the period's count
// is taken only when asked for, after the screen is shown).
double ScreenReadsMs(const QSqlDatabase& db)
{
    QElapsedTimer clock;
    clock.start();
    const PagedExportRead read = ShiftRowsPaged(kYearFrom.addDays(1), kYearTo, 0, 0);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const ExportQuery page = read.page(QVariant(), 0, 200);
    if (RunBoundQuery(q, page.sql, page.values)) {
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
    }
    return Ms(clock);
}

void ExportScreenYear(benchmark::State& state)
{
    if (!Big().ok()) {
        state.SkipWithError("cannot make the workplace file");
        return;
    }
    BigConnection big;
    double reads = 0;
    double open = 0;
    double widen = 0;
    double close = 0;
    double peakMb = 0;
    int rows = 0;
    int wideRows = 0;
    for (auto _ : state) {
        reads += ScreenReadsMs(big.db());
        const qint64 idle = StatusKb("VmRSS:");
        ResetPeak();
        QElapsedTimer clock;
        clock.start();
        SessionState session;
        session.Period = {kYearFrom.addDays(1), kYearTo};
        session.CompanyName = u"カフェ"_s;
        ScreenContext context;
        context.db = big.db();
        context.session = &session;
        context.rights = EditRights::ReadOnly();
        auto dialog = std::make_unique<ShiftExportDialog>(context);
        dialog->show();
        Settle();
        const double opened = Ms(clock);
        open += opened;
        rows = dialog->Preview()->RowCount();
        // Nine years, as a date typed into the period's start; the read
        // waiting for the typing to rest is run at once.
        clock.restart();
        dialog->findChild<QDateEdit*>(u"DTPicker1"_s)->setDate(kYearTo.addYears(-9));
        dialog->Preview()->LoadedRowCount();
        Settle();
        widen += Ms(clock);
        wideRows = dialog->Preview()->RowCount();
        clock.restart();
        dialog.reset();
        Settle();
        close += Ms(clock);
        peakMb = std::max(peakMb, double(StatusKb("VmHWM:") - idle) / 1024.0);
        state.SetIterationTime(opened / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["reads_ms"] = reads / n;
    state.counters["ratio"] = reads > 0 ? open / reads : 0;
    state.counters["widen_9y_ms"] = widen / n;
    state.counters["close_ms"] = close / n;
    state.counters["peak_over_idle_MB"] = peakMb;
    state.counters["goal_MB"] = 64;
    state.counters["rows"] = rows;
    state.counters["rows_9y"] = wideRows;
}
BENCHMARK(ExportScreenYear)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---- the table and combined export screens over nine years ----------------------

// Arg 0: the attendance export (two years of attendance, all the file has);
// 1: the combined export (nine years of shifts, about a million rows, and
// the attendance). Each opened with its period, then scrolled a page:
// open_ms is the screen's longest step (its grids' first pages, all in its
// first showing), page_ms one more page as the user scrolls,
// against the goals of 500 ms to the first rows, 100 ms a step and 64 MB.
void ExportScreensNineYears(benchmark::State& state)
{
    if (!Big().ok()) {
        state.SkipWithError("cannot make the workplace file");
        return;
    }
    BigConnection big;
    const bool combined = state.range(0) == 1;
    const QDate from = kYearTo.addYears(-9);
    double open = 0;
    double page = 0;
    double close = 0;
    double peakMb = 0;
    int rows = 0;
    for (auto _ : state) {
        const qint64 idle = StatusKb("VmRSS:");
        ResetPeak();
        QElapsedTimer clock;
        clock.start();
        SessionState session;
        session.Period = {from, kYearTo};
        session.CompanyName = u"カフェ"_s;
        ScreenContext context;
        context.db = big.db();
        context.session = &session;
        context.rights = EditRights::ReadOnly();
        std::unique_ptr<QDialog> dialog;
        ExportGrid* grid = nullptr;
        if (combined) {
            auto* d = new CombinedExportDialog(context);
            dialog.reset(d);
            grid = d->ShiftGrid();
        } else {
            auto* d = new TableExportDialog(context, TableExportDialog::Table::Attendance);
            d->SetPeriod(from, kYearTo);
            dialog.reset(d);
            grid = d->Grid();
        }
        dialog->show();
        Settle();
        const double opened = Ms(clock);
        open += opened;
        rows = grid->RowCount();
        clock.restart();
        grid->scrollToBottom();
        Settle();
        page += Ms(clock);
        clock.restart();
        dialog.reset();
        Settle();
        close += Ms(clock);
        peakMb = std::max(peakMb, double(StatusKb("VmHWM:") - idle) / 1024.0);
        state.SetIterationTime(opened / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["page_ms"] = page / n;
    state.counters["close_ms"] = close / n;
    state.counters["peak_over_idle_MB"] = peakMb;
    state.counters["goal_MB"] = 64;
    state.counters["rows"] = rows;
}
BENCHMARK(ExportScreensNineYears)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---- a day and a month read, against their SELECT --------------------------------

// Reads every column of every row of a query, as the sqlite3 shell does.
qint64 ReadFully(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!RunBoundQuery(q, sql, values))
        return -1;
    qint64 cells = 0;
    const int columns = q.record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c) {
            benchmark::DoNotOptimize(q.value(c));
            ++cells;
        }
    return cells;
}

// The day screens' load of a day of 300 shifts, against the day's SELECT *.
void DayLoad300(benchmark::State& state)
{
    if (!Big().ok()) {
        state.SkipWithError("cannot make the workplace file");
        return;
    }
    BigConnection big;
    const QDate day(2026, 6, 1);
    double load = 0;
    double select = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        ReadFully(big.db(), u"SELECT * FROM シフト表 WHERE 日付 = ? ORDER BY 出勤時刻, 退勤時刻, 氏名ID"_s,
                  {ToStoredDate(day)});
        select += Ms(clock);
        clock.restart();
        const QList<ShiftRow> rows = LoadShiftRows(big.db(), {day, std::nullopt});
        const double ms = Ms(clock);
        load += ms;
        if (rows.size() != kEmployees)
            state.SkipWithError("the day did not load");
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["select_ms"] = select / double(state.iterations());
    state.counters["ratio"] = select > 0 ? load / select : 0;
    state.counters["goal"] = 1.5;
}
BENCHMARK(DayLoad300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

// The month calendar's rebuild of a month of 300 employees (about 9,300
// shifts), against the month's SELECT.
void MonthRebuild300(benchmark::State& state)
{
    if (!Big().ok()) {
        state.SkipWithError("cannot make the workplace file");
        return;
    }
    BigScreenContext screen;
    const ScreenContext& context = screen.context;
    ShiftCalendar calendar(context, DayScheduleRequest{QDate(2026, 12, 10)});
    calendar.resize(1280, 960);
    double rebuild = 0;
    double select = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        ReadFully(screen.big.db(), u"SELECT * FROM シフト表 WHERE 日付 >= ? AND 日付 <= ? ORDER BY 日付, 出勤時刻, ID"_s,
                  {u"2026-11-29"_s, u"2027-01-09"_s});
        select += Ms(clock);
        clock.restart();
        calendar.Rebuild();
        const double ms = Ms(clock);
        rebuild += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["select_ms"] = select / double(state.iterations());
    state.counters["ratio"] = select > 0 ? rebuild / select : 0;
    state.counters["goal"] = 1.5;
}
BENCHMARK(MonthRebuild300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// ---- the month calendar of 300 employees ---------------------------------------

void MonthCalendar300(benchmark::State& state)
{
    if (!Big().ok()) {
        state.SkipWithError("cannot make the workplace file");
        return;
    }
    BigScreenContext screen;
    const ScreenContext& context = screen.context;
    double total = 0;
    double made = 0;
    double shown = 0;
    double painted = 0;
    double yardstick = 0;
    for (auto _ : state) {
        yardstick += YardstickMs();
        QElapsedTimer clock;
        clock.start();
        {
            ShiftCalendar calendar(context, DayScheduleRequest{QDate(2026, 12, 10)});
            calendar.resize(1280, 960);
            made += Ms(clock);
            calendar.show();
            shown += Ms(clock);
            // The window is painted once it is exposed, in the event loop.
            calendar.repaint();
            Settle();
            painted += Ms(clock);
        }
        const double ms = Ms(clock);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = total / n / 50.0;
    state.counters["budget_ms"] = 50;
    // Where the time goes: the screen made, shown (the month read and its
    // cells built), first painted, closed.
    state.counters["made_ms"] = made / n;
    state.counters["shown_ms"] = (shown - made) / n;
    state.counters["paint_ms"] = (painted - shown) / n;
    state.counters["close_ms"] = (total - painted) / n;
    state.counters["yardstick_ms"] = yardstick / n;
}
BENCHMARK(MonthCalendar300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A busy month read down with the mouse wheel: each step brings three new
// lines of every cell in view.
void MonthScroll300(benchmark::State& state)
{
    if (!Big().ok()) {
        state.SkipWithError("cannot make the workplace file");
        return;
    }
    BigScreenContext screen;
    const ScreenContext& context = screen.context;
    ShiftCalendar calendar(context, DayScheduleRequest{QDate(2026, 12, 10)});
    calendar.resize(1280, 960);
    calendar.show();
    Settle();
    auto* grid = calendar.findChild<QTableWidget*>(u"MSFlexGrid1"_s);
    QScrollBar* bar = grid->verticalScrollBar();
    const int step = 3 * grid->fontMetrics().lineSpacing();
    constexpr int kSteps = 40;
    double total = 0;
    int steps = 0;
    double yardstick = 0;
    for (auto _ : state) {
        yardstick += YardstickMs();
        bar->setValue(0);
        grid->viewport()->repaint();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kSteps && bar->value() < bar->maximum(); ++i) {
            bar->setValue(bar->value() + step);
            grid->viewport()->repaint();
            ++steps;
        }
        const double ms = Ms(clock);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double perStep = steps > 0 ? total / steps : 0;
    state.counters["step_ms"] = perStep;
    state.counters["ratio"] = perStep / 16.0;
    state.counters["budget_ms"] = 16;
    state.counters["yardstick_ms"] = yardstick / double(state.iterations());
}
BENCHMARK(MonthScroll300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---- the attendance book over thirteen months ----------------------------------

void AttendanceYear(benchmark::State& state)
{
    if (!Big().ok()) {
        state.SkipWithError("cannot make the workplace file");
        return;
    }
    BigConnection big;
    SessionState session;
    session.Period = {QDate(2025, 12, 1), QDate(2026, 12, 31)};
    session.Geometry.State = WindowState::Normal;
    AttendanceBook book(big.db(), session, EditRights::Full(), nullptr);
    book.resize(1190, 750);
    QImage image(book.size(), QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    double yardstick = 0;
    for (auto _ : state) {
        yardstick += YardstickMs();
        QElapsedTimer clock;
        clock.start();
        book.RefreshAttendanceList();
        book.render(&image);
        const double ms = Ms(clock);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["rows"] = book.ListModel()->rowCount();
    state.counters["ratio"] = total / double(state.iterations()) / 100.0;
    state.counters["budget_ms"] = 100;
    state.counters["yardstick_ms"] = yardstick / double(state.iterations());
}
BENCHMARK(AttendanceYear)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From the book's making to its first frame on screen, as the user who
// opens it on a long period waits.
void AttendanceYearOpen(benchmark::State& state)
{
    if (!Big().ok()) {
        state.SkipWithError("cannot make the workplace file");
        return;
    }
    BigConnection big;
    SessionState session;
    session.Period = {QDate(2025, 12, 1), QDate(2026, 12, 31)};
    session.Geometry.State = WindowState::Normal;
    double total = 0;
    double yardstick = 0;
    int rows = 0;
    for (auto _ : state) {
        yardstick += YardstickMs();
        QElapsedTimer clock;
        clock.start();
        auto book = std::make_unique<AttendanceBook>(big.db(), session, EditRights::Full(), nullptr);
        book->resize(1190, 750);
        book->show();
        book->repaint();
        const double ms = Ms(clock);
        rows = book->ListModel()->rowCount();
        book.reset();
        Settle();
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["rows"] = rows;
    state.counters["ratio"] = total / double(state.iterations()) / 100.0;
    state.counters["budget_ms"] = 100;
    state.counters["yardstick_ms"] = yardstick / double(state.iterations());
}
BENCHMARK(AttendanceYearOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    divez::bench::BenchFolders folders;
    QApplication app(argc, argv);
    divez::bench::BenchFolders::FindProgramFolder();
    divez::bench::RunBenchmarks(&argc, argv);
    return 0;
}
