// A workplace on a PostgreSQL server: made in an empty database, refused in
// one that holds something else, copied from a file and back without a
// changed byte of data, its writes one transaction each with one writer at
// a time, and every way a server can fail told in Japanese.
#include "data/database.h"
#include "data/query_rows.h"
#include "data/server_address.h"
#include "data/storage_failure.h"
#include "data/workplace_copy.h"
#include "data/workplace_kind.h"
#include "support/fixture.h"
#include "support/kill_points.h"
#include "support/server_cluster.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

namespace divez {
namespace {

// No driver's sentence, no SQLSTATE: only the Japanese cause.
void ExpectJapaneseOnly(const QString& text)
{
    // An empty text names no driver sentence either and would pass the second check, so emptiness
    // has to be tested on its own. Both checks are non-fatal: the calling test goes on and reports
    // its other failures too.
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(test::HasDriverSentence(text)) << text.toStdString();
}

// A named connection closed at the end of the scope.
class Connection {
public:
    // A constructor returns nothing, so the outcome of the opening is kept in opened_. Callers
    // check opened() before they use db().
    explicit Connection(const QString& uri, bool readOnly = false)
        : name_(QUuid::createUuid().toString()), opened_(OpenWorkplaceFile(uri, name_, readOnly))
    {
    }
    ~Connection() { CloseWorkplaceFile(name_); }
    // The false asks Qt for the connection as it stands. Without it the lookup would try to open a
    // closed connection itself, and a test could no longer tell which step opened it.
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    const DbResult& opened() const { return opened_; }

private:
    // Must stay declared before opened_: members are initialised in the order of declaration, and
    // opened_ is made by a call that is given this name.
    QString name_;
    DbResult opened_;
};

// The table name is joined to the SQL unquoted, so it must be a plain name the test itself wrote
// or got from the program. A failed query is reported here and gives -1, which no real count can
// be; the caller needs no check of its own.
qint64 Count(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM ") + table) || !q.next()) {
        ADD_FAILURE() << q.lastError().text().toStdString();
        return -1;
    }
    return q.value(0).toLongLong();
}

TEST(ServerWorkplaceTest, AnEmptyDatabaseGetsTheTenTablesInTheFilesColumnOrder)
{
    DIVEZ_REQUIRE_SERVER();
    const QString uri = test::NewServerDatabase();
    ASSERT_EQ(ProbeServer(uri).value, ServerContent::Empty);
    ASSERT_TRUE(CreateServerWorkplace(uri).ok);
    // Tables without the fixed rows are not yet a workplace to work in:
    // what a copy that stopped would leave, which a copy may fill.
    const Result<ServerContent> probed = ProbeServer(uri);
    ASSERT_TRUE(probed.ok) << probed.error.toStdString();
    EXPECT_EQ(*probed, ServerContent::Unfinished);

    // This file is the reference only: its columns are read in order and compared, table by table,
    // with those the server was given.
    test::TempWorkplace file(false, {}, test::WorkplaceKind::File);
    // Opening is less strict than probing: the database has just been told as Unfinished, yet it
    // opens, which the checks of its tables and columns below need.
    Connection server(uri);
    ASSERT_TRUE(server.opened().ok) << server.opened().error.toStdString();
    EXPECT_TRUE(OnServer(server.db()));
    for (const QString& table : WorkplaceTables()) {
        EXPECT_TRUE(HasTable(server.db(), table)) << table.toStdString();
        EXPECT_EQ(TableColumns(server.db(), table), TableColumns(file.db(), table)) << table.toStdString();
        // Creation lays down bare tables. A row put in here would stand in the way of a copy,
        // which brings its own rows.
        EXPECT_EQ(Count(server.db(), table), 0) << table.toStdString();
    }
    // A second creation finds the workplace and leaves it alone.
    const DbResult again = CreateServerWorkplace(uri);
    EXPECT_FALSE(again.ok);
    ExpectJapaneseOnly(again.error);
}

TEST(ServerWorkplaceTest, ADatabaseOfSomethingElseIsRefusedAndLeftUntouched)
{
    DIVEZ_REQUIRE_SERVER();
    const QString uri = test::NewServerDatabase();
    // ServerAdminExec is given a database name and not an address, so the name is taken back out
    // of the address.
    const QString database = ParseServerAddress(uri)->database;
    ASSERT_TRUE(test::ServerAdminExec(QStringLiteral("CREATE TABLE invoices (n integer)"), database));
    // One table that is not the program's is enough to make the database Other. Both the opening
    // and the creation below have to stop at that answer.
    EXPECT_EQ(ProbeServer(uri).value, ServerContent::Other);

    const QString name = QUuid::createUuid().toString();
    const DbResult opened = OpenWorkplaceFile(uri, name);
    EXPECT_FALSE(opened.ok);
    EXPECT_TRUE(opened.error.contains(QStringLiteral("ワークプレースではありません"))) << opened.error.toStdString();
    ExpectJapaneseOnly(opened.error);
    const DbResult created = CreateServerWorkplace(uri);
    EXPECT_FALSE(created.ok);
    ExpectJapaneseOnly(created.error);
    // Nothing was made beside the foreign table.
    QString error;
    // ServerAdminExec is asked only whether the SQL succeeded, so the block turns a wrong count
    // into an error. The count is 1 while invoices stands alone; a single added table makes it 2
    // and raises 'changed'.
    EXPECT_TRUE(test::ServerAdminExec(QStringLiteral("DO $$ BEGIN IF (SELECT count(*) FROM pg_tables WHERE "
                                                     "schemaname = 'public') <> 1 THEN RAISE 'changed'; END IF; END $$"),
                                      database, &error))
        << error.toStdString();
}

// An empty database (what a stopped copy leaves) is told as empty, with
// what to do, not as a database of something else; opening it makes nothing.
TEST(ServerWorkplaceTest, AnEmptyDatabaseIsToldAsEmpty)
{
    DIVEZ_REQUIRE_SERVER();
    const QString uri = test::NewServerDatabase();
    const DbResult opened = OpenWorkplaceFile(uri, QUuid::createUuid().toString());
    EXPECT_FALSE(opened.ok);
    EXPECT_TRUE(opened.error.contains(QStringLiteral("このデータベースは空で"))) << opened.error.toStdString();
    EXPECT_TRUE(opened.error.contains(QStringLiteral("もう一度ワークプレースをコピー"))) << opened.error.toStdString();
    // The text for a foreign database must not appear here, as it would send the user to look for
    // another database when a new copy into this one is the cure.
    EXPECT_FALSE(opened.error.contains(QStringLiteral("ワークプレースではありません"))) << opened.error.toStdString();
    ExpectJapaneseOnly(opened.error);
    EXPECT_EQ(ProbeServer(uri).value, ServerContent::Empty);
}

TEST(ServerWorkplaceTest, AWorkplaceOfAnotherVersionIsRefused)
{
    DIVEZ_REQUIRE_SERVER();
    const QString uri = test::NewServerDatabase();
    // A workplace of the right version comes first, so that the changed version number is the one
    // thing that can cause the refusal.
    ASSERT_TRUE(CreateServerWorkplace(uri).ok);
    ASSERT_TRUE(test::ServerAdminExec(QStringLiteral("UPDATE divez_schema SET version = 99"),
                                      ParseServerAddress(uri)->database));
    const DbResult opened = OpenWorkplaceFile(uri, QUuid::createUuid().toString());
    EXPECT_FALSE(opened.ok);
    EXPECT_TRUE(opened.error.contains(QStringLiteral("新しい版"))) << opened.error.toStdString();
    // To a probe a workplace of another version is the same as a foreign database: Other, and not
    // Unfinished, which a copy may fill.
    EXPECT_EQ(ProbeServer(uri).value, ServerContent::Other);
}

TEST(ServerWorkplaceTest, AFileCopiedToTheServerAndBackDumpsTheSameRows)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace sample(true, {}, test::WorkplaceKind::File);
    // Values that a careless copy would change: a time before the base hour,
    // yen, fractional hours, quotes, full-width text, an empty text and a Null.
    sample.Run(QStringLiteral(
        "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤) "
        "VALUES (90001, '2026-12-01', 1, 2, '佐藤　花子''s', 'e23:30', '07:15', 45, 7.25, 0.1, 1.3333333333333333, 0.75, 1234567, 0);"
        "INSERT INTO 予約表 (ID, 日付, 開始時刻, 終了時刻, ご予約名, 料金, TEL, 備考) "
        "VALUES (90002, '2026-12-24', '18:00', '21:00', '忘年会 \"ＡＢＣ\"', '￥5,000', '', NULL);"
        // A per-mille rate with a fraction in a column declared INTEGER.
        "UPDATE 従業員情報 SET 雇用保険料率 = 5.5 WHERE 氏名ID = 2;"));
    // From here on the file is used by its path alone, first by the copy and at the end by the
    // dump, with no open connection of the test in between.
    sample.db().close();
    const QString file = sample.path();

