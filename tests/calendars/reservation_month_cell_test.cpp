// The reservation calendar's month cell as painted: a line too long for its
// day is cut in the name, and the party after it stays whole.
#include "calendars/month_frame.h"
#include "calendars/reservation_calendar.h"
#include "calendars/reservation_cells.h"
#include "support/fixture.h"
#include "support/painted_text_runs.h"
#include "ui/elided_text.h"
#include "ui/screen_requests.h"

#include <QFontMetricsF>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(ReservationMonthCell, ALongNameIsCutBeforeItsPartyWhichStaysWhole)
{
    test::TempWorkplace wp;
    wp.Run(u"INSERT INTO 予約表 (日付, 開始時刻, ご予約名, 最大人数) VALUES"
           u" ('2024-05-10', '18:00', '株式会社ロングネームホールディングス大宴会', '120'),"
           u" ('2024-05-10', '19:00', '小林', '4')"_s);
    SessionState session;
    ScreenContext context;
    context.db = wp.db();
    context.session = &session;
    context.rights = EditRights::Full();
    ReservationCalendar calendar(context, DayScheduleRequest{QDate(2024, 5, 10)});
    calendar.resize(1366, 720);
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    const QTableWidget* grid = calendar.Grid();
    const auto [row, column] = CellOfDay(MonthFrameFor(QDate(2024, 5, 1), false), 10);
    ASSERT_TRUE(grid->item(row - 1, column)->text().contains(u"120名様"_s));
    QString painted;
    for (const test::PaintedTextRun& run : test::PaintedTextOf(grid->viewport()))
        painted += run.text;
    // The long name is cut (the day is too narrow for it), its count is not.
    EXPECT_TRUE(painted.contains(u"…120名様"_s)) << painted.toStdString();
    EXPECT_FALSE(painted.contains(u"12…"_s)) << painted.toStdString();
    EXPECT_TRUE(painted.contains(u"19:00  小林4名様"_s)) << painted.toStdString();
    calendar.reject();
}

// The same rule for any line: the name before the party gives way.
TEST(ReservationMonthCell, PartyTailsAndTheirCut)
{
    EXPECT_EQ(PartyTailLength(u" 18:00  小林120名様"), 5);
    EXPECT_EQ(PartyTailLength(u" 18:00  小林１２名様"), 4);
    EXPECT_EQ(PartyTailLength(u" 18:00  小林様"), 1);
    EXPECT_EQ(PartyTailLength(u" 09:00 - 17:00  佐藤"), 0);
    const QFont font(u"IPAPGothic"_s, 9);
    const QString line = u" 18:00  株式会社ロングネームホールディングス120名様"_s;
    const qreal room = QFontMetricsF(font).horizontalAdvance(line) / 2;
    const QString cut = ElidedBeforeTail(line, PartyTailLength(line), font, room);
    EXPECT_TRUE(cut.startsWith(u" 18:00  株式"_s)) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(u"…120名様"_s)) << cut.toStdString();
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(cut), room);
    EXPECT_EQ(ElidedBeforeTail(u" 19:00  小林4名様"_s, 3, font, 1000), u" 19:00  小林4名様"_s);
}

}  // namespace
}  // namespace divez
