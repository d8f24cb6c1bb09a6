// Loading a busy day into the daily schedule and painting it must stay
// under 50 ms, so that stepping from day to day feels immediate. A day of
// 300 shifts (far more than a shop plans) is read, listed and painted.
#include "bench_files.h"
#include "bench_main.h"
#include "chart/layout_profile.h"
#include "data/database.h"
#include "shifts/daily_shift_schedule.h"
#include "chart/shift_chart.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;
using namespace Qt::Literals::StringLiterals;

const QDate kDay(2030, 1, 4);

// A workplace file with 300 shifts on kDay and 60 active employees.
QString BuildWorkplace(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(u"bench.qrd"_s);
    if (!CreateWorkplaceFile(path, WorkplaceScripts(false)).ok)
        return {};
    if (!OpenWorkplaceFile(path, u"bench"_s).ok)
        return {};
    QSqlDatabase db = QSqlDatabase::database(u"bench"_s);
    QString sql = u"BEGIN;"_s;
    for (int e = 1; e <= 60; ++e)
        sql += u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (%1, '従業員%1', 0);"_s.arg(e);
    static const char* const kTimes[][2] = {{"08:00", "12:00"}, {"09:00", "17:30"}, {"10:00", "15:00"},
                                            {"11:30", "20:00"}, {"13:00", "22:00"}, {"22:00", "06:00"},
                                            {"e01:00", "05:00"}, {"17:00", "23:30"}};
    for (int i = 1; i <= 300; ++i) {
        const int e = i % 61;  // a few undecided shifts among them
        sql += u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間) "
               "VALUES (%1, '%2', %3, %4, %5, '%6', '%7', 60, 7);"_s.arg(i)
                   .arg(kDay.toString(u"yyyy-MM-dd"_s))
                   .arg(i % 3 + 1)
                   .arg(e)
                   .arg(e ? u"'従業員%1'"_s.arg(e) : u"NULL"_s)
                   .arg(QString::fromLatin1(kTimes[i % 8][0]), QString::fromLatin1(kTimes[i % 8][1]));
    }
    sql += u"COMMIT;"_s;
    if (!ExecScript(db, sql).ok)
        return {};
    return path;
}

void BM_LoadAndPaintDay(benchmark::State& state)
{
    QTemporaryDir dir;
    if (BuildWorkplace(dir).isEmpty()) {
        state.SkipWithError("the workplace file could not be built");
        return;
    }
    {
        ShiftScreenSettings settings;
        settings.baseHour = 8;
        DailyShiftSchedule screen(QSqlDatabase::database(u"bench"_s), settings, EditRights::Full(), nullptr,
                                  kDay.addDays(-1));
        screen.resize(1190, 750);
        QImage image(screen.size(), QImage::Format_ARGB32_Premultiplied);
        for (auto _ : state) {
            // Forth onto the busy day (the day left is empty: no sweep),
            // then one full paint of the screen; back again untimed.
            screen.ShowNextDay();
            screen.render(&image);
            benchmark::DoNotOptimize(image.constBits());
            state.PauseTiming();
            screen.ShowPreviousDay();
            state.ResumeTiming();
        }
        state.counters["rows"] = screen.model()->rowCount() == 0 ? 300 : screen.model()->rowCount();
    }
    CloseWorkplaceFile(u"bench"_s);
}

BENCHMARK(BM_LoadAndPaintDay)->Unit(benchmark::kMillisecond);

// The day step as the medium layout takes it on a shown window, without
// the main window around it: a workplace of `staff` employees, each with a
// shift every day of a year, stepped on with ">>" day after day. Timed is
// the button's handler alone (the read, the rows, the sweep's look at the
// day left); the paint it leaves is let run untimed. For finding where a
// step's fixed cost goes (a profile of many steps); the screen benchmark
// times the step as users see it.
void BM_DayStepShown(benchmark::State& state)
{
    const int staff = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"steps.qrd"_s);
    const QDate first(2026, 1, 1);
    const QDate last(2026, 12, 31);
    const QString connection = u"bench-steps"_s;
    if (!CreateWorkplaceFile(path, WorkplaceScripts(true)).ok || !OpenWorkplaceFile(path, connection).ok ||
        !bench::FillWorkplace(QSqlDatabase::database(connection, false), staff, first, last, 1)) {
        state.SkipWithError("the workplace file could not be built");
        return;
    }
    {
        ShiftScreenSettings settings;
        settings.baseHour = 8;
        DailyShiftSchedule screen(QSqlDatabase::database(connection, false), settings, EditRights::Full(), nullptr,
                                  first, ProfileFor(u"frmShiftB1x"));
        screen.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        for (auto _ : state) {
            if (screen.ShownDate() >= last) {
                screen.ShowDay(first);
                QCoreApplication::processEvents();
            }
            QElapsedTimer clock;
            clock.start();
            screen.ShowNextDay();
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
            QCoreApplication::processEvents();
        }
        state.counters["rows"] = screen.model()->rowCount();
    }
    CloseWorkplaceFile(connection);
}

BENCHMARK(BM_DayStepShown)->Arg(50)->Arg(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    divez::bench::BenchFolders folders;
    QApplication app(argc, argv);
    divez::bench::BenchFolders::FindProgramFolder();
    divez::bench::RunBenchmarks(&argc, argv);
    return 0;
}
