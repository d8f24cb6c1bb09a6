// A write queued behind another program's writer on a server that then stops
// answering altogether: the wait for the writer lock may last the busy
// budget, but a server that takes no new connection either is told as
// silent within about the answer limit, not after the whole lock budget on
// top of it. The control: the same queued write on a server that answers
// gets the lock once the other writer is done.
#include "data/database.h"
#include "data/storage_failure.h"
#include "data/writer_lock.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

constexpr int kLockWaitLimitMs = 1000;
constexpr int kLockWaitBudgetMs = 8000;

// Another program's writer: on a thread of its own (a connection is used
// by one thread only), it takes the writer lock in a transaction and ends
// the transaction when told to.
class OtherWriter {
public:
    explicit OtherWriter(const QString& source)
        : thread_([this, source] {
            const QString name = u"lock-wait-other"_s;
            {
                bool held = false;
                if (OpenConnectionLike(source, name).ok) {
                    QSqlQuery q(QSqlDatabase::database(name, false));
                    held = q.exec(u"BEGIN"_s) && q.exec(u"SELECT pg_advisory_xact_lock(%1)"_s.arg(kWriterLockKey));
                }
                {
                    std::unique_lock<std::mutex> hold(lock_);
                    held_ = held;
                    ready_ = true;
                    changed_.notify_all();
                    changed_.wait(hold, [this] { return end_; });
                }
                if (held) {
                    QSqlQuery q(QSqlDatabase::database(name, false));
                    q.exec(u"COMMIT"_s);
                }
            }
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        })
    {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return ready_; });
    }
    ~OtherWriter()
    {
        End();
        thread_.join();
    }
    bool Held() const { return held_; }
    void End()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        end_ = true;
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool ready_ = false;
    bool held_ = false;
    bool end_ = false;
    std::thread thread_;
};

class ServerLockWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::ServerAvailable())
            GTEST_SKIP() << "PostgreSQL is not installed: server tests not run";
        SetServerAnswerLimitMs(kLockWaitLimitMs);
        SetBusyBudgetMs(kLockWaitBudgetMs);
        wp_ = std::make_unique<test::TempWorkplace>(true, u"lock-wait"_s, test::WorkplaceKind::Server);
    }
    void TearDown() override
    {
        wp_.reset();
        SetServerAnswerLimitMs(0);
        SetBusyBudgetMs(0);
    }

    // Every server process of the workplace's cluster: the main one and the
    // connections' own.
    std::vector<qint64> ServerProcesses()
    {
        std::vector<qint64> pids{test::MainServerProcessOf(wp_->db())};
        QSqlQuery q(wp_->db());
        EXPECT_TRUE(q.exec(u"SELECT pid FROM pg_stat_activity WHERE pid <> 0"_s));
        while (q.next())
            pids.push_back(q.value(0).toLongLong());
        return pids;
    }

    // A write queued behind another writer on a server whose processes all
    // stop `stopAfterMs` into the wait (the window's thread is held in it
    // meanwhile, as a user's press holds it): how long until it was told,
    // and what.
    struct Queued {
        bool started = false;
        QString error;
        qint64 toldAfterMs = 0;
    };
    Queued QueueBehindAWriterAndStop(int stopAfterMs)
    {
        Queued seen;
        OtherWriter other(wp_->connection());
        EXPECT_TRUE(other.Held());
        const std::vector<qint64> pids = ServerProcesses();
        EXPECT_GT(pids.size(), 2u);
        std::vector<std::unique_ptr<test::StoppedServerProcess>> stopped;
        std::mutex stopping;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
            const std::lock_guard<std::mutex> hold(stopping);
            for (const qint64 pid : pids)
                stopped.push_back(std::make_unique<test::StoppedServerProcess>(pid));
        });
        QElapsedTimer waited;
        waited.start();
        {
            WriteTransaction write(wp_->db());
            seen.started = write.Started();
            seen.error = write.Error();
        }
        seen.toldAfterMs = waited.elapsed();
        stopper.join();
        {
            const std::lock_guard<std::mutex> hold(stopping);
            for (auto& s : stopped)
                s->Resume();
        }
        return seen;
    }

    std::unique_ptr<test::TempWorkplace> wp_;
};

TEST_F(ServerLockWaitTest, AWriteQueuedBehindAnotherWriterOnAServerThatStopsIsToldWithinTheLimit)
{
    const Queued seen = QueueBehindAWriterAndStop(300);
    EXPECT_FALSE(seen.started);
    EXPECT_EQ(StorageCauseIn(seen.error), StorageCause::ServerSilent) << seen.error.toStdString();
    // The answer limit, the look beside and the watch's tenth of a second,
    // far from the lock budget on top of the limit.
    EXPECT_LT(seen.toldAfterMs, kLockWaitLimitMs * 2 + 1500) << seen.toldAfterMs;
    EXPECT_GE(seen.toldAfterMs, kLockWaitLimitMs) << seen.toldAfterMs;
}

// The server still answered when the wait first looked at it, and stops a
// moment later: the wait goes on looking, and is told soon after the stop,
// not after the whole lock budget.
TEST_F(ServerLockWaitTest, AWriteQueuedBehindAnotherWriterIsToldWithinTheLimitWhenTheServerStopsAfterAFirstLook)
{
    const Queued seen = QueueBehindAWriterAndStop(kLockWaitLimitMs + 800);
    EXPECT_FALSE(seen.started);
    EXPECT_EQ(StorageCauseIn(seen.error), StorageCause::ServerSilent) << seen.error.toStdString();
    // The stop, a second until the next look, the limit it is given.
    EXPECT_LT(seen.toldAfterMs, kLockWaitLimitMs * 4 + 1500) << seen.toldAfterMs;
    EXPECT_LT(seen.toldAfterMs, kLockWaitBudgetMs) << seen.toldAfterMs;
}

TEST_F(ServerLockWaitTest, AWriteQueuedBehindAnotherWriterOnAServerThatAnswersGetsTheLock)
{
    OtherWriter other(wp_->connection());
    ASSERT_TRUE(other.Held());
    std::thread ender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        other.End();
    });
    QElapsedTimer waited;
    waited.start();
    {
        WriteTransaction write(wp_->db());
        EXPECT_TRUE(write.Started()) << write.Error().toStdString();
        EXPECT_GE(waited.elapsed(), 2000);
        EXPECT_TRUE(write.Commit().ok);
    }
    ender.join();
}

}  // namespace
}  // namespace divez