    const QString uri = test::NewServerDatabase();
    std::vector<CopyProgress> seen;
    const Result<CopyOutcome> up = CopyWorkplace(file, uri, [&](const CopyProgress& p) {
        seen.push_back(p);
        return true;
    });
    ASSERT_TRUE(up.ok) << up.error.toStdString();
    ASSERT_FALSE(seen.empty());
    // The last report must stand at the full count. A copy that ended without a closing report,
    // say at 40 of 50 rows, fails here; the next line holds the returned outcome to the same
    // total.
    EXPECT_EQ(seen.back().rowsDone, seen.back().rowsTotal);
    EXPECT_EQ(up->rows, seen.back().rowsTotal);

    {
        // The inner block closes this connection before the copy back to a file starts, so that
        // copy meets no other user of the database.
        Connection server(uri);
        ASSERT_TRUE(server.opened().ok);
        QSqlQuery q(server.db());
        // The values below are read by position, 0 to 4, in the order of this list; a column added
        // in the middle shifts the ones after it.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT 出勤時刻, 勤務時間, 早朝時間, 特別手当, 氏名 FROM シフト表 WHERE ID = 90001")));
        ASSERT_TRUE(q.next());
        // The time is kept as text with its leading letter. A column of a real time type could not
        // hold it.
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("e23:30"));
        EXPECT_EQ(q.value(1).toDouble(), 7.25);
        // Compared as exact doubles. A trip through text with fewer digits, such as
        // 1.33333333333333, gives a neighbouring double and fails.
        EXPECT_EQ(q.value(2).toDouble(), 1.3333333333333333);
        EXPECT_EQ(q.value(3).toLongLong(), 1234567);
        // The doubled quote in the INSERT is SQL's way to write one quote, so a single one is
        // expected back, and the full-width space must still be there.
        EXPECT_EQ(q.value(4).toString(), QStringLiteral("佐藤　花子's"));
    }

    QTemporaryDir back;
    // The folder is new and holds no such file yet: the copy back has to make the workplace as
    // well as fill it.
    const QString returned = back.filePath(QStringLiteral("back.qrd"));
    const Result<CopyOutcome> down = CopyWorkplace(uri, returned);
    ASSERT_TRUE(down.ok) << down.error.toStdString();
    EXPECT_EQ(down->rows, up->rows);
    const QStringList before = test::DumpedDataRows(file);
    const QStringList after = test::DumpedDataRows(returned);
    // Two empty lists would be equal as well, so a dump that found nothing must fail before the
    // comparison means anything.
    EXPECT_GT(before.size(), 50);
    // The lists are compared in order, so a row that moved counts as a change just like a row
    // whose value did.
    EXPECT_EQ(before, after);
}

