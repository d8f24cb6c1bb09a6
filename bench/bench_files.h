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
// attendance on the last `attendanceDays` of them, every column filled as a
// shop fills it (the sample's): an employee's reading, pay rates, commute
// allowance, tax class, dependants, address, phones, bank account; a
// shift's break and its worked, overtime, early and late-night hours from
// the sample's six patterns; attendance rows with those hours, some of
// them started a little late; every eighth employee has a second evening
// shift on Fridays to Sundays, added after the rest (so it lies after them
// in the file). The shop is closed on New Year's Day: that day has no rows.
inline QString FillWorkplaceSql(int staff, const QDate& first, const QDate& last, int attendanceDays)
{
    const int days = int(first.daysTo(last)) + 1;
    // Named stand-ins, not %1..%5: the SQL's own printf formats (%03d,
    // %02d) would be taken for numbered ones by a chain of arg() calls.
    QString sql = QStringLiteral(
        "BEGIN;"
        "DELETE FROM シフト表; DELETE FROM 出勤簿; DELETE FROM 従業員情報 WHERE 氏名ID <> 0;"
        "WITH RECURSIVE e(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM e WHERE i < {staff}) "
        "INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, 給料, 時間給, 残業時給, 早朝時給, 深夜時給, "
        "特別手当, 通勤手当, 定期代, 厚生年金, 社会保険, 労働保険, 住民税, 税表区分, 扶養親族, "
        "郵便番号, 住所1, 住所2, TEL, 携帯, メールアドレス, 生年月日, 入社年月日, 退社年月日, "
        "特記事項, 銀行名, 支店名, 預金種目, 口座番号, 口座名義, 退職, 送信区分, 愛称, 雇用保険料率) "
        "SELECT i, '従業員　' || printf('%03d', i), 'ジュウギョウイン　' || printf('%03d', i), "
        "CASE WHEN i % 10 = 1 THEN 250000 ELSE 0 END, CASE WHEN i % 10 = 1 THEN 0 ELSE 1000 + i % 8 * 25 END, "
        "CASE WHEN i % 10 = 1 THEN 1875 ELSE (1000 + i % 8 * 25) * 5 / 4 END, "
        "CASE WHEN i % 10 = 1 THEN 375 ELSE (1000 + i % 8 * 25) * 5 / 4 END, "
        "CASE WHEN i % 10 = 1 THEN 375 ELSE (1000 + i % 8 * 25) * 5 / 4 END, "
        "CASE WHEN i % 10 = 1 THEN 10000 ELSE 0 END, CASE WHEN i % 10 = 1 THEN 0 ELSE 300 + i % 6 * 50 END, "
        "CASE WHEN i % 10 = 1 THEN 12000 ELSE 0 END, CASE WHEN i % 10 = 1 THEN 22875 ELSE 0 END, "
        "CASE WHEN i % 10 = 1 THEN 12475 ELSE 0 END, 0, CASE WHEN i % 10 = 1 THEN 9800 ELSE 0 END, "
        "CASE WHEN i % 7 = 0 THEN '乙欄' ELSE '甲欄' END, i % 3, "
        "printf('1%02d-%04d', i % 100, i), '東京都渋谷区神宮前' || (i % 6 + 1) || '-' || (i % 9 + 1) || '-' || i, "
        "CASE WHEN i % 2 = 0 THEN 'サンプルハイツ' || (100 + i % 50) ELSE '' END, printf('03-%04d-%04d', i % 10000, i), "
        "printf('090-%04d-%04d', i, i % 10000), 'staff' || i || '@example.com', "
        "printf('19%02d/%02d/%02d', 70 + i % 30, 1 + i % 12, 1 + i % 28), printf('20%02d/04/01', 10 + i % 15), '', "
        "CASE WHEN i % 10 = 1 THEN '店長' ELSE '' END, 'みずほ銀行', '渋谷支店', '普通', printf('%07d', i), "
        "'ジュウギョウイン　' || printf('%03d', i), 0, -1, 'E' || i, 6 FROM e;"
        "CREATE TEMP TABLE IF NOT EXISTS bench_pattern (k INTEGER PRIMARY KEY, 出勤 TEXT, 遅れ TEXT, 退勤 TEXT, "
        "休憩 INTEGER, 勤務 REAL, 残業 REAL, 早朝 REAL, 深夜 REAL);"
        "DELETE FROM bench_pattern;"
        "INSERT INTO bench_pattern VALUES (0, '07:00', '07:10', '15:00', 60, 7.0, 0, 1.0, 0), "
        "(1, '09:00', '09:20', '17:00', 60, 7.0, 0, 0, 0), (2, '11:00', '11:15', '19:00', 60, 7.0, 0, 0, 0), "
        "(3, '17:00', '17:40', '22:00', 0, 5.0, 0, 0, 0), (4, '18:00', '18:05', '23:00', 0, 5.0, 0, 0, 1.0), "
        "(5, '09:00', '09:30', '19:00', 60, 9.0, 1.0, 0, 0);"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {lastShift}), "
        "r(i, d) AS (SELECT i, date('{first}', '+' || (i / {staff}) || ' days') FROM n) "
        "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, "
        "残業時間, 早朝時間, 深夜時間, 特別手当, 通勤) "
        "SELECT r.d, 1 + r.i % 3, r.i % {staff} + 1, '従業員　' || printf('%03d', r.i % {staff} + 1), p.出勤, p.退勤, "
        "p.休憩, p.勤務, p.残業, p.早朝, p.深夜, 0, 1 FROM r JOIN bench_pattern p ON p.k = (r.i + r.i / {staff}) % 6 "
        "WHERE substr(r.d, 6) <> '01-01';"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {lastAttendance}), "
        "r(i, j, d) AS (SELECT i, i + {attendanceOffset}, date('{firstAttended}', '+' || (i / {staff}) || ' days') FROM n) "
        "INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, 早朝時間, "
        "深夜時間, 特別手当, 通勤, 担当ID) "
        "SELECT r.d, r.i % {staff} + 1, '従業員　' || printf('%03d', r.i % {staff} + 1), "
        "CASE WHEN r.i % 13 = 0 THEN p.遅れ ELSE p.出勤 END, p.退勤, p.休憩, p.勤務, p.残業, p.早朝, p.深夜, 0, 1, "
        "1 + r.j % 3 FROM r JOIN bench_pattern p ON p.k = (r.j + r.j / {staff}) % 6 "
        "WHERE substr(r.d, 6) <> '01-01';"
        // Second evening shifts on Fridays to Sundays for every eighth
        // employee, added after the month was planned: they lie in the
        // file after all of its other rows, as shifts added later do.
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {lastShift}), "
        "r(i, d) AS (SELECT i, date('{first}', '+' || (i / {staff}) || ' days') FROM n) "
        "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, "
        "残業時間, 早朝時間, 深夜時間, 特別手当, 通勤) "
        "SELECT r.d, 1, r.i % {staff} + 1, '従業員　' || printf('%03d', r.i % {staff} + 1), '19:00', '22:00', 0, "
        "3.0, 0, 0, 0, 0, 0 FROM r WHERE (r.i % {staff} + 1) % 8 = 0 AND strftime('%w', r.d) IN ('0', '5', '6') "
        "AND substr(r.d, 6) <> '01-01';"
        "COMMIT;");
    sql.replace(QStringLiteral("{staff}"), QString::number(staff));
    sql.replace(QStringLiteral("{lastShift}"), QString::number(qint64(days) * staff - 1));
    sql.replace(QStringLiteral("{first}"), ToStoredDate(first));
    sql.replace(QStringLiteral("{lastAttendance}"), QString::number(qint64(attendanceDays) * staff - 1));
    sql.replace(QStringLiteral("{attendanceOffset}"), QString::number(qint64(days - attendanceDays) * staff));
    sql.replace(QStringLiteral("{firstAttended}"), ToStoredDate(last.addDays(-(attendanceDays - 1))));
    return sql;
}

