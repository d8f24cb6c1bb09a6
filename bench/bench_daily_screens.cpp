// The daily screens as users meet them: each opened through the main
// window's screen table on a workplace file of 50, 150 or 300 employees kept
// for 1 or 10 years, timed from the call to its first painted frame, then
// stepped as a user steps it, then closed. The files are made at the bench's
// start in a temporary folder (every employee a shift every day and
// attendance every day, every column filled as a shop fills it; closed on
// New Year's Day) and nothing of them is kept.
//
// Two ways to run it:
//   offscreen (the default when QT_QPA_PLATFORM is not set): no display is
//     needed; the windows are painted into memory that is reused from one
//     opening to the next.
//       taskset -c 11-13 build/bench/bench_daily_screens
//   in a real window on an X server: every opening pays for a new window's
//     backing store (a fresh shared-memory image, its pages touched for the
//     first time by the first paint), the window manager's placing and
//     maximising, and the trip to the server, as a user's opening does.
//       Xvfb :84 -screen 0 1366x768x24 -nolisten tcp &
//       DISPLAY=:84 openbox &
//       QT_QPA_PLATFORM=xcb DISPLAY=:84 taskset -c 11-13 build/bench/bench_daily_screens
//   Either way --benchmark_filter='MonthCalendar.*staff:300/years:10' picks
//   screens and files. Note the 1-minute load (uptime) beside the figures.
//
// Each benchmark is one screen on one file (`staff`, `years`); its rounds
// open the screen afresh. Counters, medians over the rounds:
//   open_ms / open_cpu_ms   from the call to the first paint: what the user
//                           waits, and the work the program did in it (the
//                           process's CPU time, every thread)
//   first_open_ms           the first of those openings: on the first file,
//                           the screen's first opening in the process, with
//                           its fonts and styles still to be loaded
//   budget_ms               the frame budget the step is held to (50 ms for
//                           opening a daily screen, 16 ms for a wheel step)
//   step_ms / step_cpu_ms   the screen's step as users step it (a day on, a
//                           month on, a wheel step, a period widened, a next
//                           page), to the frame that shows it
//   step_work_ms            the step's own work before that frame is painted
//                           (the button's handler: the read and the rows)
//   sqlite_ms               the step's yardstick: the very rows it shows read
//                           by SQLite's own C API on a second connection,
//                           every column of every row (texts as stored,
//                           numbers as numbers), as the sqlite3 shell reads
//   ratio                   the step's work over its yardstick (goal 1.5),
//                           or the step (or, without one, the opening) to
//                           its frame over the budget (goal 1)
//   open_sqlite_ms          for a screen whose opening reads a long period
//                           (the work record's year): the rows that opening
//                           reads, read by SQLite's C API as sqlite_ms is
//   open_ratio              the opening's work over open_sqlite_ms
//   whole_ms / whole_cpu_ms for a screen that shows its first page before
//                           the whole period is read (the work record's
//                           year): from the call until the period's count
//                           is shown, and the work done in it
//   whole_ratio             whole_cpu_ms over open_sqlite_ms
//   whole_longest_turn_ms   meanwhile, the longest the window's event loop
//                           was held by one piece of the read (the largest
//                           of the rounds)
//   close_ms                from the close key until the screen is gone
//   peak_over_before_MB     the most the resident size rose over what it was
//                           before the opening, through the steps to the
//                           close (the largest of the rounds)
//   yardstick_ms            a fixed piece of arithmetic timed beside each
//                           round, for how busy the machine was
#include "bench_files.h"
#include "bench_main.h"
#include "sqlite_rows.h"
#include "data/database.h"
#include "data/month_frame_rule.h"
#include "data/stored_date.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <time.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace divez;
using bench::Ms;
using bench::StatusKb;
using bench::ResetPeak;
using bench::YardstickMs;
using bench::CpuMs;
using bench::Median;
using namespace Qt::Literals::StringLiterals;

const QDate kLastDay(2026, 12, 31);
// The day and month the screens open on: a Friday of the file's last month.
const QDate kDay(2026, 12, 11);

void Settle()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

