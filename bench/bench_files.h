#pragma once

// What several benches measure the same way: the process's resident size,
// the wall clock in milliseconds, a fixed yardstick of arithmetic, and the
// big workplace file filled in four statements.

#include "data/database.h"
#include "data/stored_date.h"
#include "ui/messages.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <vector>

namespace divez::bench {

inline double Ms(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// The process's CPU time in milliseconds, every thread: the work a step cost.
inline double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Resident sizes from /proc/self/status, in kB.
inline qint64 StatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Sets the peak resident size back to the present one.
inline void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A fixed piece of arithmetic, timed between a step's rounds: the screens'
// budgets are absolute, so beside each figure stands what this machine did
// with its own time meanwhile (a loaded machine shows in both).
inline double YardstickMs()
{
    QElapsedTimer clock;
    clock.start();
    double sum = 0;
    for (int i = 0; i < 2000000; ++i) {
        sum = sum * 0.999999 + double(i & 1023);
        benchmark::DoNotOptimize(sum);
    }
    return Ms(clock);
}

// Replaces the sample's employees, shifts and attendance with `staff`
// employees, each with a shift every day from `first` to `last` and
// attendance on the last `attendanceDays` of them.
inline QString FillWorkplaceSql(int staff, const QDate& first, const QDate& last, int attendanceDays)
{
    const int days = int(first.daysTo(last)) + 1;
    // Named stand-ins, not %1..%5: the SQL's own printf formats (%03d,
    // %02d) would be taken for numbered ones by a chain of arg() calls.
    QString sql = QStringLiteral(
        "BEGIN;"
        "DELETE FROM シフト表; DELETE FROM 出勤簿; DELETE FROM 従業員情報 WHERE 氏名ID <> 0;"
        "WITH RECURSIVE e(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM e WHERE i < {staff}) "
        "INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) "
        "SELECT i, '従業員　' || printf('%03d', i), 'E' || i, 0 FROM e;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {lastShift}) "
        "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, "
        "残業時間, 早朝時間, 深夜時間, 特別手当, 通勤) "
        "SELECT date('{first}', '+' || (i / {staff}) || ' days'), 1 + i % 3, i % {staff} + 1, "
        "'従業員　' || printf('%03d', i % {staff} + 1), printf('%02d:00', 6 + i % 6), "
        "printf('%02d:30', 14 + i % 8), 60, 7.5, 0, 0, 0, 0, 500 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {lastAttendance}) "
        "INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 通勤) "
        "SELECT date('{firstAttended}', '+' || (i / {staff}) || ' days'), i % {staff} + 1, "
        "'従業員　' || printf('%03d', i % {staff} + 1), printf('%02d:00', 6 + i % 6), "
        "printf('%02d:30', 14 + i % 8), 60, 7.5, 1 FROM n;"
        "COMMIT;");
    sql.replace(QStringLiteral("{staff}"), QString::number(staff));
    sql.replace(QStringLiteral("{lastShift}"), QString::number(qint64(days) * staff - 1));
    sql.replace(QStringLiteral("{first}"), ToStoredDate(first));
    sql.replace(QStringLiteral("{lastAttendance}"), QString::number(qint64(attendanceDays) * staff - 1));
    sql.replace(QStringLiteral("{firstAttended}"), ToStoredDate(last.addDays(-(attendanceDays - 1))));
    return sql;
}

// Fills the workplace as FillWorkplaceSql says, and tells whether it holds
// what a shop's file holds: every employee under a name of their own on
// the last day, with times a clock reads.
inline bool FillWorkplace(const QSqlDatabase& db, int staff, const QDate& first, const QDate& last,
                          int attendanceDays)
{
    if (!ExecScript(db, FillWorkplaceSql(staff, first, last, attendanceDays)).ok)
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(DISTINCT 氏名), min(出勤時刻), max(退勤時刻) FROM シフト表 WHERE 日付 = '") +
                ToStoredDate(last) + QStringLiteral("'")) ||
        !q.next())
        return false;
    return q.value(0).toInt() == staff && q.value(1).toString() == QStringLiteral("06:00") &&
           q.value(2).toString() == QStringLiteral("21:30");
}

// Questions are answered with what changes nothing; file dialogs cancelled.
inline void AnswerWithWhatChangesNothing()
{
    SetMessageHandler([](QWidget*, const MessageRequest& r) {
        if (r.buttons.testFlag(QMessageBox::No))
            return QMessageBox::No;
        if (r.buttons.testFlag(QMessageBox::Cancel))
            return QMessageBox::Cancel;
        return QMessageBox::Ok;
    });
    SetFileHandler([](QWidget*, const FileRequest&) { return QString(); });
}

}  // namespace divez::bench
