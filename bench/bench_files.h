#pragma once

// What several benches measure the same way: the process's resident size,
// the wall clock in milliseconds, a fixed yardstick of arithmetic, and the
// big workplace file filled in four statements.

#include "data/stored_date.h"
#include "ui/messages.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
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
    return QStringLiteral(
               "BEGIN;"
               "DELETE FROM シフト表; DELETE FROM 出勤簿; DELETE FROM 従業員情報 WHERE 氏名ID <> 0;"
               "WITH RECURSIVE e(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM e WHERE i < %1) "
               "INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) "
               "SELECT i, '従業員　' || printf('%03d', i), 'E' || i, 0 FROM e;"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
               "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, "
               "残業時間, 早朝時間, 深夜時間, 特別手当, 通勤) "
               "SELECT date('%3', '+' || (i / %1) || ' days'), 1 + i % 3, i % %1 + 1, "
               "'従業員　' || printf('%03d', i % %1 + 1), printf('%02d:00', 6 + i % 6), "
               "printf('%02d:30', 14 + i % 8), 60, 7.5, 0, 0, 0, 0, 500 FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %4) "
               "INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 通勤) "
               "SELECT date('%5', '+' || (i / %1) || ' days'), i % %1 + 1, "
               "'従業員　' || printf('%03d', i % %1 + 1), printf('%02d:00', 6 + i % 6), "
               "printf('%02d:30', 14 + i % 8), 60, 7.5, 1 FROM n;"
               "COMMIT;")
        .arg(staff)
        .arg(qint64(days) * staff - 1)
        .arg(ToStoredDate(first))
        .arg(qint64(attendanceDays) * staff - 1)
        .arg(ToStoredDate(last.addDays(-(attendanceDays - 1))));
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
