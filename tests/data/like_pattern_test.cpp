/*
 * Checks that text typed into a search is found as it stands, even when it holds characters that
 * LIKE treats as wildcards. LikeContaining escapes the text and puts % around it, and
 * LikeEscapeClause names the escape character to the query; the two only work together.
 */
#include "data/like_pattern.h"

#include "support/fixture.h"

#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

struct LikeCase {
    const char* name;
    QString typed;
    QStringList found;  // names in 氏名ID order
};

void PrintTo(const LikeCase& c, std::ostream* os) { *os << c.name; }

class LikeContainingTest : public ::testing::TestWithParam<LikeCase> {};

// The helper's pattern, bound and escaped as the stores write it, finds
// exactly the names that hold the typed text.
TEST_P(LikeContainingTest, FindsTheTypedTextItself)
{
    test::TempWorkplace w;
    // The table is emptied first, so the names found depend on these six rows alone. AxB is there
    // to be matched wrongly if the underscore of A_B is left as a wildcard.
    w.Run(u"DELETE FROM 従業員情報;"
          u"INSERT INTO 従業員情報 (氏名ID, 氏名) VALUES (1, '山田 太郎'), (2, '100%の人'), (3, 'A_B'),"
          u" (4, 'AxB'), (5, 'C\\D'), (6, '田中');"_s);
    QSqlQuery q(w.db());
    ASSERT_TRUE(q.prepare(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名 LIKE ?"_s + LikeEscapeClause()
                          + u" ORDER BY 氏名ID"_s));
    q.addBindValue(LikeContaining(GetParam().typed));
    ASSERT_TRUE(q.exec());
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    EXPECT_EQ(names, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LikeContainingTest,
    ::testing::Values(LikeCase{"Percent", u"%"_s, {u"100%の人"_s}},
                      LikeCase{"Underscore", u"_"_s, {u"A_B"_s}},
                      LikeCase{"UnderscoreBetween", u"A_B"_s, {u"A_B"_s}},
                      LikeCase{"Backslash", u"\\"_s, {u"C\\D"_s}},
                      LikeCase{"Plain", u"田"_s, {u"山田 太郎"_s, u"田中"_s}},
                      LikeCase{"EmptyFindsEveryone", QString(),
                               {u"山田 太郎"_s, u"100%の人"_s, u"A_B"_s, u"AxB"_s, u"C\\D"_s, u"田中"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LikeLiteral, EscapesOnlyTheWildcardsAndTheEscape)
{
    // The backslash has to be doubled without touching those just added before % and _. The quote
    // stays single because the text is bound, not pasted into the SQL.
    EXPECT_EQ(EscapeLikeWildcards(u"a%b_c\\d'e"_s), u"a\\%b\\_c\\\\d'e"_s);
    EXPECT_EQ(LikeContaining(u"x"_s), u"%x%"_s);
}

}  // namespace
}  // namespace divez
