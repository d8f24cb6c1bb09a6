// A payroll run over a month must take about as long as reading the month's
// attendance once: 1,000 employees with 22 attendance rows each (22,000
// rows) are run against one SQL aggregate over the same rows; the goal is
// the run within twice the aggregate's time.
#include "data/database.h"
#include "core/payroll/pay_history_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;

// Times RunPayroll over a month of made-up attendance and, for comparison, a single grouped SELECT
// over identically filled rows. Each benchmark goes through WithWorkplace, which creates a file in
// a temporary folder, opens it, fills it and hands the connection to the benchmark's body. Only
// the state loops inside those bodies are timed. The schema script and the tax table are looked up
// in ../bin relative to the program's folder, so main makes the QCoreApplication first.
QString SchemaScript()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/schema.sql"));
}

const PayPeriod kMonth{QDate(2026, 1, 1), QDate(2026, 1, 31)};

// In the attendance insert i runs from 0 to 21999: i / 1000 gives day offsets 0 to 21, so
// 2026-01-05 to 2026-01-26, inside kMonth, and 1 + i % 1000 gives each employee one row a day.
bool Fill(const QSqlDatabase& db)
{
    return ExecScript(
               db, QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                       "INSERT INTO 従業員情報 (氏名ID, 氏名, 給料, 時間給, 残業時給, 深夜時給, 社会保険, 厚生年金, "
                       "住民税, 雇用保険料率, 税表区分, 扶養親族) "
                       "SELECT i, 'staff' || i, CASE WHEN i % 5 = 0 THEN 250000 ELSE 0 END, 1100, 1375, 1375, "
                       "8000, 15000, 3000, 5.5, CASE WHEN i % 7 = 0 THEN '乙欄' ELSE '甲欄' END, i % 4 FROM n;"
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 21999) "
                       "INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間, 残業時間, 深夜時間, "
                       "特別手当, 通勤) "
                       "SELECT date('2026-01-05', '+' || (i / 1000) || ' days'), 1 + i % 1000, 'x', '17:00', '23:00', "
                       "8.5, 0.5, 1, 0, 1 FROM n;"))
        .ok;
}

// A failed load gives an empty table, so the caller must test IsEmpty before running a payroll
// with it.
MonthlyTaxTable Table()
{
    MonthlyTaxTable table;
    const QString folder = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin"));
    if (!LoadMonthlyTaxTable(folder, table).ok)
        return {};
    return table;
}

template <typename Body>
void WithWorkplace(benchmark::State& state, Body body)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.qrd"));
    if (!CreateWorkplaceFile(path, {SchemaScript()}) || !OpenWorkplaceFile(path, QStringLiteral("bench"))) {
        state.SkipWithError("cannot create the workplace file");
        return;
    }
    {
        // The inner block ends this handle, and the queries the body made on it, before the
        // connection is closed; Qt warns when a connection is removed while still in use.
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench"), false);
        if (!Fill(db))
            state.SkipWithError("cannot fill the workplace file");
        else
            body(db);
    }
    CloseWorkplaceFile(QStringLiteral("bench"));
}

void BM_PayrollRunOneMonth(benchmark::State& state)
{
    const MonthlyTaxTable table = Table();
    if (table.IsEmpty()) {
        state.SkipWithError("no tax table");
        return;
    }
    WithWorkplace(state, [&](const QSqlDatabase& db) {
        PayRunRules rules;
        rules.secondaryRatePercentMicros = 3'063'000;
        for (auto _ : state) {
            const PayrollRunOutcome out = RunPayroll(db, kMonth, rules, table);
            // One stored row an employee is required on every pass, also on later passes, which
            // run on the file the earlier ones left.
            if (!out.result.ok || out.rowsStored != 1000) {
                state.SkipWithError("the run failed");
                break;
            }
        }
    });
}
BENCHMARK(BM_PayrollRunOneMonth)->Unit(benchmark::kMillisecond);

// The yardstick: one aggregate over the same rows.
void BM_AttendanceAggregateOneMonth(benchmark::State& state)
{
    WithWorkplace(state, [&](const QSqlDatabase& db) {
        for (auto _ : state) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT 氏名ID, SUM(勤務時間), SUM(残業時間), SUM(早朝時間), SUM(深夜時間), "
                                     "SUM(特別手当), SUM(通勤) FROM 出勤簿 WHERE 日付 >= ? AND 日付 <= ? GROUP BY 氏名ID"));
            // The bounds repeat kMonth as text and must change with it; dates written year first
            // compare as text in date order.
            q.addBindValue(QStringLiteral("2026-01-01"));
            q.addBindValue(QStringLiteral("2026-01-31"));
            q.exec();
            int n = 0;
            // SQLite produces result rows as they are stepped, so reading to the end puts the
            // whole query inside the timing.
            while (q.next())
                ++n;
            benchmark::DoNotOptimize(n);
        }
    });
}
BENCHMARK(BM_AttendanceAggregateOneMonth)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
