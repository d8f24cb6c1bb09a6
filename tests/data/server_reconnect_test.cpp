// A connection the program cut because the server stopped answering is
// made anew at the user's next action, or first thing in a write. While the
// server takes no new connection either, the window's thread goes on (its
// timers fire, its frames are painted), the window is told what it waits
// for, and the reads and writes of that action fail at once with the cause,
// never as an empty result; once the server answers again the same
// connection reads as before.
#include "data/database.h"
#include "data/query_rows.h"
#include "data/server_work_beside.h"
#include "data/storage_failure.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// Short enough for a test, as the programs' answer limit may be set.
constexpr int kReconnectLimitMs = 1000;

Result<QList<qint64>> ReconnectReadIds(const QSqlDatabase& db)
{
    return QueryRows<qint64>(db, u"SELECT 氏名ID FROM 従業員情報 WHERE 氏名ID > ? ORDER BY 氏名ID"_s, {0},
                             [](const QSqlQuery& q) { return q.value(0).toLongLong(); });
}

// What makes the program connect anew.
enum class Renewal {
    KeyPress,  // the user's next action, as the programs watch them
    Write,     // a write, which looks at its connection first
};
struct ReconnectCase {
    const char* name;
    Renewal by;
};

class ServerReconnectTest : public ::testing::TestWithParam<ReconnectCase> {
protected:
    void SetUp() override
    {
        DIVEZ_REQUIRE_SERVER();
        SetServerAnswerLimitMs(kReconnectLimitMs);
        wp_ = std::make_unique<test::TempWorkplace>(true, QString(), test::WorkplaceKind::Server);
        SetServerConnectNotice([this](const QString& text) { notices_ << text; });
    }
    void TearDown() override
    {
        SetServerConnectNotice({});
        wp_.reset();
        SetServerAnswerLimitMs(0);
    }

    // The renewal the case names; the write's own outcome in `written`.
    void Renew(QLineEdit& box, DbResult& written)
    {
        if (GetParam().by == Renewal::KeyPress)
            QTest::keyClick(&box, Qt::Key_5);
        else
            written = Exec(wp_->db(), u"INSERT INTO 予定表 (日付, 内容) VALUES ('2026-12-25', 'x')"_s);
    }

    std::unique_ptr<test::TempWorkplace> wp_;
    QStringList notices_;
};

TEST_P(ServerReconnectTest, ASilentServerKeepsTheWindowGoingAndTheReadsFailWithTheCause)
{
    const Result<QList<qint64>> before = ReconnectReadIds(wp_->db());
    ASSERT_TRUE(before.ok) << before.error.toStdString();
    const int rowsBefore = wp_->Scalar(u"SELECT count(*) FROM 予定表"_s).toInt();
    const qint64 main = test::MainServerProcessOf(wp_->db());
    ASSERT_GT(main, 1);
    QLineEdit box;
    box.show();
    {
        // Nobody answers: neither the connection's process nor the one
        // that takes new connections.
        test::StoppedServerProcess mainStopped(main);
        test::StoppedServerProcess ownStopped(test::BackendPid(wp_->db()));
        ASSERT_TRUE(mainStopped.stopped() && ownStopped.stopped());
        const Result<QList<qint64>> cut = ReconnectReadIds(wp_->db());
        ASSERT_FALSE(cut.ok);
        EXPECT_EQ(StorageCauseIn(cut.error), StorageCause::ServerSilent) << cut.error.toStdString();

        int ticks = 0;
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            ++ticks;
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        beat.start(20);
        QElapsedTimer waited;
        waited.start();
        sinceTick.restart();
        DbResult written;
        Renew(box, written);
        const qint64 renewalMs = waited.elapsed();
        beat.stop();
        // The connection was tried for the limit, the window's loop going
        // on meanwhile and told.
        EXPECT_GE(renewalMs, kReconnectLimitMs - 100);
        EXPECT_LT(renewalMs, 3 * kReconnectLimitMs);
        EXPECT_GE(ticks, int(renewalMs / 20 / 3)) << renewalMs << " ms";
        EXPECT_LT(longestGap, 400) << "the window's thread waited " << longestGap << " ms at once";
        EXPECT_EQ(notices_, (QStringList{u"データベースサーバーに接続しています…"_s, QString()}));
        if (GetParam().by == Renewal::Write) {
            ASSERT_FALSE(written.ok);
            EXPECT_EQ(StorageCauseIn(written.error), StorageCause::ServerUnreachable) << written.error.toStdString();
        }

        // The action's read meets the connection closed: told at once, with
        // the cause, not after a second wait.
        waited.restart();
        const Result<QList<qint64>> during = ReconnectReadIds(wp_->db());
        EXPECT_LT(waited.elapsed(), kReconnectLimitMs / 2);
        ASSERT_FALSE(during.ok);
        EXPECT_EQ(StorageCauseIn(during.error), StorageCause::ServerUnreachable) << during.error.toStdString();
        EXPECT_FALSE(test::HasDriverSentence(during.error)) << during.error.toStdString();
        EXPECT_EQ(notices_.size(), 2);
    }
    // Answering again: once the window's loop has gone on, the next read
    // connects anew and reads the same rows; nothing was written.
    QTest::qWait(20);
    if (GetParam().by == Renewal::KeyPress)
        QTest::keyClick(&box, Qt::Key_6);
    const Result<QList<qint64>> after = ReconnectReadIds(wp_->db());
    ASSERT_TRUE(after.ok) << after.error.toStdString();
    EXPECT_EQ(after.value, before.value);
    EXPECT_EQ(wp_->Scalar(u"SELECT count(*) FROM 予定表"_s).toInt(), rowsBefore);
}

