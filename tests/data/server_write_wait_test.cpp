// Before a write goes out on a server connection of the window's thread, the
// program's wait for the server (the main window's look beside it) is asked
// unless that connection answered a moment ago: a write it refuses fails with
// its cause and sends nothing. And a connection a look found unanswered is
// cut, so what the same action sends next fails at once as silence, and the
// next action connects anew.
#include "data/database.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

const QString kWriteWaitRefusal = u"テスト：サーバーが応答しません"_s;

class ServerWriteWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DIVEZ_REQUIRE_SERVER();
        wp_ = std::make_unique<test::TempWorkplace>(true, QString(), test::WorkplaceKind::Server);
        SetServerWriteWait([this](const QSqlDatabase&) {
            ++asked_;
            return refuse_ ? kWriteWaitRefusal : QString();
        });
    }
    void TearDown() override
    {
        SetServerWriteWait({});
        wp_.reset();
    }
    QSqlDatabase db() const { return wp_->db(); }
    // The connection's last answer is a while ago.
    void LetTheAnswerAge() const { QTest::qWait(2 * kFreshBeforeWriteMs); }
    QString Name() const { return wp_->Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(); }

    std::unique_ptr<test::TempWorkplace> wp_;
    int asked_ = 0;
    bool refuse_ = false;
};

struct WriteWaitCase {
    const char* name;
    std::function<DbResult(const QSqlDatabase&)> write;
};

DbResult RenameInTransaction(const QSqlDatabase& db)
{
    WriteTransaction tx(db);
    if (!tx.Started())
        return DbResult::Fail(tx.Error());
    if (const DbResult w = Exec(db, u"UPDATE 従業員情報 SET 氏名 = 'x' WHERE 氏名ID = 1"_s); !w)
        return w;
    return tx.Commit();
}

const WriteWaitCase kWriteWaitCases[] = {
    {"Exec", [](const QSqlDatabase& db) { return Exec(db, u"UPDATE 従業員情報 SET 氏名 = ? WHERE 氏名ID = 1"_s, {u"x"_s}); }},
    {"ExecWithoutValues", [](const QSqlDatabase& db) { return Exec(db, u"UPDATE 従業員情報 SET 氏名 = 'x' WHERE 氏名ID = 1"_s); }},
    {"ExecScript", [](const QSqlDatabase& db) { return ExecScript(db, u"UPDATE 従業員情報 SET 氏名 = 'x' WHERE 氏名ID = 1;"_s); }},
    {"WriteTransaction", &RenameInTransaction},
};

class ServerWriteWaitCaseTest : public ServerWriteWaitTest, public ::testing::WithParamInterface<WriteWaitCase> {};

TEST_P(ServerWriteWaitCaseTest, ARefusedWaitSendsNothingAndTellsItsCause)
{
    const QString before = Name();
    ASSERT_NE(before, u"x"_s);
    refuse_ = true;
    LetTheAnswerAge();
    const DbResult written = GetParam().write(db());
    EXPECT_EQ(asked_, 1);
    ASSERT_FALSE(written.ok);
    EXPECT_EQ(written.error, kWriteWaitRefusal);
    EXPECT_FALSE(InTransaction(db()));
    EXPECT_EQ(Name(), before);

    // Let through, the same write goes out, asked once more (once for a
    // whole transaction).
    refuse_ = false;
    LetTheAnswerAge();
    const DbResult again = GetParam().write(db());
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(asked_, 2);
    EXPECT_EQ(Name(), u"x"_s);
}

INSTANTIATE_TEST_SUITE_P(Writes, ServerWriteWaitCaseTest, ::testing::ValuesIn(kWriteWaitCases),
                         [](const ::testing::TestParamInfo<WriteWaitCase>& info) { return std::string(info.param.name); });

TEST_F(ServerWriteWaitTest, AReadAndAWriteRightAfterAnAnswerAreNotHeldUp)
{
    refuse_ = true;
    LetTheAnswerAge();
    EXPECT_TRUE(Exec(db(), u"SELECT 1"_s).ok);
    EXPECT_EQ(asked_, 0);
    // The read has just been answered: the write of the same moment goes out.
    const DbResult written = Exec(db(), u"UPDATE 従業員情報 SET 氏名 = 'x' WHERE 氏名ID = 1"_s);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_EQ(asked_, 0);
    EXPECT_EQ(Name(), u"x"_s);
}

TEST_F(ServerWriteWaitTest, AConnectionCutAfterAnUnansweredLookFailsAtOnceAsSilenceAndIsRenewedAfter)
{
    LetTheAnswerAge();
    CutUnansweredServerConnection(db(), 3000);
    // A write is asked about as any (the wait renews the connection once
    // the server answers): refused, it sends nothing.
    refuse_ = true;
    EXPECT_FALSE(Exec(db(), u"UPDATE 従業員情報 SET 氏名 = 'x' WHERE 氏名ID = 1"_s).ok);
    EXPECT_EQ(asked_, 1);
    QElapsedTimer took;
    took.start();
    QSqlQuery q(db());
    EXPECT_FALSE(q.exec(u"SELECT count(*) FROM 従業員情報"_s));
    EXPECT_LT(took.elapsed(), 1000);
    const QString told = StorageFailureText(q);
    EXPECT_EQ(StorageCauseIn(told), StorageCause::ServerSilent) << told.toStdString();
    EXPECT_TRUE(told.contains(test::ServerSocketFolder())) << told.toStdString();
    // Told as long as the look waited, not as the whole answer limit.
    EXPECT_TRUE(told.contains(u"3 秒待っても"_s)) << told.toStdString();

    // The user's next action connects anew.
    RenewLostServerConnections();
    QSqlQuery again(db());
    ASSERT_TRUE(again.exec(u"SELECT count(*) FROM 従業員情報"_s)) << again.lastError().text().toStdString();
    EXPECT_TRUE(again.next());
    EXPECT_NE(Name(), u"x"_s);
}

}  // namespace
}  // namespace divez
