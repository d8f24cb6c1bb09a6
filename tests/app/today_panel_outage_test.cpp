// The main window's 今日のシフト状況 on a server that stops while the
// window is open: a redraw during the outage keeps today's bars and
// says they are the last read (never an empty day), and once the server
// answers again the panel reads the day anew by itself, with nobody
// writing meanwhile.
#include "app/app_driver.h"

#include "chart/today_panel.h"
#include "shell/main_window_state.h"
#include "data/database.h"
#include "support/paint_count.h"
#include "support/server_cluster.h"

#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// The main window activated again, as after a click on another program.
void ActivateAgain(MainWindow& window)
{
    auto other = test::AnotherActiveWindow();
    ASSERT_TRUE(other);
    other.reset();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(TodayPanelOutageTest, AServerDownKeepsTodaysBarsAndTheyAreReadAgainOnceItAnswers)
{
    DIVEZ_REQUIRE_SERVER();
    test::AppDriver app(test::WorkplaceKind::Server);
    auto* panel = app.window().findChild<TodayPanel*>();
    ASSERT_TRUE(panel);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    app.workplace().Run(u"DELETE FROM シフト表 WHERE 日付 = '"_s + today +
                        u"'; INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('"_s + today +
                        u"', 1, 0, NULL, '09:00', '17:00'), ('"_s + today + u"', 1, 0, NULL, '10:00', '18:00');"_s);
    ASSERT_NO_FATAL_FAILURE(ActivateAgain(app.window()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Bars().size() == 2; }, 5000)) << panel->Bars().size();
    const QList<TodayBar> bars = panel->Bars();

    ASSERT_TRUE(test::StopServer());
    RenewLostServerConnections();
    // A redraw the window asks for meanwhile (a duty chosen, a rebase, the
    // follower's look), whose read the server cannot answer.
    panel->Redraw(app.window().State().session);
    const QList<TodayBar> during = panel->Bars();
    const QString said = panel->ReadTrouble();
    ASSERT_TRUE(test::StartServer());
    EXPECT_EQ(during.size(), bars.size());
    EXPECT_TRUE(said.startsWith(u"今日のシフトを読み込めませんでした。表示は "_s)) << said.toStdString();

    // Nobody writes; the panel follows the server's return by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->ReadTrouble().isEmpty(); }, 10000))
        << panel->ReadTrouble().toStdString();
    EXPECT_EQ(panel->Bars().size(), bars.size());
}

}  // namespace
}  // namespace divez
