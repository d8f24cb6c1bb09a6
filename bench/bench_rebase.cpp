// Rewriting the stored start times of years of shifts must feel immediate:
// a workplace file with 100,000 dated shift rows is rebased well under one
// second (wall time). One read and one transaction per stage.
#include "data/database.h"
#include "workplace/rebase.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;

// The schema script sits in the build output folder, one level up from the
// benchmark programs.
QString SchemaScript()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../bin/schema.sql"));
}

// Fills the workplace file: `shiftRows` dated shift rows and
// `attendanceRows` attendance rows, plus the weekday templates and
// schedule-book rows a workplace has. Dated rows run 20 a day from
// 2020-01-01 with every start hour of the day.
bool FillWorkplace(const QSqlDatabase& db, int shiftRows, int attendanceRows)
{
    auto fill = [](const QString& table, int rows) -> QString {
        if (rows <= 0)
            return QString();
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < ") +
               QString::number(rows) + QStringLiteral(") INSERT INTO ") + table +
               QStringLiteral(" (日付, 氏名ID, 出勤時刻, 退勤時刻) "
                              "SELECT date('2020-01-01', '+' || (i / 20) || ' days'), i % 20, "
                              "printf('%02d:00', i % 24), '23:00' FROM n;");
    };
    return ExecScript(db, fill(QStringLiteral("シフト表"), shiftRows) +
                              fill(QStringLiteral("出勤簿"), attendanceRows) +
                              QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 140) "
            "INSERT INTO シフト表 (日付, 氏名ID, 出勤時刻, 退勤時刻) "
            "SELECT printf('2000-01-%02d', 1 + i % 7), i % 20, printf('%02d:30', i % 24), '23:00' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO 予定表 (日付, 開始時刻, 終了時刻, 内容) "
            "SELECT date('2020-01-01', '+' || i || ' days'), printf('%02d:15', i % 24), '23:00', 'x' FROM n;"))
        .ok;
}

// Rebases back and forth between 5 and 0, so every iteration rewrites the
// rows that start before 5 o'clock (marker and date).
void RunRebase(benchmark::State& state, int shiftRows, int attendanceRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.qrd"));
    if (!CreateWorkplaceFile(path, {SchemaScript()}) ||
        !OpenWorkplaceFile(path, QStringLiteral("bench"))) {
        state.SkipWithError("cannot create the workplace file");
        return;
    }
    {
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench"), false);
        if (!FillWorkplace(db, shiftRows, attendanceRows)) {
            state.SkipWithError("cannot fill the workplace file");
        } else {
            int baseHour = 5;
            for (auto _ : state) {
                const RebaseResult result = RebaseStoredTimes(db, baseHour);
                if (!result.ok()) {
                    state.SkipWithError("a stage failed");
                    break;
                }
                benchmark::DoNotOptimize(result.rowsChanged);
                baseHour = baseHour == 5 ? 0 : 5;
            }
        }
    }
    CloseWorkplaceFile(QStringLiteral("bench"));
    state.SetItemsProcessed(state.iterations() * (shiftRows + attendanceRows));
}

// Arg rows in each of シフト表 and 出勤簿.
void RebaseYears(benchmark::State& state)
{
    RunRebase(state, int(state.range(0)), int(state.range(0)));
}
BENCHMARK(RebaseYears)->Arg(20000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The goal: a workplace file with Arg dated shift rows (no attendance) plus
// the weekday templates and schedule-book rows is rebased well under one
// second (wall time) at 100,000 rows.
void RebaseDatedShifts(benchmark::State& state)
{
    RunRebase(state, int(state.range(0)), 0);
}
BENCHMARK(RebaseDatedShifts)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
