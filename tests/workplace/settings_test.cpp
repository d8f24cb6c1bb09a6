/*
 * Checks a settings store kept as an ini file, where typed keys carry their own defaults and
 * values are held as plain text. A write turns a value into its text form and puts it under the
 * key's group; a read parses that text back, and falls back to the default when it is absent or
 * damaged. The fixture cases work on a file in a temporary folder, except one that uses the user's
 * own store, and the last case exercises the text conversions alone. File modes and raw bytes are
 * examined beside the read values, since other programs and later runs see the file and not the
 * store object.
 */
#include "workplace/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "support/fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The file's mode bits as the system keeps them.
int Mode(const QString& path)
{
    // The word struct is needed because a function of the same name hides the type.
    struct stat info {};
    // -1 can't pass for a real mode: it differs from 0600, and masked with 0077 it gives 63, not
    // 0. So a missing file fails both kinds of check made below.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Drops the file type bits and keeps the permission bits with the set-id and sticky bits, so a
    // plain private file gives exactly 0600.
    return int(info.st_mode & 07777);
}

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    // The divez folder does not exist when a case starts, so a first write through the store also
    // shows that the store creates it.
    QString Path() const { return dir_.filePath(u"divez/divez.ini"_s); }
    SettingsStore Store() const { return SettingsStore::AtPath(Path()); }
    QByteArray FileBytes() const
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteFile(const QByteArray& bytes) const
    {
        // Opening a QFile does not create missing folders, so the folder has to be made before raw
        // bytes can be written.
        QDir().mkpath(QFileInfo(Path()).absolutePath());
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// Hides the setting's type behind a function returning text, so numbers, dates, boxes and options
// fit in one list. The key is held as a pointer, so the characters behind it must outlive the row.
struct DefaultRow {
    const char* key;
    std::function<QString(const SettingsStore&)> read;
    QString expected;
};

// The lambda keeps its own copy of the setting, because it runs later, in the test's loop. The
// value read is turned into its stored form, so a default is compared as the text a write would
// produce: a clear box as 0, an option that is off as False.
template <class T>
DefaultRow Row(const Setting<T>& setting, const QString& expected)
{
    return {setting.key, [setting](const SettingsStore& s) { return ToStoredText(s.Read(setting)); },
            expected};
}

TEST_F(SettingsTest, EveryKeyGivesItsDefaultOnAnEmptyStore)
{
    // The two date keys default to the current day, so the expected text has to come from the
    // clock.
    const QString today = QDate::currentDate().toString(u"yyyy/MM/dd"_s);
    const std::vector<DefaultRow> rows = {
        Row(keys::AmainWindowState, u"2"_s),
        Row(keys::AmainWindowWidth, u"12000"_s),
        Row(keys::AmainWindowHeight, u"8520"_s),
        Row(keys::MainLeft, u"0"_s),
        Row(keys::MainTop, u"0"_s),
        Row(keys::LoginPass, u""_s),
        Row(keys::LoginCheck1, u"0"_s),
        Row(keys::LoginCheck2, u"0"_s),
        Row(keys::LoginCheck3, u"0"_s),
        Row(keys::LoginCheck4, u"0"_s),
        Row(keys::PrinterName, u""_s),
        Row(keys::PrinterFont, u"ＭＳ ゴシック"_s),
        Row(keys::DTPicker2, today),
        Row(keys::DTPicker3, today),
        Row(keys::FileParth1, u""_s),
        Row(keys::FileParth2, u""_s),
        Row(keys::mailCheck, u"0"_s),
        Row(keys::Calender2Color, u"15658751"_s),
        Row(keys::CalenCheck5, u"0"_s),
        Row(keys::startWeek, u"False"_s),
        Row(keys::Combo1, u"１５分"_s),
        Row(keys::timecheck1, u"0"_s),
        Row(keys::timeAD, u"0"_s),
        Row(keys::cdbFileName, u""_s),
        Row(keys::BackupFile, u"False"_s),
        Row(keys::CmbStartTime, u"既定　0-24ﾜｲﾄﾞ"_s),
        Row(keys::StartTime, u"0"_s),
        Row(keys::Check3, u"0"_s),
        Row(keys::EmploCheck, u"0"_s),
        Row(keys::inputCheck3, u"0"_s),
        Row(keys::inputCheck3TimeCard, u"1"_s),
        Row(keys::Account, u"0"_s),
        Row(keys::InetURL, u""_s),
        Row(keys::InetUser, u""_s),
        Row(keys::InetPass, u""_s),
        Row(keys::InetDir, u""_s),
    };
    const SettingsStore store = Store();
    for (const DefaultRow& row : rows) {
        SCOPED_TRACE(row.key);
        // Shows that the value checked next is a default and not something found in the file.
        EXPECT_FALSE(store.Contains(row.key));
        EXPECT_EQ(row.read(store), row.expected);
    }
    EXPECT_FALSE(QFile::exists(Path())) << "reading creates no file";
}

TEST_F(SettingsTest, EveryMailAccountGivesTheSameDefaults)
{
    const SettingsStore store = Store();
    // Account 0 uses the bare key names and the others end in their number, so account 3 reads
    // Settings/szServer3. There are five suffixes, so kMailAccountCount may not grow past 5
    // without adding to this list.
    const char* suffixes[] = {"", "1", "2", "3", "4"};
    for (int n = 0; n < keys::kMailAccountCount; ++n) {
        SCOPED_TRACE(n);
        const keys::MailAccountKeys& k = keys::MailAccount(n);
        EXPECT_EQ(QString::fromLatin1(k.szServer.key), u"Settings/szServer"_s + QLatin1StringView(suffixes[n]));
        EXPECT_EQ(QString::fromLatin1(k.szPort.key), u"Settings/szPort"_s + QLatin1StringView(suffixes[n]));
        EXPECT_EQ(QString::fromLatin1(k.UserPass.key), u"Settings/UserPass"_s + QLatin1StringView(suffixes[n]));
        // The server and sender defaults are checked only by their shape, unlike the fields below,
        // which are compared whole.
        EXPECT_TRUE(store.Read(k.szServer).startsWith(u"****"_s));
        EXPECT_TRUE(store.Read(k.szFrom).contains(u'@'));
        EXPECT_EQ(store.Read(k.Signature), QString());
        EXPECT_EQ(store.Read(k.BodyHeader), QString());
        EXPECT_EQ(store.Read(k.szFromName), u"Myname"_s);
        EXPECT_EQ(store.Read(k.Check1V), 1);
        EXPECT_EQ(store.Read(k.Check2V), 0);
        EXPECT_EQ(store.Read(k.User), u"myname"_s);
        EXPECT_EQ(store.Read(k.UserPass), QString());
        EXPECT_EQ(store.Read(k.szPort), u"587"_s);
    }
    // 7 lies past the last account and gives account 0's keys, so a bad number in the settings
    // still leads to usable keys.
    EXPECT_EQ(keys::MailAccount(7).szServer.key, keys::MailAccount(0).szServer.key);
}

TEST_F(SettingsTest, AccountTwoReadsTheKeysEndingInTwo)
{
    SettingsStore store = Store();
    ASSERT_TRUE(store.Write(keys::Account, 2));
    ASSERT_TRUE(store.Write(keys::MailAccount(2).szServer, u"mail.example.org"_s));
    // Account 0 gets another server name, so reading the wrong account's key would give a wrong
    // value and not just a default.
    ASSERT_TRUE(store.Write(keys::MailAccount(0).szServer, u"other.example.org"_s));
    const keys::MailAccountKeys& k = keys::MailAccount(store.Read(keys::Account));
    EXPECT_EQ(store.Read(k.szServer), u"mail.example.org"_s);
    // The port was never written for account 2, so it still comes from the default: accounts may
    // be stored in part.
    EXPECT_EQ(store.Read(k.szPort), u"587"_s);
}

// Options and boxes both hold two values but differ on disk: options are stored as True or False,
// boxes as 1 or 0. Mixing the types up for a key would change the file's format.
TEST_F(SettingsTest, ValuesAreStoredInTheirTextForms)
{
    SettingsStore store = Store();
    ASSERT_TRUE(store.Write(keys::startWeek, OnOff::On));
    ASSERT_TRUE(store.Write(keys::BackupFile, OnOff::Off));
    ASSERT_TRUE(store.Write(keys::Check3, CheckBox::Ticked));
    ASSERT_TRUE(store.Write(keys::mailCheck, CheckBox::Clear));
    ASSERT_TRUE(store.Write(keys::AmainWindowWidth, 12000));
    ASSERT_TRUE(store.Write(keys::DTPicker2, QDate(2024, 3, 5)));
    ASSERT_TRUE(store.Write(keys::PrinterName, u"PDF"_s));

    struct {
        const char* key;
        QString text;
    } const rows[] = {
        {keys::startWeek.key, u"True"_s},     {keys::BackupFile.key, u"False"_s},
        {keys::Check3.key, u"1"_s},           {keys::mailCheck.key, u"0"_s},
        {keys::AmainWindowWidth.key, u"12000"_s}, {keys::DTPicker2.key, u"2024/03/05"_s},
        {keys::PrinterName.key, u"PDF"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // The fallback ? matches none of the expected texts, so a key that was not written fails
        // here.
        EXPECT_EQ(store.ReadText(row.key, u"?"_s), row.text);
    }
    // The file itself holds plain text under the two groups.
    const QByteArray bytes = FileBytes();
    EXPECT_TRUE(bytes.contains("[Settings]"));
    EXPECT_TRUE(bytes.contains("[Printer]"));
    EXPECT_TRUE(bytes.contains("startWeek=True"));
    EXPECT_TRUE(bytes.contains("Check3=1"));
    EXPECT_TRUE(bytes.contains("DTPicker2=2024/03/05"));
}

TEST_F(SettingsTest, RoundTripsKeepEveryValue)
{
    {
        // The inner block destroys the writing store before the reading one is made, so the values
        // can't be carried over in the object itself.
        SettingsStore store = Store();
        ASSERT_TRUE(store.Write(keys::StartTime, 5));
        // A negative position must keep its sign.
        ASSERT_TRUE(store.Write(keys::MainLeft, -120));
        ASSERT_TRUE(store.Write(keys::CmbStartTime, u"午前５時"_s));
        ASSERT_TRUE(store.Write(keys::Combo1, u"３０分"_s));
        // Blanks, a comma and Japanese characters are the parts of a path that an ini file could
        // split, trim or garble, so all of them are in this one value.
        ASSERT_TRUE(store.Write(keys::cdbFileName, u"/home/a b/店舗, 本店.qrd"_s));
        ASSERT_TRUE(store.Write(keys::DTPicker3, QDate(2023, 12, 31)));
        ASSERT_TRUE(store.Write(keys::CalenCheck5, CheckBox::Ticked));
        ASSERT_TRUE(store.Write(keys::startWeek, OnOff::On));
    }
    const SettingsStore store = Store();
    EXPECT_EQ(store.Read(keys::StartTime), 5);
    EXPECT_EQ(store.Read(keys::MainLeft), -120);
    EXPECT_EQ(store.Read(keys::CmbStartTime), u"午前５時"_s);
    EXPECT_EQ(store.Read(keys::Combo1), u"３０分"_s);
    EXPECT_EQ(store.Read(keys::cdbFileName), u"/home/a b/店舗, 本店.qrd"_s);
    EXPECT_EQ(store.Read(keys::DTPicker3), QDate(2023, 12, 31));
    EXPECT_EQ(store.Read(keys::CalenCheck5), CheckBox::Ticked);
    EXPECT_EQ(store.Read(keys::startWeek), OnOff::On);
}

TEST_F(SettingsTest, TheFileIsPrivate)
{
    SettingsStore store = Store();
    ASSERT_TRUE(store.Write(keys::StartTime, 3));
    EXPECT_EQ(Mode(Path()), 0600);
    // The mode is checked after a second write too, because changing an existing file must not
    // loosen what the first write set.
    ASSERT_TRUE(store.Write(keys::StartTime, 4));
    EXPECT_EQ(Mode(Path()), 0600);
}

TEST_F(SettingsTest, TheUsersStoreIsTheIniOfApplicationDivezAndPrivate)
{
    // Built without a path, this store uses the user's own settings location and not the temporary
    // folder, so the write lands outside dir_.
    SettingsStore store;
    ASSERT_TRUE(store.Write(keys::FileParth2, u"/tmp"_s));
    EXPECT_TRUE(store.FilePath().endsWith(u"/divez/divez.ini"_s)) << store.FilePath().toStdString();
    EXPECT_EQ(Mode(store.FilePath()), 0600);
    // No bit may be set for group or others; the owner's bits are left open.
    EXPECT_EQ(Mode(QFileInfo(store.FilePath()).absolutePath()) & 0077, 0);
    // A store given a name gets its own ini file in the divez folder, next to the main one.
    SettingsStore companion(u"Stampora"_s);
    EXPECT_TRUE(companion.FilePath().endsWith(u"/divez/Stampora.ini"_s));
    // A newly built store sees the value, so it is not tied to the object that wrote it.
    EXPECT_EQ(SettingsStore().Read(keys::FileParth2), u"/tmp"_s);
}

TEST_F(SettingsTest, KeysAreFoundInAnyLetterCaseAndWrittenInOne)
{
    // StartTime appears in two spellings, neither of them the key's own. Both hold 3, so the read
    // gives the same answer whichever spelling is found first.
    WriteFile("[Settings]\ntimeAd=7\nstarttime=3\nSTARTTIME=3\n");
    SettingsStore store = Store();
    EXPECT_EQ(store.Read(keys::timeAD), 7);
    EXPECT_EQ(store.Read(keys::StartTime), 3);
    ASSERT_TRUE(store.Write(keys::timeAD, 9));
    const QByteArray bytes = FileBytes();
    EXPECT_TRUE(bytes.contains("timeAD=9"));
    // The byte search minds letter case, so it can tell the old spelling from the new. Were the
    // old line left behind, the file would hold both 7 and 9 for one key.
    EXPECT_FALSE(bytes.contains("timeAd="));
    EXPECT_EQ(Store().Read(keys::timeAD), 9);
    ASSERT_TRUE(store.Write(keys::StartTime, 4));
    const QByteArray after = FileBytes();
    EXPECT_TRUE(after.contains("StartTime=4"));
    // A write must clear away every other spelling, not just the first one found; both old lines
    // are checked.
    EXPECT_FALSE(after.contains("starttime="));
    EXPECT_FALSE(after.contains("STARTTIME="));
}

TEST_F(SettingsTest, TextsNotOfTheKeysFormAreRefused)
{
    // 2024/02/30 has the right shape but names no real day. The quotes around 4 keep its blanks
    // from being dropped as the ini file is read, so the number's parser gets to see them.
    WriteFile("[Settings]\nAmainWindowWidth=wide\nstartWeek=yes\nDTPicker2=2024/02/30\n"
              "Check3=x\nStartTime=\" 4 \"\n");
    const SettingsStore store = Store();
    // For the same damaged text TryRead gives no value, while Read gives the default 12000. A
    // caller that has to report damage needs the first.
    EXPECT_FALSE(store.TryRead(keys::AmainWindowWidth).has_value());
    EXPECT_EQ(store.Read(keys::AmainWindowWidth), 12000);
    EXPECT_FALSE(store.TryRead(keys::startWeek).has_value());
    EXPECT_FALSE(store.TryRead(keys::DTPicker2).has_value());
    EXPECT_FALSE(store.TryRead(keys::Check3).has_value());
    // Blanks around a number are accepted, so this text is not counted as damaged.
    EXPECT_EQ(store.TryRead(keys::StartTime), std::optional<int>(4));
}

// The number is compared only when ok is true; in refused rows it is a filler. For boxes and
// options it is the enum's value as an int.
struct ParseRow {
    const char* name;
    QString text;
    bool ok;
    int number;
};

TEST(StoredTextTest, NumbersCheckBoxesAndOptions)
{
    const ParseRow numbers[] = {
        {"digits", u"12000"_s, true, 12000}, {"negative", u"-15"_s, true, -15},
        {"blank", u""_s, false, 0},          {"word", u"abc"_s, false, 0},
        {"decimal", u"1.5"_s, false, 0},
    };
    for (const ParseRow& row : numbers) {
        SCOPED_TRACE(row.name);
        int value = 0;
        EXPECT_EQ(ParseStoredText(row.text, &value), row.ok);
        if (row.ok) {
            EXPECT_EQ(value, row.number);
        }
    }
    // A 2 is accepted but read as clear, so it is not reported as damage. The word True belongs to
    // options and is refused for a box.
    const ParseRow boxes[] = {
        {"ticked", u"1"_s, true, 1}, {"clear", u"0"_s, true, 0},
        {"grey", u"2"_s, true, 0},   {"word", u"True"_s, false, 0},
    };
    for (const ParseRow& row : boxes) {
        SCOPED_TRACE(row.name);
        CheckBox value = CheckBox::Clear;
        EXPECT_EQ(ParseStoredText(row.text, &value), row.ok);
        if (row.ok) {
            EXPECT_EQ(int(value), row.number);
        }
    }
    // Options are read more freely than they are written: lower-case true, -1 and 0 are accepted,
    // while ToStoredText gives only True or False. So -1 reads as On and would be saved again as
    // True.
    const ParseRow options[] = {
        {"True", u"True"_s, true, 1},   {"False", u"False"_s, true, 0},
        {"lower", u"true"_s, true, 1},  {"minus one", u"-1"_s, true, 1},
        {"zero", u"0"_s, true, 0},      {"word", u"yes"_s, false, 0},
    };
    for (const ParseRow& row : options) {
        SCOPED_TRACE(row.name);
        OnOff value = OnOff::Off;
        EXPECT_EQ(ParseStoredText(row.text, &value), row.ok);
        if (row.ok) {
            EXPECT_EQ(int(value), row.number);
        }
    }
    EXPECT_EQ(ToStoredText(OnOff::On), u"True"_s);
    EXPECT_EQ(ToStoredText(OnOff::Off), u"False"_s);
    EXPECT_EQ(ToStoredText(CheckBox::Ticked), u"1"_s);
    EXPECT_EQ(ToStoredText(CheckBox::Clear), u"0"_s);
    // Month and day are padded to two digits, so 9 January is stored as 01/09.
    EXPECT_EQ(ToStoredText(QDate(2024, 1, 9)), u"2024/01/09"_s);
}

}  // namespace
}  // namespace divez
