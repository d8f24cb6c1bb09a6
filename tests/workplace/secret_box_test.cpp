#include "workplace/secret_box.h"

#include "data/paths.h"
#include "workplace/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

int Mode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

class SecretBoxTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    QString KeyPath() const { return dir_.filePath(u"user/secret.key"_s); }
    SecretBox Box() const { return SecretBox(KeyPath()); }
};

TEST_F(SecretBoxTest, RoundTrip)
{
    const SecretBox box = Box();
    for (const QString& clear : {u"p"_s, u"メールのパスワード"_s, u"with\nnewline and = + /"_s,
                                 QString(300, u'x')}) {
        const SecretResult sealed = box.Seal(clear);
        ASSERT_TRUE(sealed.ok) << sealed.error.toStdString();
        EXPECT_NE(sealed.value, clear);
        if (clear.size() > 3) {
            EXPECT_FALSE(sealed.value.contains(clear));
        }
        const SecretResult opened = box.Open(sealed.value);
        ASSERT_TRUE(opened.ok) << opened.error.toStdString();
        EXPECT_EQ(opened.value, clear);
    }
}

TEST_F(SecretBoxTest, KeyIsMadeOnFirstUsePrivateAndKept)
{
    EXPECT_FALSE(QFile::exists(KeyPath()));
    const SecretResult sealed = Box().Seal(u"pw"_s);
    ASSERT_TRUE(sealed.ok);
    EXPECT_EQ(Mode(KeyPath()), 0600);
    QFile file(KeyPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 32);
    const QByteArray key = file.readAll();
    // A second box of the same user uses the same key.
    EXPECT_EQ(SecretBox(KeyPath()).Open(sealed.value).value, u"pw"_s);
    QFile again(KeyPath());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), key);
}

TEST_F(SecretBoxTest, EverySealDiffers)
{
    const SecretBox box = Box();
    EXPECT_NE(box.Seal(u"same"_s).value, box.Seal(u"same"_s).value);
}

TEST_F(SecretBoxTest, EmptyStaysEmpty)
{
    const SecretBox box = Box();
    EXPECT_EQ(box.Seal(QString()).value, QString());
    EXPECT_TRUE(box.Seal(QString()).ok);
    const SecretResult opened = box.Open(QString());
    EXPECT_TRUE(opened.ok);
    EXPECT_EQ(opened.value, QString());
}

TEST_F(SecretBoxTest, DamagedOrForeignValuesAreRefused)
{
    const SecretBox box = Box();
    const QString sealed = box.Seal(u"password"_s).value;
    QByteArray raw = QByteArray::fromBase64(sealed.toLatin1());
    raw[raw.size() - 1] = char(raw[raw.size() - 1] ^ 1);
    const QString flipped = QString::fromLatin1(raw.toBase64());

    QTemporaryDir otherDir;
    const QString foreign = SecretBox(otherDir.filePath(u"secret.key"_s)).Seal(u"password"_s).value;

    struct {
        const char* name;
        QString stored;
    } const rows[] = {
        {"one bit changed", flipped},
        {"cut short", sealed.left(sealed.size() - 8)},
        {"not base64", u"@@@@ not base64 @@@@"_s},
        {"a legacy clear value", u"mypassword"_s},
        {"too short for a nonce", u"AAAA"_s},
        {"sealed with another user's key", foreign},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SecretResult opened = box.Open(row.stored);
        EXPECT_FALSE(opened.ok);
        EXPECT_TRUE(opened.value.isEmpty());
        EXPECT_FALSE(opened.error.isEmpty());
    }
}

TEST_F(SecretBoxTest, ADamagedKeyFileIsRefusedAndKept)
{
    QDir().mkpath(dir_.filePath(u"user"_s));
    QFile file(KeyPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("short");
    file.close();
    const SecretResult sealed = Box().Seal(u"pw"_s);
    EXPECT_FALSE(sealed.ok);
    EXPECT_FALSE(sealed.error.isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("short"));
}

TEST_F(SecretBoxTest, TheUsersBoxKeepsItsKeyInTheUserFolder)
{
    const SecretResult sealed = SealSecret(u"ftp-pass"_s);
    ASSERT_TRUE(sealed.ok);
    EXPECT_TRUE(QFile::exists(UserFile(u"secret.key"_s)));
    EXPECT_EQ(Mode(UserFile(u"secret.key"_s)), 0600);
    EXPECT_EQ(OpenSecret(sealed.value).value, u"ftp-pass"_s);
}

TEST_F(SecretBoxTest, TheSettingsFileNeverHoldsTheClearPassword)
{
    const QString ini = dir_.filePath(u"divez.ini"_s);
    SettingsStore store = SettingsStore::AtPath(ini);
    const SecretBox box = Box();
    ASSERT_TRUE(store.Write(keys::MailAccount(1).UserPass, box.Seal(u"MailSecret77"_s).value));
    ASSERT_TRUE(store.Write(keys::InetPass, box.Seal(u"FtpSecret88"_s).value));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("UserPass1="));
    EXPECT_FALSE(bytes.contains("MailSecret77"));
    EXPECT_FALSE(bytes.contains("FtpSecret88"));
    const SettingsStore reader = SettingsStore::AtPath(ini);
    EXPECT_EQ(box.Open(reader.Read(keys::MailAccount(1).UserPass)).value, u"MailSecret77"_s);
    EXPECT_EQ(box.Open(reader.Read(keys::InetPass)).value, u"FtpSecret88"_s);
}

}  // namespace
}  // namespace divez
