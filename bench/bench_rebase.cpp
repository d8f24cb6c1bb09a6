// Rewriting the stored start times of a few years of shifts and attendance
// must take seconds, not minutes: one query and one transaction per stage.
#include "data/database.h"
#include "shell/core/rebase.h"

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

void RebaseYears(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.qrd"));
    if (!CreateWorkplaceFile(path, {SchemaScript()}) ||
        !OpenWorkplaceFile(path, QStringLiteral("bench"))) {
        state.SkipWithError("cannot create the workplace file");
        return;
    }
    {
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench"), false);
        auto fill = [rows](const QString& table) -> QString {
            return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < ") +
                   QString::number(rows) + QStringLiteral(") INSERT INTO ") + table +
                   QStringLiteral(" (日付, 氏名ID, 出勤時刻, 退勤時刻) "
                                  "SELECT date('2020-01-01', '+' || (i / 20) || ' days'), i % 20, "
                                  "printf('%02d:00', i % 24), '23:00' FROM n;");
        };
        ExecScript(db, fill(QStringLiteral("シフト表")) + fill(QStringLiteral("出勤簿")));
        // Weekday templates and schedule-book rows as a workplace has them.
        ExecScript(db, QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 140) "
            "INSERT INTO シフト表 (日付, 氏名ID, 出勤時刻, 退勤時刻) "
            "SELECT printf('2000-01-%02d', 1 + i % 7), i % 20, printf('%02d:30', i % 24), '23:00' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO 予定表 (日付, 開始時刻, 終了時刻, 内容) "
            "SELECT date('2020-01-01', '+' || i || ' days'), printf('%02d:15', i % 24), '23:00', 'x' FROM n;"));
        int baseHour = 5;
        for (auto _ : state) {
            benchmark::DoNotOptimize(RebaseStoredTimes(db, baseHour));
            baseHour = baseHour == 5 ? 0 : 5;
        }
    }
    CloseWorkplaceFile(QStringLiteral("bench"));
    state.SetItemsProcessed(state.iterations() * rows * 2);
}
BENCHMARK(RebaseYears)->Arg(20000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
