// Importing a year of shifts must not keep the user waiting: 100,000 shift
// rows (read, checked, hours recomputed, re-based and stored in one
// transaction) against the same rows loaded by the sqlite3 shell's
// ".import", the floor for putting tab-separated text into the file. The
// goal is within three times the shell.
#include "data/database.h"
#include "core/transfer/column_mapping.h"
#include "core/transfer/import_runs.h"
#include "core/transfer/table_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace divez;

constexpr int kRows = 100000;

QString ProgramDir()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin"));
}

// The shift file the export writes: ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻,
// 退勤時刻, 休憩時間; 20 employees, every start hour of the day.
QString WriteShiftFile(const QString& folder)
{
    QString text = QStringLiteral("ID\t日付\t担当ID\t氏名ID\t氏名\t出勤時刻\t退勤時刻\t休憩時間\r\n");
    const QDate first(2020, 1, 1);
    for (int i = 1; i <= kRows; ++i) {
        const int employee = 1 + i % 20;
        text += QStringLiteral("%1\t%2\t%3\t%4\t従業員%4\t%5:00\t23:30\t60\r\n")
                    .arg(i)
                    .arg(first.addDays(i / 20).toString(QStringLiteral("yyyy/MM/dd")))
                    .arg(1 + i % 3)
                    .arg(employee)
                    .arg(6 + i % 12, 2, 10, QLatin1Char('0'));
    }
    const QString path = QDir(folder).filePath(QStringLiteral("shifts.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(EncodeCp932(text));
    return path;
}

bool MakeWorkplace(const QString& path, const QString& connection)
{
    if (!CreateWorkplaceFile(path, {QDir(ProgramDir()).filePath(QStringLiteral("schema.sql"))}) ||
        !OpenWorkplaceFile(path, connection))
        return false;
    return ExecScript(QSqlDatabase::database(connection, false),
                      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                                     "INSERT INTO 従業員情報 (氏名ID, 氏名) SELECT i, '従業員' || i FROM n;"))
        .ok;
}

void ImportShiftRows(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("DIVEZ_USER_DIR", dir.filePath(QStringLiteral("user")).toLocal8Bit());
    qputenv("DIVEZ_PROGRAM_DIR", ProgramDir().toLocal8Bit());
    const QString file = WriteShiftFile(dir.path());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString connection = QStringLiteral("bench%1").arg(++round);
        if (file.isEmpty() || !MakeWorkplace(dir.filePath(connection + QStringLiteral(".qrd")), connection)) {
            state.SkipWithError("cannot prepare the workplace file");
            break;
        }
        state.ResumeTiming();
        {
            ShiftImportOptions options;
            options.path = file;
            options.baseHour = 5;
            const ImportOutcome outcome = ImportShifts(QSqlDatabase::database(connection, false), options, {});
            if (outcome.status != ImportStatus::Completed || outcome.added != kRows) {
                state.SkipWithError("the import did not complete");
            }
        }
        state.PauseTiming();
        CloseWorkplaceFile(connection);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(ImportShiftRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same file loaded by the sqlite3 shell into a table of its columns with
// the two indexes シフト表 has (UTF-8 copy, as the shell reads no CP932).
void SqliteShellImport(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString cp932 = WriteShiftFile(dir.path());
    QFile in(cp932);
    QFile out(dir.filePath(QStringLiteral("shifts-utf8.txt")));
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    out.write(DecodeCp932(in.readAll()).toUtf8());
    out.close();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString db = dir.filePath(QStringLiteral("shell%1.db").arg(++round));
        QProcess make;
        make.start(QStringLiteral("sqlite3"),
                   {db, QStringLiteral("CREATE TABLE s (ID INTEGER PRIMARY KEY, 日付 TEXT, 担当ID INTEGER, 氏名ID INTEGER, 氏名 TEXT, "
                                  "出勤時刻 TEXT, 退勤時刻 TEXT, 休憩時間 INTEGER);"
                                  "CREATE INDEX s1 ON s (日付, 担当ID); CREATE INDEX s2 ON s (氏名ID, 日付);")});
        make.waitForFinished();
        state.ResumeTiming();
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {db, QStringLiteral(".mode tabs"),
                                                QStringLiteral(".import --skip 1 ") + out.fileName() + QStringLiteral(" s")});
        if (!shell.waitForFinished(60000) || shell.exitCode() != 0)
            state.SkipWithError("sqlite3 .import failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(SqliteShellImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