TEST(ServerWorkplaceTest, AValueTheServerCannotHoldStopsTheCopyWithNothingWritten)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace sample(true, {}, test::WorkplaceKind::File);
    // An old file can hold text in a yen column.
    sample.Run(QStringLiteral("UPDATE 従業員情報 SET 時間給 = 'たくさん' WHERE 氏名ID = 3"));
    // Closed for the same reason as in the copy test above: the copy opens the file by its path.
    sample.db().close();
    const QString uri = test::NewServerDatabase();
    const Result<CopyOutcome> copied = CopyWorkplace(sample.path(), uri);
    ASSERT_FALSE(copied.ok);
    // The refusal has to lead to the one bad cell. It names the table, the column and the key of
    // the row, here 従業員情報, 時間給 and 氏名ID=3, so that the user can mend the file and copy again.
    EXPECT_TRUE(copied.error.contains(QStringLiteral("従業員情報"))) << copied.error.toStdString();
    EXPECT_TRUE(copied.error.contains(QStringLiteral("時間給"))) << copied.error.toStdString();
    EXPECT_TRUE(copied.error.contains(QStringLiteral("氏名ID=3"))) << copied.error.toStdString();
    // Not even the tables: the database is as empty as before the copy.
    EXPECT_EQ(ProbeServer(uri).value, ServerContent::Empty);
}

TEST(ServerWorkplaceTest, ACopyIntoAWorkplaceWithRowsIsRefused)
{
    DIVEZ_REQUIRE_SERVER();
    // For a server workplace path() gives the address, which is why it can be handed to
    // CopyWorkplace below as the target.
    test::TempWorkplace onServer(true, {}, test::WorkplaceKind::Server);
    test::TempWorkplace file(true, {}, test::WorkplaceKind::File);
    // Counted on the connection that stays open during the copy and again after it, so the
    // comparison is made on the target itself and does not rest on the error text.
    const qint64 shifts = Count(onServer.db(), QStringLiteral("シフト表"));
    const Result<CopyOutcome> copied = CopyWorkplace(file.path(), onServer.path());
    EXPECT_FALSE(copied.ok);
    ExpectJapaneseOnly(copied.error);
    EXPECT_EQ(Count(onServer.db(), QStringLiteral("シフト表")), shifts);
}

TEST(ServerWorkplaceTest, RowsAddedWithoutAKeyGetTheNextKeyAsOnAFile)
{
    DIVEZ_REQUIRE_SERVER();
    // The same steps run on a file first and then on the server, with the same expectation, so the
    // server is held to what a file does.
    for (const test::WorkplaceKind kind : {test::WorkplaceKind::File, test::WorkplaceKind::Server}) {
        test::TempWorkplace wp(true, {}, kind);
        // Read before the insert. If the sample's highest key is 12, the new row must get 13,
        // although the server's rows came from the sample and were not typed in one by one.
        const qint64 highest = wp.Scalar(QStringLiteral("SELECT MAX(ID) FROM 予定表")).toLongLong();
        ASSERT_TRUE(Exec(wp.db(), QStringLiteral("INSERT INTO 予定表 (日付, 内容) VALUES (?, ?)"),
                         {QStringLiteral("2026-12-18"), QStringLiteral("朝礼")}).ok);
        EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT MAX(ID) FROM 予定表")).toLongLong(), highest + 1);
    }
}

TEST(ServerWorkplaceTest, OneWriterAtATimeAndAHeldWriterEndsInBusyInJapanese)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, {}, test::WorkplaceKind::Server);
    // The budget is in force only while the other connection opens and is put back to 0 before the
    // waiter starts. The wait below therefore depends on the connection keeping the budget it was
    // opened with; set any later, it would not reach it.
    SetBusyBudgetMs(600);
    Connection other(wp.path());
    SetBusyBudgetMs(0);
    ASSERT_TRUE(other.opened().ok);
    {
        WriteTransaction holder(wp.db());
        ASSERT_TRUE(holder.Started());
        // Holder and waiter live in the same thread, so the holder cannot let go while this
        // constructor waits. The wait can end only by running out of time, and it has to end as a
        // failed start and not as a hang.
        WriteTransaction waiter(other.db());
        EXPECT_FALSE(waiter.Started());
        EXPECT_EQ(StorageCauseIn(waiter.Error()), StorageCause::Busy) << waiter.Error().toStdString();
        ExpectJapaneseOnly(waiter.Error());
    }
    // The holder was never committed; leaving the block ended it and freed the writer's place.
    // Starting on the same connection that has just failed to get in also shows that a timed-out
    // wait leaves it usable.
    WriteTransaction after(other.db());
    EXPECT_TRUE(after.Started());
}

