#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace divez::test {

// Four people for the name box cases: two share a start (山田), one name
// begins another (田中, 田中　健太), and a half-width blank stands beside a
// full-width one.
struct NameBoxWorker {
    int id;
    QString name;
    QString start;  // the start of the one shift each has
};

inline const QList<NameBoxWorker>& NameBoxWorkers()
{
    static const QList<NameBoxWorker> workers = {
        {1, QStringLiteral("山田 太郎"), QStringLiteral("09:00")},
        {2, QStringLiteral("山田 花子"), QStringLiteral("11:00")},
        {5, QStringLiteral("田中"), QStringLiteral("13:00")},
        {6, QStringLiteral("田中　健太"), QStringLiteral("15:00")},
    };
    return workers;
}

// SQL that leaves only these people in the ledger, each with one hour-long
// shift, on consecutive days from `firstDay` in the order above.
inline QString NameBoxWorkersSql(const QDate& firstDay)
{
    QString sql = QStringLiteral("DELETE FROM 従業員情報; DELETE FROM シフト表;");
    QDate day = firstDay;
    for (const NameBoxWorker& w : NameBoxWorkers()) {
        sql += QStringLiteral("INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (%1, '%2', 0);").arg(w.id).arg(w.name);
        sql += QStringLiteral("INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) "
                              "VALUES ('%1', 0, %2, '%3', '%4', '%5', '00:00');")
                   .arg(day.toString(Qt::ISODate))
                   .arg(w.id)
                   .arg(w.name, w.start, QString::number(w.start.left(2).toInt() + 1) + QStringLiteral(":00"));
        day = day.addDays(1);
    }
    return sql;
}

}  // namespace divez::test
