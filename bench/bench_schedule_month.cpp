// The schedule book's month view must be built within 50 ms with 2,000
// entries in the month (about 65 a day, weekly entries shown): the query,
// the cell texts and the grid filled and marked.
#include "calendars/schedule_book_calendar.h"
#include "data/database.h"
#include "workplace/session_state.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;

QString SchemaScript()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/schema.sql"));
}

const char kEntries[] =
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
    "INSERT INTO 予定表 (ID, 日付, 開始時刻, 終了時刻, 内容) "
    "SELECT 1 + i, printf('2025-05-%02d', 1 + i % 31), printf('%02d:%02d', 6 + i % 16, i % 60), NULL, "
    "'打ち合わせ ' || i FROM n;"
    "INSERT INTO 予定表 (ID, 日付, 開始時刻, 終了時刻, 内容) VALUES "
    "(5001, '2000-01-03', '08:30', NULL, '朝礼'), (5002, '2000-01-05', NULL, NULL, '棚卸');";

void BuildMonthViewOf2000Entries(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.qrd"));
    if (!CreateWorkplaceFile(path, {SchemaScript()}).ok || !OpenWorkplaceFile(path, QStringLiteral("bench")).ok ||
        !ExecScript(QSqlDatabase::database(QStringLiteral("bench"), false), QString::fromUtf8(kEntries)).ok) {
        state.SkipWithError("cannot create the workplace file");
        return;
    }
    {
        SessionState session;
        ScreenContext context;
        context.db = QSqlDatabase::database(QStringLiteral("bench"), false);
        context.session = &session;
        context.rights = EditRights::Full();
        ScheduleBookCalendar book(context, QDate(2025, 5, 14), true, true);
        book.show();
        for (auto _ : state)
            book.Rebuild();
        state.counters["rows"] = book.Grid()->rowCount();
    }
    CloseWorkplaceFile(QStringLiteral("bench"));
}
BENCHMARK(BuildMonthViewOf2000Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The book reads its settings; keep the user's own out of the run.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
