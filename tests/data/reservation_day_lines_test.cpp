#include "data/reservation_store.h"

#include "support/fixture.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// The day lists of the daily schedule and the time card read one store:
// book order (start text, end text, key), the after-midnight marker kept as
// stored, a missing or empty time listing the name alone, "様" also after a
// missing name.
TEST(ReservationDayLines, OneDayInBookOrder)
{
    test::TempWorkplace wp;
    wp.Run(u"INSERT INTO 予約表 (ID, 日付, 開始時刻, 終了時刻, ご予約名) VALUES "
           "(1, '2026-06-03', '18:30', '20:00', '山本'),"
           "(2, '2026-06-03', NULL, NULL, '高橋'),"
           "(3, '2026-06-03', 'e01:00', NULL, '深夜'),"
           "(4, '2026-06-03', '', NULL, '空欄'),"
           "(5, '2026-06-03', '18:30', '20:00', NULL),"
           "(6, '2026-06-04', '10:00', NULL, '翌日')"_s);
    const Result<QStringList> lines = ReservationDayLines(wp.db(), QDate(2026, 6, 3));
    ASSERT_TRUE(lines.ok) << lines.error.toStdString();
    EXPECT_EQ(lines.value, (QStringList{u"   高橋様"_s, u"   空欄様"_s, u"   18:30  山本様"_s, u"   18:30  様"_s,
                                        u"   e01:00  深夜様"_s}));
    EXPECT_TRUE(ReservationDayLines(wp.db(), QDate(2026, 6, 5)).value.isEmpty());
}

}  // namespace
}  // namespace divez
