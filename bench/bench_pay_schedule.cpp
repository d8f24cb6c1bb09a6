// The shift summary rebuilds on every activation, so a month must stay well
// under the blink of an eye: 200 employees with 30 planned shifts each in
// three duties (6,000 shift rows), priced and stored in 給料支払予定. Goal:
// under 200 ms a rebuild. A rebuild over unchanged shifts finds its rows
// stored and only reads; the second case empties the scratch table before
// each rebuild, so that every one writes its rows.
//
// The third case is a shop's file: 300 employees kept for ten years, every
// column of the staff and shift rows filled as the sample fills them (pay
// rates, commute allowance, tax class; breaks and every kind of hours), and
// a month rebuilt and stored as the summary's 更新 does it. Beside it the
// month's shift rows the rebuild adds up, read by SQLite's own C API
// (sqlite_ms); ratio = rebuild / that read.
#include "bench_files.h"
#include "data/database.h"
#include "data/stored_date.h"
#include "core/payroll/payment_schedule.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

using namespace divez;

const QDate kFrom(2026, 1, 1);
const QDate kTo(2026, 1, 31);

bool Fill(const QSqlDatabase& db)
{
    return ExecScript(
               db, QStringLiteral(
                       "INSERT INTO 担当 (担当ID, 担当) VALUES (1, 'ホール'), (2, '厨房');"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                       "INSERT INTO 従業員情報 (氏名ID, 氏名, 給料, 時間給, 残業時給, 深夜時給, 社会保険, 厚生年金, "
                       "住民税, 定期代, 雇用保険料率, 税表区分, 扶養親族) "
                       "SELECT i, 'staff' || i, CASE WHEN i % 5 = 0 THEN 250000 ELSE 0 END, 1100, 1375, 1375, "
                       "8000, 15000, 3000, 6000, 5.5, CASE WHEN i % 7 = 0 THEN '乙欄' ELSE '甲欄' END, i % 4 FROM n;"
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 5999) "
                       "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間, 残業時間, 深夜時間, "
                       "特別手当, 通勤) "
                       "SELECT date('2026-01-01', '+' || (i / 200) || ' days'), i % 3, 1 + i % 200, 'x', '17:00', "
                       "'23:00', 6, 0, 1, 0, 1 FROM n;"))
        .ok;
}

void RunPaySchedule(benchmark::State& state, bool emptyFirst)
{
    QTemporaryDir dir;
    const QString bin = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin"));
    const QString path = dir.filePath(QStringLiteral("bench.qrd"));
    MonthlyTaxTable table;
    if (!LoadMonthlyTaxTable(bin, table).ok || !CreateWorkplaceFile(path, {bin + QStringLiteral("/schema.sql")}) ||
        !OpenWorkplaceFile(path, QStringLiteral("bench"))) {
        state.SkipWithError("cannot set up the workplace file");
        return;
    }
    {
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench"), false);
        if (!Fill(db)) {
            state.SkipWithError("cannot fill the workplace file");
        } else {
            PayScheduleRequest request;
            request.from = kFrom;
            request.to = kTo;
            request.mayWrite = true;
            for (auto _ : state) {
                if (emptyFirst) {
                    state.PauseTiming();
                    const bool emptied = ExecScript(db, QStringLiteral("DELETE FROM 給料支払予定")).ok;
                    state.ResumeTiming();
                    if (!emptied) {
                        state.SkipWithError("cannot empty the scratch table");
                        break;
                    }
                }
                const auto run = BuildPaySchedule(db, request, table);
                if (!run || run->schedule.undivided.size() != 200) {
                    state.SkipWithError("the rebuild failed");
                    break;
                }
            }
        }
    }
    CloseWorkplaceFile(QStringLiteral("bench"));
}
// The month's shift rows as the rebuild reads them, through SQLite's C API.
double ReadMonthRows(sqlite3* handle, const QDate& from, const QDate& to)
{
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT 氏名ID, 担当ID, 通勤, 勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当 FROM シフト表 "
                       "WHERE 日付 >= ? AND 日付 <= ?",
                       -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    const QByteArray first = ToStoredDate(from).toUtf8(), last = ToStoredDate(to).toUtf8();
    sqlite3_bind_text(stmt.get(), 1, first.constData(), int(first.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt.get(), 2, last.constData(), int(last.size()), SQLITE_TRANSIENT);
    double sum = 0;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        for (int c = 0; c < 8; ++c)
            sum += sqlite3_column_type(stmt.get(), c) == SQLITE_INTEGER ? double(sqlite3_column_int64(stmt.get(), c))
                                                                        : sqlite3_column_double(stmt.get(), c);
    }
    benchmark::DoNotOptimize(sum);
    return bench::Ms(clock);
}

void BM_PayScheduleShopMonth(benchmark::State& state)
{
    const int staff = 300;
    const QDate from(2026, 11, 1), to(2026, 11, 30);
    QTemporaryDir dir;
    const QString bin = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin"));
    const QString path = dir.filePath(QStringLiteral("shop.qrd"));
    MonthlyTaxTable table;
    if (!LoadMonthlyTaxTable(bin, table).ok || !CreateWorkplaceFile(path, {bin + QStringLiteral("/schema.sql")}) ||
        !OpenWorkplaceFile(path, QStringLiteral("shop"))) {
        state.SkipWithError("cannot set up the workplace file");
        return;
    }
    {
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("shop"), false);
        if (!bench::FillWorkplace(db, staff, QDate(2017, 1, 1), QDate(2026, 12, 31), 0)) {
            state.SkipWithError("cannot fill the workplace file");
        } else {
            PayScheduleRequest request;
            request.from = from;
            request.to = to;
            request.mayWrite = true;
            std::vector<double> rebuilt, read;
            for (auto _ : state) {
                state.PauseTiming();
                const bool emptied = ExecScript(db, QStringLiteral("DELETE FROM 給料支払予定")).ok;
                read.push_back(ReadMonthRows(NativeHandle(db), from, to));
                state.ResumeTiming();
                if (!emptied) {
                    state.SkipWithError("cannot empty the scratch table");
                    break;
                }
                QElapsedTimer clock;
                clock.start();
                const auto run = BuildPaySchedule(db, request, table);
                rebuilt.push_back(bench::Ms(clock));
                if (!run || run->schedule.undivided.size() != staff || !run->written) {
                    state.SkipWithError("the rebuild failed");
                    break;
                }
            }
            if (!rebuilt.empty()) {
                state.counters["rebuild_ms"] = bench::Median(rebuilt);
                state.counters["sqlite_ms"] = bench::Median(read);
                state.counters["ratio"] = bench::Median(rebuilt) / bench::Median(read);
            }
        }
    }
    CloseWorkplaceFile(QStringLiteral("shop"));
}

void BM_PayScheduleOneMonth(benchmark::State& state) { RunPaySchedule(state, false); }
void BM_PayScheduleOneMonthWritten(benchmark::State& state) { RunPaySchedule(state, true); }
BENCHMARK(BM_PayScheduleOneMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayScheduleOneMonthWritten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayScheduleShopMonth)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
