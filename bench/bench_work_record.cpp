// The work record's comparison by itself, without its screen. A month of
// 50 employees: about 1,500 planned shifts and 1,500 attendance rows, some
// late, some after midnight, some without a plan. A year of a large
// workplace (300 employees, every one a shift and an attendance row every
// day: 110,000 rows in each table), beside the same two statements stepped
// by SQLite's own C API with every column read (sqlite_ms): the read and
// the comparison over what SQLite itself must do for the rows. And the
// screen itself opened on that year to its first paint, its work (the
// process's CPU time) beside the same yardstick taken in turns with it, so
// that a busy machine shows in both (ratio).
#include "attendance/work_record_table.h"
#include "bench_main.h"
#include "bench_files.h"
#include "chart/layout_profile.h"
#include "core/attendance/work_record.h"
#include "data/database.h"
#include "month_workplace.h"
#include "workplace/session_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace divez;
using bench::CpuMs;
using bench::Median;
using namespace Qt::Literals::StringLiterals;

// A month of plans and attendance in April 2030 for the fixture's fifty
// employees; the keys start above those of the fixture's own shifts.
QString MonthToCompare()
{
    QString sql = u"BEGIN;"_s;
    int id = 10000;
    for (int day = 1; day <= 30; ++day) {
        const QString date = u"2030-04-%1"_s.arg(day, 2, 10, QLatin1Char('0'));
        for (int e = 1; e <= 50; ++e) {
            const bool night = e % 5 == 0;
            const QString planStart = night ? u"22:00"_s : u"09:00"_s;
            const QString planEnd = night ? u"06:00"_s : u"17:00"_s;
            if ((e + day) % 17 != 0)
                sql += u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                       "VALUES (%1, '%2', 0, %3, '従業員%3', '%4', '%5');"_s.arg(++id)
                           .arg(date)
                           .arg(e)
                           .arg(planStart, planEnd);
            if ((e * day) % 19 != 0) {
                const QString start = night ? (e % 2 ? u"e00:20"_s : u"22:10"_s) : (e % 3 ? u"09:00"_s : u"09:40"_s);
                sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                       "VALUES (%1, '%2', %3, '従業員%3', '%4', '%5');"_s.arg(++id)
                           .arg(date)
                           .arg(e)
                           .arg(start, planEnd);
            }
        }
    }
    return sql + u"COMMIT;"_s;
}

void BM_CompareMonthOfFiftyEmployees(benchmark::State& state)
{
    bench::MonthWorkplace w(u"bench"_s, MonthToCompare());
    if (!w.db().isOpen()) {
        state.SkipWithError("the workplace file could not be built");
        return;
    }
    {
        const QSqlDatabase db = w.db();
        WorkRecordQuery query{QDate(2030, 4, 1), QDate(2030, 4, 30), std::nullopt, 15, 5};
        qsizetype listed = 0;
        for (auto _ : state) {
            QList<WorkRecordEntry> entries;
            if (!RunWorkRecordComparison(db, query, entries).ok) {
                state.SkipWithError("the comparison failed");
                break;
            }
            const WorkRecordPage page = WorkRecordPageOf(entries, 40, kWorkRecordPageSize);
            benchmark::DoNotOptimize(page);
            listed = entries.size();
        }
        state.counters["listed"] = double(listed);
    }
}
BENCHMARK(BM_CompareMonthOfFiftyEmployees)->Unit(benchmark::kMillisecond);

// Both tables' rows of the period, every column read, by SQLite itself.
double SqliteReadMs(sqlite3* handle, const QDate& from, const QDate& to)
{
    const double start = CpuMs();
    for (const char* sql : {"SELECT ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻 FROM 出勤簿 WHERE 日付 >= ? AND 日付 <= ? "
                            "ORDER BY 日付",
                            "SELECT ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻 FROM シフト表 WHERE 日付 >= ? AND 日付 <= ? "
                            "ORDER BY 日付"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) != SQLITE_OK)
            return -1;
        const QByteArray a = from.toString(u"yyyy-MM-dd"_s).toUtf8();
        const QByteArray b = to.toString(u"yyyy-MM-dd"_s).toUtf8();
        sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 6; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_INTEGER) {
                    benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
                } else {
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(st, c));
                }
            }
        }
        sqlite3_finalize(st);
    }
    return CpuMs() - start;
}

// A workplace file of `staff` employees over 2026, every one a shift and
// an attendance row every day; made once for every benchmark that asks for
// the same size, on a connection of its own and a raw read-only handle.
class YearFile {
public:
    static YearFile* For(int staff)
    {
        if (!current || current->staff_ != staff) {
            current.reset();
            current.reset(new YearFile(staff));
        }
        return current->ok_ ? current.get() : nullptr;
    }
    ~YearFile()
    {
        if (raw_)
            sqlite3_close(raw_);
        CloseWorkplaceFile(connection_);
    }
    YearFile(const YearFile&) = delete;
    YearFile& operator=(const YearFile&) = delete;