// A workplace file of `staff` employees and `years` years up to kLastDay,
// made from the sample's tables and rules in four statements.
class Workplace {
public:
    Workplace(int staff, int years) : staff_(staff), years_(years)
    {
        const QString connection = u"bench-screens-fill"_s;
        ok_ = CreateWorkplaceFile(path_, WorkplaceScripts(true)).ok && OpenWorkplaceFile(path_, connection).ok;
        if (!ok_)
            return;
        const QDate first(kLastDay.year() - years + 1, 1, 1);
        // Attendance over every day of the file, as a shop that keeps its
        // time card has it.
        const int attendanceDays = int(first.daysTo(kLastDay)) + 1;
        ok_ = bench::FillWorkplace(QSqlDatabase::database(connection, false), staff, first, kLastDay, attendanceDays);
        CloseWorkplaceFile(connection);
        if (ok_)
            ok_ = sqlite3_open_v2(path_.toUtf8().constData(), &raw_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    }
    ~Workplace()
    {
        if (raw_)
            sqlite3_close(raw_);
    }
    Workplace(const Workplace&) = delete;
    Workplace& operator=(const Workplace&) = delete;

    bool ok() const { return ok_; }
    int staff() const { return staff_; }
    int years() const { return years_; }
    const QString& path() const { return path_; }
    double megabytes() const { return double(QFileInfo(path_).size()) / (1024.0 * 1024.0); }

    // The rows of `sql` with two texts bound, stepped by SQLite itself with
    // every column read; gives the rows and the milliseconds taken.
    double Read(const char* sql, const QString& a, const QString& b, int* rows = nullptr) const
    {
        QElapsedTimer clock;
        clock.start();
        sqlite3_stmt* st = nullptr;
        int n = 0;
        if (sqlite3_prepare_v2(raw_, sql, -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray ta = a.toUtf8();
            const QByteArray tb = b.toUtf8();
            sqlite3_bind_text(st, 1, ta.constData(), int(ta.size()), SQLITE_STATIC);
            if (sqlite3_bind_parameter_count(st) > 1)
                sqlite3_bind_text(st, 2, tb.constData(), int(tb.size()), SQLITE_STATIC);
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++n;
                bench::TakeEveryColumn(st, columns);
            }
        }
        sqlite3_finalize(st);
        if (rows)
            *rows = n;
        return Ms(clock);
    }

private:
    int staff_;
    int years_;
    QTemporaryDir dir_;
    QString path_ = dir_.filePath(u"screens.qrd"_s);
    sqlite3* raw_ = nullptr;
    bool ok_ = false;
};

// The file in use and the main window on it; one file at a time, made on
// first use, replaced when a benchmark asks for another.
struct Open {
    std::unique_ptr<Workplace> file;
    std::unique_ptr<MainWindow> window;
    double madeSeconds = 0;
};
std::unique_ptr<Open> current;

Open* Use(int staff, int years)
{
    if (current && current->file->staff() == staff && current->file->years() == years)
        return current.get();
    if (current && current->window) {
        current->window->WaitForBackup();
        current->window.reset();
        Settle();
    }
    current.reset();
    auto open = std::make_unique<Open>();
    QElapsedTimer clock;
    clock.start();
    open->file = std::make_unique<Workplace>(staff, years);
    open->madeSeconds = Ms(clock) / 1000.0;
    if (!open->file->ok())
        return nullptr;
    open->window = std::make_unique<MainWindow>(QStringList{open->file->path()});
    open->window->show();
    open->window->Activate();
    open->window->WaitForBackup();
    // On a real display the window is shown once the server has mapped it.
    QElapsedTimer mapped;
    mapped.start();
    while (mapped.elapsed() < 5000 &&
           !(open->window->windowHandle() && open->window->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Settle();
    if (!open->window->IsDatabaseOpen())
        return nullptr;
    current = std::move(open);
    return current.get();
}

// What one opening of a screen gave.
struct Round {
    QElapsedTimer sinceCall;  // started with the call that opens the screen
    double callCpuMs = 0;
    double openMs = -1;
    double openCpuMs = 0;
    double wholeMs = -1;
    double wholeCpuMs = 0;
    double longestTurnMs = 0;  // the longest the window waited for its loop meanwhile
    std::vector<double> stepMs;
    std::vector<double> stepCpuMs;
    std::vector<double> workMs;
    std::vector<double> sqliteMs;
    double closeMs = 0;
    double peakMb = 0;
};

// Notes the paints of one window's widgets.
class PaintSeen : public QObject {
public:
    explicit PaintSeen(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintSeen() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == window_)
                ++paints;
        return false;
    }

private:
    QWidget* window_;
};

// Times a step of the open screen to the frame that shows it: its handler,
// then the events it left until the window has been painted (a platform
// that paces its frames paints a little later; a step that changed nothing
// on screen is given up on after 200 ms and counted to its handler's end).
template <typename Step>
void TimeStep(QWidget* screen, Round& round, Step&& step)
{
    PaintSeen seen(screen);
    const double cpu = CpuMs();
    QElapsedTimer clock;
    clock.start();
    step();
    const double work = Ms(clock);
    round.workMs.push_back(work);
    Settle();
    // Waits without spinning (the wait's CPU is not the step's work); the
    // timer wakes the wait when nothing comes to paint.
    QTimer wake;
    wake.start(20);
    while (seen.paints == 0 && clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Settle();
    round.stepMs.push_back(seen.paints > 0 ? Ms(clock) : work);
    round.stepCpuMs.push_back(CpuMs() - cpu);
}

void SendKey(QWidget* to, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &release);
}

void Click(QDialog* screen, const char* name)
{
    if (auto* button = screen->findChild<QPushButton*>(QString::fromLatin1(name)))
        button->click();
}

// Watches the application for the screen's first paint; once it has been
// painted (the whole window: the zero timer runs after the paint is done),
// the steps run inside the screen's own loop, then the screen is closed
// with Escape and the time to its end noted. The steps run from a timer,
// not from a queued call: on xcb the events a step posts (the repaint it
// asks for) are not delivered while a queued call is being delivered, so a
// step would never be seen painted.
class ScreenRun : public QObject {
public:
    using Steps = std::function<void(QDialog*, Round&)>;
    ScreenRun(Round& round, Steps steps) : round_(round), steps_(std::move(steps))
    {
        qApp->installEventFilter(this);
    }
    ~ScreenRun() override { qApp->removeEventFilter(this); }

    void Start()
    {
        cpu_ = CpuMs();
        clock_.start();
        round_.sinceCall.start();
        round_.callCpuMs = cpu_;
    }
    QElapsedTimer& Clock() { return clock_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (fired_ || event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* dialog = widget ? qobject_cast<QDialog*>(widget->window()) : nullptr;
        if (!dialog)
            return false;
        fired_ = true;
        QPointer<QDialog> guard(dialog);
        auto* painted = new QTimer(dialog);
        painted->setSingleShot(true);
        painted->start(0);
        QObject::connect(painted, &QTimer::timeout, dialog, [this, guard] {
            round_.openMs = Ms(clock_);
            round_.openCpuMs = CpuMs() - cpu_;
            if (!guard)
                return;
            steps_(guard, round_);
            if (!guard)
                return;
            clock_.restart();
            SendKey(guard, Qt::Key_Escape);
            if (guard && guard->isVisible())
                guard->reject();
        });
        return false;
    }

private:
    Round& round_;
    Steps steps_;
    QElapsedTimer clock_;
    double cpu_ = 0;
    bool fired_ = false;
};

// One screen on one file: `prepare` sets the session before each opening,
// `steps` steps the painted screen and its yardstick in turns.
struct ScreenBench {
    QString form;
    std::function<std::unique_ptr<ScreenRequest>()> request;
    std::function<void(SessionState&)> prepare;
    ScreenRun::Steps steps;
    double budget = 50;
    bool stepAgainstSqlite = true;
    // What the opening reads, read by SQLite itself; none for most screens.
    std::function<double()> openRead;
    // Files of fewer years are passed over (a period longer than they hold).
    int fewestYears = 1;
};

void RunScreen(benchmark::State& state, const ScreenBench& bench)
{
    Open* open = Use(int(state.range(0)), int(state.range(1)));
    if (!open) {
        state.SkipWithError("cannot make or open the workplace file");
        return;
    }
    MainWindow& window = *open->window;
    std::vector<Round> rounds;
    std::vector<double> yardsticks;
    std::vector<double> openReads;
    for (auto _ : state) {
        yardsticks.push_back(YardstickMs());
        SessionState& session = window.State().session;
        session.Geometry.State = WindowState::Normal;
        session.Geometry.Width = 1280 * 15;
        session.Geometry.Height = 900 * 15;
        if (bench.prepare)
            bench.prepare(session);
        Round round;
        {
            ScreenRun run(round, bench.steps);
            // A screen that never paints is closed after a while all the same.
            QTimer stop;
            stop.setSingleShot(true);
            QObject::connect(&stop, &QTimer::timeout, [] {
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    d->reject();
            });
            stop.start(30000);
            const std::unique_ptr<ScreenRequest> request = bench.request ? bench.request() : nullptr;
            const qint64 before = StatusKb("VmRSS:");
            ResetPeak();
            run.Start();
            window.Open(bench.form, request ? *request : ScreenRequest{}, &window);
            round.closeMs = Ms(run.Clock());
            round.peakMb = double(StatusKb("VmHWM:") - before) / 1024.0;
        }
        Settle();
        if (bench.openRead)
            openReads.push_back(bench.openRead());
        if (round.openMs < 0) {
            state.SkipWithError("the screen was never painted");
            return;
        }
        state.SetIterationTime(round.openMs / 1000.0);
        rounds.push_back(std::move(round));
    }
    std::vector<double> openMs, openCpu, closeMs, stepMs, stepCpu, workMs, firstStep, sqlite, ratios, wholeMs,
        wholeCpu;
    double peakMb = 0;
    double longestTurn = 0;
    for (const Round& r : rounds) {
        peakMb = std::max(peakMb, r.peakMb);
        openMs.push_back(r.openMs);
        openCpu.push_back(r.openCpuMs);
        if (r.wholeMs >= 0) {
            longestTurn = std::max(longestTurn, r.longestTurnMs);
            wholeMs.push_back(r.wholeMs);
            wholeCpu.push_back(r.wholeCpuMs);
        }
        closeMs.push_back(r.closeMs);
        double steps = 0;
        double reads = 0;
        for (size_t i = 0; i < r.stepMs.size(); ++i) {
            stepMs.push_back(r.stepMs[i]);
            stepCpu.push_back(r.stepCpuMs[i]);
            workMs.push_back(r.workMs[i]);
            steps += r.workMs[i];
            if (i < r.sqliteMs.size()) {
                sqlite.push_back(r.sqliteMs[i]);
                reads += r.sqliteMs[i];
            }
        }
        if (!r.stepMs.empty())
            firstStep.push_back(r.stepMs.front());
        if (reads > 0)
            ratios.push_back(steps / reads);
    }
    state.counters["open_ms"] = Median(openMs);
    state.counters["first_open_ms"] = openMs.empty() ? 0 : openMs.front();
    state.counters["open_cpu_ms"] = Median(openCpu);
    state.counters["budget_ms"] = bench.budget;
    if (!openReads.empty()) {
        state.counters["open_sqlite_ms"] = Median(openReads);
        state.counters["open_ratio"] = Median(openCpu) / std::max(Median(openReads), 0.001);
    }
    if (!wholeMs.empty()) {
        state.counters["whole_ms"] = Median(wholeMs);
        state.counters["whole_cpu_ms"] = Median(wholeCpu);
        state.counters["whole_longest_turn_ms"] = longestTurn;
        if (!openReads.empty())
            state.counters["whole_ratio"] = Median(wholeCpu) / std::max(Median(openReads), 0.001);
    }
    state.counters["close_ms"] = Median(closeMs);
    if (!stepMs.empty()) {
        state.counters["step_ms"] = Median(stepMs);
        state.counters["step_cpu_ms"] = Median(stepCpu);
        state.counters["step_work_ms"] = Median(workMs);
        state.counters["first_step_ms"] = Median(firstStep);
    }
    if (!sqlite.empty()) {
        state.counters["sqlite_ms"] = Median(sqlite);
        state.counters["ratio"] = Median(ratios);
    } else {
        state.counters["ratio"] = Median(stepMs.empty() ? openMs : stepMs) / bench.budget;
    }
    state.counters["peak_over_before_MB"] = peakMb;
    state.counters["yardstick_ms"] = Median(yardsticks);
    state.counters["file_MB"] = open->file->megabytes();
}

const char* const kDaySql = "SELECT * FROM シフト表 WHERE 日付 = ? ORDER BY 出勤時刻, 退勤時刻, 氏名ID";
// The work record's two statements over its period: every attendance row
// and every planned shift of the period, the columns it compares.
const char* const kRecordAttendanceSql =
    "SELECT ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻 FROM 出勤簿 WHERE 日付 >= ? AND 日付 <= ?";
const char* const kRecordShiftsSql =
    "SELECT ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻 FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?";
// The month calendar's own statement over a month.
const char* const kMonthSql =
    "SELECT s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, s.氏名, s.ID FROM シフト表 s WHERE s.氏名ID <> 0 "
    "AND s.日付 >= ? AND s.日付 <= ? AND s.出勤時刻 IS NOT NULL";

Workplace& File() { return *current->file; }

void SetMonth(SessionState& s)
{
    s.Period = {QDate(kDay.year(), kDay.month(), 1), QDate(kDay.year(), kDay.month(), kDay.daysInMonth())};
}

// The work record over `from`..`to` opened to its first page, then waited
// on until the whole period is in (its count shown), then three pages on;
// against both tables' rows of the period read by SQLite. Run only on files
// of at least `years` years.
ScreenBench WorkRecordBench(const QDate& from, const QDate& to, int years = 1)
{
    ScreenBench b{u"frmShiftA1"_s, nullptr, [from, to](SessionState& s) { s.Period = {from, to}; },
                  [](QDialog* screen, Round& r) {
                      auto* count = screen->findChild<QLineEdit*>(u"Text1"_s);
                      QElapsedTimer waited;
                      waited.start();
                      QTimer wake;  // a read that fails still ends the wait
                      wake.start(20);
                      QElapsedTimer turn;
                      turn.start();
                      while (count && count->text().isEmpty() && waited.elapsed() < 30000) {
                          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                          r.longestTurnMs = std::max(r.longestTurnMs, Ms(turn));
                          turn.restart();
                      }
                      r.wholeMs = Ms(r.sinceCall);
                      r.wholeCpuMs = CpuMs() - r.callCpuMs;
                      for (int i = 0; i < 3; ++i)
                          TimeStep(screen, r, [screen] { Click(screen, "Command2"); });
                  },
                  100, false, [from, to] {
                      const QString a = ToStoredDate(from);
                      const QString b = ToStoredDate(to);
                      return File().Read(kRecordAttendanceSql, a, b) + File().Read(kRecordShiftsSql, a, b);
                  }};
    b.fewestYears = years;
    return b;
}

std::vector<ScreenBench> Screens()
{
    std::vector<ScreenBench> list;
    // The daily schedule: opened on a day, then ten days on with ">>", each
    // against the next day's rows read by SQLite.
    list.push_back({u"frmShiftB1x"_s, [] { return std::make_unique<ScreenRequest>(DayScheduleRequest{kDay}); },
                    SetMonth,
                    [](QDialog* screen, Round& r) {
                        for (int i = 1; i <= 10; ++i) {
                            const QString day = ToStoredDate(kDay.addDays(i));
                            r.sqliteMs.push_back(File().Read(kDaySql, day, day));
                            TimeStep(screen, r, [screen] { Click(screen, "Command2"); });
                        }
                    }});
    // The month calendar: opened on the month, then a month back with "<",
    // each against the weeks it then shows read by the calendar's own
    // statement.
    list.push_back({u"frmCalendarA"_s, [] { return std::make_unique<ScreenRequest>(DayScheduleRequest{kDay}); },
                    SetMonth,
                    [](QDialog* screen, Round& r) {
                        const bool mondayFirst = current->window->State().session.WeekStartsMonday;
                        QDate month(kDay.year(), kDay.month(), 1);
                        for (int i = 0; i < 3; ++i) {
                            // The weeks the calendar shows of the month before.
                            month = month.addMonths(-1);
                            const MonthFrame frame = MonthFrameFor(month, mondayFirst);
                            r.sqliteMs.push_back(
                                File().Read(kMonthSql, ToStoredDate(frame.start), ToStoredDate(frame.end)));
                            TimeStep(screen, r, [screen] { Click(screen, "Command1"); });
                        }
                    }});
    // The month calendar's wheel: three lines of every cell a step.
    list.push_back({u"frmCalendarA"_s, [] { return std::make_unique<ScreenRequest>(DayScheduleRequest{kDay}); },
                    SetMonth,
                    [](QDialog* screen, Round& r) {
                        auto* grid = screen->findChild<QTableWidget*>(u"MSFlexGrid1"_s);
                        if (!grid)
                            return;
                        QWidget* viewport = grid->viewport();
                        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
                        for (int i = 0; i < 10; ++i)
                            TimeStep(screen, r, [viewport, at] {
                                QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120),
                                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                                QCoreApplication::sendEvent(viewport, &wheel);
                            });
                    },
                    16, false});
    // The weekday table of the week of the day.
    list.push_back({u"frmCalendarD2"_s, [] { return std::make_unique<ScreenRequest>(WeekdayTableRequest{}); },
                    SetMonth, [](QDialog*, Round&) {}});
    // Payroll over the month.
    list.push_back({u"DialogPrintAA"_s, nullptr, SetMonth, [](QDialog*, Round&) {}});
    // The shift summary opened on a day, then its period widened to the
    // month and rebuilt.
    list.push_back({u"frmShiftF"_s, nullptr, [](SessionState& s) { s.Period = {kDay, kDay}; },
                    [](QDialog* screen, Round& r) {
                        auto* from = screen->findChild<QDateEdit*>(u"DTPicker1"_s);
                        auto* to = screen->findChild<QDateEdit*>(u"DTPicker2"_s);
                        if (!from || !to)
                            return;
                        to->setDate(QDate(kDay.year(), kDay.month(), kDay.daysInMonth()));
                        from->setDate(QDate(kDay.year(), kDay.month(), 1));
                        TimeStep(screen, r, [screen] { Click(screen, "Command3"); });
                    },
                    50, false});
    // The work record over the file's last year: its first page, then the
    // period's count as the rest of the year comes in, then three pages on;
    // the same over a year that starts on New Year's Day, when the shop is
    // closed (its first day without a row); and over ten years from before
    // the file's first day (only on the files of ten years).
    list.push_back(WorkRecordBench(kLastDay.addDays(-363), kLastDay));
    list.push_back(WorkRecordBench(QDate(kLastDay.year(), 1, 1), kLastDay));
    list.push_back(WorkRecordBench(QDate(kLastDay.year() - 10, 12, 24), QDate(kLastDay.year(), 12, 24), 10));
    // The attendance book and the per-employee schedule over the month.
    list.push_back({u"frmInput"_s, nullptr, SetMonth, [](QDialog*, Round&) {}});
    // The attendance book opened on the month, then widened to thirteen
    // months (its start a year back, as Down on the start's year does).
    list.push_back({u"frmInput"_s, nullptr, SetMonth,
                    [](QDialog* screen, Round& r) {
                        auto* from = screen->findChild<QDateEdit*>(u"DTPicker2"_s);
                        if (!from)
                            return;
                        TimeStep(screen, r, [from] { from->setDate(from->date().addYears(-1)); });
                    },
                    50, false});
    list.push_back({u"frmShiftC1x"_s, nullptr, SetMonth, [](QDialog*, Round&) {}});
    return list;
}

const char* NameOf(size_t index, const QString& form)
{
    static std::vector<std::string> names;
    static const char* const kNames[] = {"DailySchedule_DayStep", "MonthCalendar_MonthStep",
                                         "MonthCalendar_Wheel",   "WeekdayTable",
                                         "Payroll",               "ShiftSummary_DayThenMonth",
                                         "WorkRecord_YearPages",  "WorkRecord_ClosedFirstDay",
                                         "WorkRecord_TenYearsFromBeforeTheFile",
                                         "AttendanceBook",        "AttendanceBook_ThirteenMonths",
                                         "EmployeeSchedule"};
    names.push_back(index < std::size(kNames) ? kNames[index] : form.toStdString());
    return names.back().c_str();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::BenchFolders folders;
    QApplication app(argc, argv);
    bench::SetUpAsDivez(app);
    bench::BenchFolders::FindProgramFolder();
    bench::AnswerWithWhatChangesNothing();
    benchmark::Initialize(&argc, argv);
    static const std::vector<ScreenBench> screens = Screens();
    // One file after another, every screen on each.
    for (const auto& [staff, years] : {std::pair{50, 1}, {150, 1}, {300, 1}, {50, 10}, {150, 10}, {300, 10}})
        for (size_t i = 0; i < screens.size(); ++i) {
            if (years < screens[i].fewestYears)
                continue;
            benchmark::RegisterBenchmark(NameOf(i, screens[i].form),
                                         [i](benchmark::State& s) { RunScreen(s, screens[i]); })
                ->Args({staff, years})
                ->ArgNames({"staff", "years"})
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(5);
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (current && current->window)
        current->window->WaitForBackup();
    current.reset();
    return 0;
}
