// One employee's year in the per-employee schedule must load and paint in
// under 16 ms, so that picking an employee or changing the period feels
// immediate. About 300 shifts of one person over a year are read, listed
// and painted, on the base-hour and on the 0-24 layout.
#include "bench_main.h"
#include "chart/layout_profile.h"
#include "data/database.h"
#include "shifts/employee_schedule_screen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;
using namespace Qt::Literals::StringLiterals;

const QDate kFirst(2030, 1, 1);

// A workplace file with 20 active employees; 従業員1 works 300 days of 2030,
// the others a few days each.
bool BuildWorkplace(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(u"bench.qrd"_s);
    if (!CreateWorkplaceFile(path, WorkplaceScripts(false)).ok)
        return false;
    if (!OpenWorkplaceFile(path, u"bench"_s).ok)
        return false;
    QSqlDatabase db = QSqlDatabase::database(u"bench"_s);
    QString sql = u"BEGIN;"_s;
    for (int e = 1; e <= 20; ++e)
        sql += u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (%1, '従業員%1', 0);"_s.arg(e);
    static const char* const kTimes[][2] = {{"08:00", "12:00"}, {"09:00", "17:30"}, {"10:00", "15:00"},
                                            {"13:00", "22:00"}, {"22:00", "06:00"}, {"e01:00", "05:00"}};
    int id = 0;
    for (int d = 0; d < 365; ++d) {
        const QString day = kFirst.addDays(d).toString(u"yyyy-MM-dd"_s);
        const bool works = d % 6 != 5;  // about 300 days
        for (int e = works ? 1 : 2; e <= 20; e += (e == 1 ? 1 : 7)) {
            ++id;
            sql += u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間) "
                   "VALUES (%1, '%2', %3, %4, '従業員%4', '%5', '%6', 60, 7);"_s.arg(id)
                       .arg(day)
                       .arg(d % 3 + 1)
                       .arg(e)
                       .arg(QString::fromLatin1(kTimes[d % 6][0]), QString::fromLatin1(kTimes[d % 6][1]));
        }
    }
    sql += u"COMMIT;"_s;
    return ExecScript(db, sql).ok;
}

void LoadAndPaintYear(benchmark::State& state, const char* form)
{
    QTemporaryDir dir;
    if (!BuildWorkplace(dir)) {
        state.SkipWithError("the workplace file could not be built");
        return;
    }
    {
        ShiftScreenSettings settings;
        settings.baseHour = 8;
        EmployeeScheduleScreen screen(QSqlDatabase::database(u"bench"_s), *ProfileFor(QString::fromLatin1(form)),
                                      settings, EditRights::Full(), nullptr, kFirst, kFirst.addDays(364));
        screen.TypeEmployeeText(u"従業員1"_s);
        screen.resize(1190, 750);
        QImage image(screen.size(), QImage::Format_ARGB32_Premultiplied);
        for (auto _ : state) {
            // A fresh read of the year, then one full paint of the screen.
            screen.ReloadShiftScreen();
            screen.render(&image);
            benchmark::DoNotOptimize(image.constBits());
        }
        state.counters["rows"] = screen.model()->rowCount();
    }
    CloseWorkplaceFile(u"bench"_s);
}

void BM_EmployeeYearBaseHourAxis(benchmark::State& state) { LoadAndPaintYear(state, "frmShiftC1x"); }
void BM_EmployeeYearDayAxis(benchmark::State& state) { LoadAndPaintYear(state, "frmShiftC1z"); }

BENCHMARK(BM_EmployeeYearBaseHourAxis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmployeeYearDayAxis)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    divez::bench::BenchFolders folders;
    QApplication app(argc, argv);
    divez::bench::BenchFolders::FindProgramFolder();
    divez::bench::RunBenchmarks(&argc, argv);
    return 0;
}
