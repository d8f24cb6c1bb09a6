// The check of every page of a workplace file.
#include "data/database.h"
#include "data/storage_failure.h"
#include "support/fixture.h"

#include <QSqlDatabase>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>

namespace divez {
namespace {

struct PageCase {
    const char* label;
    const char* damagedTable;  // empty: the file stays sound
    bool damaged;
};

const PageCase kPages[] = {
    {"sound_sample", "", false},
    {"damaged_pay_history", "給料明細履歴", true},
    {"damaged_shifts", "シフト表", true},
    {"damaged_reservations", "予約表", true},
};

class PageCheckTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageCheckTest, FindsDamagedPagesOnly)
{
    test::FileWorkplace w(true);
    const QString table = QString::fromUtf8(GetParam().damagedTable);
    if (!table.isEmpty()) {
        ASSERT_GT(test::DamageTablePage(w.path(), table), 1);
    }
    const QString name = QUuid::createUuid().toString();
    ASSERT_TRUE(OpenWorkplaceFile(w.path(), name, true).ok);
    const auto checked = CheckPages(QSqlDatabase::database(name, false));
    CloseWorkplaceFile(name);
    ASSERT_TRUE(checked.ok) << checked.error.toStdString();
    EXPECT_EQ(!checked->isEmpty(), GetParam().damaged) << checked->join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, PageCheckTest, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.label); });

// The same check beside the screen: the same verdict, and until it has been
// taken in, a change saved on the screen's connection is let through on a
// sound file and turned back on a damaged one (the file keeps every byte).
class BackgroundPageCheckTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(BackgroundPageCheckTest, GivesTheVerdictAndHoldsChangesToIt)
{
    test::FileWorkplace w(true);
    const QString table = QString::fromUtf8(GetParam().damagedTable);
    if (!table.isEmpty()) {
        ASSERT_GT(test::DamageTablePage(w.path(), table), 1);
    }
    const QByteArray before = test::FileDigest(w.path());
    const QString name = QUuid::createUuid().toString();
    ASSERT_TRUE(OpenWorkplaceFile(w.path(), name, false).ok);
    std::atomic<int> told{0};
    DbResult written;
    {
        BackgroundPageCheck check(QSqlDatabase::database(name, false), [&told] { ++told; });
        // Saved while the check reads, or just after: it waits for the verdict.
        written = Exec(QSqlDatabase::database(name, false),
                       QStringLiteral("INSERT INTO 担当 (担当ID, 担当) VALUES (?, ?)"), {97, QStringLiteral("夜間")});
        const auto verdict = check.Wait();
        EXPECT_TRUE(check.Finished());
        ASSERT_TRUE(verdict.ok) << verdict.error.toStdString();
        EXPECT_EQ(!verdict->isEmpty(), GetParam().damaged) << verdict->join(u'|').toStdString();
    }
    EXPECT_EQ(told.load(), 1);
    if (GetParam().damaged) {
        EXPECT_EQ(test::FileDigest(w.path()), before);
        EXPECT_FALSE(written.ok);
        EXPECT_EQ(StorageCauseIn(written.error), StorageCause::Damaged) << written.error.toStdString();
    } else {
        EXPECT_TRUE(written.ok) << written.error.toStdString();
    }
    // Once the check is gone, the connection writes as any other.
    const DbResult after = Exec(QSqlDatabase::database(name, false),
                                QStringLiteral("UPDATE 担当 SET 担当 = 担当 WHERE 担当ID = 1"));
    CloseWorkplaceFile(name);
    if (!GetParam().damaged) {
        EXPECT_TRUE(after.ok) << after.error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BackgroundPageCheckTest, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PageCheckClosedTest, AClosedConnectionIsAFailureNotASoundFile)
{
    EXPECT_FALSE(CheckPages(QSqlDatabase()).ok);
}

}  // namespace
}  // namespace divez
