// Reading shifts must cost about what reading their rows costs. Each pair
// runs the program's read and its yardstick, the same rows read fully with
// one SELECT, in one run; the goal is the program within twice the
// yardstick:
//   - a day of 300 shifts, as the day screens load it on every step;
//   - a month of 1,550 shifts (fifty employees, May 2026), as the month
//     screens and the work record read it;
//   - the shift export of 100,800 rows to a CSV file, against reading the
//     same rows.
#include "data/database.h"
#include "data/shift_row.h"
#include "data/stored_date.h"
#include "core/transfer/export_store.h"
#include "core/transfer/export_stream.h"
#include "shifts/shift_rows_store.h"
#include "month_workplace.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;

// Reads every column of every row of a query, as the sqlite3 shell does.
qint64 ReadFully(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return -1;
    qint64 cells = 0;
    const int columns = q.record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c) {
            const QVariant v = q.value(c);
            benchmark::DoNotOptimize(v);
            ++cells;
        }
    return cells;
}

// ---- A day of 300 shifts ------------------------------------------------------

const QDate kDay(2026, 6, 1);

QString DaySql()
{
    // 300 more shifts on 2026-06-01, every duty, some undecided.
    return QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
        "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間) "
        "SELECT '2026-06-01', i % 3, CASE WHEN i % 10 = 0 THEN 0 ELSE i % 50 + 1 END, "
        "CASE WHEN i % 10 = 0 THEN NULL ELSE '社員' || (i % 50 + 1) END, "
        "printf('%02d:%02d', 6 + i % 12, i % 60), printf('%02d:00', 12 + i % 10), 60, 7.5 FROM n;");
}

void DayOfShiftsLoad(benchmark::State& state)
{
    bench::MonthWorkplace wp(QStringLiteral("day-load"), DaySql());
    for (auto _ : state) {
        const QList<ShiftRow> rows = LoadShiftRows(wp.db(), {kDay, std::nullopt});
        if (rows.size() != 300)
            state.SkipWithError("the day did not load");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(DayOfShiftsLoad)->Unit(benchmark::kMicrosecond);

void DayOfShiftsSelect(benchmark::State& state)
{
    bench::MonthWorkplace wp(QStringLiteral("day-select"), DaySql());
    for (auto _ : state) {
        if (ReadFully(wp.db(), QStringLiteral("SELECT * FROM シフト表 WHERE 日付 = ? ORDER BY 出勤時刻, 退勤時刻, 氏名ID"),
                      {QStringLiteral("2026-06-01")}) != 300 * 14)
            state.SkipWithError("the day was not read");
    }
}
BENCHMARK(DayOfShiftsSelect)->Unit(benchmark::kMicrosecond);

// ---- A month of 1,550 shifts ----------------------------------------------------

void MonthOfShiftsLoad(benchmark::State& state)
{
    bench::MonthWorkplace wp(QStringLiteral("month-load"));
    QList<ShiftRow> rows;
    for (auto _ : state) {
        if (!LoadDatedShiftRows(wp.db(), QDate(2026, 5, 1), QDate(2026, 5, 31), std::nullopt, rows) ||
            rows.size() != 1550)
            state.SkipWithError("the month did not load");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(MonthOfShiftsLoad)->Unit(benchmark::kMicrosecond);

void MonthOfShiftsSelect(benchmark::State& state)
{
    bench::MonthWorkplace wp(QStringLiteral("month-select"));
    for (auto _ : state) {
        if (ReadFully(wp.db(), QStringLiteral("SELECT * FROM シフト表 WHERE 日付 >= ? AND 日付 <= ? ORDER BY 日付, 出勤時刻, ID"),
                      {QStringLiteral("2026-05-01"), QStringLiteral("2026-05-31")}) != 1550 * 14)
            state.SkipWithError("the month was not read");
    }
}
BENCHMARK(MonthOfShiftsSelect)->Unit(benchmark::kMicrosecond);

// ---- The shift export of 100,800 rows -------------------------------------------

constexpr int kExportRows = 100800;

const QDate kExportFrom(2000, 1, 8);
const QDate kExportTo(2030, 12, 31);

void ShiftExportCsv(benchmark::State& state)
{
    bench::MonthWorkplace wp(QStringLiteral("export-csv"), bench::MoreShiftsSql(kExportRows));
    const QString path = wp.dir.filePath(QStringLiteral("shifts.csv"));
    for (auto _ : state) {
        // As the screen writes it: from the read straight to the file.
        if (!StreamShiftCsvFile(wp.db(), path, ShiftRowsQuery(kExportFrom, kExportTo, 0, 0)))
            state.SkipWithError("the file was not written");
    }
    state.SetItemsProcessed(state.iterations() * kExportRows);
}
BENCHMARK(ShiftExportCsv)->Unit(benchmark::kMillisecond)->Iterations(5);

void ShiftExportSelect(benchmark::State& state)
{
    bench::MonthWorkplace wp(QStringLiteral("export-select"), bench::MoreShiftsSql(kExportRows));
    for (auto _ : state) {
        if (ReadFully(wp.db(), QStringLiteral("SELECT * FROM シフト表 WHERE 日付 >= ? AND 日付 <= ? ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID ASC"),
                      {ToStoredDate(kExportFrom), ToStoredDate(kExportTo)}) != qint64(kExportRows) * 14)
            state.SkipWithError("the rows were not read");
    }
    state.SetItemsProcessed(state.iterations() * kExportRows);
}
BENCHMARK(ShiftExportSelect)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
