// Filling a year from the weekday templates must stay close to what SQLite
// can do at best: 50 employees with a template on each of the seven weekdays
// (18,250 rows for 2025) are expanded within three times the time of one
// INSERT … SELECT that writes the same rows without the per-day progress and
// the guard against adding a day's copies twice.
#include "data/database.h"
#include "shifts/shift_maintenance_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;

QString SchemaScript()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/schema.sql"));
}

// 50 employees, one template row each on every weekday.
const char kTemplates[] =
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 349) "
    "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 通勤) "
    "SELECT 1000000 + i, printf('2000-01-%02d', 1 + i / 50), 1 + i % 3, 1 + i % 50, 'staff' || (i % 50), "
    "printf('%02d:00', 6 + i % 12), printf('%02d:00', 10 + i % 12), 60, 7, 1 FROM n;";

const char kClearDated[] = "DELETE FROM シフト表 WHERE 日付 >= '2001-01-01'";

// The same rows as one statement: each day of 2025 joined with its weekday's
// templates (Monday = 2000-01-01 … Sunday = 2000-01-07).
const char kOneStatement[] =
    "WITH RECURSIVE d(day) AS (SELECT '2025-01-01' UNION ALL SELECT date(day, '+1 day') FROM d "
    "WHERE day < '2025-12-31') "
    "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, "
    "早朝時間, 深夜時間, 特別手当, 通勤) "
    "SELECT 2000000 + row_number() OVER (ORDER BY d.day, t.出勤時刻, t.退勤時刻, t.氏名ID, t.ID), d.day, "
    "t.担当ID, t.氏名ID, t.氏名, t.出勤時刻, t.退勤時刻, t.休憩時間, t.勤務時間, t.残業時間, t.早朝時間, "
    "t.深夜時間, t.特別手当, t.通勤 FROM d JOIN シフト表 t "
    "ON t.日付 = printf('2000-01-%02d', 1 + (CAST(strftime('%w', d.day) AS INTEGER) + 6) % 7)";

class Workplace {
public:
    Workplace()
    {
        const QString path = dir_.filePath(QStringLiteral("bench.qrd"));
        ok_ = CreateWorkplaceFile(path, {SchemaScript()}).ok &&
              OpenWorkplaceFile(path, QStringLiteral("bench")).ok &&
              ExecScript(Db(), QString::fromUtf8(kTemplates)).ok;
    }
    ~Workplace() { CloseWorkplaceFile(QStringLiteral("bench")); }
    bool Ok() const { return ok_; }
    static QSqlDatabase Db() { return QSqlDatabase::database(QStringLiteral("bench"), false); }

private:
    QTemporaryDir dir_;
    bool ok_ = false;
};

void ExpandYear(benchmark::State& state)
{
    Workplace wp;
    if (!wp.Ok()) {
        state.SkipWithError("cannot create the workplace file");
        return;
    }
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Exec(Workplace::Db(), QString::fromUtf8(kClearDated)).Ignore();
        state.ResumeTiming();
        const ExpansionResult r = ExpandWeekdayTemplates(Workplace::Db(), QDate(2025, 1, 1), QDate(2025, 12, 31), 0,
                                                         [](int, int) { return true; });
        if (!r) {
            state.SkipWithError("the expansion failed");
            break;
        }
        added = r->added;
    }
    state.counters["rows"] = added;
}
BENCHMARK(ExpandYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void OneInsertSelect(benchmark::State& state)
{
    Workplace wp;
    if (!wp.Ok()) {
        state.SkipWithError("cannot create the workplace file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Exec(Workplace::Db(), QString::fromUtf8(kClearDated)).Ignore();
        state.ResumeTiming();
        WriteTransaction tx(Workplace::Db());
        if (!Exec(Workplace::Db(), QString::fromUtf8(kOneStatement)) || !tx.Commit()) {
            state.SkipWithError("the statement failed");
            break;
        }
    }
}
BENCHMARK(OneInsertSelect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
