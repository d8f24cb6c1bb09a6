// The closing sweep of the per-employee schedule goes by the shifts' keys:
// whatever their dates and however many there are.
#include "shifts/employee_schedule_store.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(EmployeeScheduleSweep, BlankRowsOfTheGivenKeysGoWhereverTheirDatesLie)
{
    test::TempWorkplace wp{false};
    // 1200 keys: more than one statement takes. Every 100th row is blank,
    // every 150th has the start "0" and an end; the rest have times.
    QString values;
    QList<qint64> ids;
    for (int id = 1; id <= 1200; ++id) {
        const QString start = id % 100 == 0 ? u"00:00"_s : id % 150 == 0 ? u"0"_s : u"09:00"_s;
        const QString end = id % 100 == 0 ? u"00:00"_s : u"17:00"_s;
        const QString day = QDate(2026, 1, 1).addDays(id).toString(Qt::ISODate);
        values += (values.isEmpty() ? u""_s : u","_s) + u"("_s + QString::number(id) + u", '"_s + day
                  + u"', 0, 3, '佐藤花子', '"_s + start + u"', '"_s + end + u"')"_s;
        ids << id;
    }
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "_s + values);
    // A blank row of someone else, not given: it stays.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES"
           " (5000, '2026-04-01', 0, 1, '田中一郎', '00:00', '00:00')"_s);

    const Result<int> purged = PurgeEmployeeScheduleBlanks(wp.db(), ids);
    ASSERT_TRUE(purged) << purged.error.toStdString();
    EXPECT_EQ(*purged, 12);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 出勤時刻 = '00:00' AND 退勤時刻 = '00:00'"_s).toInt(),
              1);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE ID = 5000"_s).toInt(), 1);
    EXPECT_EQ(wp.Scalar(u"SELECT 出勤時刻 FROM シフト表 WHERE ID = 1050"_s).toString(), u"00:00"_s);
    EXPECT_EQ(wp.Scalar(u"SELECT 氏名 FROM シフト表 WHERE ID = 1050"_s).toString(), u"佐藤花子"_s);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt(), 1200 - 12 + 1);
}

TEST(EmployeeScheduleSweep, NoKeysTouchNothing)
{
    test::TempWorkplace wp{false};
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES"
           " (1, '2026-04-01', 0, 1, '田中一郎', '00:00', '00:00')"_s);
    const Result<int> purged = PurgeEmployeeScheduleBlanks(wp.db(), {});
    ASSERT_TRUE(purged);
    EXPECT_EQ(*purged, 0);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt(), 1);
}

}  // namespace
}  // namespace divez
