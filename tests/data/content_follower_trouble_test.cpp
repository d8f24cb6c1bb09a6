// The follower of a workplace whose looks cannot reach it for a while (a
// file another program holds): the trouble is told, nothing is taken for a
// change meanwhile, and the first look that reaches the file again has the
// viewer read anew although nobody wrote.
#include "data/content_mark.h"
#include "data/database.h"
#include "data/storage_failure.h"
#include "support/fixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(ContentFollowerTroubleTest, LooksThatCannotReachTheFileAreToldAndTheFirstThatDoesReadsAgain)
{
    test::FileWorkplace wp(false, u"follow-trouble"_s);
    int changed = 0;
    QStringList causes;
    ContentFollower follower(nullptr, [&wp] { return wp.db(); }, [&changed] { ++changed; }, 50);
    follower.SetTroubleAfterMs(300);
    follower.SetLookTrouble([&causes](const QString& cause) { causes << cause; });
    follower.Rebase();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(wp.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; SELECT 1;", nullptr, nullptr, nullptr), SQLITE_OK);
    // The window's loop goes on: a look never waits for the lock.
    int beats = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&beats] { ++beats; });
    beat.start(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !causes.isEmpty(); }, 3000));
    beat.stop();
    EXPECT_GE(beats, 10);
    ASSERT_FALSE(causes.isEmpty());
    EXPECT_EQ(StorageCauseIn(causes.first()), StorageCause::Busy) << causes.first().toStdString();
    EXPECT_EQ(changed, 0);

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Nobody wrote, yet what was kept up is read anew, once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed > 0; }, 3000));
    const qsizetype told = causes.size();
    QTest::qWait(300);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(causes.size(), told);
}

}  // namespace
}  // namespace divez
