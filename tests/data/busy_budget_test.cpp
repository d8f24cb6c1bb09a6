// One busy budget for every read and write: the connection's own wait is the
// budget, and a write's retries draw on what is left of it instead of adding
// rounds on top. A test sets a short budget so a held lock ends at once.
#include "data/database.h"
#include "data/storage_failure.h"
#include "support/fixture.h"

#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sqlite3.h>

namespace divez {
namespace {

int BusyTimeout(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next() ? q.value(0).toInt() : -1;
}

class BusyBudgetTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetBusyBudgetMs(0);
        for (const QString& c : {holder, waiter})
            CloseWorkplaceFile(c);
    }
    QSqlDatabase Open(const QString& connection)
    {
        EXPECT_TRUE(OpenWorkplaceFile(w.path(), connection).ok);
        return QSqlDatabase::database(connection, false);
    }

    test::FileWorkplace w{true};
    QString holder = QUuid::createUuid().toString();
    QString waiter = QUuid::createUuid().toString();
};

TEST_F(BusyBudgetTest, ConnectionsWaitTheBudgetForReadsToo)
{
    EXPECT_EQ(BusyBudgetMs(), kBusyBudgetMs);
    EXPECT_EQ(BusyTimeout(Open(holder)), kBusyBudgetMs);
    SetBusyBudgetMs(250);
    EXPECT_EQ(BusyTimeout(Open(waiter)), 250);
    SetBusyBudgetMs(0);
    EXPECT_EQ(BusyBudgetMs(), kBusyBudgetMs);
}

// Each try of a held write waits only what is left of the one budget (not
// the connection's whole wait again), and the run ends in a busy failure
// that leaves the connection's wait as it was.
TEST_F(BusyBudgetTest, AHeldLockEndsAWriteWithinOneBudget)
{
    SetBusyBudgetMs(300);
    const QSqlDatabase held = Open(holder);
    const QSqlDatabase db = Open(waiter);
    ASSERT_TRUE(Exec(held, QStringLiteral("BEGIN IMMEDIATE")).ok);
    QList<int> waits;
    const DbResult r = RetryBusy(db, [&] {
        waits << BusyTimeout(db);
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        return q.lastError();
    });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(StorageCauseIn(r.error), StorageCause::Busy) << r.error.toStdString();
    ASSERT_FALSE(waits.isEmpty());
    EXPECT_EQ(waits.first(), 300);
    for (qsizetype i = 1; i < waits.size(); ++i) {
        EXPECT_LT(waits[i], 300) << "try " << i;
        EXPECT_LE(waits[i], waits[i - 1]) << "try " << i;
    }
    EXPECT_EQ(BusyTimeout(db), 300);
    ASSERT_TRUE(Exec(held, QStringLiteral("ROLLBACK")).ok);

    // Once the holder lets go, the same write goes through at the first try.
    int tries = 0;
    EXPECT_TRUE(RetryBusy(db, [&] {
                    ++tries;
                    QSqlQuery q(db);
                    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                    return q.lastError();
                }).ok);
    EXPECT_EQ(tries, 1);
    ASSERT_TRUE(Exec(db, QStringLiteral("ROLLBACK")).ok);
}

TEST_F(BusyBudgetTest, AWriteTransactionOnAHeldFileFailsAndChangesNothing)
{
    SetBusyBudgetMs(200);
    const QSqlDatabase held = Open(holder);
    const QSqlDatabase db = Open(waiter);
    ASSERT_TRUE(Exec(held, QStringLiteral("BEGIN IMMEDIATE")).ok);
    {
        WriteTransaction tx(db);
        EXPECT_FALSE(tx.Started());
        EXPECT_FALSE(tx.Error().isEmpty());
        EXPECT_FALSE(tx.Commit().ok);
    }
    ASSERT_TRUE(Exec(held, QStringLiteral("ROLLBACK")).ok);
    WriteTransaction tx(db);
    EXPECT_TRUE(tx.Started()) << tx.Error().toStdString();
    EXPECT_TRUE(Exec(db, QStringLiteral("DELETE FROM 予定表")).ok);
    EXPECT_TRUE(tx.Commit().ok);
}

// The open reads the schema; a file another program holds exclusively is
// waited for like a write, then refused as busy, not as a bad file.
TEST_F(BusyBudgetTest, OpeningAFileHeldByAWriterWaitsThenSaysBusy)
{
    SetBusyBudgetMs(200);
    const QSqlDatabase held = Open(holder);
    ASSERT_TRUE(Exec(held, QStringLiteral("BEGIN EXCLUSIVE")).ok);
    const DbResult refused = OpenWorkplaceFile(w.path(), waiter);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(StorageCauseIn(refused.error), StorageCause::Busy) << refused.error.toStdString();
    EXPECT_FALSE(QSqlDatabase::contains(waiter));
    ASSERT_TRUE(Exec(held, QStringLiteral("ROLLBACK")).ok);
    EXPECT_TRUE(OpenWorkplaceFile(w.path(), waiter).ok);
}

// A read that meets a writer's lock waits within the budget and then reads
// (a long import's commit no longer refuses the other programs' reads).
TEST_F(BusyBudgetTest, AReadWaitsForAWriterWithinTheBudget)
{
    SetBusyBudgetMs(20000);
    const QSqlDatabase db = Open(waiter);
    const QString path = w.path();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    QSqlQuery q(db);
    const bool read = q.exec(QStringLiteral("SELECT count(*) FROM 従業員情報")) && q.next();
    release.join();
    sqlite3_close(other);
    EXPECT_TRUE(read) << q.lastError().text().toStdString();
}

}  // namespace
}  // namespace divez
