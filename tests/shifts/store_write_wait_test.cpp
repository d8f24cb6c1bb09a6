// The stores that send a single statement of their own (no transaction, not
// through Exec) ask the program's wait for the server first, as the data
// layer's writes do: a server that has fallen silent holds no window up, and a
// refused wait sends nothing.
#include "core/attendance/attendance_store.h"
#include "data/database.h"
#include "shifts/day_shift_store.h"
#include "shifts/shift_rows_store.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// A text of the test's own, so finding it in the result proves that the error came from the wait
// and not from the database.
const QString kStoreWaitRefusal = u"テスト：サーバーが応答しません（店の書き込み）"_s;

struct StoreWriteCase {
    const char* name;
    std::function<DbResult(const QSqlDatabase&)> write;
    const char* look;  // what the write changes, read back
};

// Each write must change what its query reads, or the final check could not tell a sent statement
// from one held back. The duty goes from 1 to 2, the row count falls, and the attendance date
// moves from the 10th to the 11th.
const StoreWriteCase kStoreWriteCases[] = {
    {"ShiftDuty", [](const QSqlDatabase& db) { return SetShiftRowDuty(db, 9001, 2); },
     "SELECT 担当ID FROM シフト表 WHERE ID = 9001"},
    {"ShiftRowsDeleted", [](const QSqlDatabase& db) { return DeleteShiftRows(db, {QDate(2001, 5, 10), std::nullopt}); },
     "SELECT COUNT(*) FROM シフト表"},
    {"AttendanceDate", [](const QSqlDatabase& db) { return AttendanceStore(db).SetDate(9001, QDate(2001, 5, 11)); },
     "SELECT 日付 FROM 出勤簿 WHERE ID = 9001"},
};

void PrintTo(const StoreWriteCase& c, std::ostream* os) { *os << c.name; }

class StoreWriteWaitTest : public ::testing::TestWithParam<StoreWriteCase> {
protected:
    void SetUp() override
    {
        DIVEZ_REQUIRE_SERVER();
        wp_ = std::make_unique<test::TempWorkplace>(true, QString(), test::WorkplaceKind::Server);
        wp_->Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 出勤時刻, 退勤時刻) "
                 "VALUES (9001, '2001-05-10', 1, 0, '09:00', '17:00');"
                 "INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 出勤時刻, 退勤時刻) "
                 "VALUES (9001, '2001-05-10', 0, '09:00', '17:00');"_s);
        // Installed after the seeding, so that asked_ counts only the writes under test. An empty
        // string lets the write go; any other text refuses it and becomes its error.
        SetServerWriteWait([this](const QSqlDatabase&) {
            ++asked_;
            return refuse_ ? kStoreWaitRefusal : QString();
        });
    }
    void TearDown() override
    {
        // The handler is shared by the whole program and holds this fixture's pointer, so it must
        // be gone before the fixture is. Removing it first also keeps it out of the workplace's
        // own teardown.
        SetServerWriteWait({});
        wp_.reset();
    }
    QString Look() const { return wp_->Scalar(QString::fromUtf8(GetParam().look)).toString(); }
    // The wait is asked only when the server's last answer is no longer fresh. Without this pause
    // a write right after Look could go out unasked, and asked_ would fall short.
    static void LetTheAnswerAge() { QTest::qWait(2 * kFreshBeforeWriteMs); }

    std::unique_ptr<test::TempWorkplace> wp_;
    int asked_ = 0;
    bool refuse_ = false;
};

TEST_P(StoreWriteWaitTest, ARefusedWaitSendsNothingAndTheWriteGoesOutOnceLetThrough)
{
    const QString before = Look();
    refuse_ = true;
    LetTheAnswerAge();
    const DbResult refused = GetParam().write(wp_->db());
    EXPECT_EQ(asked_, 1);
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, kStoreWaitRefusal);
    EXPECT_EQ(Look(), before);

    refuse_ = false;
    LetTheAnswerAge();
    const DbResult written = GetParam().write(wp_->db());
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    // One question for each write: the reads through Look add none, and the refused write was not
    // tried again.
    EXPECT_EQ(asked_, 2);
    EXPECT_NE(Look(), before);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreWriteWaitTest, ::testing::ValuesIn(kStoreWriteCases),
                         [](const ::testing::TestParamInfo<StoreWriteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