TEST(ServerWorkplaceTest, AFailedStatementMakesTheCommitAFailureWithNothingKept)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, {}, test::WorkplaceKind::Server);
    const qint64 before = Count(wp.db(), QStringLiteral("予定表"));
    WriteTransaction tx(wp.db());
    ASSERT_TRUE(tx.Started());
    // This insert is valid and succeeds. It is the row that would remain if the commit kept what
    // came before the failure.
    ASSERT_TRUE(Exec(wp.db(), QStringLiteral("INSERT INTO 予定表 (日付, 内容) VALUES ('2026-12-18', 'a')")).ok);
    // The text 'x' is no number for the key, so the server refuses the statement and marks the
    // whole transaction as failed.
    EXPECT_FALSE(Exec(wp.db(), QStringLiteral("INSERT INTO 予定表 (ID, 日付) VALUES ('x', 'y')")).ok);
    // PostgreSQL answers COMMIT on a failed transaction with a rollback and reports no error.
    // Commit therefore has to find out by itself that nothing was kept; passing on the server's
    // answer would tell the user the work was saved.
    const DbResult committed = tx.Commit();
    EXPECT_FALSE(committed.ok);
    ExpectJapaneseOnly(committed.error);
    // The count also needs the failed transaction to be over: inside it the server would refuse
    // even a SELECT, and Count would give -1.
    EXPECT_EQ(Count(wp.db(), QStringLiteral("予定表")), before);
}

// The child's side of the kill test: a long write in one transaction, then
// a line on stdout, then a wait for the kill.
TEST(ServerKillChild, DISABLED_WritesAndWaitsToBeKilled)
{
    const QString uri = qEnvironmentVariable("DIVEZ_SERVER_CHILD_URI");
    // Run by hand with the disabled tests switched on, there is no address to write to, so the
    // test skips itself.
    if (uri.isEmpty())
        GTEST_SKIP() << "run by ServerWorkplaceTest only";
    Connection c(uri);
    ASSERT_TRUE(c.opened().ok);
    WriteTransaction tx(c.db());
    ASSERT_TRUE(tx.Started());
    // Many rows in one table and then a change to another: a transaction kept in part would show
    // in at least one of the two figures the parent compares.
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(Exec(c.db(), QStringLiteral("INSERT INTO 予定表 (日付, 内容) VALUES ('2026-12-19', ?)"),
                         {QString::number(i)}).ok);
    ASSERT_TRUE(Exec(c.db(), QStringLiteral("UPDATE 従業員情報 SET 時間給 = 時間給 + 1")).ok);
    // Printed after the last statement and before any commit, so the parent knows that the writes
    // are done and still open. A failed ASSERT above returns first, and the word is never sent.
    fprintf(stdout, "written\n");
    // Stdout to a pipe is held back in a buffer. Without the flush the word would stay in this
    // process and the parent would wait in vain.
    fflush(stdout);
    // Keeps the process alive with its transaction open until the kill. The limit lets a child
    // whose parent has gone end by itself, and then too nothing is committed.
    QThread::sleep(60);
}

TEST(ServerWorkplaceTest, AClientKilledMidWriteLeavesNothingHalfApplied)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, {}, test::WorkplaceKind::Server);
    // These two figures are what the child's writes would move: its inserts would add 500 to the
    // count, and its raise would add 1 to the sum for every employee with an hourly pay.
    const qint64 entries = Count(wp.db(), QStringLiteral("予定表"));
    const qint64 pay = wp.Scalar(QStringLiteral("SELECT SUM(時間給) FROM 従業員情報")).toLongLong();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // GoogleTest reads these variables itself. With 4 shards the single chosen test falls to shard
    // 0, so a child that inherited index 2 would run nothing and never print the word.
    for (const char* v : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_FILTER"})
        env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("DIVEZ_SERVER_CHILD_URI"), wp.path());
    child.setProcessEnvironment(env);
    // The child is this same test program started again. The DISABLED_ prefix keeps its test out
    // of ordinary runs, so the first argument is needed beside the filter.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=ServerKillChild.DISABLED_WritesAndWaitsToBeKilled")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    // The output may come in pieces, so it is gathered until the word is complete. The word is
    // looked for before each wait; the loop also ends when the child says nothing for 30 seconds
    // or exits, and the check below tells these cases apart.
    while (!out.contains("written") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("written")) << out.toStdString();
    // A killed process runs no destructor, so no rollback is sent from the child. Undoing the work
    // is left to the server.
    child.kill();  // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10000));

    // The server notices the dead client and rolls its transaction back;
    // the writer lock is free again once it has.
    WriteTransaction next(wp.db());
    // The start may have to wait until the server has dropped the dead client's transaction, so a
    // success here already shows that its lock was freed.
    EXPECT_TRUE(next.Started()) << next.Error().toStdString();
    EXPECT_EQ(Count(wp.db(), QStringLiteral("予定表")), entries);
    EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT SUM(時間給) FROM 従業員情報")).toLongLong(), pay);
}

// Every way the server can fail, with the cause the user is told.
TEST(ServerFailureTest, UnreachableServerIsNamed)
{
    // A socket folder that does not exist fails inside libpq, with no server involved. This test
    // therefore runs without the test cluster.
    const Result<ServerContent> probed =
        ProbeServer(QStringLiteral("postgresql://tester@/x?host=/nonexistent/divez-socket"));
    ASSERT_FALSE(probed.ok);
    EXPECT_EQ(StorageCauseIn(probed.error), StorageCause::ServerUnreachable) << probed.error.toStdString();
    ExpectJapaneseOnly(probed.error);
    // The same cause by the other road: opening instead of probing, and a TCP port with no server
    // behind it instead of a missing socket.
    const DbResult opened = OpenWorkplaceFile(QStringLiteral("postgresql://tester@127.0.0.1:1/x"),
                                              QUuid::createUuid().toString());
    ASSERT_FALSE(opened.ok);
    EXPECT_EQ(StorageCauseIn(opened.error), StorageCause::ServerUnreachable) << opened.error.toStdString();
}

