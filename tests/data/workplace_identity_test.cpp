// Every connection a program makes to a workplace reaches the one it
// opened: another file put at the path since (a copy tool's or a restore's
// rename over it), or another database under the server's name, is never
// written. A connection made from the opened one is refused with the
// replaced-file text, the connections already made go on with the file they
// hold (whose writes SQLite refuses the same way), and nothing lands in the
// file at the path.
#include "data/content_mark.h"
#include "data/database.h"
#include "data/server_address.h"
#include "data/server_work_beside.h"
#include "data/storage_failure.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

const QString kReplaced = u"開いていたファイルが、別のファイルに置き換えられています（置き換えたファイルには書き込んでいません）。"_s;

// A workplace file opened as the programs open theirs, and another shop's
// workplace that a test renames over it; the opened file stays reachable
// by a second name (as a move keeps it) to read what it holds.
class ReplacedWorkplaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        opened.Run(u"DELETE FROM 出勤簿; DELETE FROM 従業員情報; "
                   "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (2, '山田太郎', 0);"_s);
        other.Run(u"DELETE FROM 出勤簿; DELETE FROM 従業員情報; "
                  "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (2, '他社社員', 0);"_s);
        path = opened.path();
        kept = path + u".kept"_s;
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()), 0);
        ASSERT_TRUE(OpenWorkplaceFile(path, connection));
        ASSERT_FALSE(OpenedWorkplaceIdentity(connection).isEmpty());
    }
    void TearDown() override
    {
        CloseWorkplaceFile(connection);
        QFile::remove(kept);
    }
    // Another program renames the other workplace over the opened one.
    void Replace()
    {
        otherDigest = test::FileDigest(other.path());
        ASSERT_EQ(::rename(QFile::encodeName(other.path()).constData(), QFile::encodeName(path).constData()), 0);
    }
    QSqlDatabase Window() const { return QSqlDatabase::database(connection, false); }
    static int Rows(const QString& file)
    {
        return test::ScalarOfFile(file, u"SELECT COUNT(*) FROM 出勤簿"_s).toInt();
    }

    test::FileWorkplace opened;
    test::FileWorkplace other;
    QString path;
    QString kept;
    QByteArray otherDigest;
    const QString connection = u"identity-window"_s;
};

const QString kClockIn = u"INSERT INTO 出勤簿 (日付, 氏名ID, 出勤時刻) VALUES ('2026-12-26', 2, '09:00')"_s;

TEST_F(ReplacedWorkplaceTest, AConnectionMadeFromTheOpenedOneIsRefusedAndNothingIsWritten)
{
    Replace();
    const DbResult made = OpenConnectionLike(connection, u"identity-beside"_s);
    ASSERT_FALSE(made);
    EXPECT_TRUE(made.error.startsWith(kReplaced)) << made.error.toStdString();
    EXPECT_EQ(StorageCauseIn(made.error), StorageCause::Moved);
    EXPECT_FALSE(QSqlDatabase::contains(u"identity-beside"_s));
    // Opened on purpose with the identity taken before: the same refusal.
    const DbResult again = OpenWorkplaceFile(path, u"identity-again"_s, true, OpenedWorkplaceIdentity(connection));
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error.startsWith(kReplaced)) << again.error.toStdString();
    EXPECT_EQ(test::FileDigest(path), otherDigest);
}

