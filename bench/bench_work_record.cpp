// Comparing a month of the work record must stay under 50 ms, so that a
// page turn (which compares the whole period again) feels immediate. A month
// of 50 employees: about 1,500 planned shifts and 1,500 attendance rows,
// some late, some after midnight, some without a plan.
#include "core/attendance/work_record.h"
#include "month_workplace.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