TEST(ServerFailureTest, WrongPasswordNoDatabaseAndNoRightsAreNamed)
{
    DIVEZ_REQUIRE_SERVER();
    // Roles belong to the whole cluster and not to one database, so they outlast a new database.
    // The random number keeps the name clear of roles made earlier.
    const QString role = QStringLiteral("clerk%1").arg(QRandomGenerator::global()->bounded(1000000));
    ASSERT_TRUE(test::ServerAdminExec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'right-one'").arg(role)));
    const QString socket = test::ServerSocketFolder();

    const QString own = test::NewServerDatabase(role);
    QString wrong = own;
    wrong.replace(QStringLiteral("postgresql://%1@").arg(role), QStringLiteral("postgresql://%1:not-it@").arg(role));
    Result<ServerContent> probed = ProbeServer(wrong);
    ASSERT_FALSE(probed.ok);
    EXPECT_EQ(StorageCauseIn(probed.error), StorageCause::ServerLogin) << probed.error.toStdString();
    ExpectJapaneseOnly(probed.error);
    // The refusal may speak of the password but must not show what was typed.
    EXPECT_FALSE(probed.error.contains(QStringLiteral("not-it")));

    QString right = own;
    right.replace(QStringLiteral("postgresql://%1@").arg(role), QStringLiteral("postgresql://%1:right-one@").arg(role));
    probed = ProbeServer(right);
    ASSERT_TRUE(probed.ok) << probed.error.toStdString();
    // The role makes its workplace in its own database.
    EXPECT_TRUE(CreateServerWorkplace(right).ok);

    // PostgreSQL checks the login before it looks for the database, so this needs a user who gets
    // in. With a bad login the refusal would be about the login and not about the missing
    // database.
    probed = ProbeServer(QStringLiteral("postgresql://tester@/no_such_db?host=") + socket);
    ASSERT_FALSE(probed.ok);
    EXPECT_EQ(StorageCauseIn(probed.error), StorageCause::ServerNoDatabase) << probed.error.toStdString();
    ExpectJapaneseOnly(probed.error);

    // A database the role has no right to connect to.
    const QString foreign = test::NewServerDatabase();
    const QString foreignName = ParseServerAddress(foreign)->database;
    // Every role may connect to a new database through PUBLIC, so the right is taken from PUBLIC;
    // taking it from the role alone would change nothing.
    ASSERT_TRUE(test::ServerAdminExec(QStringLiteral("REVOKE CONNECT ON DATABASE %1 FROM PUBLIC").arg(foreignName)));
    probed = ProbeServer(QStringLiteral("postgresql://%1:right-one@/%2?host=%3").arg(role, foreignName, socket));
    ASSERT_FALSE(probed.ok);
    EXPECT_EQ(StorageCauseIn(probed.error), StorageCause::ServerNoRights) << probed.error.toStdString();
    ExpectJapaneseOnly(probed.error);

    // A table the role may read but not change.
    ASSERT_TRUE(test::ServerAdminExec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(foreignName, role)));
    // Has to come before the grant below, because ALL TABLES covers the tables that exist at that
    // moment. The tables are made through the first address, so they do not belong to the role.
    ASSERT_TRUE(CreateServerWorkplace(foreign).ok);
    ASSERT_TRUE(test::ServerAdminExec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(role),
                                      foreignName));
    // Opening succeeds with the right to read alone. The missing right shows at the first write,
    // so here the cause comes from a statement and not from the connection.
    Connection reader(QStringLiteral("postgresql://%1:right-one@/%2?host=%3").arg(role, foreignName, socket));
    ASSERT_TRUE(reader.opened().ok) << reader.opened().error.toStdString();
    const DbResult written = Exec(reader.db(), QStringLiteral("UPDATE 給料支払者 SET 会社名 = ?"), {QStringLiteral("x")});
    ASSERT_FALSE(written.ok);
    EXPECT_EQ(StorageCauseIn(written.error), StorageCause::ServerNoRights) << written.error.toStdString();
}

TEST(ServerFailureTest, ARefusedEncryptionIsNamed)
{
    // A server that answers the request for TLS with "no", as a PostgreSQL
    // server without TLS does.
    QTcpServer fake;
    // No port is given, so the system picks a free one; the address below asks for it with
    // serverPort().
    ASSERT_TRUE(fake.listen(QHostAddress::LocalHost));
    QObject::connect(&fake, &QTcpServer::newConnection, [&fake] {
        QTcpSocket* s = fake.nextPendingConnection();
        // The socket is also the context of the connection, so the handler goes away together with
        // it.
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            // One byte is the whole answer to a request for TLS, and N means no. Under
            // sslmode=require libpq may not go on in plain text, so the attempt ends here.
            s->write("N");
            s->flush();
        });
    });
    QString text;
    // ProbeServer blocks its thread, while the fake server answers from this thread's event loop.
    // Called here directly, the probe would wait for an answer that this same thread could not
    // send.
    QThread* worker = QThread::create([&] {
        text = ProbeServer(QStringLiteral("postgresql://tester@127.0.0.1:%1/x?sslmode=require").arg(fake.serverPort())).error;
    });
    worker->start();
    // Turns the event loop so that the fake server can accept and answer. The text is read only
    // after the worker has finished, so the two threads do not touch it at the same time.
    while (!worker->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    delete worker;
    EXPECT_EQ(StorageCauseIn(text), StorageCause::ServerTls) << text.toStdString();
    ExpectJapaneseOnly(text);
}

