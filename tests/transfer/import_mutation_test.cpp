// Damaged import files must never crash an import nor leave part of a file
// behind: each run either completes, stops at a question or a notice, or
// fails with its line named and the workplace file as it was; and no stored
// row carries negative hours. The run is bounded (a fixed seed and count);
// scripts/fuzz_import_reader runs the reading itself for as long as it is
// given.
#include "core/transfer/import_runs.h"
#include "core/transfer/table_text.h"

#include "data/payroll_rules.h"
#include "support/fixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

QByteArray Seed()
{
    return EncodeCp932(
        u"ＩＤ\t日付\t氏名ＩＤ\t氏名\t出勤時刻\t退勤時刻\t休憩時間\t勤務時間\t残業時間\t早朝時間\t深夜時間\t特別手当\t通勤\r\n"
        "1\t2035/01/01\t1\t山田\t09:00\t17:00\t60\t7\t0\t0\t0\t0\t1\r\n"
        "2\t2035/01/01\t2\t佐藤\te02:30\t06:00\t0\t3.5\t0\t1\t2.5\t1\t1\r\n"
        "3\t2035/01/02\t3\t鈴木\t22:00\t\t\t\t\t\t\t\t1\r\n"_s);
}

QByteArray Mutate(QByteArray data, QRandomGenerator& rng)
{
    static const QList<QByteArray> tokens{"\t", "\r", "\n", "\r\n", "e", ":", "/", "-", "0", "9", "99", "-1",
                                          "24:00", "2000/01/07", "\x81", "\x82\xa0", " ", "1e308", "\xff"};
    const int edits = 1 + int(rng.bounded(6));
    for (int e = 0; e < edits; ++e) {
        const int at = data.isEmpty() ? 0 : int(rng.bounded(quint32(data.size())));
        switch (rng.bounded(4)) {
        case 0: data.insert(at, tokens.at(int(rng.bounded(quint32(tokens.size()))))); break;
        case 1: data.remove(at, 1 + int(rng.bounded(4u))); break;
        case 2:
            if (!data.isEmpty())
                data[at] = char(rng.bounded(256u));
            break;
        default: data.insert(at, data.mid(int(rng.bounded(quint32(data.size() + 1))), 12)); break;
        }
    }
    return data;
}

TEST(ImportMutation, DamagedFilesNeverCrashOrLeaveHalfAFile)
{
    test::TempWorkplace w(true);
    QTemporaryDir dir;
    ImportHourSettings hours;
    ASSERT_TRUE(LoadPayrollRules(w.db(), hours.rules));
    QRandomGenerator rng(20261217);
    const QString path = dir.filePath(u"m.txt"_s);
    for (int round = 0; round < 400; ++round) {
        const QByteArray bytes = Mutate(Seed(), rng);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const qint64 before = w.Scalar(u"SELECT COUNT(*) FROM 出勤簿"_s).toLongLong();
        const ImportOutcome o = ImportAttendance(w.db(), {path, round % 2 == 0, 5, hours}, {});
        const qint64 after = w.Scalar(u"SELECT COUNT(*) FROM 出勤簿"_s).toLongLong();
        if (o.status == ImportStatus::Completed) {
            EXPECT_EQ(after, before + o.added) << round;
        } else {
            EXPECT_EQ(after, before) << round;
            if (o.status == ImportStatus::Failed) {
                EXPECT_FALSE(o.error.isEmpty()) << round;
            }
        }
    }
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 出勤簿 WHERE 勤務時間 < 0 OR 残業時間 < 0 OR 早朝時間 < 0 OR 深夜時間 < 0"_s)
                  .toLongLong(),
              0);
}

}  // namespace
}  // namespace divez
