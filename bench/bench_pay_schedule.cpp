// The shift summary rebuilds on every activation, so a month must stay well
// under the blink of an eye: 200 employees with 30 planned shifts each in
// three duties (6,000 shift rows), priced and stored in 給料支払予定. Goal:
// under 200 ms a rebuild. A rebuild over unchanged shifts finds its rows
// stored and only reads; the second case empties the scratch table before
// each rebuild, so that every one writes its rows.
#include "data/database.h"
#include "core/payroll/payment_schedule.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
void BM_PayScheduleOneMonth(benchmark::State& state) { RunPaySchedule(state, false); }
void BM_PayScheduleOneMonthWritten(benchmark::State& state) { RunPaySchedule(state, true); }
BENCHMARK(BM_PayScheduleOneMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayScheduleOneMonthWritten)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