// Fills the workplace as FillWorkplaceSql says, and tells whether it holds
// what a shop's file holds: every employee under a name of their own on
// the last day, with times a clock reads and the hours of every pattern,
// and pay rates on every employee's row.
inline bool FillWorkplace(const QSqlDatabase& db, int staff, const QDate& first, const QDate& last,
                          int attendanceDays)
{
    if (!ExecScript(db, FillWorkplaceSql(staff, first, last, attendanceDays)).ok)
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(DISTINCT 氏名), min(出勤時刻), max(退勤時刻), sum(深夜時間) > 0, "
                               "sum(早朝時間) > 0 FROM シフト表 WHERE 日付 = '") +
                ToStoredDate(last) + QStringLiteral("'")) ||
        !q.next())
        return false;
    const bool shifts = q.value(0).toInt() == staff && q.value(1).toString() == QStringLiteral("07:00") &&
                        q.value(2).toString() == QStringLiteral("23:00") && q.value(3).toBool() &&
                        q.value(4).toBool();
    QSqlQuery e(db);
    return shifts &&
           e.exec(QStringLiteral("SELECT count(*) FROM 従業員情報 WHERE 氏名ID <> 0 AND (時間給 > 0 OR 給料 > 0) "
                                 "AND 通勤手当 + 定期代 > 0 AND 住所1 <> '' AND 口座番号 <> ''")) &&
           e.next() && e.value(0).toInt() == staff;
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
