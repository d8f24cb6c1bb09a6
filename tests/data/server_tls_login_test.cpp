// A server that takes only TLS logins with a password, as a shop's server
// on its network is set up: what a user is told when the login fails there
// comes from the server's and libpq's own refusals, through the program's
// connect path (the workplace address as a user types it).
#include "data/database.h"
#include "data/server_address.h"
#include "data/storage_failure.h"
#include "support/fixture.h"
#include "support/local_servers.h"
#include "support/server_cluster.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// A certificate of an authority that signed nothing the server holds.
constexpr char kOtherAuthority[] = R"(-----BEGIN CERTIFICATE-----
MIIBlTCCATugAwIBAgIUU6fViCyUv2ihT3AwnrvPzwhFFR8wCgYIKoZIzj0EAwIw
HzEdMBsGA1UEAwwUT3RoZXIgVGVzdCBBdXRob3JpdHkwIBcNMjYxMjE5MTExMjM5
WhgPMjEyNjExMjUxMTEyMzlaMB8xHTAbBgNVBAMMFE90aGVyIFRlc3QgQXV0aG9y
aXR5MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEoT1jgFf2Qtkor8Wp+3OQT7Rb
6OYYKkljlsq0Z4qIqmk2g3nDdQpFi7R1K67Nyn6yqxgv28lc6Am15b06m7AfDaNT
MFEwHQYDVR0OBBYEFAytzZjXRwUXjAcAGYBeye2pZatWMB8GA1UdIwQYMBaAFAyt
zZjXRwUXjAcAGYBeye2pZatWMA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZIzj0EAwID
SAAwRQIgDPBmyQ8AGHd44VdosSlsf2D6Q1AKHNHsSfnpM472uXcCIQCLkOl4VXwQ
1gnVE0l9gZzsfRGvsDuUbiVWRBpKXQPgfw==
-----END CERTIFICATE-----
)";

const QString kUser = u"shop"_s;
const QString kPassword = u"s3cret-pw"_s;
const QString kDatabase = u"wp"_s;

class ServerTlsLoginTest : public ::testing::Test {
protected:
    ServerTlsLoginTest() : cluster_(kUser, kPassword, kDatabase) {}

    // The address of the workplace on the cluster, as a user writes it.
    QString Uri(const QString& password, const QString& query = {}, const QString& database = kDatabase) const
    {
        return u"postgresql://%1:%2@127.0.0.1:%3/%4"_s.arg(kUser, password).arg(cluster_.port()).arg(database) +
               (query.isEmpty() ? QString() : u"?"_s + query);
    }

    test::TlsServerCluster cluster_;
};

// The refusal a probe of `uri` is told, after checking it names no
// driver sentence; empty when the probe connected.
QString Refusal(const QString& uri)
{
    const Result<ServerContent> probed = ProbeServer(uri);
    if (probed)
        return {};
    EXPECT_FALSE(probed.error.isEmpty()) << uri.toStdString();
    EXPECT_FALSE(test::HasDriverSentence(probed.error)) << probed.error.toStdString();
    return probed.error;
}

TEST_F(ServerTlsLoginTest, AWrongPasswordIsToldAsSuchWhateverTheEncryption)
{
    DIVEZ_REQUIRE_TLS_SERVER(cluster_);
    const QString ca = u"sslrootcert="_s + test::TestCertificatePath();
    // libpq's default tries TLS first and, refused, once more without it;
    // the server's refusal of that plain try is not what the user mends.
    const struct {
        QString uri;
        StorageCause cause;
    } refused[] = {
        {Uri(u"wrong"_s), StorageCause::ServerLogin},
        {Uri(u"wrong"_s, u"sslmode=prefer"_s), StorageCause::ServerLogin},
        {Uri(u"wrong"_s, u"sslmode=require"_s), StorageCause::ServerLogin},
        {Uri(u"wrong"_s, u"sslmode=verify-full&"_s + ca), StorageCause::ServerLogin},
        {Uri(kPassword, {}, u"nosuch"_s), StorageCause::ServerNoDatabase},
        // Without TLS at all the refusal is the cause, whatever the password.
        {Uri(kPassword, u"sslmode=disable"_s), StorageCause::ServerNeedsTls},
        {Uri(u"wrong"_s, u"sslmode=disable"_s), StorageCause::ServerNeedsTls},
    };
    for (const auto& r : refused) {
        const QString told = Refusal(r.uri);
        EXPECT_EQ(StorageCauseIn(told), r.cause) << r.uri.toStdString() << "\n" << told.toStdString();
        if (r.cause != StorageCause::ServerNeedsTls) {
            EXPECT_FALSE(told.contains(u"暗号化"_s)) << told.toStdString();
        }
    }
    EXPECT_TRUE(Refusal(Uri(u"wrong"_s)).contains(u"パスワード"_s));

    // The right password connects, by default and with the certificate
    // checked against its authority by address and by name.
    for (const QString& uri :
         {Uri(kPassword), Uri(kPassword, u"sslmode=require"_s), Uri(kPassword, u"sslmode=verify-full&"_s + ca),
          u"postgresql://%1:%2@localhost:%3/%4?sslmode=verify-full&%5"_s.arg(kUser, kPassword)
              .arg(cluster_.port())
              .arg(kDatabase, ca)}) {
        const Result<ServerContent> probed = ProbeServer(uri);
        ASSERT_TRUE(probed) << uri.toStdString() << "\n" << probed.error.toStdString();
        EXPECT_EQ(*probed, ServerContent::Empty);
    }
}