TEST(ServerFailureTest, ALostConnectionIsNamedAndTheNextWriteWorksWithoutARestart)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, {}, test::WorkplaceKind::Server);
    const qint64 before = Count(wp.db(), QStringLiteral("予定表"));
    WriteTransaction tx(wp.db());
    ASSERT_TRUE(tx.Started());
    ASSERT_TRUE(Exec(wp.db(), QStringLiteral("INSERT INTO 予定表 (日付, 内容) VALUES ('2026-12-18', 'a')")).ok);
    // The administrator (or a crash) ends this program's server process.
    ASSERT_TRUE(test::ServerAdminExec(
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
                       "AND datname = '%1'").arg(ParseServerAddress(wp.path())->database)));
    // The connection was lost in the middle of a transaction, so this write must fail and not go
    // out again on a new connection: there it would be kept alone, without the 'a' that went
    // before it.
    const DbResult written = Exec(wp.db(), QStringLiteral("INSERT INTO 予定表 (日付, 内容) VALUES ('2026-12-18', 'b')"));
    ASSERT_FALSE(written.ok);
    EXPECT_EQ(StorageCauseIn(written.error), StorageCause::ServerLost) << written.error.toStdString();
    ExpectJapaneseOnly(written.error);
    // The commit has nothing left to commit. It must say so even though a new connection could be
    // made by now.
    EXPECT_FALSE(tx.Commit().ok);

    // The next write reconnects and works; the lost one left nothing.
    EXPECT_TRUE(Exec(wp.db(), QStringLiteral("INSERT INTO 予定表 (日付, 内容) VALUES ('2026-12-18', 'c')")).ok);
    // One more than before is the 'c' alone. Had 'a' or 'b' been kept as well, it would be two or
    // three.
    EXPECT_EQ(Count(wp.db(), QStringLiteral("予定表")), before + 1);
}

TEST(ServerFailureTest, AServerRestartIsNamedWhileDownAndOutlivedAfter)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, {}, test::WorkplaceKind::Server);
    ASSERT_TRUE(test::StopServer());
    const DbResult down = Exec(wp.db(), QStringLiteral("UPDATE 給料支払者 SET 会社名 = ?"), {QStringLiteral("A")});
    // The server is started again before anything is asserted about the failed write. An ASSERT
    // leaves the test at once, and the cluster would stay down for the tests that follow.
    const bool started = test::StartServer();
    ASSERT_TRUE(started);
    ASSERT_FALSE(down.ok);
    const StorageCause cause = StorageCauseIn(down.error);
    // Either cause is right: the failure may be noticed on the old connection, which is lost, or
    // on the attempt to make a new one, which reaches no server.
    EXPECT_TRUE(cause == StorageCause::ServerLost || cause == StorageCause::ServerUnreachable) << down.error.toStdString();
    ExpectJapaneseOnly(down.error);
    // Back up: the same connection goes on.
    const DbResult up = Exec(wp.db(), QStringLiteral("UPDATE 給料支払者 SET 会社名 = ?"), {QStringLiteral("B")});
    EXPECT_TRUE(up.ok) << up.error.toStdString();
    // A transaction is tried as well as a single statement, since it also has to get the writer's
    // place on the restarted server.
    WriteTransaction tx(wp.db());
    EXPECT_TRUE(tx.Started()) << tx.Error().toStdString();
}

// A read made after the server restarted under an idle connection: it goes
// out again on a new connection, whichever way it is made, and the user
// never sees the loss.
TEST(ServerFailureTest, AReadAfterAServerRestartRunsAgainOnANewConnection)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, {}, test::WorkplaceKind::Server);
    const qint64 staff = Count(wp.db(), QStringLiteral("従業員情報"));
    // Each entry reads the staff in its own way but must end in the same number, so one expected
    // value serves them all.
    const struct {
        const char* how;
        std::function<Result<qint64>(const QSqlDatabase&)> read;
    } reads[] = {
        {"bound read", [](const QSqlDatabase& db) {
             QSqlQuery q(db);
             q.setForwardOnly(true);
             if (const DbResult ran = RunBoundQuery(q, QStringLiteral("SELECT count(*) FROM 従業員情報 WHERE 氏名ID >= ?"),
                                                    {0});
                 !ran)
                 return Result<qint64>::Fail(ran.error);
             q.next();
             return Result<qint64>::Ok(q.value(0).toLongLong());
         }},
        {"rows", [](const QSqlDatabase& db) {
             // Counts the rows that arrive and not a count made by the server, so a result cut
             // short would show.
             const auto rows = QueryRows<qint64>(db, QStringLiteral("SELECT 氏名ID FROM 従業員情報"), {},
                                                 [](const QSqlQuery& q) { return q.value(0).toLongLong(); });
             return rows ? Result<qint64>::Ok(rows->size()) : Result<qint64>::Fail(rows.error);
         }},
        {"a plain query after the user's action", [](const QSqlDatabase& db) {
             // A plain QSqlQuery goes around the program's helpers, and nothing would replace the
             // lost connection for it. This call does so beforehand, and the query is made after
             // it so that it uses the new connection.
             RenewLostServerConnections();
             QSqlQuery q(db);
             if (!q.exec(QStringLiteral("SELECT count(*) FROM 従業員情報")) || !q.next())
                 return Result<qint64>::Fail(q.lastError().text());
             return Result<qint64>::Ok(q.value(0).toLongLong());
         }},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.how);
        // Shows before each restart that the connection is up and idle. From the second turn on it
        // also shows that the read before it left a working connection behind.
        ASSERT_EQ(Count(wp.db(), QStringLiteral("従業員情報")), staff);
        ASSERT_TRUE(test::RestartServer());
        const Result<qint64> read = c.read(wp.db());
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_EQ(*read, staff);
    }
}

