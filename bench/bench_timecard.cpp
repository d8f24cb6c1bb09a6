// A clock-in must feel instant at the time clock even after years of
// attendance: one clock-in (the day's rows read, the next key taken and the
// row added in one transaction) against a file with 100,000 attendance rows
// should stay under 20 ms.
#include "data/database.h"
#include "core/timecard/time_card_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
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

void ClockInOnALargeFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.qrd"));
    if (!CreateWorkplaceFile(path, {SchemaScript()}) ||
        !OpenWorkplaceFile(path, QStringLiteral("bench"))) {
        state.SkipWithError("no workplace file");
        return;
    }
    {
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench"));
        // 100,000 closed rows, 20 employees a day from 2010 on.
        if (!ExecScript(db, QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                "INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 通勤) "
                "SELECT date('2010-01-01', '+' || (i / 20) || ' days'), 1 + i % 20, 'x', "
                "printf('%02d:00', 6 + i % 10), '23:00', 60, 8, 1 FROM n;"))) {
            state.SkipWithError("no rows");
            return;
        }
        int i = 0;
        for (auto _ : state) {
            ClockInRequest r;
            r.employee = {1000 + i % 1000, QStringLiteral("計測")};
            r.date = QDate(2030, 1, 1).addDays(i / 1000);
            r.startText = QStringLiteral("09:00");
            r.now = QTime(9, 0);
            const ClockInOutcome o = StoreClockIn(db, r);
            if (o.status != ClockInStatus::Stored) {
                state.SkipWithError("clock-in not stored");
                break;
            }
            ++i;
        }
    }
    CloseWorkplaceFile(QStringLiteral("bench"));
}
BENCHMARK(ClockInOnALargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