// A certificate check that fails is told by the check: the name the
// address gives, the authority, or the authority's missing file.
TEST_F(ServerTlsLoginTest, EachFailedCertificateCheckIsToldApart)
{
    DIVEZ_REQUIRE_TLS_SERVER(cluster_);
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString other = files.filePath(u"other-ca.crt"_s);
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_GT(f.write(kOtherAuthority), 0);
    }
    const QString missing = files.filePath(u"missing-ca.crt"_s);
    const QString ca = test::TestCertificatePath();
    // The IPv6 form of 127.0.0.1 reaches the same server, but is neither
    // of the certificate's names (localhost, 127.0.0.1).
    const QString otherName =
        u"postgresql://%1:%2@/%3?host=::ffff:127.0.0.1&port=%4&sslmode=verify-full&sslrootcert=%5"_s.arg(kUser, kPassword,
                                                                                               kDatabase)
            .arg(cluster_.port())
            .arg(ca);
    const struct {
        QString uri;
        QString told;
    } cases[] = {
        {otherName, u"ホスト名「::ffff:127.0.0.1」"_s},
        {Uri(kPassword, u"sslmode=verify-full&sslrootcert="_s + other), u"認証局（CA）の証明書で確認できません"_s},
        {Uri(kPassword, u"sslmode=verify-ca&sslrootcert="_s + other), u"認証局（CA）の証明書で確認できません"_s},
        {Uri(kPassword, u"sslmode=verify-full&sslrootcert="_s + missing),
         u"証明書ファイル「"_s + missing + u"」がありません"_s},
    };
    QStringList texts;
    for (const auto& c : cases) {
        const QString told = Refusal(c.uri);
        EXPECT_EQ(StorageCauseIn(told), StorageCause::ServerTls) << c.uri.toStdString() << "\n" << told.toStdString();
        EXPECT_TRUE(told.contains(c.told)) << c.uri.toStdString() << "\n" << told.toStdString();
        texts << told;
    }
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), 3);

    // No authority named at all: libpq looks for its own file in the
    // user's home; the user is told to name one.
    const passwd* pw = getpwuid(geteuid());
    const QString home = pw ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath();
    if (!QFile::exists(home + u"/.postgresql/root.crt"_s) && !QFile::exists(QDir::homePath() + u"/.postgresql/root.crt"_s)) {
        const QString told = Refusal(Uri(kPassword, u"sslmode=verify-full"_s));
        EXPECT_EQ(StorageCauseIn(told), StorageCause::ServerTls) << told.toStdString();
        EXPECT_TRUE(told.contains(u"証明書ファイルが指定されていません"_s)) << told.toStdString();
        EXPECT_TRUE(told.contains(u"sslrootcert="_s)) << told.toStdString();
        texts << told;
        texts.removeDuplicates();
        EXPECT_EQ(texts.size(), 4);
    }

    // The name is not checked in verify-ca: the same address connects.
    const Result<ServerContent> byAuthority = ProbeServer(QString(otherName).replace(u"verify-full"_s, u"verify-ca"_s));
    EXPECT_TRUE(byAuthority) << byAuthority.error.toStdString();
}

}  // namespace
}  // namespace divez
