// A server that goes down while the programs are open: every road a
// statement takes (a read, a read again after the user's action found the
// connection gone, a write with and without values, a transaction) tells
// it as the start-up does, "cannot connect"; the log holds the outage once
// at its start and once at its end, not at every look; and once the server
// is back the same connection goes on.
#include "data/database.h"
#include "data/program_log.h"
#include "data/query_rows.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdio>

#include <stdlib.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

Result<QList<qint64>> OutageReadIds(const QSqlDatabase& db)
{
    return QueryRows<qint64>(db, u"SELECT 氏名ID FROM 従業員情報 WHERE 氏名ID > ? ORDER BY 氏名ID"_s, {0},
                             [](const QSqlQuery& q) { return q.value(0).toLongLong(); });
}

void ExpectToldAsDown(const QString& error)
{
    EXPECT_EQ(StorageCauseIn(error), StorageCause::ServerUnreachable) << error.toStdString();
    EXPECT_FALSE(test::HasDriverSentence(error)) << error.toStdString();
}

// The log's text written since `from` characters.
QString LogSince(qsizetype from)
{
    QFile log(ProgramLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).mid(from);
}

qsizetype LogLength()
{
    QFile log(ProgramLogPath());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).size() : 0;
}

// Brings the server back whatever the test's outcome.
struct ServerBack {
    ~ServerBack() { test::StartServer(); }
};

TEST(ServerOutageTest, AServerDownDuringUseIsToldAsUnreachableOnEveryRoad)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, {}, test::WorkplaceKind::Server);
    const Result<QList<qint64>> before = OutageReadIds(wp.db());
    ASSERT_TRUE(before.ok) << before.error.toStdString();
    {
        const ServerBack back;
        ASSERT_TRUE(test::StopServer());
        // The user's key press looks at the connection first: found gone,
        // and no new one can be made.
        RenewLostServerConnections();
        const Result<QList<qint64>> read = OutageReadIds(wp.db());
        ASSERT_FALSE(read.ok);
        ExpectToldAsDown(read.error);
        // A second read meets the connection closed.
        const Result<QList<qint64>> again = OutageReadIds(wp.db());
        ASSERT_FALSE(again.ok);
        ExpectToldAsDown(again.error);
        const DbResult bound = Exec(wp.db(), u"UPDATE 給料支払者 SET 会社名 = ?"_s, {u"A"_s});
        ASSERT_FALSE(bound.ok);
        ExpectToldAsDown(bound.error);
        const DbResult plain = Exec(wp.db(), u"UPDATE 給料支払者 SET 会社名 = 'A'"_s);
        ASSERT_FALSE(plain.ok);
        ExpectToldAsDown(plain.error);
        WriteTransaction tx(wp.db());
        ASSERT_FALSE(tx.Started());
        ExpectToldAsDown(tx.Error());
    }
    const Result<QList<qint64>> after = OutageReadIds(wp.db());
    ASSERT_TRUE(after.ok) << after.error.toStdString();
    EXPECT_EQ(after.value, before.value);
}

