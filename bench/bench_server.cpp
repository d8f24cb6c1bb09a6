// A workplace on a PostgreSQL server must be as quick to work with as the
// server's own client: the day load of the daily schedule, the shift
// summary's month rebuild and the shift export, each measured on a server
// reached over its local Unix socket beside `psql` running the same SQL
// (starting, connecting, reading, writing its output). The goal is the
// program within 2× psql (counter `ratio`). Each server row also holds the
// program against the same reads in a warm libpq session on its own
// connection, with no tool's start in it (counter `ratio_libpq`, goal 1.2),
// and the export against the server's own CSV writer, COPY in the same warm
// session (counter `ratio_copy`, goal 1).
// The same work on the workplace
// file, beside the sqlite3 shell, is measured with it, so that the file's
// ratio can be read off the same run.
//
// The server is a throwaway cluster of the test support, started by this
// program on a Unix socket under /tmp; the workplaces are made as files as
// the file benchmarks make them and copied onto new databases of it. Without
// PostgreSQL the server cases are skipped and say why.
#include "bench_files.h"
#include "bench_main.h"
#include "core/payroll/monthly_tax_table.h"
#include "core/payroll/payment_schedule.h"
#include "core/transfer/export_store.h"
#include "core/transfer/export_stream.h"
#include "data/database.h"
#include "data/server_address.h"
#include "data/stored_date.h"
#include "data/workplace_copy.h"
#include "data/workplace_kind.h"
#include "month_workplace.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/shift_rows_store.h"
#include "support/modal_closer.h"
#include "support/server_cluster.h"

#include <QApplication>
#include <QSqlDriver>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>

namespace {

using namespace divez;
using bench::StatusKb;
using bench::ResetPeak;

enum class Holder { File, Server };

// ---- The command-line tools the program is held against ---------------------

// psql itself: Debian's psql on PATH is a Perl wrapper that picks a version,
// and its own start would be counted in the yardstick.
QString PsqlProgram()
{
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& v : versions) {
        const QString psql = root.filePath(v + QStringLiteral("/bin/psql"));
        if (QFileInfo(psql).isExecutable())
            return psql;
    }
    return QStandardPaths::findExecutable(QStringLiteral("psql"));
}

// One run of a tool; its standard output goes to `output` (the null device
// when empty). Empty on success, else what went wrong.
QString RunYardstick(const QString& program, const QStringList& args, const QString& output = {})
{
    QProcess p;
    p.setStandardOutputFile(output.isEmpty() ? QProcess::nullDevice() : output);
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return program + QStringLiteral(" did not finish: ") + p.errorString();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return {};
}

// A bound value written into the SQL text, as the tools take it.
QString Literal(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    return value.toString();
}

// The statement as the program prepares it, with its values in place of the
// placeholders, so the tools run the very same SQL.
QString Inlined(const QString& sql, const QVariantList& values)
{
    QString out;
    qsizetype next = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?') && next < values.size())
            out += Literal(values.at(next++));
        else
            out += c;
    }
    return out;
}

// Ends a case with the reason in words (the library keeps its own copy).
void Skip(benchmark::State& state, const QString& why) { state.SkipWithError(why.toStdString().c_str()); }

// ---- The workplaces ----------------------------------------------------------

// Set once in main: why the server cases cannot run (empty when they can),
// and the psql to hold them against.
QString g_serverMissing;
QString g_psql;

