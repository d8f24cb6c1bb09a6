// A server that stops answering (its process stopped, as a hung server or a
// network cut that leaves the connection open): every read and write ends
// within the answer limit with a Japanese cause naming the server, nothing
// half written is kept, and the next try after it answers again works. A
// writer waiting for another's lock is not taken for silence.
#include "data/content_mark.h"
#include "data/database.h"
#include "data/query_rows.h"
#include "data/server_address.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

constexpr int kLimitMs = 1000;

class ServerSilenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DIVEZ_REQUIRE_SERVER();
        SetServerAnswerLimitMs(kLimitMs);
        wp_ = std::make_unique<test::TempWorkplace>(true, QString(), test::WorkplaceKind::Server);
    }
    void TearDown() override
    {
        wp_.reset();
        SetServerAnswerLimitMs(0);
    }
    QSqlDatabase db() const { return wp_->db(); }

    std::unique_ptr<test::TempWorkplace> wp_;
};

Result<QList<qint64>> ReadEmployeeIds(const QSqlDatabase& db)
{
    return QueryRows<qint64>(db, QStringLiteral("SELECT 氏名ID FROM 従業員情報 WHERE 氏名ID > ? ORDER BY 氏名ID"),
                             {0}, [](const QSqlQuery& q) { return q.value(0).toLongLong(); });
}

void ExpectToldAsSilent(const QString& error)
{
    EXPECT_EQ(StorageCauseIn(error), StorageCause::ServerSilent) << error.toStdString();
    // The server is named: a local socket by its folder.
    EXPECT_TRUE(error.contains(test::ServerSocketFolder())) << error.toStdString();
    EXPECT_FALSE(test::HasDriverSentence(error)) << error.toStdString();
}

TEST_F(ServerSilenceTest, AReadOfAStoppedServerEndsWithinTheLimitAndTheNextOneWorks)
{
    const Result<QList<qint64>> before = ReadEmployeeIds(db());
    ASSERT_TRUE(before.ok) << before.error.toStdString();
    QElapsedTimer waited;
    {
        test::StoppedServerProcess stopped(test::BackendPid(db()));
        ASSERT_TRUE(stopped.stopped());
        waited.start();
        const Result<QList<qint64>> during = ReadEmployeeIds(db());
        EXPECT_LT(waited.elapsed(), 20 * kLimitMs);
        ASSERT_FALSE(during.ok);
        ExpectToldAsSilent(during.error);
    }
    // Answering again: the next action connects anew.
    RenewLostServerConnections();
    const Result<QList<qint64>> after = ReadEmployeeIds(db());
    ASSERT_TRUE(after.ok) << after.error.toStdString();
    EXPECT_EQ(after.value, before.value);
}

// Where the write stands when the server falls silent: before it begins and
// before its row nothing is kept; at the commit the outcome is not known
// until the server answers, and the user is told so.
enum class StopAt { Begin, Insert, Commit };
struct SilentWriteCase {
    const char* name;
    StopAt at;
};

class ServerSilentWriteTest : public ServerSilenceTest, public ::testing::WithParamInterface<SilentWriteCase> {};

TEST_P(ServerSilentWriteTest, EndsWithinTheLimitToldAsSilence)
{
    const int before = wp_->Scalar(QStringLiteral("SELECT count(*) FROM 予定表")).toInt();
    const qint64 pid = test::BackendPid(db());
    QString error;
    {
        std::unique_ptr<test::StoppedServerProcess> stopped;
        auto stop = [&](StopAt here) {
            if (GetParam().at == here)
                stopped = std::make_unique<test::StoppedServerProcess>(pid);
        };
        stop(StopAt::Begin);
        WriteTransaction tx(db());
        if (!tx.Started()) {
            error = tx.Error();
        } else {
            stop(StopAt::Insert);
            const DbResult added =
                Exec(db(), QStringLiteral("INSERT INTO 予定表 (日付, 内容) VALUES ('2026-12-18', 'x')"));
            stop(StopAt::Commit);
            error = added ? tx.Commit().error : added.error;
        }
        ASSERT_TRUE(stopped && stopped->stopped());
    }
    ExpectToldAsSilent(error);
    RenewLostServerConnections();
    const int after = wp_->Scalar(QStringLiteral("SELECT count(*) FROM 予定表")).toInt();
    if (GetParam().at == StopAt::Commit)
        EXPECT_TRUE(error.contains(u"保存されたかどうかは分かりません"_s)) << error.toStdString();
    else
        EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Moments, ServerSilentWriteTest,
                         ::testing::Values(SilentWriteCase{"AtTheBegin", StopAt::Begin},
                                           SilentWriteCase{"AtTheRow", StopAt::Insert},
                                           SilentWriteCase{"AtTheCommit", StopAt::Commit}),
                         [](const ::testing::TestParamInfo<SilentWriteCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ServerSilenceTest, AWriterWaitingForAnotherWritersLockIsNotCut)
{
    // The other writer holds the lock three limits long, well within the
    // busy budget the waiting writer is allowed.
    const QString other = QUuid::createUuid().toString();
    ASSERT_TRUE(OpenWorkplaceFile(wp_->path(), other).ok);
    {
        WriteTransaction holder(QSqlDatabase::database(other, false));
        ASSERT_TRUE(holder.Started());
        const qint64 holderPid = test::BackendPid(QSqlDatabase::database(other, false));
        ASSERT_GT(holderPid, 0);
        std::thread release([holderPid] {
            std::this_thread::sleep_for(std::chrono::milliseconds(3 * kLimitMs));
            test::ServerAdminExec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(holderPid));
        });
        WriteTransaction waiter(db());
        release.join();
        EXPECT_TRUE(waiter.Started()) << waiter.Error().toStdString();
    }
    CloseWorkplaceFile(other);
}

// The follower of a viewer looks every few seconds whether anybody wrote:
// with every server process of the workplace stopped, the window's event
// loop goes on (its clock is drawn, its keys answered) instead of waiting in
// the look.
TEST_F(ServerSilenceTest, TheFollowersLookNeverHoldsUpTheWindow)
{
    SetServerAnswerLimitMs(5000);
    int told = 0;
    {
        ContentFollower follower(nullptr, [this] { return db(); }, [&told] { ++told; }, 20);
        const QString processes =
            u"SELECT string_agg(pid::text, ',') FROM pg_stat_activity WHERE datname = current_database()"_s;
        // The look has its own connection once it has looked.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return wp_->Scalar(processes).toString().split(QLatin1Char(',')).size() >= 2; }, 5000));
        std::vector<std::unique_ptr<test::StoppedServerProcess>> stopped;
        for (const QString& pid : wp_->Scalar(processes).toString().split(QLatin1Char(',')))
            stopped.push_back(std::make_unique<test::StoppedServerProcess>(pid.toLongLong()));
        QElapsedTimer since;
        since.start();
        QElapsedTimer gap;
        gap.start();
        qint64 longest = 0;
        while (since.elapsed() < 2000) {
            QTest::qWait(10);
            longest = std::max(longest, gap.restart());
        }
        stopped.clear();
        EXPECT_LT(longest, 1000) << "the event loop waited " << longest << " ms at once";
    }
    EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace divez