// A write whose connection breaks while it runs is never sent again on its
// own (the server may have carried it out); it fails as a lost connection.
TEST(ServerFailureTest, AWriteWhoseConnectionBrokeIsNotRepeatedAndToldAsLost)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, {}, test::WorkplaceKind::Server);
    // Each run of the write counts itself outside any transaction, then its
    // server process is ended under it.
    wp.Run(QStringLiteral(
        "CREATE SEQUENCE write_runs;"
        "CREATE FUNCTION count_then_end() RETURNS boolean LANGUAGE plpgsql AS $body$ BEGIN "
        "PERFORM nextval('write_runs'); PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); "
        "RETURN true; END $body$;"));
    // One write without values and one with a bound value, as Exec is to treat a broken connection
    // alike in both.
    const struct {
        const char* how;
        QVariantList values;
    } writes[] = {{"plain", {}}, {"bound", {QStringLiteral("x")}}};
    // Raised by one for each write asked for, to be compared with the number of runs the server
    // counted.
    qint64 runs = 0;
    for (const auto& c : writes) {
        SCOPED_TRACE(c.how);
        const QString sql = c.values.isEmpty()
                                ? QStringLiteral("UPDATE 給料支払者 SET 会社名 = 'x' WHERE count_then_end()")
                                : QStringLiteral("UPDATE 給料支払者 SET 会社名 = ? WHERE count_then_end()");
        const DbResult written = Exec(wp.db(), sql, c.values);
        // The function runs while the server looks for rows to update, so the process ends in the
        // middle of the statement; the sleep inside it leaves time for the end to arrive before
        // the statement could finish.
        ASSERT_FALSE(written.ok);
        EXPECT_EQ(StorageCauseIn(written.error), StorageCause::ServerLost) << written.error.toStdString();
        ExpectJapaneseOnly(written.error);
        ++runs;
        // The write has just cost the connection, so it is restored before the counter is read.
        ASSERT_TRUE(EnsureConnected(wp.db()).ok);
        // A sequence does not go back when its transaction is lost, so the run still counts. After
        // the first write 1 is expected; a write sent a second time would make it 2.
        EXPECT_EQ(wp.Scalar(QStringLiteral("SELECT last_value FROM write_runs")).toLongLong(), runs);
    }
    // The connection serves the next write.
    EXPECT_TRUE(Exec(wp.db(), QStringLiteral("UPDATE 給料支払者 SET 会社名 = ?"), {QStringLiteral("y")}).ok);
}

// The causes behind the codes a server gives (a full disk cannot be made
// on the test cluster without a mount).
TEST(ServerFailureTest, EachServerCodeHasItsCause)
{
    // The state is the server's five-character code. It is empty where no server gave one, as when
    // libpq could not connect; then the words alone decide the cause.
    const struct {
        const char* state;
        const char* words;
        StorageCause cause;
    } cases[] = {
        {"53100", "could not extend file: No space left on device", StorageCause::DiskFull},
        {"28P01", "password authentication failed for user \"a\"", StorageCause::ServerLogin},
        {"3D000", "database \"x\" does not exist", StorageCause::ServerNoDatabase},
        {"42501", "permission denied for table シフト表", StorageCause::ServerNoRights},
        {"40001", "could not serialize access", StorageCause::Busy},
        {"55P03", "canceling statement due to lock timeout", StorageCause::Busy},
        {"57P01", "terminating connection due to administrator command", StorageCause::ServerLost},
        {"", "connection to server on socket \"/x/.s.PGSQL.5432\" failed: No such file or directory", StorageCause::ServerUnreachable},
        {"", "connection to server at \"h\" (10.0.0.1), port 5432 failed: Connection refused", StorageCause::ServerUnreachable},
        {"", "server does not support SSL, but SSL was required", StorageCause::ServerTls},
        {"", "invalid sslmode value: \"requre\"", StorageCause::ServerTls},
        // The names the driver quotes are the user's, not words of
        // encryption: a server down is told as down whatever it is called.
        {"", "connection to server on socket \"/tmp/divez-pgtls-Ab3/.s.PGSQL.5432\" failed: No such file or directory",
         StorageCause::ServerUnreachable},
        {"", "connection to server at \"atlas.shop.lan\" (10.0.0.5), port 5432 failed: Connection refused",
         StorageCause::ServerUnreachable},
        {"", "could not translate host name \"ssl-db.shop.lan\" to address: Name or service not known",
         StorageCause::ServerUnreachable},
        {"", "connection to server at \"certificates.lan\" (10.0.0.6), port 5432 failed: server closed the "
             "connection unexpectedly", StorageCause::ServerLost},
        {"", "server closed the connection unexpectedly", StorageCause::ServerLost},
        {"42P01", "relation \"予定表\" does not exist", StorageCause::MissingTable},
        // A plain connection to a server that takes only encrypted ones
        // comes with the login refusal's code; its words tell it apart.
        {"28000", "no pg_hba.conf entry for host \"127.0.0.1\", user \"shop\", database \"wp\", no encryption",
         StorageCause::ServerNeedsTls},
        {"28000", "no pg_hba.conf entry for host \"10.0.0.9\", user \"shop\", database \"wp\", SSL encryption",
         StorageCause::ServerLogin},
        {"", "connection to server on socket \"/x/.s.PGSQL.5432\" failed: fe_sendauth: no password supplied",
         StorageCause::ServerNoPassword},
    };
    for (const auto& c : cases) {
        // The words are read as UTF-8 because some hold Japanese table names; the codes are plain
        // ASCII.
        EXPECT_EQ(ServerCauseOf(QString::fromLatin1(c.state), QString::fromUtf8(c.words)), c.cause) << c.words;
        // The same pair is sent through the text the user sees, built as the driver would hand it
        // over: the words as the driver's text, the state as the native error code.
        const QString text = ServerFailureText(QSqlError(QString::fromUtf8(c.words), {}, QSqlError::StatementError,
                                                         QString::fromLatin1(c.state)));
        ExpectJapaneseOnly(text);
    }
    // The disk that is full is the server's. The text has to say so, or the user would make room
    // on the wrong computer.
    const QString full = ServerFailureText(QSqlError(QStringLiteral("could not extend file"), {},
                                                     QSqlError::StatementError, QStringLiteral("53100")));
    EXPECT_TRUE(full.contains(QStringLiteral("サーバーのディスクの空き容量"))) << full.toStdString();
}

