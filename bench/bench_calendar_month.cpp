// A month of the shift calendar for fifty employees, every one working every
// day, must build in well under 50 ms: the reads, the cell texts and the grid.
#include "calendars/calendar_cells.h"
#include "calendars/calendar_store.h"
#include "calendars/shift_calendar.h"
#include "data/database.h"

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
    QString connection = QStringLiteral("bench-calendar");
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

void BM_MonthScreen(benchmark::State& state)
{
    Workplace w;
    SessionState session;
    ScreenContext c;
    c.db = w.db();
    c.session = &session;
    ShiftCalendar calendar(c, DayScheduleRequest{QDate(2026, 5, 10)});
    calendar.show();
    for (auto _ : state)
        calendar.Rebuild();
}
BENCHMARK(BM_MonthScreen)->Unit(benchmark::kMillisecond);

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
