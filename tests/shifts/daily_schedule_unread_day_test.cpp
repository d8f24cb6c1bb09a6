// The daily schedule when the workplace cannot give the day it steps to (a
// file another program holds beyond the busy wait, a server that is down):
// the day is shown as not read and said so, none of the empty day's
// commands is offered, and the weekday copy never doubles the day's
// shifts; once the workplace answers, the day's rows are shown.
#include "data/database.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/day_shift_store.h"
#include "shift_screen_support.h"
#include "support/fixture.h"
#include "support/server_cluster.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include "data/storage_failure.h"
#include "support/other_program_lock.h"

#include <QAction>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QDate kUnreadTestShown{2030, 1, 3};
const QDate kUnreadTestStored{2030, 1, 4};  // the day after, with two shifts

int UnreadTestRowsOn(const test::TempWorkplace& wp, const QDate& day)
{
    return wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 日付 = '"_s + day.toString(u"yyyy-MM-dd"_s) + u"'"_s)
        .toInt();
}

void StoreTheDayAndItsWeekday(const test::TempWorkplace& wp)
{
    wp.Run(u"DELETE FROM シフト表 WHERE 日付 IN ('2030-01-03', '2030-01-04', '"_s +
           WeekdayTemplateDateFor(kUnreadTestStored).toString(u"yyyy-MM-dd"_s) +
           u"');"
           "INSERT INTO シフト表 (日付, 氏名ID, 出勤時刻, 退勤時刻, 休憩時間) VALUES "
           "('2030-01-04', 0, '09:00', '17:00', 0), ('2030-01-04', 0, '10:00', '18:00', 0), ('"_s +
           WeekdayTemplateDateFor(kUnreadTestStored).toString(u"yyyy-MM-dd"_s) +
           u"', 0, '09:00', '17:00', 0), ('"_s + WeekdayTemplateDateFor(kUnreadTestStored).toString(u"yyyy-MM-dd"_s) +
           u"', 0, '10:00', '18:00', 0);"_s);
}

using test::OtherProgramsLock;