TEST_F(ReplacedWorkplaceTest, AFileGoneFromThePathIsNeitherReachedNorMadeAnew)
{
    ASSERT_TRUE(QFile::remove(path));
    const DbResult made = OpenConnectionLike(connection, u"identity-beside"_s);
    ASSERT_FALSE(made);
    EXPECT_TRUE(made.error.startsWith(u"ファイルが見つかりません（移動または削除された可能性があります）。"_s))
        << made.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The work beside a window (the time card's stamps, the viewers' reads, the
// main program's today panel), whether its connection was made before the
// file was replaced or must be made after.
struct BesideCase {
    const char* name;
    bool connectedBefore;
};

class ReplacedBesideTest : public ReplacedWorkplaceTest, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(ReplacedBesideTest, TheWorkBesideReadsTheOpenedFileAndItsWriteIsRefused)
{
    ServerWorkBeside beside(true);
    if (GetParam().connectedBefore)
        beside.Run(Window(), [](const QSqlDatabase& db) { ASSERT_TRUE(Exec(db, u"SELECT 1"_s)); });
    Replace();
    QString name;
    DbResult written;
    beside.Run(Window(), [&](const QSqlDatabase& db) {
        QSqlQuery q(db);
        if (q.exec(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 2"_s) && q.next())
            name = q.value(0).toString();
        written = Exec(db, kClockIn);
    });
    EXPECT_EQ(name, u"山田太郎"_s);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error.startsWith(kReplaced)) << written.error.toStdString();
    EXPECT_EQ(test::FileDigest(path), otherDigest);
    EXPECT_EQ(Rows(kept), 0);
    // Moved back, the file opened takes the write again.
    ASSERT_EQ(::rename(QFile::encodeName(kept).constData(), QFile::encodeName(path).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()), 0);
    beside.Run(Window(), [&](const QSqlDatabase& db) { written = Exec(db, kClockIn); });
    EXPECT_TRUE(written) << written.error.toStdString();
    EXPECT_EQ(Rows(kept), 1);
}

INSTANTIATE_TEST_SUITE_P(Connections, ReplacedBesideTest,
                         ::testing::Values(BesideCase{"MadeBefore", true}, BesideCase{"MadeAfter", false}),
                         [](const ::testing::TestParamInfo<BesideCase>& info) { return std::string(info.param.name); });

TEST_F(ReplacedWorkplaceTest, ThePageCheckBesideReadsNoOtherFile)
{
    Replace();
    BackgroundPageCheck check(Window());
    const Result<QStringList> verdict = check.Wait();
    ASSERT_FALSE(verdict);
    EXPECT_TRUE(verdict.error.startsWith(kReplaced)) << verdict.error.toStdString();
}

// The open functions of the data layer are the only places that make a
// connection to a workplace: each takes its identity or checks it. A new
// QSqlDatabase made elsewhere would skip that check.
TEST(WorkplaceConnectionsTest, OnlyTheDataLayersOpenFunctionsMakeConnections)
{
    const QString sources = QStringLiteral(DIVEZ_SOURCE_DIR);
    // Besides the data layer's opens: a screen's private scratch file (no
    // workplace), the read-only look at a file that failed to open, and the
    // whole-file commands' own work files.
    const QHash<QString, QStringList> allowed{
        {u"addDatabase"_s, {u"data/database.cpp"_s, u"shifts/pair_scratch_db.cpp"_s}},
        {u"cloneDatabase"_s, {u"data/database.cpp"_s}},
        {u"sqlite3_open"_s, {u"data/database.cpp"_s, u"workplace/file_trouble.cpp"_s, u"workplace/workplace_file.cpp"_s}},
    };
    QStringList found;
    for (QDirIterator it(sources, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString relative = QDir(sources).relativeFilePath(file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto rule = allowed.cbegin(); rule != allowed.cend(); ++rule) {
            if (text.contains(rule.key() + u'(') || text.contains(rule.key() + u"_v2("_s)) {
                if (!rule.value().contains(relative))
                    found << relative + u": "_s + rule.key();
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u"\n"_s).toStdString();
}

// On a server: a database put under the workplace's name while its
// connections were away (a restore into a new database, renamed into
// place), and put back after the case.
class ReplacedServerWorkplaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::ServerAvailable())
            GTEST_SKIP() << "PostgreSQL is not installed: server tests not run";
        wp = std::make_unique<test::TempWorkplace>(false, QString(), test::WorkplaceKind::Server);
        other = std::make_unique<test::TempWorkplace>(false, QString(), test::WorkplaceKind::Server);
        wp->Run(u"DELETE FROM 出勤簿"_s);
        other->Run(u"DELETE FROM 出勤簿"_s);
        name = ParseServerAddress(wp->path())->database;
        otherName = ParseServerAddress(other->path())->database;
        ASSERT_TRUE(OpenWorkplaceFile(wp->path(), connection));
    }
    void TearDown() override
    {
        if (!wp)
            return;
        CloseWorkplaceFile(connection);
        if (swapped)
            Swap(false);
    }
    // Every connection to the two is ended first, as a restore's
    // administrator does; then the other one takes the workplace's name.
    void Swap(bool away)
    {
        QString error;
        const QString end = u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname IN ('%1', '%2', "
                            "'%1_away') AND pid <> pg_backend_pid()"_s.arg(name, otherName);
        ASSERT_TRUE(test::ServerAdminExec(end, u"postgres"_s, &error)) << error.toStdString();
        const QStringList steps = away ? QStringList{u"%1 RENAME TO %1_away"_s, u"%2 RENAME TO %1"_s}
                                       : QStringList{u"%1 RENAME TO %2"_s, u"%1_away RENAME TO %1"_s};
        for (const QString& step : steps)
            ASSERT_TRUE(test::ServerAdminExec(u"ALTER DATABASE "_s + step.arg(name, otherName), u"postgres"_s, &error))
                << error.toStdString();
        swapped = away;
    }
    int ClockIns(const QString& uri)
    {
        const QString own = u"identity-server-count"_s;
        int n = -1;
        if (OpenWorkplaceFile(uri, own)) {
            QSqlQuery q(QSqlDatabase::database(own, false));
            if (q.exec(u"SELECT COUNT(*) FROM 出勤簿"_s) && q.next())
                n = q.value(0).toInt();
        }
        CloseWorkplaceFile(own);
        return n;
    }

    std::unique_ptr<test::TempWorkplace> wp;
    std::unique_ptr<test::TempWorkplace> other;
    QString name;
    QString otherName;
    bool swapped = false;
    const QString connection = u"identity-server"_s;
};

TEST_F(ReplacedServerWorkplaceTest, ARenewedConnectionReachingAnotherDatabaseIsRefused)
{
    {
        const QSqlDatabase db = QSqlDatabase::database(connection, false);
        ASSERT_TRUE(Exec(db, kClockIn));
        ASSERT_NO_FATAL_FAILURE(Swap(true));
        const DbResult written = Exec(db, kClockIn);
        ASSERT_FALSE(written);
        EXPECT_EQ(StorageCauseIn(written.error), StorageCause::Moved) << written.error.toStdString();
        EXPECT_TRUE(written.error.contains(name)) << written.error.toStdString();
    }
    CloseWorkplaceFile(connection);
    ASSERT_NO_FATAL_FAILURE(Swap(false));
    EXPECT_EQ(ClockIns(other->path()), 0);
    EXPECT_EQ(ClockIns(wp->path()), 1);
}

// A viewer's looks beside the window: the renewed look reaches another
// database and is refused, told as the viewer's trouble, never taken for a
// change of the workplace shown.
TEST_F(ReplacedServerWorkplaceTest, AViewersLookIsRefusedAndToldAsItsTrouble)
{
    int changed = 0;
    QStringList causes;
    ContentFollower follower(
        nullptr, [this] { return QSqlDatabase::database(connection, false); }, [&changed] { ++changed; }, 50);
    follower.SetTroubleAfterMs(200);
    follower.SetLookTrouble([&causes](const QString& cause) { causes << cause; });
    follower.Rebase();
    // Its own connection made and looking.
    QTest::qWait(300);
    ASSERT_TRUE(causes.isEmpty()) << causes.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(Swap(true));
    // The other one is written meanwhile: no change of the workplace shown.
    {
        const QString own = u"identity-server-writer"_s;
        ASSERT_TRUE(OpenWorkplaceFile(wp->path(), own));
        ASSERT_TRUE(Exec(QSqlDatabase::database(own, false), kClockIn));
        CloseWorkplaceFile(own);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !causes.filter(name).isEmpty(); }, 10000))
        << causes.join(u'|').toStdString();
    EXPECT_EQ(StorageCauseIn(causes.filter(name).first()), StorageCause::Moved);
    EXPECT_EQ(changed, 0);
}

}  // namespace
}  // namespace divez
