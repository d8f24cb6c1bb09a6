// Loading a month of the attendance book must stay under 50 ms, so that
// changing the period or the employee feels immediate. A month of 50
// employees (1,500 rows, a few still open) is read and listed, and the list
// painted once. Widened to thirteen months on a shop of 300 (a hundred and
// twenty thousand rows), the step to its first paint stays within the same
// budget, beside the period's plain count by the date index as yardstick.
#include "attendance/attendance_book.h"
#include "bench_main.h"
#include "attendance/attendance_rows_model.h"
#include "bench_files.h"
#include "month_workplace.h"
#include "workplace/session_state.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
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

// The book open on a month, its start a year back (as Down on the start's
// year does) and the list painted: the rows counted before that paint, not
// the days between that are counted after it.
void BM_WidenToThirteenMonths(benchmark::State& state)
{
    bench::MonthWorkplace w(u"bench13"_s);
    const QDate last(2026, 12, 24);
    const QDate first = last.addMonths(-13);
    if (!w.db().isOpen() || !bench::FillWorkplace(w.db(), 300, first, last, int(first.daysTo(last)) + 1)) {
        state.SkipWithError("the workplace file could not be built");
        return;
    }
    SessionState session;
    session.Period = {last.addMonths(-1).addDays(1), last};
    session.Geometry.State = WindowState::Normal;
    AttendanceBook book(w.db(), session, EditRights::Full(), nullptr);
    book.resize(1190, 750);
    auto* from = book.findChild<QDateEdit*>(u"DTPicker2"_s);
    QImage image(book.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> counts;
    for (auto _ : state) {
        from->setDate(session.Period.From);
        QElapsedTimer clock;
        clock.start();
        from->setDate(session.Period.From.addYears(-1));
        book.render(&image);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(image.constBits());
        // The yardstick: the period's plain count along the date index.
        QSqlQuery q(w.db());
        clock.restart();
        q.exec(u"SELECT count(*) FROM 出勤簿 WHERE 日付 >= '%1' AND 日付 <= '%2'"_s.arg(
            session.Period.From.addYears(-1).toString(u"yyyy-MM-dd"_s), last.toString(u"yyyy-MM-dd"_s)));
        q.next();
        counts.push_back(bench::Ms(clock));
    }
    state.counters["rows"] = book.ListModel()->rowCount();
    state.counters["count_ms"] = bench::Median(counts);
}

BENCHMARK(BM_WidenToThirteenMonths)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace

int main(int argc, char** argv)
{
    divez::bench::BenchFolders folders;
    QApplication app(argc, argv);
    divez::bench::BenchFolders::FindProgramFolder();
    divez::bench::RunBenchmarks(&argc, argv);
    return 0;
}