INSTANTIATE_TEST_SUITE_P(Renewals, ServerReconnectTest,
                         ::testing::Values(ReconnectCase{"AtTheUsersAction", Renewal::KeyPress},
                                           ReconnectCase{"AtAWrite", Renewal::Write}),
                         [](const ::testing::TestParamInfo<ReconnectCase>& info) {
                             return std::string(info.param.name);
                         });

// A window's work beside it (ServerWorkBeside) whose own connection was cut
// for silence, with the server still taking no connection: the work is told
// the cause on its own thread after one try to connect, the window's thread
// going on meanwhile (a statement of the window's own connection would hold
// it until the answer limit); with the server back the next work reads.
TEST(ServerWorkBesideTest, AWorkWhoseConnectionCannotBeRenewedIsToldBesideTheWindow)
{
    DIVEZ_REQUIRE_SERVER();
    SetServerAnswerLimitMs(kReconnectLimitMs);
    test::TempWorkplace wp(true, QString(), test::WorkplaceKind::Server);
    ServerWorkBeside beside;
    const auto read = [&] {
        Result<QList<qint64>> got = Result<QList<qint64>>::Fail(QString());
        beside.Run(wp.db(), [&got](const QSqlDatabase& db) { got = ReconnectReadIds(db); });
        return got;
    };
    const Result<QList<qint64>> before = read();
    ASSERT_TRUE(before.ok) << before.error.toStdString();
    const qint64 main = test::MainServerProcessOf(wp.db());
    ASSERT_GT(main, 1);
    const QStringList pids = wp.Scalar(u"SELECT string_agg(pid::text, ',') FROM pg_stat_activity "
                                       u"WHERE datname = current_database()"_s)
                                 .toString()
                                 .split(u',');
    ASSERT_GE(pids.size(), 2) << pids.join(u',').toStdString();
    {
        std::vector<std::unique_ptr<test::StoppedServerProcess>> stopped;
        stopped.push_back(std::make_unique<test::StoppedServerProcess>(main));
        for (const QString& pid : pids)
            stopped.push_back(std::make_unique<test::StoppedServerProcess>(pid.toLongLong()));
        const Result<QList<qint64>> cut = read();
        ASSERT_FALSE(cut.ok);
        EXPECT_EQ(StorageCauseIn(cut.error), StorageCause::ServerSilent) << cut.error.toStdString();

        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        beat.start(20);
        sinceTick.start();
        QElapsedTimer waited;
        waited.start();
        const Result<QList<qint64>> during = read();
        const qint64 tookMs = waited.elapsed();
        beat.stop();
        ASSERT_FALSE(during.ok);
        EXPECT_EQ(StorageCauseIn(during.error), StorageCause::ServerUnreachable) << during.error.toStdString();
        EXPECT_FALSE(test::HasDriverSentence(during.error)) << during.error.toStdString();
        EXPECT_LT(longestGap, 400) << "the window's thread waited " << longestGap << " ms at once";
        // One try to connect (libpq's shortest limit, two seconds), not two.
        EXPECT_LT(tookMs, 3500);
    }
    const Result<QList<qint64>> after = read();
    ASSERT_TRUE(after.ok) << after.error.toStdString();
    EXPECT_EQ(after.value, before.value);
    SetServerAnswerLimitMs(0);
}

}  // namespace
}  // namespace divez
