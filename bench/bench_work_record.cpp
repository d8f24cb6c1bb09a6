// The work record's comparison by itself, without its screen. A month of
// 50 employees: about 1,500 planned shifts and 1,500 attendance rows, some
// late, some after midnight, some without a plan. A year of a large
// workplace (300 employees, every one a shift and an attendance row every
// day: 110,000 rows in each table), beside the same two statements stepped
// by SQLite's own C API with every column read (sqlite_ms): the read and
// the comparison over what SQLite itself must do for the rows.
#include "bench_files.h"
#include "core/attendance/work_record.h"
#include "data/database.h"
#include "month_workplace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <time.h>

#include <algorithm>
#include <vector>

namespace {

using namespace divez;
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

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

// A year of 300 employees (state.range(0)), compared in full: the process's
// CPU time of the comparison, and beside it SQLite's own read of its rows.
void BM_CompareYearOfLargeWorkplace(benchmark::State& state)
{
    const int staff = int(state.range(0));
    const QDate from(2026, 1, 1);
    const QDate to(2026, 12, 31);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.qrd"_s);
    const QString connection = u"bench-year"_s;
    if (!CreateWorkplaceFile(path, WorkplaceScripts(true)).ok || !OpenWorkplaceFile(path, connection).ok ||
        !ExecScript(QSqlDatabase::database(connection, false), bench::FillWorkplaceSql(staff, from, to, 365)).ok) {
        state.SkipWithError("the workplace file could not be built");
        return;
    }
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("the workplace file could not be read");
        return;
    }
    std::vector<double> compare;
    std::vector<double> sqlite;
    qsizetype listed = 0;
    {
        const QSqlDatabase db = QSqlDatabase::database(connection, false);
        const WorkRecordQuery query{from, to, std::nullopt, 0, 5};
        for (auto _ : state) {
            sqlite.push_back(SqliteReadMs(raw, from, to));
            const double start = CpuMs();
            WorkRecordList entries;
            bool everyDay = false;
            if (!RunWorkRecordComparison(db, query, entries, &everyDay).ok) {
                state.SkipWithError("the comparison failed");
                break;
            }
            const WorkRecordPage page = WorkRecordPageOf(entries, 40, kWorkRecordPageSize);
            benchmark::DoNotOptimize(page);
            listed = entries.size();
            compare.push_back(CpuMs() - start);
            state.SetIterationTime(compare.back() / 1000.0);
        }
    }
    sqlite3_close(raw);
    CloseWorkplaceFile(connection);
    state.counters["listed"] = double(listed);
    state.counters["compare_cpu_ms"] = Median(compare);
    state.counters["sqlite_ms"] = Median(sqlite);
    state.counters["ratio"] = Median(sqlite) > 0 ? Median(compare) / Median(sqlite) : 0;
    state.counters["yardstick_ms"] = bench::YardstickMs();
}
BENCHMARK(BM_CompareYearOfLargeWorkplace)->Arg(300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir userDir;  // nothing of a real user's folder is touched
    qputenv("DIVEZ_USER_DIR", userDir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", userDir.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DIVEZ_PROGRAM_DIR"))
        qputenv("DIVEZ_PROGRAM_DIR", (QCoreApplication::applicationDirPath() + u"/../bin"_s).toLocal8Bit());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
