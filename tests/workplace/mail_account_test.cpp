/*
 * Checks how mail accounts are loaded from and saved to the settings file. Settings/Account
 * chooses an index from 0 to 4, and the keys of that account carry its digit, except for account
 * 0, whose keys have none. Passwords pass through a SecretBox, which works from a key file. The
 * tests store keys or save an account, then load into a CurrentMail that often holds planted
 * values, so that what a load replaces can be told from what it leaves alone.
 */
#include "workplace/mail_account.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

class MailAccountTest : public ::testing::Test {
protected:
    QString IniPath() const { return dir.filePath(u"divez.ini"_s); }
    QByteArray IniBytes() const
    {
        QFile file(IniPath());
        // An unreadable file gives empty bytes, in which no text is ever found, so a caller must
        // first assert that the result is not empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Must stay declared before store and box: members are initialised in this order, and both
    // take their paths from it.
    QTemporaryDir dir;
    SettingsStore store = SettingsStore::AtPath(dir.filePath(u"divez.ini"_s));
    SecretBox box{dir.filePath(u"secret.key"_s)};
};

TEST_F(MailAccountTest, NothingStoredGivesTheDefaultAccount)
{
    CurrentMail current;
    // The planted index and server show that a missing Settings/Account resets to account 0 and
    // its defaults, unlike a stored text that is not a number, which keeps the index.
    current.index = 3;
    current.account.server = u"left over"_s;
    const MailLoadResult result = LoadCurrentMailAccount(store, box, &current);
    EXPECT_TRUE(result.accountRead);
    EXPECT_TRUE(result.passwordReadable);
    EXPECT_EQ(current.index, 0);
    const MailAccount& a = current.account;
    EXPECT_EQ(a.server, keys::DefaultMailServer());
    // The comparison above would also pass with two empty texts, so the default itself is checked.
    EXPECT_FALSE(a.server.isEmpty());
    EXPECT_EQ(a.from, keys::DefaultMailFrom());
    EXPECT_TRUE(a.from.contains(u'@'));
    EXPECT_EQ(a.signature, QString());
    EXPECT_EQ(a.bodyHeader, QString());
    EXPECT_EQ(a.fromName, u"Myname"_s);
    EXPECT_EQ(a.smtpAuth, 1);
    EXPECT_EQ(a.popBeforeSmtp, 0);
    EXPECT_EQ(a.user, u"myname"_s);
    EXPECT_EQ(a.password, QString());
    EXPECT_EQ(a.port, u"587"_s);
    // Comparing the whole account also covers fields that are not listed one by one.
    EXPECT_EQ(a, DefaultMailAccount());
}

TEST_F(MailAccountTest, SubAccountKeysCarryTheirDigit)
{
    store.WriteText("Settings/Account", u"2"_s);
    // The server of account 0 is stored as well, so a load that dropped the digit would find
    // smtp.account0.jp and fail below.
    store.WriteText("Settings/szServer", u"smtp.account0.jp"_s);
    store.WriteText("Settings/szServer2", u"smtp.account2.jp"_s);
    store.WriteText("Settings/szFromName2", u"山田商店"_s);
    // The default is 1, so a 0 after loading can only come from this key.
    store.WriteText("Settings/Check1V2", u"0"_s);
    store.WriteText("Settings/Signature2", u"山田商店\n電話 03-0000-0000"_s);
    CurrentMail current;
    ASSERT_TRUE(LoadCurrentMailAccount(store, box, &current).accountRead);
    EXPECT_EQ(current.index, 2);
    EXPECT_EQ(current.account.server, u"smtp.account2.jp"_s);
    EXPECT_EQ(current.account.fromName, u"山田商店"_s);
    EXPECT_EQ(current.account.smtpAuth, 0);
    EXPECT_EQ(current.account.signature, u"山田商店\n電話 03-0000-0000"_s);
    // Missing keys of account 2 take their defaults.
    EXPECT_EQ(current.account.from, keys::DefaultMailFrom());
    EXPECT_EQ(current.account.user, u"myname"_s);
    EXPECT_EQ(current.account.port, u"587"_s);
    EXPECT_EQ(current.account.popBeforeSmtp, 0);
}

// The index held by the caller before the load, the index expected after it, and whether an
// account was read at all.
struct IndexCase {
    const char* name;
    QString stored;
    int before;
    int after;
    bool read;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one that MailAccountTest already has.
class MailAccountIndexTest : public MailAccountTest,
                             public ::testing::WithParamInterface<IndexCase> {};

TEST_P(MailAccountIndexTest, ChoosesTheAccount)
{
    store.WriteText("Settings/Account", GetParam().stored);
    CurrentMail current;
    current.index = GetParam().before;
    current.account.server = u"kept"_s;
    const MailLoadResult result = LoadCurrentMailAccount(store, box, &current);
    EXPECT_EQ(current.index, GetParam().after);
    EXPECT_EQ(result.accountRead, GetParam().read);
    // No server is stored, so a load that happens puts the default in place of the marker; the
    // marker remains exactly when nothing was read.
    EXPECT_EQ(current.account.server == u"kept"_s, !GetParam().read);
}

// Text that is not a number leaves the index alone, and the range check comes after that. So abc
// with index 3 reads account 3, while x with index 9 keeps 9 and reads nothing. A number out of
// range, such as 5 or -1, still becomes the index although no account is read.
INSTANTIATE_TEST_SUITE_P(
    Table, MailAccountIndexTest,
    ::testing::Values(IndexCase{"Default", u"0"_s, 4, 0, true},
                      IndexCase{"LastSubAccount", u"4"_s, 0, 4, true},
                      IndexCase{"NotANumberKeepsTheIndex", u"abc"_s, 3, 3, true},
                      IndexCase{"EmptyKeepsTheIndex", QString(), 1, 1, true},
                      IndexCase{"OutOfRangeReadsNothing", u"5"_s, 0, 5, false},
                      IndexCase{"NegativeReadsNothing", u"-1"_s, 0, -1, false},
                      IndexCase{"NotANumberOutOfRangeKept", u"x"_s, 9, 9, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailAccountTest, FlagThatIsNotANumberKeepsTheField)
{
    store.WriteText("Settings/Check1V", u"yes"_s);
    store.WriteText("Settings/Check2V", u"1"_s);
    CurrentMail current;
    // Set to 0 because the default is 1: a result of 0 means that the field was kept, not reset to
    // its default.
    current.account.smtpAuth = 0;
    EXPECT_TRUE(LoadCurrentMailAccount(store, box, &current).accountRead);
    EXPECT_EQ(current.account.smtpAuth, 0);
    EXPECT_EQ(current.account.popBeforeSmtp, 1);
}

TEST_F(MailAccountTest, SavedPasswordIsNeverInClear)
{
    MailAccount account = DefaultMailAccount();
    account.server = u"smtp.mail.example.jp"_s;
    account.user = u"shop"_s;
    account.password = u"Pa55-パスワード"_s;
    QString error;
    // Saving also makes the account the current one: the load below finds index 1 although this
    // test never writes Settings/Account.
    ASSERT_TRUE(SaveMailAccount(store, box, 1, account, &error)) << error.toStdString();

    const QByteArray ini = IniBytes();
    ASSERT_FALSE(ini.isEmpty());
    // The ASCII start of the password is searched for by itself, since it would show even if the
    // Japanese part were escaped. The checks for the key and the user name further down prove that
    // the account really is in these bytes.
    EXPECT_FALSE(ini.contains("Pa55")) << ini.constData();
    EXPECT_FALSE(ini.contains(u"Pa55-パスワード"_s.toUtf8()));
    EXPECT_FALSE(ini.contains(u"Pa55-パスワード"_s.toLatin1()));
    EXPECT_TRUE(ini.contains("UserPass1"));
    EXPECT_TRUE(ini.contains("shop"));
    // In Qt's flags 0x0077 is the group and other digits, so zero means that nobody but the owner
    // has access.
    EXPECT_EQ(QFileInfo(IniPath()).permissions() & 0x0077, 0);

    CurrentMail current;
    const MailLoadResult result = LoadCurrentMailAccount(store, box, &current);
    EXPECT_TRUE(result.passwordReadable);
    EXPECT_EQ(current.index, 1);
    EXPECT_EQ(current.account, account);
}

TEST_F(MailAccountTest, EmptyPasswordStaysEmpty)
{
    MailAccount account = DefaultMailAccount();
    ASSERT_TRUE(SaveMailAccount(store, box, 0, account));
    // An empty password is stored as empty text, not as a sealed value. The question mark as
    // second argument keeps a fallback from passing for that empty text.
    EXPECT_EQ(store.ReadText("Settings/UserPass", u"?"_s), QString());
    CurrentMail current;
    EXPECT_TRUE(LoadCurrentMailAccount(store, box, &current).passwordReadable);
    EXPECT_EQ(current.account.password, QString());
}

TEST_F(MailAccountTest, PasswordThatCannotBeOpenedIsLeftEmpty)
{
    // Sealed under another user's key, and a clear password from an old file.
    QTemporaryDir other;
    // Its key file lies in another folder, so what it seals cannot be opened by the fixture's box.
    const SecretBox otherBox(other.filePath(u"secret.key"_s));
    MailAccount account = DefaultMailAccount();
    account.password = u"secret-one"_s;
    ASSERT_TRUE(SaveMailAccount(store, otherBox, 0, account));
    store.WriteText("Settings/UserPass2", u"clear-two"_s);

    // Account 0 holds the password under the foreign key, account 2 the clear one. In both cases
    // the rest of the account loads, the error is filled in, and the earlier password is wiped, so
    // it cannot be used with the wrong account.
    for (const int index : {0, 2}) {
        store.WriteText("Settings/Account", QString::number(index));
        CurrentMail current;
        current.account.password = u"previous"_s;
        const MailLoadResult result = LoadCurrentMailAccount(store, box, &current);
        EXPECT_TRUE(result.accountRead);
        EXPECT_FALSE(result.passwordReadable) << index;
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(current.account.password, QString()) << index;
    }
}

TEST_F(MailAccountTest, SaveRefusesAnAccountNumberOutOfRange)
{
    QString error;
    // 4 is the last account, so 5 is the first number to be refused, and the refusal must come
    // before its server key is written.
    EXPECT_FALSE(SaveMailAccount(store, box, 5, DefaultMailAccount(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(store.Contains("Settings/szServer5"));
}

struct UnsetCase {
    const char* name;
    QString server;
    QString from;
    bool unset;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const UnsetCase& c, std::ostream* os) { *os << c.name; }

class MailAccountUnsetTest : public ::testing::TestWithParam<UnsetCase> {};

TEST_P(MailAccountUnsetTest, Decides)
{
    // Only the server and the sender are filled in, since the decision is tested on these two.
    MailAccount account;
    account.server = GetParam().server;
    account.from = GetParam().from;
    EXPECT_EQ(IsMailAccountUnset(account), GetParam().unset);
}

// One bad field is enough to count as unset: an empty server, a server masked with asterisks, or
// an empty sender.
INSTANTIATE_TEST_SUITE_P(
    Table, MailAccountUnsetTest,
    ::testing::Values(UnsetCase{"SetUp", u"smtp.example.jp"_s, u"a@example.jp"_s, false},
                      UnsetCase{"NoServer", QString(), u"a@example.jp"_s, true},
                      UnsetCase{"PlaceholderServer", u"****.example.jp"_s, u"a@example.jp"_s, true},
                      UnsetCase{"NoSender", u"smtp.example.jp"_s, QString(), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
