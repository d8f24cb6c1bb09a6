// The daily schedule on a server that goes down or falls silent while it is
// open: a value typed then is told as not saved with the server's true
// cause (cannot be reached; does not answer, within the answer limit),
// nothing is written, and once the server is back the next value is saved.
#include "data/database.h"
#include "data/storage_failure.h"
#include "shifts/daily_shift_schedule.h"
#include "shift_screen_support.h"
#include "support/fixture.h"
#include "support/server_cluster.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each test starts from one stored shift of 9:00 to 17:00 on a server workplace and breaks the
// server only after that. An edit that was lost can then be told from one that was saved by
// reading 退勤時刻 back through StoredEnd.
class DailyScheduleServerTroubleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DIVEZ_REQUIRE_SERVER();
        wp = std::make_unique<test::TempWorkplace>(true, u"day-trouble"_s, test::WorkplaceKind::Server);
        schedule = std::make_unique<DailyShiftSchedule>(wp->db(), ShiftScreenSettings::FromSession(session),
                                                        EditRights::Full(), nullptr, day);
        schedule->SetSession(&session);
        schedule->SetOpener(&opener);
        schedule->AddDayShift();
        ASSERT_EQ(schedule->model()->rowCount(), 1);
        // StoredEnd looks the row up by this id in the table itself, so the checks don't depend on
        // what the screen's model shows.
        id = schedule->model()->Row(0).id;
        ASSERT_TRUE(schedule->EditCell(0, ShiftField::Start, u"9"_s));
        ASSERT_TRUE(schedule->EditCell(0, ShiftField::End, u"17"_s));
        // Messages from making the row are dropped, so a test can demand exactly one for its
        // failed edit.
        messages.shown.clear();
    }
    void TearDown() override
    {
        // The schedule works on wp's database, so it has to go before the workplace does.
        schedule.reset();
        wp.reset();
        // The limit isn't a member of the fixture and would outlast the test. Resetting it here
        // also covers a test that an ASSERT ended early.
        SetServerAnswerLimitMs(0);
    }
    QString StoredEnd() const
    {
        EnsureConnected(wp->db()).Ignore();
        return wp->Scalar(u"SELECT 退勤時刻 FROM シフト表 WHERE ID = "_s + QString::number(id)).toString();
    }

    const QDate day{2030, 1, 4};
    std::unique_ptr<test::TempWorkplace> wp;
    test::ScriptedMessages messages;
    SessionState session;
    FunctionOpener opener{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
    std::unique_ptr<DailyShiftSchedule> schedule;
    qint64 id = 0;
};

TEST_F(DailyScheduleServerTroubleTest, AServerDownIsToldAsUnreachableAndTheNextSaveWorks)
{
    ASSERT_TRUE(test::StopServer());
    RenewLostServerConnections();  // the key press looks first
    // The result is only kept here and judged after StartServer: an ASSERT returning in between
    // would leave the server down for later tests.
    const bool saved = schedule->EditCell(0, ShiftField::End, u"18"_s);
    ASSERT_TRUE(test::StartServer());
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.Texts().size(), 1) << messages.Texts().join(u"|"_s).toStdString();
    const QString told = messages.Texts().first();
    EXPECT_EQ(StorageCauseIn(told), StorageCause::ServerUnreachable) << told.toStdString();
    EXPECT_FALSE(told.contains(u"予期しないエラー"_s)) << told.toStdString();
    EXPECT_FALSE(test::HasDriverSentence(told)) << told.toStdString();
    // The 18 typed during the outage must not have reached the row, which still holds the 17 from
    // SetUp.
    EXPECT_EQ(StoredEnd(), u"17:00"_s);
    RenewLostServerConnections();
    EXPECT_TRUE(schedule->EditCell(0, ShiftField::End, u"18"_s)) << messages.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(StoredEnd(), u"18:00"_s);
}

TEST_F(DailyScheduleServerTroubleTest, ASilentServerIsToldWithinTheLimitAndTheNextSaveWorks)
{
    SetServerAnswerLimitMs(1000);
    // Starts as true, so the check below passes only if EditCell really returned false.
    bool saved = true;
    QElapsedTimer waited;
    {
        test::StoppedServerProcess stopped(test::BackendPid(wp->db()));
        ASSERT_TRUE(stopped.stopped());
        waited.start();
        saved = schedule->EditCell(0, ShiftField::End, u"18"_s);
    }
    // Ten times the 1000 ms limit, which leaves room for a slow machine.
    EXPECT_LT(waited.elapsed(), 10000);
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.Texts().size(), 1) << messages.Texts().join(u"|"_s).toStdString();
    const QString told = messages.Texts().first();
    EXPECT_EQ(StorageCauseIn(told), StorageCause::ServerSilent) << told.toStdString();
    EXPECT_TRUE(told.contains(test::ServerSocketFolder())) << told.toStdString();
    RenewLostServerConnections();  // the next key press
    // Typing 19 and not 18 again shows that the stored value comes from this edit and not from the
    // one cut off.
    EXPECT_TRUE(schedule->EditCell(0, ShiftField::End, u"19"_s)) << messages.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(StoredEnd(), u"19:00"_s);
}

}  // namespace
}  // namespace divez