class DailyScheduleUnreadDayTest : public ::testing::Test {
protected:
    void Open(const test::TempWorkplace& wp)
    {
        schedule = std::make_unique<DailyShiftSchedule>(wp.db(), ShiftScreenSettings::FromSession(session),
                                                        EditRights::Full(), nullptr, kUnreadTestShown);
        schedule->SetSession(&session);
        schedule->SetOpener(&opener);
        ASSERT_EQ(schedule->model()->rowCount(), 0);
        messages.shown.clear();
    }
    template <class T>
    T* Find(const QString& name)
    {
        T* w = schedule->findChild<T*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    void Step(const QString& button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    bool NoticeShown()
    {
        auto* notice = schedule->findChild<QLabel*>(u"lblNotRead"_s);
        return notice && !notice->isHidden();
    }
    // What a user sees after the step onto the day that could not be read.
    void ExpectTheDayShownAsNotRead()
    {
        EXPECT_EQ(schedule->ShownDate(), kUnreadTestStored);
        ASSERT_EQ(messages.Texts().size(), 1) << messages.Texts().join(u"|"_s).toStdString();
        EXPECT_TRUE(messages.Texts().first().startsWith(u"この日のシフトを読み込めませんでした。\n"_s))
            << messages.Texts().first().toStdString();
        EXPECT_TRUE(NoticeShown());
        // None of the empty day's commands, and nothing to add onto.
        EXPECT_TRUE(Find<QPushButton>(u"Command4"_s)->isHidden());
        EXPECT_FALSE(Find<QPushButton>(u"Command8"_s)->isEnabled());
    }

    test::ScriptedMessages messages;
    SessionState session;
    FunctionOpener opener{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
    std::unique_ptr<DailyShiftSchedule> schedule;
};

TEST_F(DailyScheduleUnreadDayTest, AStepWhileAnotherProgramHoldsTheFileShowsTheDayAsNotRead)
{
    test::FileWorkplace wp(true, u"unread-file"_s);
    StoreTheDayAndItsWeekday(wp);
    Open(wp);
    {
        OtherProgramsLock lock(wp.path());
        ASSERT_TRUE(lock.Held());
        sqlite3_busy_timeout(NativeHandle(wp.db()), 300);
        Step(u"Command2"_s);
        // The day is waited for beside the window's work until the wait runs out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.Texts().isEmpty(); }, 5000));
        ExpectTheDayShownAsNotRead();
        // Asked anyway, the copy adds nothing onto a day nobody has seen.
        schedule->CopyWeekdayShifts();
    }
    sqlite3_busy_timeout(NativeHandle(wp.db()), BusyBudgetMs());
    EXPECT_EQ(UnreadTestRowsOn(wp, kUnreadTestStored), 2);

    // The control: the file free again, the day's two shifts are shown.
    messages.shown.clear();
    Step(u"Command1"_s);
    Step(u"Command2"_s);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(schedule->model()->rowCount(), 2);
    EXPECT_FALSE(NoticeShown());
    EXPECT_TRUE(Find<QPushButton>(u"Command8"_s)->isEnabled());
    schedule.reset();
}

TEST_F(DailyScheduleUnreadDayTest, AStepOntoADayWhileTheServerIsDownShowsItAsNotReadAndNothingDoubles)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, u"unread-server"_s, test::WorkplaceKind::Server);
    StoreTheDayAndItsWeekday(wp);
    Open(wp);
    ASSERT_TRUE(test::StopServer());
    RenewLostServerConnections();  // the click looks first
    Step(u"Command2"_s);
    ASSERT_TRUE(test::StartServer());
    ExpectTheDayShownAsNotRead();
    schedule->CopyWeekdayShifts();
    EnsureConnected(wp.db()).Ignore();
    EXPECT_EQ(UnreadTestRowsOn(wp, kUnreadTestStored), 2);

    messages.shown.clear();
    RenewLostServerConnections();
    Step(u"Command1"_s);
    Step(u"Command2"_s);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(schedule->model()->rowCount(), 2);
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(UnreadTestRowsOn(wp, kUnreadTestStored), 2);
    schedule.reset();
}

// A silent server: the step's read is cut at the answer limit and nothing
// else of the step waits for the server after it.
TEST_F(DailyScheduleUnreadDayTest, AStepOntoADayWhileTheServerIsSilentIsToldWithinTheLimit)
{
    DIVEZ_REQUIRE_SERVER();
    SetServerAnswerLimitMs(1000);
    test::TempWorkplace wp(true, u"unread-silent"_s, test::WorkplaceKind::Server);
    StoreTheDayAndItsWeekday(wp);
    Open(wp);
    QElapsedTimer waited;
    {
        test::StoppedServerProcess stopped(test::BackendPid(wp.db()));
        ASSERT_TRUE(stopped.stopped());
        waited.start();
        Step(u"Command2"_s);
    }
    // One cut of the limit; no reconnect waits for the other reads.
    EXPECT_LT(waited.elapsed(), 4000);
    ExpectTheDayShownAsNotRead();
    EXPECT_EQ(StorageCauseIn(messages.Texts().value(0)), StorageCause::ServerSilent)
        << messages.Texts().value(0).toStdString();
    SetServerAnswerLimitMs(0);
    RenewLostServerConnections();
    messages.shown.clear();
    Step(u"Command1"_s);
    Step(u"Command2"_s);
    EXPECT_EQ(schedule->model()->rowCount(), 2) << messages.Texts().join(u"|"_s).toStdString();
    EXPECT_FALSE(NoticeShown());
    EnsureConnected(wp.db()).Ignore();
    EXPECT_EQ(UnreadTestRowsOn(wp, kUnreadTestStored), 2);
    schedule.reset();
}

// A step while another program holds the file for a moment: the window
// goes on with its work (no busy wait on its thread), says what it waits
// for, offers nothing that needs the day's rows, and shows the day once
// the file is free.
class DailyScheduleBusyFileTest : public DailyScheduleUnreadDayTest {
protected:
    void TearDown() override { SetBusyBudgetMs(0); }
    bool WaitingShown()
    {
        auto* note = schedule->findChild<QLabel*>(u"lblWaiting"_s);
        return note && !note->isHidden() && note->text().contains(u"他のプログラムがこのファイルを使用中です。"_s);
    }
    // What the screen offers while it waits.
    void ExpectWaitingForTheDay(const QDate& day)
    {
        EXPECT_EQ(schedule->ShownDate(), day);
        EXPECT_EQ(Find<QDateEdit>(u"DTPicker1"_s)->date(), day);
        EXPECT_TRUE(WaitingShown());
        EXPECT_FALSE(NoticeShown());
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u"|"_s).toStdString();
        EXPECT_EQ(schedule->model()->rowCount(), 0);
        EXPECT_FALSE(Find<QPushButton>(u"Command8"_s)->isEnabled());
        EXPECT_TRUE(Find<QPushButton>(u"Command4"_s)->isHidden());
        EXPECT_FALSE(Find<QAction>(u"mnuPrint"_s)->isEnabled());
        EXPECT_FALSE(schedule->model()->IsEditable());
    }
};

