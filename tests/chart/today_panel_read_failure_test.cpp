// Today's panel when its read fails (a file another program holds beyond
// the busy wait, a server that is down): the bars of the same day stay up
// and are said to be the last read, another day is said not to be read
// rather than shown as a day without shifts, the window's loop goes on
// during the wait, and the next read that works shows the day again.
#include "chart/today_panel.h"
#include "data/database.h"
#include "data/stored_date.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QSqlQuery>
#include <QTest>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QDate kPanelDay{2024, 7, 5};

void AddPanelShifts(const test::TempWorkplace& wp)
{
    wp.Run(u"DELETE FROM シフト表 WHERE 日付 IN ('2024-07-05', '2024-07-06');"
           "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "('2024-07-05', 1, 1, '社員01', '09:00', '17:00'), ('2024-07-05', 1, 2, '社員02', '10:00', '18:00'),"
           "('2024-07-06', 1, 1, '社員01', '09:00', '17:00');"_s);
}

TodayPanelInputs PanelInputs(const QDate& day)
{
    return {day, day, 0, 0, {u"社員01"_s, u"社員02"_s, u"社員03"_s}};
}

TEST(TodayPanelReadFailureTest, AFileHeldBeyondTheBudgetKeepsTheDayOrSaysItWasNotRead)
{
    SetBusyBudgetMs(900);  // beyond the 400 ms after which a wait is said
    test::FileWorkplace wp(false, u"panel-held"_s);
    AddPanelShifts(wp);
    TodayPanel panel;
    panel.SetDatabase(wp.db());
    panel.DrawTodayTimeline(PanelInputs(kPanelDay));
    ASSERT_EQ(panel.Bars().size(), 2);
    EXPECT_TRUE(panel.ReadTrouble().isEmpty());
    const QStringList off = panel.OffTodayList();
    ASSERT_EQ(off, QStringList{u"社員03"_s});

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(wp.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; SELECT 1;", nullptr, nullptr, nullptr), SQLITE_OK);
    int beats = 0;
    bool waitShown = false;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        ++beats;
        if (auto* waiting = panel.findChild<QLabel*>(u"lblTodayWaiting"_s); waiting && waiting->isVisibleTo(&panel))
            waitShown = true;
    });
    beat.start(20);
    panel.DrawTodayTimeline(PanelInputs(kPanelDay));
    beat.stop();
    // The wait ran beside: the loop beat throughout, and said it waited.
    EXPECT_GE(beats, 8);
    EXPECT_TRUE(waitShown);
    EXPECT_FALSE(panel.findChild<QLabel*>(u"lblTodayWaiting"_s)->isVisibleTo(&panel));
    EXPECT_EQ(panel.Bars().size(), 2);
    EXPECT_TRUE(panel.ReadTrouble().startsWith(u"今日のシフトを読み込めませんでした。表示は "_s))
        << panel.ReadTrouble().toStdString();
    EXPECT_EQ(panel.OffTodayList(), off);
    // Another day cannot be kept: said not to be read, not drawn as empty.
    panel.DrawTodayTimeline(PanelInputs(kPanelDay.addDays(1)));
    EXPECT_TRUE(panel.Bars().isEmpty());
    EXPECT_TRUE(panel.ReadTrouble().contains(u"シフトがないという意味ではありません"_s))
        << panel.ReadTrouble().toStdString();
    EXPECT_EQ(panel.OffTodayList(), off);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The control: read again, the day's shift is drawn and nothing is said.
    panel.DrawTodayTimeline(PanelInputs(kPanelDay.addDays(1)));
    EXPECT_EQ(panel.Bars().size(), 1);
    EXPECT_TRUE(panel.ReadTrouble().isEmpty()) << panel.ReadTrouble().toStdString();
    SetBusyBudgetMs(0);
}

// Another file's bars are never kept: a new workplace whose first read
// fails says its day was not read instead of showing the last file's.
TEST(TodayPanelReadFailureTest, AnotherFilesBarsAreNotKeptWhenTheNewFileCannotBeRead)
{
    SetBusyBudgetMs(300);
    test::FileWorkplace before(false, u"panel-before"_s);
    AddPanelShifts(before);
    test::FileWorkplace after(false, u"panel-after"_s);
    TodayPanel panel;
    panel.SetDatabase(before.db());
    panel.DrawTodayTimeline(PanelInputs(kPanelDay));
    ASSERT_EQ(panel.Bars().size(), 2);
    ASSERT_FALSE(panel.OffTodayList().isEmpty());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(after.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; SELECT 1;", nullptr, nullptr, nullptr), SQLITE_OK);
    panel.SetDatabase(after.db());
    // Nothing of the last file is left up, even before the new file is read.
    EXPECT_TRUE(panel.Bars().isEmpty());
    EXPECT_TRUE(panel.OffTodayList().isEmpty());
    panel.DrawTodayTimeline(PanelInputs(kPanelDay));
    EXPECT_TRUE(panel.Bars().isEmpty());
    EXPECT_TRUE(panel.ReadTrouble().contains(u"シフトがないという意味ではありません"_s))
        << panel.ReadTrouble().toStdString();
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Set again to the same file: what was read of it stays.
    panel.DrawTodayTimeline(PanelInputs(kPanelDay));
    EXPECT_TRUE(panel.ReadTrouble().isEmpty()) << panel.ReadTrouble().toStdString();
    panel.SetDatabase(before.db());
    panel.DrawTodayTimeline(PanelInputs(kPanelDay));
    ASSERT_EQ(panel.Bars().size(), 2);
    panel.SetDatabase(before.db());
    EXPECT_EQ(panel.Bars().size(), 2);
    SetBusyBudgetMs(0);
}

TEST(TodayPanelReadFailureTest, AServerDownKeepsTheDayAndTheNextReadShowsItAgain)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(false, u"panel-down"_s, test::WorkplaceKind::Server);
    AddPanelShifts(wp);
    TodayPanel panel;
    panel.SetDatabase(wp.db());
    panel.DrawTodayTimeline(PanelInputs(kPanelDay));
    ASSERT_EQ(panel.Bars().size(), 2);
    ASSERT_TRUE(test::StopServer());
    panel.DrawTodayTimeline(PanelInputs(kPanelDay));
    const QString trouble = panel.ReadTrouble();
    ASSERT_TRUE(test::StartServer());
    EXPECT_EQ(panel.Bars().size(), 2);
    EXPECT_TRUE(trouble.startsWith(u"今日のシフトを読み込めませんでした。"_s)) << trouble.toStdString();
    EnsureConnected(wp.db()).Ignore();
    wp.Run(u"DELETE FROM シフト表 WHERE 日付 = '2024-07-05' AND 氏名ID = 2;"_s);
    panel.DrawTodayTimeline(PanelInputs(kPanelDay));
    EXPECT_EQ(panel.Bars().size(), 1);
    EXPECT_TRUE(panel.ReadTrouble().isEmpty()) << panel.ReadTrouble().toStdString();
}

}  // namespace
}  // namespace divez
