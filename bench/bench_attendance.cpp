// Loading a month of the attendance book must stay under 50 ms, so that
// changing the period or the employee feels immediate. A month of 50
// employees (1,500 rows, a few still open) is read and listed, and the list
// painted once.
#include "attendance/attendance_book.h"
#include "bench_main.h"
#include "attendance/attendance_rows_model.h"
#include "month_workplace.h"
#include "workplace/session_state.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;
using namespace Qt::Literals::StringLiterals;

// A month of attendance for the fixture's fifty employees.
QString MonthOfAttendance()
{
    QString sql = u"BEGIN;"_s;
    int id = 0;
    for (int day = 1; day <= 30; ++day) {
        for (int e = 1; e <= 50; ++e) {
            const bool open = (day == 30 && e % 10 == 0);
            sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 通勤) "
                   "VALUES (%1, '2030-04-%2', %3, '従業員%3', '%4', '%5', 60, 7.5, 1);"_s.arg(++id)
                       .arg(day, 2, 10, QLatin1Char('0'))
                       .arg(e)
                       .arg(e % 3 == 0 ? u"e03:00"_s : u"09:00"_s, open ? QString() : u"17:30"_s);
        }
    }
    return sql + u"COMMIT;"_s;
}

void BM_LoadMonthOfAttendance(benchmark::State& state)
{
    bench::MonthWorkplace w(u"bench"_s, MonthOfAttendance());
    if (!w.db().isOpen()) {
        state.SkipWithError("the workplace file could not be built");
        return;
    }
    {
        SessionState session;
        session.Period = {QDate(2030, 4, 1), QDate(2030, 4, 30)};
        session.Geometry.State = WindowState::Normal;
        AttendanceBook book(w.db(), session, EditRights::Full(), nullptr);
        book.resize(1190, 750);
        QImage image(book.size(), QImage::Format_ARGB32_Premultiplied);
        for (auto _ : state) {
            book.RefreshAttendanceList();
            book.render(&image);
            benchmark::DoNotOptimize(image.constBits());
        }
        state.counters["rows"] = book.ListModel()->rowCount();
    }
}

BENCHMARK(BM_LoadMonthOfAttendance)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    divez::bench::BenchFolders folders;
    QApplication app(argc, argv);
    divez::bench::BenchFolders::FindProgramFolder();
    divez::bench::RunBenchmarks(&argc, argv);
    return 0;
}