TEST_F(DailyScheduleBusyFileTest, AStepWhileTheFileIsHeldKeepsTheWindowWorkingAndShowsTheDayOnceFree)
{
    test::FileWorkplace wp(true, u"busy-step"_s);
    StoreTheDayAndItsWeekday(wp);
    Open(wp);
    auto lock = std::make_unique<OtherProgramsLock>(wp.path());
    ASSERT_TRUE(lock->Held());
    int ticks = 0;
    int ticksWhileHeld = -1;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QTimer::singleShot(1000, &ticker, [&] {
        ticksWhileHeld = ticks;
        lock->End();
    });
    QElapsedTimer clicked;
    clicked.start();
    Step(u"Command2"_s);
    EXPECT_LT(clicked.elapsed(), 500);  // the click came back without waiting for the file
    ExpectWaitingForTheDay(kUnreadTestStored);

    ASSERT_TRUE(QTest::qWaitFor([&] { return schedule->model()->rowCount() == 2; }, 5000));
    // The window's own timer went on while the other program held the file.
    EXPECT_GE(ticksWhileHeld, 10);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u"|"_s).toStdString();
    EXPECT_FALSE(WaitingShown());
    EXPECT_FALSE(NoticeShown());
    EXPECT_TRUE(Find<QPushButton>(u"Command8"_s)->isEnabled());
    schedule.reset();
}

TEST_F(DailyScheduleBusyFileTest, AFileHeldBeyondTheWaitShowsTheDayAsNotRead)
{
    SetBusyBudgetMs(400);
    test::FileWorkplace wp(true, u"busy-beyond"_s);
    StoreTheDayAndItsWeekday(wp);
    Open(wp);
    {
        OtherProgramsLock lock(wp.path());
        ASSERT_TRUE(lock.Held());
        Step(u"Command2"_s);
        ExpectWaitingForTheDay(kUnreadTestStored);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.Texts().isEmpty(); }, 5000));
        ExpectTheDayShownAsNotRead();
        EXPECT_FALSE(WaitingShown());
    }
    EXPECT_EQ(UnreadTestRowsOn(wp, kUnreadTestStored), 2);
    schedule.reset();
}

TEST_F(DailyScheduleBusyFileTest, AStepWhileADayIsWaitedForShowsTheNextDayInstead)
{
    test::FileWorkplace wp(true, u"busy-two-steps"_s);
    StoreTheDayAndItsWeekday(wp);
    const QDate second = kUnreadTestStored.addDays(1);
    wp.Run(u"DELETE FROM シフト表 WHERE 日付 = '2030-01-05';"
           "INSERT INTO シフト表 (日付, 氏名ID, 出勤時刻, 退勤時刻, 休憩時間) VALUES "
           "('2030-01-05', 0, '11:00', '15:00', 0);"_s);
    Open(wp);
    auto lock = std::make_unique<OtherProgramsLock>(wp.path());
    ASSERT_TRUE(lock->Held());
    Step(u"Command2"_s);
    ExpectWaitingForTheDay(kUnreadTestStored);
    Step(u"Command2"_s);
    ExpectWaitingForTheDay(second);
    lock->End();
    ASSERT_TRUE(QTest::qWaitFor([&] { return schedule->model()->rowCount() > 0; }, 5000));
    EXPECT_EQ(schedule->ShownDate(), second);
    ASSERT_EQ(schedule->model()->rowCount(), 1);
    EXPECT_EQ(schedule->model()->Row(0).date, second);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u"|"_s).toStdString();
    EXPECT_FALSE(WaitingShown());
    schedule.reset();
}

TEST(WeekdayCopyTest, ADayThatHoldsRowsGetsNoCopy)
{
    test::TempWorkplace wp(true, u"copy-onto-rows"_s);
    StoreTheDayAndItsWeekday(wp);
    const TemplateCopyResult r = CopyWeekdayTemplateToDay(wp.db(), kUnreadTestStored, std::nullopt);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r->dayRows, 2);
    EXPECT_EQ(r->copied, 0);
    EXPECT_EQ(UnreadTestRowsOn(wp, kUnreadTestStored), 2);
    // The day without rows gets its weekday's two.
    const TemplateCopyResult empty = CopyWeekdayTemplateToDay(wp.db(), kUnreadTestShown, std::nullopt);
    ASSERT_TRUE(empty.ok) << empty.error.toStdString();
    EXPECT_EQ(empty->dayRows, 0);
}

}  // namespace
}  // namespace divez