// A workplace file and its copy on a new database of the cluster, each open
// on a connection of its own for as long as the benchmarks run.
class Site {
public:
    // The file at `path` is open on `fileConnection`; `name` names the
    // server's connection.
    Site(const QString& name, const QString& path, const QString& fileConnection)
        : path_(path), fileConnection_(fileConnection), serverConnection_(name + QStringLiteral("-server"))
    {
        if (!g_serverMissing.isEmpty()) {
            serverProblem_ = g_serverMissing;
            return;
        }
        uri_ = test::NewServerDatabase();
        if (uri_.isEmpty()) {
            serverProblem_ = QStringLiteral("no new database on the cluster");
            return;
        }
        QElapsedTimer copying;
        copying.start();
        if (const auto copied = CopyWorkplace(path_, uri_); !copied) {
            serverProblem_ = QStringLiteral("CopyWorkplace failed: ") + copied.error;
            return;
        }
        // A database in use has long been analysed by autovacuum; a fresh
        // copy not yet, and its first plans would be guesses.
        QString error;
        if (!test::ServerAdminExec(QStringLiteral("ANALYZE"), ParseServerAddress(uri_)->database, &error)) {
            serverProblem_ = QStringLiteral("ANALYZE failed: ") + error;
            return;
        }
        if (const DbResult opened = OpenWorkplaceFile(uri_, serverConnection_); !opened) {
            serverProblem_ = QStringLiteral("the copy does not open: ") + opened.error;
            return;
        }
        serverOpen_ = true;
        std::fprintf(stderr, "%s copied onto the server in %lld ms\n", qPrintable(name), copying.elapsed());
    }
    ~Site()
    {
        if (serverOpen_)
            CloseWorkplaceFile(serverConnection_);
    }
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    QSqlDatabase Db(Holder holder) const
    {
        return QSqlDatabase::database(holder == Holder::File ? fileConnection_ : serverConnection_, false);
    }
    // Why `holder` cannot be measured; empty when it can.
    QString Problem(Holder holder) const { return holder == Holder::File ? QString() : serverProblem_; }

    // The tool and its arguments that run `sql`, printing its rows to
    // standard output (psql's `-o /dev/null` there).
    std::pair<QString, QStringList> Yardstick(Holder holder, const QStringList& statements) const
    {
        if (holder == Holder::File)
            return {QStringLiteral("sqlite3"), QStringList{path_} + QStringList{statements.join(QStringLiteral("; "))}};
        QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), uri_};
        for (const QString& sql : statements)
            args << QStringLiteral("-c") << sql;
        args << QStringLiteral("-o") << QStringLiteral("/dev/null");
        return {g_psql, args};
    }
    // The tool and its arguments that write the rows of `select` as CSV
    // with a heading line into `csv`.
    std::pair<QString, QStringList> CsvYardstick(Holder holder, const QString& select, const QString& csv) const
    {
        if (holder == Holder::File)
            return {QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), path_, select}};
        return {g_psql,
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), uri_, QStringLiteral("-c"),
                 QStringLiteral("\\copy (%1) to '%2' csv header").arg(select, csv)}};
    }

private:
    QString path_;
    QString fileConnection_;
    QString serverConnection_;
    QString uri_;
    QString serverProblem_;
    bool serverOpen_ = false;
};

// The daily schedule's busy day: 300 shifts on one day, the start and end
// times of the day screen's benchmark, some of them undecided (氏名ID 0),
// in the month workplace.
const QDate kBusyDay(2030, 1, 4);

QString BusyDaySql()
{
    return QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
               "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間) "
               "SELECT '%1', i % 3 + 1, i % 51, CASE WHEN i % 51 = 0 THEN NULL ELSE '社員' || (i % 51) END, "
               "CASE i % 8 WHEN 0 THEN '08:00' WHEN 1 THEN '09:00' WHEN 2 THEN '10:00' WHEN 3 THEN '11:30' "
               "WHEN 4 THEN '13:00' WHEN 5 THEN '22:00' WHEN 6 THEN 'e01:00' ELSE '17:00' END, "
               "CASE i % 8 WHEN 0 THEN '12:00' WHEN 1 THEN '17:30' WHEN 2 THEN '15:00' WHEN 3 THEN '20:00' "
               "WHEN 4 THEN '22:00' WHEN 5 THEN '06:00' WHEN 6 THEN '05:00' ELSE '23:30' END, 60, 7 FROM n;")
        .arg(ToStoredDate(kBusyDay));
}

// The shift summary's month: 200 employees with 30 shifts each in three
// duties (6,000 rows) in January 2026, as the pay schedule benchmark has it.
const QDate kPayFrom(2026, 1, 1);
const QDate kPayTo(2026, 1, 31);

