#pragma once

// The workplace the month benchmarks run on: a template file in a temporary
// folder with fifty employees, each working every day of May 2026 (1,550
// shifts), plus whatever the benchmark adds.

#include "data/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

namespace divez::bench {

inline QString ShippedScript(const char* name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/") + QLatin1String(name));
}

// Shifts after the bench month, thirty a day from 2010, with hours as the
// day screens store them, until the file holds `rows` shifts in all.
inline QString MoreShiftsSql(int rows)
{
    return QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, "
               "早朝時間, 深夜時間, 特別手当, 通勤) "
               "SELECT date('2010-01-01', '+' || (i / 30) || ' days'), i % 3, i % 50 + 1, '社員' || (i % 50 + 1), "
               "printf('%02d:00', 6 + i % 12), printf('%02d:30', 12 + i % 10), 60, 7.5, 0.25, 0, 0, 0, 500 FROM n;")
        .arg(rows - 1550 - 1);
}

struct MonthWorkplace {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bench.qrd"));
    QString connection;

    explicit MonthWorkplace(const QString& connectionName, const QString& moreSql = {}) : connection(connectionName)
    {
        if (!CreateWorkplaceFile(path, {ShippedScript("schema.sql"), ShippedScript("template.sql")}) ||
            !OpenWorkplaceFile(path, connection))
            return;
        ExecScript(db(), QStringLiteral(
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                             "INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) SELECT i, '社員' || i, 'S' || i, 0 FROM n;"
                             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1549) "
                             "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                             "SELECT date('2026-05-01', '+' || (i / 50) || ' days'), 0, i % 50 + 1, '社員' || (i % 50 + 1), "
                             "printf('%02d:00', 6 + i % 12), printf('%02d:00', 12 + i % 10) FROM n;") +
                             moreSql)
            .Ignore();
    }
    ~MonthWorkplace() { CloseWorkplaceFile(connection); }
    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
};

}  // namespace divez::bench
