/*
 * Seeds one employee table and checks that the list read and the count apply the same filter to
 * it. Every case starts from the five rows of SetUp; the last drops the table, so a failed query
 * must show in ok instead of passing for an empty list.
 */
#include "data/active_employees.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// One rule for every screen: retired is -1 only; NULL and 0 are active; the
// undecided key 0 never counts.
class ActiveEmployeesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wp.Run(u"DELETE FROM 従業員情報;"
               u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (0, '未定', 0);"
               u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '青木', 0);"
               u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (2, '井上', NULL);"
               u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (3, '上田', -1);"
               u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (4, '江_藤', 0);"_s);
    }
    test::TempWorkplace wp;
};

TEST_F(ActiveEmployeesTest, NullRetirementCountsAsActive)
{
    const auto read = ReadActiveEmployees(wp.db());
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    QList<int> ids;
    for (const ActiveEmployee& e : *read)
        ids << e.id;
    // List equality compares order too, so the ids must come back as 1, 2, 4.
    EXPECT_EQ(ids, (QList<int>{1, 2, 4}));
    EXPECT_EQ(CountActiveEmployees(wp.db()).value, 3);
}

TEST_F(ActiveEmployeesTest, NameFilterTakesWildcardsLiterally)
{
    // As an SQL wildcard, _ would match every non-empty name and return three rows; taken
    // literally it leaves only 江_藤.
    const auto underscore = ReadActiveEmployees(wp.db(), u"_"_s);
    ASSERT_TRUE(underscore.ok);
    ASSERT_EQ(underscore->size(), 1);
    EXPECT_EQ(underscore->first().id, 4);
    // No seeded name holds a percent sign, so a literal match finds nothing.
    const auto percent = ReadActiveEmployees(wp.db(), u"%"_s);
    ASSERT_TRUE(percent.ok);
    EXPECT_TRUE(percent->isEmpty());
}

TEST_F(ActiveEmployeesTest, MissingTableIsAFailure)
{
    wp.Run(u"DROP TABLE 従業員情報;"_s);
    EXPECT_FALSE(ReadActiveEmployees(wp.db()).ok);
    EXPECT_FALSE(CountActiveEmployees(wp.db()).ok);
}

}  // namespace
}  // namespace divez