const char kPayFill[] =
    "INSERT INTO 担当 (担当ID, 担当) VALUES (1, 'ホール'), (2, '厨房');"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
    "INSERT INTO 従業員情報 (氏名ID, 氏名, 給料, 時間給, 残業時給, 深夜時給, 社会保険, 厚生年金, "
    "住民税, 定期代, 雇用保険料率, 税表区分, 扶養親族) "
    "SELECT i, 'staff' || i, CASE WHEN i % 5 = 0 THEN 250000 ELSE 0 END, 1100, 1375, 1375, "
    "8000, 15000, 3000, 6000, 6, CASE WHEN i % 7 = 0 THEN '乙欄' ELSE '甲欄' END, i % 4 FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 5999) "
    "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間, 残業時間, 深夜時間, "
    "特別手当, 通勤) "
    "SELECT date('2026-01-01', '+' || (i / 200) || ' days'), i % 3, 1 + i % 200, 'x', '17:00', "
    "'23:00', 6, 0, 1, 0, 1 FROM n;";

// The pay month's own file: the bare schema, as the pay schedule benchmark
// makes it (the month workplace's fifty employees would clash with its 200).
// The employment-insurance rate is a whole 6 per thousand where that
// benchmark has 5.5: the server's column holds whole numbers only, and the
// copy refuses a fraction.
struct PayFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("pay.qrd"));
    QString connection = QStringLiteral("pay-file");
    bool ready = false;

    PayFile()
    {
        ready = CreateWorkplaceFile(path, {bench::ShippedScript("schema.sql")}).ok &&
                OpenWorkplaceFile(path, connection).ok &&
                ExecScript(QSqlDatabase::database(connection, false), QString::fromUtf8(kPayFill)).ok;
    }
    ~PayFile() { CloseWorkplaceFile(connection); }
};

// The export's 102,528 shifts from 2000 to 2040, as the export benchmark
// reads them.
constexpr int kExportedShifts = 102528;
const QDate kShiftsFrom(2000, 1, 8);
const QDate kShiftsTo(2040, 12, 31);

struct Sites {
    bench::MonthWorkplace dayFile{QStringLiteral("day-file"), BusyDaySql()};
    Site day{QStringLiteral("day"), dayFile.path, dayFile.connection};
    PayFile payFile;
    Site pay{QStringLiteral("pay"), payFile.path, payFile.connection};
    MonthlyTaxTable taxTable;
    bool taxTableLoaded = LoadMonthlyTaxTable(QFileInfo(bench::ShippedScript("schema.sql")).absolutePath(), taxTable).ok;
    bench::MonthWorkplace exportFile{QStringLiteral("export-file"), bench::MoreShiftsSql(kExportedShifts)};
    Site exports{QStringLiteral("export"), exportFile.path, exportFile.connection};
};
Sites* g_sites = nullptr;

// ---- Measuring ---------------------------------------------------------------

// Times the program's work and its yardstick in turn, one of each an
// iteration, so both meet the same state of the machine; the benchmark's
// own time is the program's. The tool's bare start (connecting and running
// SELECT 1) is timed too, since on a busy machine it can outweigh the work.
// Counters: the mean of each in ms, the ratio program / tool, and the ratio
// without the tool's start (ratio_net, 0 when the start took longer).
class Pair {
public:
    Pair(benchmark::State& state, const Site& site, Holder holder)
        : state_(state), holder_(holder), start_(site.Yardstick(holder, {QStringLiteral("SELECT 1")}))
    {
    }

    template <class Work>
    bool Program(Work&& work)
    {
        QElapsedTimer t;
        t.start();
        const bool ok = work();
        programNs_ += t.nsecsElapsed();
        return ok;
    }

    bool Tool(const std::pair<QString, QStringList>& command, const QString& output = {})
    {
        state_.PauseTiming();
        QElapsedTimer t;
        t.start();
        QString failed = RunYardstick(command.first, command.second, output);
        toolNs_ += t.nsecsElapsed();
        if (failed.isEmpty()) {
            t.start();
            failed = RunYardstick(start_.first, start_.second);
            startNs_ += t.nsecsElapsed();
        }
        state_.ResumeTiming();
        if (!failed.isEmpty())
            Skip(state_, failed);
        return failed.isEmpty();
    }

