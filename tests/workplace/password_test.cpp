/*
 * Checks that the admin password reaches the disk only as a hash, and how it is verified and
 * cleared. Each test starts with an empty temporary directory; the password functions work through
 * a SettingsStore opened on an ini file there, and a second store or the raw bytes then show what
 * was written. Two tests use the hash functions alone, with no store.
 */
#include "workplace/password.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

class PasswordTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    QString Path() const { return dir_.filePath(u"divez.ini"_s); }
    SettingsStore Store() const { return SettingsStore::AtPath(Path()); }
    QByteArray FileBytes() const
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(PasswordTest, NoPasswordAtFirst)
{
    SettingsStore store = Store();
    EXPECT_FALSE(HasAdminPassword(store));
    // Without a password the login accepts an empty box.
    EXPECT_TRUE(VerifyAdminPassword(store, QString()));
    EXPECT_FALSE(VerifyAdminPassword(store, u"x"_s));
}

TEST_F(PasswordTest, SetVerifyRefuse)
{
    SettingsStore store = Store();
    ASSERT_TRUE(SetAdminPassword(store, u"管理者pass1"_s));
    EXPECT_TRUE(HasAdminPassword(store));
    EXPECT_TRUE(IsPasswordHash(store.Read(keys::LoginPass)));
    EXPECT_TRUE(VerifyAdminPassword(store, u"管理者pass1"_s));
    // A second store on the same path finds the password while the first still exists, so the
    // write has reached the file.
    const SettingsStore reader = Store();
    EXPECT_TRUE(HasAdminPassword(reader));

    struct {
        const char* name;
        QString typed;
    } const wrong[] = {
        {"empty", QString()},
        {"other case", u"管理者PASS1"_s},
        {"prefix", u"管理者pass"_s},
        {"longer", u"管理者pass1 "_s},
    };
    for (const auto& row : wrong) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(VerifyAdminPassword(store, row.typed));
    }
}

TEST_F(PasswordTest, TheFileNeverHoldsTheClearPassword)
{
    SettingsStore store = Store();
    ASSERT_TRUE(SetAdminPassword(store, u"Secret-4821"_s));
    const QByteArray bytes = FileBytes();
    // FileBytes gives an empty array when the file cannot be opened; finding the key first proves
    // there is something to search for the clear text.
    EXPECT_TRUE(bytes.contains("LoginPass="));
    EXPECT_FALSE(bytes.contains("Secret-4821"));
}

TEST_F(PasswordTest, HashesAreSalted)
{
    const QString a = HashPassword(u"same"_s);
    const QString b = HashPassword(u"same"_s);
    EXPECT_TRUE(IsPasswordHash(a));
    // Two hashes of one password differ, so a typed password is checked with PasswordMatches and
    // not by hashing it again and comparing.
    EXPECT_NE(a, b);
    EXPECT_TRUE(PasswordMatches(a, u"same"_s));
    EXPECT_TRUE(PasswordMatches(b, u"same"_s));
    EXPECT_EQ(HashPassword(QString()), QString());
}

TEST_F(PasswordTest, ALegacyClearValueIsAcceptedOnceAndRehashed)
{
    SettingsStore store = Store();
    ASSERT_TRUE(store.WriteText(keys::LoginPass.key, u"oldpass"_s));
    EXPECT_FALSE(VerifyAdminPassword(store, u"wrong"_s));
    EXPECT_EQ(store.Read(keys::LoginPass), u"oldpass"_s) << "a wrong try changes nothing";

    EXPECT_TRUE(VerifyAdminPassword(store, u"oldpass"_s));
    // A fresh store shows that the successful check itself wrote the hash to the file.
    const QString stored = Store().Read(keys::LoginPass);
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(FileBytes().contains("oldpass"));
    EXPECT_TRUE(VerifyAdminPassword(store, u"oldpass"_s));
    EXPECT_FALSE(VerifyAdminPassword(store, u"wrong"_s));
}

TEST_F(PasswordTest, ClearingRemovesTheLock)
{
    SettingsStore store = Store();
    ASSERT_TRUE(SetAdminPassword(store, u"abc"_s));
    ASSERT_TRUE(ClearAdminPassword(store));
    EXPECT_FALSE(HasAdminPassword(store));
    ASSERT_TRUE(SetAdminPassword(store, u"abc"_s));
    // Setting an empty password removes the lock just as ClearAdminPassword does.
    ASSERT_TRUE(SetAdminPassword(store, QString()));
    EXPECT_FALSE(HasAdminPassword(store));
}

TEST_F(PasswordTest, AHashIsNeverMistakenForAClearPassword)
{
    const QString hash = HashPassword(u"abc"_s);
    // Typing the stored hash itself must not log in.
    EXPECT_FALSE(PasswordMatches(hash, hash));
    // Text with the hash prefix but a broken rest is refused, not compared as an old clear
    // password.
    EXPECT_FALSE(PasswordMatches(u"$argon2id$damaged"_s, u"$argon2id$damaged"_s));
}

}  // namespace
}  // namespace divez
