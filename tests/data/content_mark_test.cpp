// A connection's content mark stays put while nothing is written and moves
// with a write on the connection itself or a commit by another one.
#include "data/content_mark.h"
#include "data/database.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QSqlQuery>
#include <QTest>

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

// On a file, the mark taken after a read without a look of its own is the
// one a look would have given then, and moves as that one does.
TEST_P(ContentMarkTest, MarkOfTheLastReadMovesOnlyWithWrites)
{
    test::TempWorkplace wp;
    if (wp.onServer()) {
        EXPECT_FALSE(ContentMarkOfLastRead(wp.db()).has_value());
        return;
    }
    wp.Scalar(u"SELECT COUNT(*) FROM シフト表"_s);
    const std::optional<ContentMark> before = ContentMarkOfLastRead(wp.db());
    ASSERT_TRUE(before.has_value());
    EXPECT_TRUE(ReadContentMark(wp.db()) == before);
    GetParam().between(wp);
    const std::optional<ContentMark> after = ReadContentMark(wp.db());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*before != *after, GetParam().moves);
}

// Another program's commit after the read is not in the read's mark: the
// next look tells it, though nothing was read in between.
TEST(ContentMarkOfLastRead, ACommitAfterTheReadIsNotInIt)
{
    test::FileWorkplace wp;
    wp.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s);
    OnOtherConnection(wp, u"INSERT INTO 従業員情報 (氏名ID, 氏名) VALUES (1, '山田')"_s);
    const std::optional<ContentMark> read = ContentMarkOfLastRead(wp.db());
    ASSERT_TRUE(read.has_value());
    const std::optional<ContentMark> now = ReadContentMark(wp.db());
    ASSERT_TRUE(now.has_value());
    EXPECT_NE(*read, *now);
    EXPECT_TRUE(ContentMarkOfLastRead(wp.db()) == now);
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

// A viewer takes the mark and reads while another program's write is still
// open; once that write commits, the viewer must be told, or it keeps
// showing the day without it until someone writes again.
struct FollowCase {
    const char* name;
    test::WorkplaceKind kind;
};

class ContentFollowerTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(ContentFollowerTest, AWriteOpenWhileTheViewerReadIsSeenOnceCommitted)
{
    if (GetParam().kind == test::WorkplaceKind::Server)
        DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(false, {}, GetParam().kind);
    const QString writer = u"follow-writer"_s;
    ASSERT_TRUE(OpenWorkplaceFile(wp.path(), writer).ok);
    int told = 0;
    {
        ContentFollower follower(nullptr, [&wp] { return wp.db(); }, [&told] { ++told; }, 20);
        {
            WriteTransaction write(QSqlDatabase::database(writer, false));
            ASSERT_TRUE(write.Started()) << write.Error().toStdString();
            QSqlQuery insert(QSqlDatabase::database(writer, false));
            ASSERT_TRUE(insert.exec(u"INSERT INTO 従業員情報 (氏名ID, 氏名) VALUES (1, '山田')"_s));
            insert = QSqlQuery();
            // The viewer reads now: the row is not committed, so not in what it shows.
            follower.Rebase();
            EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s).toInt(), 0);
            ASSERT_TRUE(write.Commit().ok);
        }
        EXPECT_TRUE(QTest::qWaitFor([&told] { return told > 0; }, 5000));
    }
    CloseWorkplaceFile(writer);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ContentFollowerTest,
                         ::testing::Values(FollowCase{"File", test::WorkplaceKind::File},
                                           FollowCase{"Server", test::WorkplaceKind::Server}),
                         [](const ::testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

TEST(ContentMarkClosed, NothingWithoutAnOpenFile)
{
    EXPECT_FALSE(ReadContentMark(QSqlDatabase()).has_value());
    EXPECT_FALSE(ContentMarkOfLastRead(QSqlDatabase()).has_value());
}

}  // namespace
}  // namespace divez