    void Report()
    {
        const double n = double(std::max<benchmark::IterationCount>(state_.iterations(), 1));
        state_.counters["prog_ms"] = double(programNs_) / n / 1e6;
        state_.counters["tool_ms"] = double(toolNs_) / n / 1e6;
        state_.counters["start_ms"] = double(startNs_) / n / 1e6;
        state_.counters["ratio"] = toolNs_ > 0 ? double(programNs_) / double(toolNs_) : 0.0;
        state_.counters["ratio_net"] = toolNs_ > startNs_ ? double(programNs_) / double(toolNs_ - startNs_) : 0.0;
        state_.SetLabel(holder_ == Holder::File ? "vs sqlite3" : "vs psql");
    }

private:
    benchmark::State& state_;
    Holder holder_;
    std::pair<QString, QStringList> start_;
    qint64 programNs_ = 0;
    qint64 toolNs_ = 0;
    qint64 startNs_ = 0;
};

// Skips the case when its workplace cannot be had; true when it can run.
bool Ready(benchmark::State& state, const Site& site, Holder holder)
{
    if (const QString problem = site.Problem(holder); !problem.isEmpty()) {
        Skip(state, problem);
        return false;
    }
    return true;
}

// ---- The warm libpq yardstick ------------------------------------------------

// The libpq connection under a server workplace's connection.
PGconn* LibpqOf(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.data());
}

// Runs each statement on `conn` as a connected client does (one exchange,
// every value of every row read); false when one failed.
bool LibpqRead(PGconn* conn, const QList<QByteArray>& statements)
{
    bool ok = true;
    for (const QByteArray& sql : statements) {
        PGresult* result = PQexec(conn, sql.constData());
        ok = ok && (PQresultStatus(result) == PGRES_TUPLES_OK || PQresultStatus(result) == PGRES_COMMAND_OK);
        for (int r = 0; r < PQntuples(result); ++r)
            for (int c = 0; c < PQnfields(result); ++c)
                benchmark::DoNotOptimize(PQgetvalue(result, r, c));
        PQclear(result);
    }
    return ok;
}

// The program's work beside the same reads in a warm libpq session on the
// program's own connection, in turns, `rounds` of each: counters libpq_ms
// (a round of the reads) and ratio_libpq (the work over the reads; goal
// 1.2). `work` gives the nanoseconds it counts as its own (its whole run
// when it gives nothing).
void LibpqYardstick(benchmark::State& state, const QSqlDatabase& db, const QList<QByteArray>& statements,
                    const std::function<qint64()>& work, int rounds)
{
    PGconn* conn = LibpqOf(db);
    if (!conn || statements.isEmpty())
        return;
    qint64 libpqNs = 0;
    qint64 programNs = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        if (!LibpqRead(conn, statements)) {
            state.counters["libpq_failed"] = 1;
            return;
        }
        libpqNs += t.nsecsElapsed();
        programNs += work();
    }
    state.counters["libpq_ms"] = double(libpqNs) / rounds / 1e6;
    state.counters["ratio_libpq"] = libpqNs > 0 ? double(programNs) / double(libpqNs) : 0.0;
}

// The server's own CSV of a SELECT, as COPY (…) TO STDOUT (FORMAT csv,
// HEADER) in a warm libpq session, written into `path`: the export's
// yardstick of the server's own writer, taking turns with the program's
// export, `rounds` of each: counters copy_ms and ratio_copy (goal 1).
void CopyYardstick(benchmark::State& state, const QSqlDatabase& db, const QByteArray& select, const QString& path,
                   const std::function<qint64()>& work, int rounds)
{
    PGconn* conn = LibpqOf(db);
    if (!conn)
        return;
    const QByteArray copy = "COPY (" + select + ") TO STDOUT (FORMAT csv, HEADER)";
    qint64 copyNs = 0;
    qint64 programNs = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        QFile out(path);
        bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        PGresult* started = PQexec(conn, copy.constData());
        ok = ok && PQresultStatus(started) == PGRES_COPY_OUT;
        PQclear(started);
        char* chunk = nullptr;
        int length = 0;
        while ((length = PQgetCopyData(conn, &chunk, 0)) > 0) {
            ok = ok && out.write(chunk, length) == length;
            PQfreemem(chunk);
        }
        while (PGresult* end = PQgetResult(conn)) {
            ok = ok && PQresultStatus(end) == PGRES_COMMAND_OK;
            PQclear(end);
        }
        out.close();
        if (!ok) {
            state.counters["copy_failed"] = 1;
            return;
        }
        copyNs += t.nsecsElapsed();
        programNs += work();
    }
    state.counters["copy_ms"] = double(copyNs) / rounds / 1e6;
    state.counters["ratio_copy"] = copyNs > 0 ? double(programNs) / double(copyNs) : 0.0;
}

