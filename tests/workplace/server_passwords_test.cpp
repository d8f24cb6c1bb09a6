// The sealed passwords of server workplaces: never in clear in the settings
// file, opened again for the data layer's connect, gone when forgotten; and
// the stored last workplace and a companion's command line carry the URI
// without its password.
#include "workplace/server_passwords.h"

#include "data/server_address.h"
#include "workplace/companions.h"
#include "workplace/session_state.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "support/fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

const QString kClearPassword = u"Kakushi-パス123"_s;

ServerAddress Address(const QString& uri)
{
    const Result<ServerAddress> parsed = ParseServerAddress(uri);
    EXPECT_TRUE(parsed.ok) << parsed.error.toStdString();
    return parsed ? *parsed : ServerAddress{};
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ServerPasswordsTest : public ::testing::Test {
protected:
    void TearDown() override { SetServerPasswordSource({}); }

    QString IniPath() const { return dir.filePath(u"divez.ini"_s); }

    QTemporaryDir dir;
    SettingsStore store = SettingsStore::AtPath(dir.filePath(u"divez.ini"_s));
    SecretBox box{dir.filePath(u"secret.key"_s)};
};

TEST_F(ServerPasswordsTest, IsStoredSealedAndOpensAgain)
{
    const ServerAddress address = Address(u"postgresql://staff@db.example.jp:5433/shop?sslmode=require"_s);
    QString error;
    ASSERT_TRUE(SaveServerPassword(store, box, address, kClearPassword, &error)) << error.toStdString();
    EXPECT_EQ(StoredServerPassword(store, box, address), kClearPassword);

    const QByteArray ini = FileBytes(IniPath());
    ASSERT_FALSE(ini.isEmpty());
    EXPECT_FALSE(ini.contains(kClearPassword.toUtf8()));
    EXPECT_FALSE(ini.contains("Kakushi"));
    // The key is a digest: not even the server's name is in the file.
    EXPECT_FALSE(ini.contains("db.example.jp"));
    EXPECT_TRUE(ini.contains("ServerPasswords"));
    EXPECT_FALSE(store.ReadText(ServerPasswordKey(address).constData(), {}).isEmpty());
}

TEST_F(ServerPasswordsTest, OneWorkplaceHasOneKeyHoweverItsUriIsWritten)
{
    const ServerAddress plain = Address(u"postgresql://staff@db.example.jp/shop"_s);
    const ServerAddress spelled = Address(u"postgres://staff:other@db.example.jp:5432/shop"_s);
    EXPECT_EQ(ServerPasswordKey(plain), ServerPasswordKey(spelled));
    const ServerAddress otherDatabase = Address(u"postgresql://staff@db.example.jp/shop2"_s);
    EXPECT_NE(ServerPasswordKey(plain), ServerPasswordKey(otherDatabase));

    ASSERT_TRUE(SaveServerPassword(store, box, plain, kClearPassword));
    EXPECT_EQ(StoredServerPassword(store, box, spelled), kClearPassword);
    EXPECT_EQ(StoredServerPassword(store, box, otherDatabase), QString());
}

TEST_F(ServerPasswordsTest, ForgettingRemovesIt)
{
    const ServerAddress address = Address(u"postgresql://staff@db.example.jp/shop"_s);
    ASSERT_TRUE(SaveServerPassword(store, box, address, kClearPassword));
    ASSERT_TRUE(ForgetServerPassword(store, address));
    EXPECT_EQ(StoredServerPassword(store, box, address), QString());
    EXPECT_FALSE(store.Contains(ServerPasswordKey(address).constData()));
    // An empty password forgets as well.
    ASSERT_TRUE(SaveServerPassword(store, box, address, kClearPassword));
    ASSERT_TRUE(SaveServerPassword(store, box, address, QString()));
    EXPECT_FALSE(store.Contains(ServerPasswordKey(address).constData()));
}

TEST_F(ServerPasswordsTest, AValueSealedWithAnotherKeyGivesNoPassword)
{
    const ServerAddress address = Address(u"postgresql://staff@db.example.jp/shop"_s);
    ASSERT_TRUE(SaveServerPassword(store, box, address, kClearPassword));
    const SecretBox otherUser(dir.filePath(u"other.key"_s));
    EXPECT_EQ(StoredServerPassword(store, otherUser, address), QString());
}

TEST_F(ServerPasswordsTest, TheInstalledSourceGivesTheDataLayerTheUsersPassword)
{
    // The user's own store and key (this case's private folders).
    const ServerAddress address = Address(u"postgresql://staff@db.example.jp/shop"_s);
    ASSERT_TRUE(SaveServerPassword(address, kClearPassword));
    InstallServerPasswordSource();
    EXPECT_EQ(ServerPasswordFor(address), kClearPassword);
    const ServerAddress none = Address(u"postgresql://staff@db.example.jp/elsewhere"_s);
    EXPECT_EQ(ServerPasswordFor(none), QString());  // libpq's password file then
    ASSERT_TRUE(ForgetServerPassword(address));
    EXPECT_EQ(ServerPasswordFor(address), QString());

    const QByteArray ini = FileBytes(SettingsStore().FilePath());
    EXPECT_FALSE(ini.contains(kClearPassword.toUtf8()));
}

TEST_F(ServerPasswordsTest, TheLastWorkplaceIsStoredWithoutItsPassword)
{
    const QString uri = u"postgresql://staff:"_s + QString::fromLatin1(QUrl::toPercentEncoding(kClearPassword)) +
                        u"@db.example.jp:5433/shop?sslmode=require"_s;
    ASSERT_TRUE(SaveDatabasePath(store, uri));
    const QString stored = store.Read(keys::cdbFileName);
    EXPECT_EQ(stored, u"postgresql://staff@db.example.jp:5433/shop?sslmode=require"_s);
    const QByteArray ini = FileBytes(IniPath());
    EXPECT_FALSE(ini.contains(kClearPassword.toUtf8()));
    EXPECT_FALSE(ini.contains(QUrl::toPercentEncoding(kClearPassword)));
    // The password went into the sealed store, so the stored URI connects.
    EXPECT_EQ(StoredServerPassword(store, SecretBox(), Address(stored)), kClearPassword);
}

TEST_F(ServerPasswordsTest, AFilePathIsStoredAsItIs)
{
    ASSERT_TRUE(SaveDatabasePath(store, u"/home/staff/店舗.qrd"_s));
    EXPECT_EQ(store.Read(keys::cdbFileName), u"/home/staff/店舗.qrd"_s);
}

TEST_F(ServerPasswordsTest, ACompanionIsHandedTheUriWithoutThePassword)
{
    const QStringList args = CompanionArguments(u"postgresql://staff:himitsu@db.example.jp/shop"_s);
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args.at(1), u"postgresql://staff@db.example.jp/shop"_s);
    EXPECT_FALSE(args.join(u' ').contains(u"himitsu"_s));
    EXPECT_EQ(StoredServerPassword(Address(args.at(1))), u"himitsu"_s);
    EXPECT_FALSE(FileBytes(SettingsStore().FilePath()).contains("himitsu"));

    EXPECT_EQ(CompanionArguments(u"/tmp/店舗.qrd"_s), (QStringList{WorkplaceFileOption(), u"/tmp/店舗.qrd"_s}));
}

TEST_F(ServerPasswordsTest, AServerTextThatCannotBeReadIsNeitherStoredNorHandedOn)
{
    const QString unreadable = u"postgresql://staff:himitsu@db.example.jp:99999/shop"_s;
    EXPECT_EQ(PasswordFreeWorkplaceName(unreadable), QString());
    EXPECT_TRUE(CompanionArguments(unreadable).isEmpty());
    EXPECT_FALSE(SaveDatabasePath(store, unreadable));
    EXPECT_FALSE(FileBytes(IniPath()).contains("himitsu"));
}

}  // namespace
}  // namespace divez
