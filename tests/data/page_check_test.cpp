// The check of every page of a workplace file.
#include "data/database.h"
#include "support/fixture.h"

#include <QSqlDatabase>
#include <QUuid>

#include <gtest/gtest.h>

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

TEST(PageCheckClosedTest, AClosedConnectionIsAFailureNotASoundFile)
{
    EXPECT_FALSE(CheckPages(QSqlDatabase()).ok);
}

}  // namespace
}  // namespace divez