TEST(ServerAddressTest, TheFormsOfAnAddress)
{
    // The last field is what ServerUri makes of the parsed address, which need not be what was
    // typed.
    const struct {
        const char* uri;
        const char* host;
        int port;
        const char* database;
        const char* user;
        const char* written;
    } cases[] = {
        {"postgresql://shop@db.example.jp:5433/tenpo1?sslmode=require", "db.example.jp", 5433, "tenpo1", "shop",
         "postgresql://shop@db.example.jp:5433/tenpo1?sslmode=require"},
        {"postgres://shop@db.example.jp/tenpo1", "db.example.jp", 5432, "tenpo1", "shop",
         "postgresql://shop@db.example.jp/tenpo1"},
        {"postgresql://shop@/tenpo1?host=/run/postgresql", "/run/postgresql", 5432, "tenpo1", "shop",
         "postgresql://shop@/tenpo1?host=/run/postgresql"},
        {"postgresql:///tenpo1?host=/tmp/s&user=shop&port=6000", "/tmp/s", 6000, "tenpo1", "shop",
         "postgresql://shop@/tenpo1?host=/tmp/s&port=6000"},
    };
    for (const auto& c : cases) {
        const Result<ServerAddress> a = ParseServerAddress(QString::fromUtf8(c.uri));
        ASSERT_TRUE(a.ok) << c.uri << " " << a.error.toStdString();
        EXPECT_EQ(a->host, QString::fromUtf8(c.host)) << c.uri;
        // An address that names no port must give 5432, PostgreSQL's usual one.
        EXPECT_EQ(a->port, c.port) << c.uri;
        EXPECT_EQ(a->database, QString::fromUtf8(c.database)) << c.uri;
        EXPECT_EQ(a->user, QString::fromUtf8(c.user)) << c.uri;
        EXPECT_EQ(ServerUri(*a), QString::fromUtf8(c.written)) << c.uri;
    }
    // The password is read, and never written back.
    const Result<ServerAddress> withPassword = ParseServerAddress(QStringLiteral("postgresql://shop:himitsu@h/d"));
    ASSERT_TRUE(withPassword.ok);
    EXPECT_EQ(withPassword->password, QStringLiteral("himitsu"));
    EXPECT_FALSE(ServerUri(*withPassword).contains(QStringLiteral("himitsu")));
    // The display name is made from the address as typed, password included, and not from
    // ServerUri, so it is checked separately.
    EXPECT_FALSE(WorkplaceDisplayName(QStringLiteral("postgresql://shop:himitsu@h/d")).contains(QStringLiteral("himitsu")));
    EXPECT_EQ(WorkplaceShortName(QStringLiteral("postgresql://shop@h/d")), QStringLiteral("d@h"));

    // In turn: no database is named, the sslmode is not one libpq knows, and the port is above
    // 65535, the highest there is.
    for (const char* bad : {"postgresql://shop@h", "postgresql://h/d?sslmode=maybe", "postgresql://h:99999/d"}) {
        const Result<ServerAddress> a = ParseServerAddress(QString::fromUtf8(bad));
        EXPECT_FALSE(a.ok) << bad;
        ExpectJapaneseOnly(a.error);
    }
    // A file path may contain the word; what counts is the scheme at the start. The next line
    // shows that its letter case does not matter.
    EXPECT_FALSE(IsServerAddress(QStringLiteral("/home/a/postgresql.qrd")));
    EXPECT_TRUE(IsServerAddress(QStringLiteral("PostgreSQL://h/d")));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

TEST(ServerScriptTest, AFailingStatementInAScriptFailsTheScript)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, {}, test::WorkplaceKind::Server);
    // The first and third statements are valid. A script that kept the first would end one above
    // this figure, and one that also went on after the failure would end two above it.
    const qint64 before = Count(wp.db(), QStringLiteral("予定表"));
    const DbResult ran = ExecScript(wp.db(), QStringLiteral("INSERT INTO 予定表 (日付) VALUES ('2026-12-18');"
                                                            "INSERT INTO 予定表 (ID, 日付) VALUES ('x', 'y');"
                                                            "INSERT INTO 予定表 (日付) VALUES ('2026-12-19')"));
    EXPECT_FALSE(ran.ok);
    ExpectJapaneseOnly(ran.error);
    // The statements before the failing one are not kept either.
    EXPECT_EQ(Count(wp.db(), QStringLiteral("予定表")), before);
}

}  // namespace
}  // namespace divez
