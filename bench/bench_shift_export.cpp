// The shift export must cost about what the sqlite3 shell needs to write the
// same rows as CSV, and must not hold the file in memory. One run holds the
// program's export of 102,528 shifts to a CSV file and its yardstick,
// `sqlite3 -csv` of the same SELECT into a file; the goal is the program
// within twice the shell. The export's memory is its peak resident size
// above what the process held before it started (counter peak_MB), for
// 100k and for 400k rows: the goal is at most 64 MB, the same for both.
#include "bench_files.h"
#include "data/stored_date.h"
#include "core/transfer/export_files.h"
#include "core/transfer/export_store.h"
#include "core/transfer/export_stream.h"
#include "core/transfer/table_file.h"
#include "month_workplace.h"

#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;
using bench::StatusKb;
using bench::ResetPeak;

constexpr int kRows = 102528;

const QDate kFrom(2000, 1, 8);
const QDate kTo(2040, 12, 31);

QString SelectSql()
{
    return QStringLiteral("SELECT * FROM シフト表 WHERE 日付 >= '%1' AND 日付 <= '%2' ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID ASC")
        .arg(ToStoredDate(kFrom), ToStoredDate(kTo));
}

// The export as the screen runs it: rows from the read straight to the file.
Result<> ExportShifts(const QSqlDatabase& db, const QString& path)
{
    return StreamShiftCsvFile(db, path, ShiftRowsQuery(kFrom, kTo, 0, 0));
}

// The export as it was: every row read into a list, the file built whole.
Result<> ExportShiftsInMemory(const QSqlDatabase& db, const QString& path)
{
    const auto rows = QueryShiftRows(db, kFrom, kTo, 0, 0);
    if (!rows)
        return Result<>::FailFrom(rows);
    return WriteFileAtomically(path, ShiftCsvBytes(*rows));
}

template <Result<> (*Export)(const QSqlDatabase&, const QString&)>
void Measure(benchmark::State& state)
{
    const int rows = int(state.range(0));
    bench::MonthWorkplace wp(QStringLiteral("export-%1").arg(rows), bench::MoreShiftsSql(rows));
    const QString path = wp.dir.filePath(QStringLiteral("shifts.csv"));
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 idle = StatusKb("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        if (!Export(wp.db(), path))
            state.SkipWithError("the file was not written");
        state.PauseTiming();
        peakMb = std::max(peakMb, double(StatusKb("VmHWM:") - idle) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMb;
    state.SetItemsProcessed(state.iterations() * rows);
}
void ShiftExportToCsv(benchmark::State& state) { Measure<ExportShifts>(state); }
BENCHMARK(ShiftExportToCsv)->Arg(kRows)->Arg(4 * kRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void ShiftExportInMemory(benchmark::State& state) { Measure<ExportShiftsInMemory>(state); }
BENCHMARK(ShiftExportInMemory)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The yardstick: the shell writes the same SELECT as CSV into a file.
void SqliteShellCsv(benchmark::State& state)
{
    const int rows = int(state.range(0));
    bench::MonthWorkplace wp(QStringLiteral("shell-%1").arg(rows), bench::MoreShiftsSql(rows));
    const QString path = wp.dir.filePath(QStringLiteral("shell.csv"));
    const QString file = wp.path;
    for (auto _ : state) {
        QProcess shell;
        shell.setStandardOutputFile(path);
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), file, SelectSql()});
        if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
            state.SkipWithError("sqlite3 -csv failed");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(SqliteShellCsv)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