// The reads a piece of work sends the server: each SELECT of its exchanges
// as libpq's trace of the connection shows them (its other statements, a
// transaction's begin and end, are no reads and have no yardstick).
QList<QByteArray> StatementsSentBy(const QSqlDatabase& db, const std::function<void()>& work);

QList<QByteArray> ReadsSentBy(const QSqlDatabase& db, const std::function<void()>& work)
{
    QList<QByteArray> reads;
    for (const QByteArray& sql : StatementsSentBy(db, work)) {
        const QByteArray head = sql.trimmed().left(6).toUpper();
        if (head.startsWith("SELECT") || head.startsWith("WITH"))
            reads << sql;
    }
    return reads;
}

// Every statement a piece of work sends the server as a message of its own
// (each one a round trip on the connection): its reads, and what the driver
// sends around them (a statement prepared, executed and let go of).
QList<QByteArray> StatementsSentBy(const QSqlDatabase& db, const std::function<void()>& work)
{
    QList<QByteArray> sent;
    PGconn* conn = LibpqOf(db);
    char* text = nullptr;
    size_t size = 0;
    FILE* trace = conn ? open_memstream(&text, &size) : nullptr;
    if (!trace)
        return sent;
    PQtrace(conn, trace);
    PQsetTraceFlags(conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    work();
    PQuntrace(conn);
    std::fclose(trace);
    // A query message is a line "F <length> Query "<text>"" (a text's
    // bytes past plain ASCII may be written as a backslash, x, two digits).
    for (const QByteArray& line : QByteArray(text, qsizetype(size)).split('\n')) {
        const qsizetype at = line.indexOf("\tQuery\t");
        const qsizetype open = at < 0 ? -1 : line.indexOf('"', at);
        const qsizetype close = line.lastIndexOf('"');
        if (!line.startsWith("F\t") || open < 0 || close <= open)
            continue;
        const QByteArray quoted = line.mid(open + 1, close - open - 1);
        QByteArray sql;
        for (qsizetype i = 0; i < quoted.size(); ++i) {
            if (quoted.at(i) == '\\' && i + 3 < quoted.size() && quoted.at(i + 1) == 'x') {
                sql += char(quoted.mid(i + 2, 2).toInt(nullptr, 16));
                i += 3;
            } else {
                sql += quoted.at(i);
            }
        }
        sent << sql;
    }
    std::free(text);
    return sent;
}

QList<qint64> RowIds(const QList<ShiftRow>& rows)
{
    QList<qint64> ids;
    for (const ShiftRow& row : rows)
        ids << row.id;
    return ids;
}

// 1. The daily schedule's read of its day: the rows the screen lists.
void DayLoad(benchmark::State& state, Holder holder)
{
    if (!Ready(state, g_sites->day, holder))
        return;
    const QSqlDatabase db = g_sites->day.Db(holder);
    ShiftRowQuery query;
    query.date = kBusyDay;
    // The statement LoadShiftRows prepares for that query.
    const QString select = Inlined(QStringLiteral("SELECT * FROM シフト表 WHERE 日付 = ? ORDER BY 出勤時刻, 退勤時刻, 氏名ID"),
                                   {ToStoredDate(kBusyDay)});
    const auto tool = g_sites->day.Yardstick(holder, {select});
    Pair pair(state, g_sites->day, holder);
    QList<ShiftRow> rows;
    for (auto _ : state) {
        if (!pair.Program([&] {
                rows = LoadShiftRows(db, query);
                return rows.size() == 300;
            })) {
            state.SkipWithError("the day did not read as its 300 shifts");
            break;
        }
        if (!pair.Tool(tool))
            break;
    }
    pair.Report();
    if (holder == Holder::Server) {
        state.counters["same_as_file"] =
            RowIds(rows) == RowIds(LoadShiftRows(g_sites->day.Db(Holder::File), query)) ? 1.0 : 0.0;
        // The libpq yardstick sends its one statement once; the program's
        // messages for the same day, each a round trip.
        state.counters["statements_sent"] =
            double(StatementsSentBy(db, [&] { benchmark::DoNotOptimize(LoadShiftRows(db, query)); }).size());
        // The yardstick without psql's start: the same statement in a
        // connected libpq session (the program's own connection), every
        // value read, taking turns with the program's load.
        LibpqYardstick(state, db, {select.toUtf8()}, [&] {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(LoadShiftRows(db, query));
            return t.nsecsElapsed();
        }, 50);
    }
}
BENCHMARK_CAPTURE(DayLoad, file, Holder::File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK_CAPTURE(DayLoad, server, Holder::Server)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// The daily schedule's whole step onto the busy day and one paint, as the
// day screen's benchmark times it on a file (goal: under 50 ms), here on
// both. No tool does that work; on the server its handler (the paint
// aside) is held against the reads it sends (the day, the staff's mark,
// the day's plans and reservations: counter reads_sent) run by a warm libpq
// session, each a round trip that the day load above does not show.
void DayScreenStep(benchmark::State& state, Holder holder)
{
    if (!Ready(state, g_sites->day, holder))
        return;
    ShiftScreenSettings settings;
    settings.baseHour = 8;
    DailyShiftSchedule screen(g_sites->day.Db(holder), settings, EditRights::Full(), nullptr, kBusyDay.addDays(-1));
    screen.resize(1190, 750);
    QImage image(screen.size(), QImage::Format_ARGB32_Premultiplied);
    int rows = 0;
    // A message the screen shows (a failed read or sweep) is answered, so
    // the run goes on, and ends the case with its text.
    QString message;
    const auto noteMessage = [&message](QMessageBox* box) { message = box->text(); };
    for (auto _ : state) {
        // Forth onto the busy day (the day left is empty: no sweep), then
        // one full paint; back again untimed, which sweeps the busy day.
        test::CloseModalsWhile([&] { screen.ShowNextDay(); }, noteMessage);
        screen.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        rows = screen.model()->rowCount();
        test::CloseModalsWhile([&] { screen.ShowPreviousDay(); }, noteMessage);
        state.ResumeTiming();
        if (!message.isEmpty())
            break;
    }
    if (!message.isEmpty()) {
        Skip(state, QStringLiteral("the screen said: ") + message);
        return;
    }
    if (rows != 300) {
        Skip(state, QStringLiteral("the screen listed %1 shifts, not 300").arg(rows));
        return;
    }
    if (holder == Holder::Server) {
        // The step's own work (the button's handler, without the paint)
        // beside the reads it sends, run by a warm libpq session: each of
        // the step's exchanges that libpq would make too.
        const QSqlDatabase db = g_sites->day.Db(holder);
        const QList<QByteArray> reads =
            ReadsSentBy(db, [&] { test::CloseModalsWhile([&] { screen.ShowNextDay(); }, noteMessage); });
        test::CloseModalsWhile([&] { screen.ShowPreviousDay(); }, noteMessage);
        state.counters["reads_sent"] = double(reads.size());
        LibpqYardstick(state, db, reads, [&] {
            QElapsedTimer t;
            t.start();
            test::CloseModalsWhile([&] { screen.ShowNextDay(); }, noteMessage);
            const qint64 ns = t.nsecsElapsed();
            test::CloseModalsWhile([&] { screen.ShowPreviousDay(); }, noteMessage);
            return ns;
        }, 30);
    }
}
BENCHMARK_CAPTURE(DayScreenStep, file, Holder::File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK_CAPTURE(DayScreenStep, server, Holder::Server)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// 2. The shift summary's month rebuild over unchanged shifts: it finds its
// rows stored in 給料支払予定 and only reads. The yardstick runs the
// statements it reads with.
QStringList PayRebuildReads()
{
    const QString from = Literal(ToStoredDate(kPayFrom));
    const QString to = Literal(ToStoredDate(kPayTo));
    const QString sums = QStringLiteral("SUM(通勤), SUM(勤務時間), SUM(残業時間), SUM(早朝時間), SUM(深夜時間), SUM(特別手当)");
    return {
        // The ledger, retired employees included.
        QStringLiteral("SELECT 氏名ID, 氏名, 給料, 時間給, 残業時給, 早朝時給, 深夜時給, 通勤手当, 定期代, 厚生年金, "
                       "社会保険, 労働保険, 住民税, 税表区分, 扶養親族, 雇用保険料率 FROM 従業員情報 WHERE 氏名ID <> 0 "
                       "ORDER BY 氏名ID"),
        QStringLiteral("SELECT 担当ID, 担当 FROM 担当 ORDER BY 担当ID"),
        // The planned hours by employee and duty.
        QStringLiteral("SELECT 氏名ID, COALESCE(担当ID, 0), %1 FROM シフト表 WHERE 日付 >= %2 AND 日付 <= %3 "
                       "AND 氏名ID IS NOT NULL AND 氏名ID <> 0 GROUP BY 氏名ID, COALESCE(担当ID, 0)")
            .arg(sums, from, to),
        // Shifts of employees gone from the ledger.
        QStringLiteral("SELECT s.日付, s.氏名 FROM シフト表 s WHERE s.日付 >= %1 AND s.日付 <= %2 "
                       "AND s.氏名ID IS NOT NULL AND s.氏名ID <> 0 AND NOT EXISTS "
                       "(SELECT 1 FROM 従業員情報 e WHERE e.氏名ID = s.氏名ID) ORDER BY s.日付, s.ID")
            .arg(from, to),
        QStringLiteral("SELECT 1 FROM シフト表 WHERE 担当ID IS NULL AND 日付 >= %1 LIMIT 1").arg(from),
        // What the scratch table holds, compared with the rows just priced.
        QStringLiteral("SELECT ") + PaymentScheduleColumns().join(QStringLiteral(", ")) +
            QStringLiteral(" FROM 給料支払予定 ORDER BY ID"),
    };
}

void PayMonthRebuild(benchmark::State& state, Holder holder)
{
    if (!Ready(state, g_sites->pay, holder))
        return;
    if (!g_sites->payFile.ready || !g_sites->taxTableLoaded) {
        state.SkipWithError("the pay month or the tax table could not be made");
        return;
    }
    const QSqlDatabase db = g_sites->pay.Db(holder);
    PayScheduleRequest request;
    request.from = kPayFrom;
    request.to = kPayTo;
    request.mayWrite = true;
    // The first rebuild stores the rows; every timed one finds them there.
    if (const auto first = BuildPaySchedule(db, request, g_sites->taxTable); !first) {
        Skip(state, QStringLiteral("the first rebuild failed: ") + first.error);
        return;
    }
    const auto tool = g_sites->pay.Yardstick(holder, PayRebuildReads());
    Pair pair(state, g_sites->pay, holder);
    QString failure;
    for (auto _ : state) {
        if (!pair.Program([&] {
                const auto run = BuildPaySchedule(db, request, g_sites->taxTable);
                if (!run)
                    failure = run.error;
                else if (run->schedule.undivided.size() != 200)
                    failure = QStringLiteral("%1 rows priced, not 200").arg(run->schedule.undivided.size());
                return failure.isEmpty();
            })) {
            Skip(state, QStringLiteral("the rebuild failed: ") + failure);
            break;
        }
        if (!pair.Tool(tool))
            break;
    }
    pair.Report();
    if (holder == Holder::Server && failure.isEmpty()) {
        // The statements it reads with, in a warm libpq session.
        QList<QByteArray> reads;
        for (const QString& sql : PayRebuildReads())
            reads << sql.toUtf8();
        LibpqYardstick(state, db, reads, [&] {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(BuildPaySchedule(db, request, g_sites->taxTable));
            return t.nsecsElapsed();
        }, 20);
    }
}
BENCHMARK_CAPTURE(PayMonthRebuild, file, Holder::File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK_CAPTURE(PayMonthRebuild, server, Holder::Server)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// 3. The shift export of 102,528 shifts to a CSV file, streamed as the
// screen runs it, beside the tool writing the same SELECT as CSV. Its
// memory is the peak resident size above what the process held before
// (peak_MB); the export benchmark's goal is at most 64 MB.
void ShiftExport(benchmark::State& state, Holder holder)
{
    if (!Ready(state, g_sites->exports, holder))
        return;
    const QSqlDatabase db = g_sites->exports.Db(holder);
    const ExportQuery query = ShiftRowsQuery(kShiftsFrom, kShiftsTo, 0, 0);
    const QString folder = QFileInfo(g_sites->exportFile.path).absolutePath();
    const QString path = folder + (holder == Holder::File ? QStringLiteral("/file.csv") : QStringLiteral("/server.csv"));
    const QString toolCsv = folder + QStringLiteral("/tool.csv");
    const auto tool = g_sites->exports.CsvYardstick(holder, Inlined(query.sql, query.values), toolCsv);
    // The shell writes its CSV to standard output; psql's \copy names the file.
    const QString toolOutput = holder == Holder::File ? toolCsv : QString();
    Pair pair(state, g_sites->exports, holder);
    QString failure;
    double peakMb = 0;
    for (auto _ : state) {
        // The heap freed by the copies beforehand goes back first, or the
        // export's own memory would hide in it.
        malloc_trim(0);
        const qint64 idle = StatusKb("VmRSS:");
        ResetPeak();
        if (!pair.Program([&] {
                const Result<> written = StreamShiftCsvFile(db, path, query);
                failure = written.error;
                return written.ok;
            })) {
            Skip(state, QStringLiteral("the export failed: ") + failure);
            break;
        }
        peakMb = std::max(peakMb, double(StatusKb("VmHWM:") - idle) / 1024.0);
        if (!pair.Tool(tool, toolOutput))
            break;
    }
    pair.Report();
    state.counters["peak_MB"] = peakMb;
    state.SetItemsProcessed(state.iterations() * kExportedShifts);
    if (holder == Holder::Server && failure.isEmpty()) {
        // The server's file must be the file's, byte for byte.
        const QString fromFile = folder + QStringLiteral("/reference.csv");
        bool same = false;
        if (StreamShiftCsvFile(g_sites->exports.Db(Holder::File), fromFile, query).ok) {
            QFile a(path);
            QFile b(fromFile);
            same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
        }
        state.counters["same_as_file"] = same ? 1.0 : 0.0;
        // The same SELECT in a warm libpq session, every value read (no
        // file written).
        const auto exportOnce = [&] {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(StreamShiftCsvFile(db, path, query).ok);
            return t.nsecsElapsed();
        };
        LibpqYardstick(state, db, {Inlined(query.sql, query.values).toUtf8()}, exportOnce, 5);
        // And the server writing the CSV itself, to a file beside.
        CopyYardstick(state, db, Inlined(query.sql, query.values).toUtf8(), folder + QStringLiteral("/copy.csv"),
                      exportOnce, 5);
    }
}
BENCHMARK_CAPTURE(ShiftExport, file, Holder::File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(ShiftExport, server, Holder::Server)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    bench::BenchFolders folders;
    QApplication app(argc, argv);
    // The schema scripts (also the server's, made from the file's) sit in
    // the build output folder beside bench/.
    if (qEnvironmentVariableIsEmpty("DIVEZ_PROGRAM_DIR"))
        qputenv("DIVEZ_PROGRAM_DIR", QFileInfo(bench::ShippedScript("schema.sql")).absolutePath().toLocal8Bit());
    benchmark::Initialize(&argc, argv);

    g_psql = PsqlProgram();
    if (g_psql.isEmpty())
        g_serverMissing = QStringLiteral("PostgreSQL is not installed (no psql): the server cases are skipped");
    else if (!test::ServerAvailable())
        g_serverMissing = QStringLiteral("PostgreSQL is not installed or its cluster did not start: "
                                         "the server cases are skipped");
    if (!g_serverMissing.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(g_serverMissing));
    {
        Sites sites;
        g_sites = &sites;
        benchmark::RunSpecifiedBenchmarks();
        g_sites = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