TEST(ServerOutageTest, AnOutageIsLoggedOnceAtItsStartAndOnceAtItsEnd)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, {}, test::WorkplaceKind::Server);
    ASSERT_TRUE(OutageReadIds(wp.db()).ok);
    const qsizetype from = LogLength();
    {
        const ServerBack back;
        ASSERT_TRUE(test::StopServer());
        // The viewers look every two seconds: ten looks of one outage.
        for (int look = 0; look < 10; ++look) {
            const DbResult renewed = EnsureConnected(wp.db());
            ASSERT_FALSE(renewed.ok);
            ExpectToldAsDown(renewed.error);
        }
    }
    ASSERT_TRUE(EnsureConnected(wp.db()).ok);
    ASSERT_TRUE(EnsureConnected(wp.db()).ok);
    const QString logged = LogSince(from);
    EXPECT_EQ(logged.count(u"[サーバーに再接続]"_s), 2) << logged.toStdString();
    EXPECT_EQ(logged.count(u"接続できるようになりました"_s), 1) << logged.toStdString();
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// In libpq's default mode a login refused over TLS is tried again without
// it, and a server that takes only TLS refuses that too: the first refusal
// (a wrong password, no such database) is the cause told, not the second.
TEST(ServerRefusalTest, TheFirstOfTwoRefusalsIsTheCause)
{
    const QString plainRefused =
        u"\nconnection to server at \"127.0.0.1\", port 55433 failed: FATAL:  no pg_hba.conf entry for host "
        "\"127.0.0.1\", user \"shop\", database \"wp\", no encryption"_s;
    const struct {
        const char* first;
        StorageCause cause;
    } cases[] = {
        {"password authentication failed for user \"shop\"", StorageCause::ServerLogin},
        {"database \"wp\" does not exist", StorageCause::ServerNoDatabase},
        {"permission denied for database \"wp\"", StorageCause::ServerNoRights},
    };
    for (const auto& c : cases) {
        const QString words = u"connection to server at \"127.0.0.1\", port 55433 failed: FATAL:  "_s +
                              QString::fromUtf8(c.first) + plainRefused;
        for (const char* state : {"", "28000", "28P01"}) {
            EXPECT_EQ(ServerCauseOf(QString::fromLatin1(state), words), c.cause) << c.first << " " << state;
            const QString told =
                ServerFailureText(QSqlError(words, {}, QSqlError::ConnectionError, QString::fromLatin1(state)));
            EXPECT_FALSE(told.contains(u"暗号化"_s)) << told.toStdString();
        }
    }
    // Refused without TLS alone: that is the cause.
    EXPECT_EQ(ServerCauseOf(u"28000"_s, plainRefused.mid(1)), StorageCause::ServerNeedsTls);
}

// A certificate that cannot be checked is told by the check that failed:
// the name, the authority, or the authority's file.
TEST(ServerRefusalTest, EachFailedCertificateCheckIsToldApart)
{
    const QString at = u"connection to server at \"127.0.0.2\", port 55433 failed: "_s;
    const struct {
        const char* words;
        const char* told;
    } cases[] = {
        {"server certificate for \"127.0.0.1\" (and 1 other name) does not match host name \"127.0.0.2\"",
         "ホスト名「127.0.0.2」"},
        {"SSL error: certificate verify failed", "認証局（CA）の証明書で確認できません"},
        {"root certificate file \"/srv/ca/root.crt\" does not exist\nEither provide the file, use the system's "
         "trusted roots with sslrootcert=system, or change sslmode to disable server certificate verification.",
         "証明書ファイル「/srv/ca/root.crt」がありません"},
    };
    QStringList texts;
    for (const auto& c : cases) {
        const QString words = at + QString::fromUtf8(c.words);
        EXPECT_EQ(ServerCauseOf({}, words), StorageCause::ServerTls) << c.words;
        const QString told = ServerFailureText(QSqlError(words, {}, QSqlError::ConnectionError));
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        EXPECT_FALSE(test::HasDriverSentence(told)) << told.toStdString();
        texts << told;
    }
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), 3);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// What the server says outside an answer (a notice, the last words of a
// session it ends) is the driver's own text: it goes to the log, and never
// to the error output a user of the copy command reads.
TEST(ServerNoticeTest, ANoticeGoesToTheLogAndNotToTheErrorOutput)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, {}, test::WorkplaceKind::Server);
    const qsizetype from = LogLength();
    std::fflush(stderr);
    char path[] = "/tmp/divez-stderr-XXXXXX";
    const int capture = ::mkstemp(path);
    ASSERT_GE(capture, 0);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture, STDERR_FILENO);
    QSqlQuery q(wp.db());
    const bool ran = q.exec(u"DO $$ BEGIN RAISE WARNING 'divez notice probe'; END $$"_s);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(capture);
    QFile captured(QString::fromLocal8Bit(path));
    ASSERT_TRUE(captured.open(QIODevice::ReadOnly));
    const QByteArray printed = captured.readAll();
    captured.remove();
    ASSERT_TRUE(ran) << q.lastError().text().toStdString();
    EXPECT_FALSE(printed.contains("divez notice probe")) << printed.toStdString();
    EXPECT_TRUE(LogSince(from).contains(u"divez notice probe"_s)) << LogSince(from).toStdString();
}

}  // namespace
}  // namespace divez
