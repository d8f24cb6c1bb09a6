// A connection's content mark stays put while nothing is written and moves
// with a write on the connection itself or a commit by another one.
#include "data/content_mark.h"
#include "data/database.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

struct MarkCase {
    const char* name;
    std::function<void(const test::TempWorkplace&)> between;
    bool moves;
};

class ContentMarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ContentMarkTest, MovesOnlyWithWrites)
{
    test::TempWorkplace wp;
    const std::optional<ContentMark> before = ReadContentMark(wp.db());
    ASSERT_TRUE(before.has_value());
    GetParam().between(wp);
    const std::optional<ContentMark> after = ReadContentMark(wp.db());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*before != *after, GetParam().moves);
}

void OnOtherConnection(const test::TempWorkplace& wp, const QString& sql)
{
    const QString other = u"mark-other"_s;
    ASSERT_TRUE(OpenWorkplaceFile(wp.path(), other).ok);
    EXPECT_TRUE(ExecScript(QSqlDatabase::database(other, false), sql).ok);
    CloseWorkplaceFile(other);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentMarkTest,
    ::testing::Values(
        MarkCase{"Reads", [](const test::TempWorkplace& wp) { wp.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s); }, false},
        MarkCase{"OtherConnectionReads",
                 [](const test::TempWorkplace& wp) { OnOtherConnection(wp, u"SELECT COUNT(*) FROM 従業員情報"_s); },
                 false},
        MarkCase{"OwnWrite",
                 [](const test::TempWorkplace& wp) {
                     wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名) VALUES (1, '山田')"_s);
                 },
                 true},
        MarkCase{"OtherConnectionCommits",
                 [](const test::TempWorkplace& wp) {
                     OnOtherConnection(wp, u"INSERT INTO 従業員情報 (氏名ID, 氏名) VALUES (1, '山田')"_s);
                 },
                 true}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST(ContentMarkClosed, NothingWithoutAnOpenFile)
{
    EXPECT_FALSE(ReadContentMark(QSqlDatabase()).has_value());
}

}  // namespace
}  // namespace divez