    static void Release() { current.reset(); }
    static QDate From() { return QDate(2026, 1, 1); }
    static QDate To() { return QDate(2026, 12, 31); }
    QSqlDatabase db() const { return QSqlDatabase::database(connection_, false); }
    double SqliteMs() const { return SqliteReadMs(raw_, From(), To()); }

private:
    explicit YearFile(int staff) : staff_(staff)
    {
        const QString path = dir_.filePath(u"year.qrd"_s);
        ok_ = CreateWorkplaceFile(path, WorkplaceScripts(true)).ok && OpenWorkplaceFile(path, connection_).ok &&
              bench::FillWorkplace(db(), staff, From(), To(), 365) &&
              sqlite3_open_v2(path.toUtf8().constData(), &raw_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    }

    static inline std::unique_ptr<YearFile> current;
    int staff_;
    QTemporaryDir dir_;
    QString connection_ = u"bench-year"_s;
    sqlite3* raw_ = nullptr;
    bool ok_ = false;
};

// A year of 300 employees (state.range(0)), compared in full: the process's
// CPU time of the comparison, and beside it SQLite's own read of its rows.
void BM_CompareYearOfLargeWorkplace(benchmark::State& state)
{
    YearFile* file = YearFile::For(int(state.range(0)));
    if (!file) {
        state.SkipWithError("the workplace file could not be built");
        return;
    }
    std::vector<double> compare;
    std::vector<double> sqlite;
    qsizetype listed = 0;
    const WorkRecordQuery query{YearFile::From(), YearFile::To(), std::nullopt, 0, 5};
    for (auto _ : state) {
        sqlite.push_back(file->SqliteMs());
        const double start = CpuMs();
        WorkRecordList entries;
        bool everyDay = false;
        if (!RunWorkRecordComparison(file->db(), query, entries, &everyDay).ok) {
            state.SkipWithError("the comparison failed");
            break;
        }
        const WorkRecordPage page = WorkRecordPageOf(entries, 40, kWorkRecordPageSize);
        benchmark::DoNotOptimize(page);
        listed = entries.size();
        compare.push_back(CpuMs() - start);
        state.SetIterationTime(compare.back() / 1000.0);
    }
    state.counters["listed"] = double(listed);
    state.counters["compare_cpu_ms"] = Median(compare);
    state.counters["sqlite_ms"] = Median(sqlite);
    state.counters["ratio"] = Median(sqlite) > 0 ? Median(compare) / Median(sqlite) : 0;
    state.counters["yardstick_ms"] = bench::YardstickMs();
}
BENCHMARK(BM_CompareYearOfLargeWorkplace)->Arg(300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// Notes the first paint of any widget of one window.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen && event->type() == QEvent::Paint)
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == window_)
                seen = true;
        return false;
    }

private:
    QWidget* window_;
};

// The work record (middle layout) opened on the year of 300 employees
// (state.range(0)): made, shown and painted once (open_cpu_ms, the
// process's CPU time, every thread), then a next page to its paint
// (page_cpu_ms); in turns with SQLite's own read of the year's rows.
void BM_OpenYearScreen(benchmark::State& state)
{
    YearFile* file = YearFile::For(int(state.range(0)));
    const LayoutProfile* profile = ProfileFor(u"frmShiftA1"_s);
    if (!file || !profile) {
        state.SkipWithError("the workplace file could not be built");
        return;
    }
    SessionState session;
    session.Period = {YearFile::From(), YearFile::To()};
    session.Geometry.State = WindowState::Normal;
    session.Geometry.Width = 1280 * 15;
    session.Geometry.Height = 900 * 15;
    session.BaseHour = 5;
    std::vector<double> open;
    std::vector<double> page;
    std::vector<double> sqlite;
    qsizetype listed = 0;
    const auto untilPainted = [](FirstPaint& paint) {
        QElapsedTimer clock;
        clock.start();
        while (!paint.seen && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    for (auto _ : state) {
        sqlite.push_back(file->SqliteMs());
        QCoreApplication::processEvents();
        double start = CpuMs();
        {
            WorkRecordTable screen(file->db(), session, *profile, nullptr);
            {
                FirstPaint paint(&screen);
                screen.show();
                untilPainted(paint);
            }
            open.push_back(CpuMs() - start);
            state.SetIterationTime(open.back() / 1000.0);
            listed = screen.ListedTotal();
            start = CpuMs();
            {
                FirstPaint paint(&screen);
                if (auto* next = screen.findChild<QPushButton*>(u"Command2"_s))
                    next->click();
                untilPainted(paint);
            }
            page.push_back(CpuMs() - start);
            screen.hide();
        }
        QCoreApplication::processEvents();
    }
    state.counters["listed"] = double(listed);
    state.counters["open_cpu_ms"] = Median(open);
    state.counters["page_cpu_ms"] = Median(page);
    state.counters["sqlite_ms"] = Median(sqlite);
    state.counters["ratio"] = Median(sqlite) > 0 ? Median(open) / Median(sqlite) : 0;
    state.counters["yardstick_ms"] = bench::YardstickMs();
}
BENCHMARK(BM_OpenYearScreen)->Arg(300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace

int main(int argc, char** argv)
{
    divez::bench::BenchFolders folders;
    QApplication app(argc, argv);
    divez::bench::BenchFolders::FindProgramFolder();
    divez::bench::AnswerWithWhatChangesNothing();
    divez::bench::RunBenchmarks(&argc, argv);
    YearFile::Release();
    return 0;
}
