/*
 * Keeps the settings in an INI file through QSettings, with values turned into text and back by
 * the ToStoredText and ParseStoredText overloads. Keys are found whatever the letter case of their
 * last part, and writing a key removes its other spellings. Unless writes are held, each change
 * goes through Sync, which keeps the file private to its owner, logs a failure and tells one
 * handler shared by all stores of the process. The end of the code builds the keys of the mail
 * accounts.
 */
#include "workplace/settings.h"

#include "data/program_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The settings file holds the password hash and sealed mail passwords, so
// it is created private before QSettings first writes it (QSettings keeps
// the mode of an existing file when it saves).
void EnsurePrivateFile(const QString& path)
{
    // Only a folder created here gets the private mode; one that already exists keeps its own,
    // while the file's mode is checked each time.
    const QFileInfo info(path);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        folder.mkpath(u"."_s);
        QFile::setPermissions(folder.absolutePath(), kPrivateFolder);
    }
    if (!info.exists()) {
        QFile file(path);
        // NewOnly makes the open fail when another program has created the file since the test
        // above, so its content is not truncated. The mode check below then covers that file too.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file.close();
    }
    // Compare owner, group and other bits only: Qt adds the "current user"
    // bits to what it reports.
    constexpr auto kModeBits = QFileDevice::Permissions::fromInt(0x7077);
    // Mode 0644 leaves 0x6044 after the mask and is reset; 0600 leaves 0x6000, which equals
    // kPrivateFile, and the file is not touched.
    if (QFile::exists(path) && (QFile::permissions(path) & kModeBits) != kPrivateFile)
        QFile::setPermissions(path, kPrivateFile);
}

// `token` numbers the latest registration, so an older owner cannot remove a newer handler; `told`
// limits a handler to one call per registration.
struct WriteFailureNotice {
    SettingsWriteFailureHandler handler;
    int token = 0;
    bool told = false;
};

WriteFailureNotice& Notice()
{
    static WriteFailureNotice notice;
    return notice;
}

}  // namespace

QString ToStoredText(int value)
{
    return QString::number(value);
}

QString ToStoredText(CheckBox value)
{
    return value == CheckBox::Ticked ? u"1"_s : u"0"_s;
}

QString ToStoredText(OnOff value)
{
    return value == OnOff::On ? u"True"_s : u"False"_s;
}

QString ToStoredText(const QDate& value)
{
    // An invalid date becomes an empty text, which ParseStoredText refuses, so it does not come
    // back as some other date.
    return value.isValid() ? value.toString(u"yyyy/MM/dd"_s) : QString();
}

// On failure *value is left as it was. Blanks around the number are allowed; an empty text, "0x10"
// or a number too large for int fails. Base 10 is fixed, so "010" is 10.
bool ParseStoredText(const QString& text, int* value)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    if (ok)
        *value = number;
    return ok;
}

// Only 1 is ticked. Another number such as 2 or -1 is accepted as clear, while a text such as
// "True" is refused.
bool ParseStoredText(const QString& text, CheckBox* value)
{
    int number = 0;
    if (!ParseStoredText(text, &number))
        return false;
    *value = number == 1 ? CheckBox::Ticked : CheckBox::Clear;
    return true;
}

// Takes the words in any letter case, then falls back to a number: "TRUE" and "-1" are on, "0" is
// off, "yes" is refused.
bool ParseStoredText(const QString& text, OnOff* value)
{
    const QString t = text.trimmed();
    if (t.compare(u"True"_s, Qt::CaseInsensitive) == 0) {
        *value = OnOff::On;
        return true;
    }
    if (t.compare(u"False"_s, Qt::CaseInsensitive) == 0) {
        *value = OnOff::Off;
        return true;
    }
    // A number converts as any non-zero number being on.
    int number = 0;
    if (!ParseStoredText(t, &number))
        return false;
    *value = number != 0 ? OnOff::On : OnOff::Off;
    return true;
}

bool ParseStoredText(const QString& text, QDate* value)
{
    const QString t = text.trimmed();
    const QStringList parts = t.split(u'/');
    if (parts.size() != 3)
        return false;
    bool okY = false, okM = false, okD = false;
    const int y = parts[0].toInt(&okY);
    const int m = parts[1].toInt(&okM);
    const int d = parts[2].toInt(&okD);
    // The year needs four characters, so "24/3/5" is refused rather than read as the year 24;
    // month and day may have one digit, as in "2024/3/5".
    if (!okY || !okM || !okD || parts[0].size() != 4)
        return false;
    const QDate date(y, m, d);
    // Three good numbers can still name no day: 2024/02/30 ends here.
    if (!date.isValid())
        return false;
    *value = date;
    return true;
}

SettingsStore::SettingsStore() : SettingsStore(u"divez"_s) {}

SettingsStore::SettingsStore(const QString& application)
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, u"divez"_s,
                                            application))
{
}

SettingsStore::SettingsStore(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

SettingsStore SettingsStore::AtPath(const QString& iniPath)
{
    return SettingsStore(std::make_unique<QSettings>(iniPath, QSettings::IniFormat));
}

// Defaulted here, where QSettings is a complete type, as unique_ptr needs to delete it.
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;
SettingsStore::~SettingsStore() = default;

QString SettingsStore::FilePath() const
{
    return settings_->fileName();
}

// Gives the key as the file spells it. An exact match wins; otherwise the last part is compared
// without letter case, while the group is opened as given. "Printer/PrinterName" is split into
// group "Printer" and name "PrinterName" and can find "Printer/printername".
std::optional<QString> SettingsStore::FindKey(const QString& key) const
{
    if (settings_->contains(key))
        return key;
    const qsizetype slash = key.lastIndexOf(u'/');
    const QString group = slash < 0 ? QString() : key.left(slash);
    const QString name = key.mid(slash + 1);
    if (!group.isEmpty())
        settings_->beginGroup(group);
    std::optional<QString> found;
    const QStringList names = settings_->childKeys();
    for (const QString& candidate : names) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) {
            // childKeys() gives names relative to the open group, so the group is put back in
            // front for callers that use the full key.
            found = group.isEmpty() ? candidate : group + u'/' + candidate;
            break;
        }
    }
    // Each beginGroup needs its endGroup: a group left open would be put in front of every later
    // key of this store.
    if (!group.isEmpty())
        settings_->endGroup();
    return found;
}

bool SettingsStore::Contains(const char* key) const
{
    return FindKey(QString::fromLatin1(key)).has_value();
}

QString SettingsStore::ReadText(const char* key, const QString& defaultValue) const
{
    const std::optional<QString> found = FindKey(QString::fromLatin1(key));
    if (!found)
        return defaultValue;
    // "a,b" without quotes is read as the list "a" and "b" and returned as "a, b", with one blank
    // after each comma whatever the file had.
    const QVariant value = settings_->value(*found);
    // An unquoted text with a comma reads back as a list; it was one text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u", "_s);
    return value.toString();
}

bool SettingsStore::WriteText(const char* key, const QString& text)
{
    const QString name = QString::fromLatin1(key);
    // Another spelling of the same key would only confuse the next reader
    // (this store or a companion's); keep one spelling.
    const qsizetype slash = name.lastIndexOf(u'/');
    const QString group = slash < 0 ? QString() : name.left(slash);
    const QString leaf = name.mid(slash + 1);
    if (!group.isEmpty())
        settings_->beginGroup(group);
    // This list is a copy, so removing keys in the loop does not disturb it. The removals use bare
    // names and must happen while the group is open; setValue below takes the full key and needs
    // it closed.
    const QStringList names = settings_->childKeys();
    for (const QString& candidate : names) {
        if (candidate != leaf && candidate.compare(leaf, Qt::CaseInsensitive) == 0)
            settings_->remove(candidate);
    }
    if (!group.isEmpty())
        settings_->endGroup();
    settings_->setValue(name, text);
    // While writes are held the value stays with QSettings: no sync here, and a failure is neither
    // logged nor passed to the handler.
    if (holdWrites_)
        return settings_->status() == QSettings::NoError;
    return Sync();
}

bool SettingsStore::RemoveKey(const char* key)
{
    // FindKey gives one spelling at a time, so the loop goes on until none is left. A key that was
    // not there is no error.
    while (const std::optional<QString> found = FindKey(QString::fromLatin1(key)))
        settings_->remove(*found);
    if (holdWrites_)
        return settings_->status() == QSettings::NoError;
    return Sync();
}

bool SettingsStore::Sync()
{
    const QString path = settings_->fileName();
    // Called before sync() so that the file is private before any content reaches it, and again
    // afterwards in case sync() created or replaced it.
    EnsurePrivateFile(path);
    settings_->sync();
    EnsurePrivateFile(path);
    const bool written = settings_->status() == QSettings::NoError;
    if (!written) {
        LogFailure(u"設定の保存"_s, u"QSettings status %1 "_s.arg(int(settings_->status())) + path);
        WriteFailureNotice& notice = Notice();
        if (notice.handler && !notice.told) {
            // Set before the call, so a handler that itself saves a setting and fails again is not
            // entered a second time.
            notice.told = true;
            notice.handler(path);
        }
    }
    return written;
}

int SetSettingsWriteFailureHandler(SettingsWriteFailureHandler handler)
{
    WriteFailureNotice& notice = Notice();
    notice.handler = std::move(handler);
    // A new handler gets its own first notice, even when the previous one was already told.
    notice.told = false;
    return ++notice.token;
}

void ClearSettingsWriteFailureHandler(int token)
{
    WriteFailureNotice& notice = Notice();
    // When registration 1 has been replaced by 2, clearing with 1 changes nothing and handler 2
    // stays.
    if (notice.token == token)
        notice.handler = {};
}

namespace keys {

namespace {

// A macro, because the suffix is joined to each key as adjacent string literals at compile time:
// "Settings/szPort" with "2" gives "Settings/szPort2". The values match the members of
// MailAccountKeys by position, so both must keep the same order.
#define DIVEZ_MAIL_ACCOUNT_KEYS(suffix)                                                   \
    MailAccountKeys                                                                       \
    {                                                                                     \
        {"Settings/szServer" suffix, DefaultMailServer()},                              \
            {"Settings/szFrom" suffix, DefaultMailFrom()},                                \
            {"Settings/Signature" suffix, QString()},                                     \
            {"Settings/BodyHeader" suffix, QString()},                                    \
            {"Settings/szFromName" suffix, u"Myname"_s}, {"Settings/Check1V" suffix, 1},  \
            {"Settings/Check2V" suffix, 0}, {"Settings/User" suffix, u"myname"_s},        \
            {"Settings/UserPass" suffix, QString()}, {"Settings/szPort" suffix, u"587"_s} \
    }

const MailAccountKeys* MailAccountTable()
{
    // Built on the first call and kept until the program ends, so the references MailAccount hands
    // out stay valid. The five rows have to change together with kMailAccountCount.
    static const MailAccountKeys table[kMailAccountCount] = {
        DIVEZ_MAIL_ACCOUNT_KEYS(""),  DIVEZ_MAIL_ACCOUNT_KEYS("1"), DIVEZ_MAIL_ACCOUNT_KEYS("2"),
        DIVEZ_MAIL_ACCOUNT_KEYS("3"), DIVEZ_MAIL_ACCOUNT_KEYS("4"),
    };
    return table;
}

#undef DIVEZ_MAIL_ACCOUNT_KEYS

}  // namespace

const MailAccountKeys& MailAccount(int index)
{
    // An index outside the table, such as -1, falls back to the first account instead of reading
    // past the array.
    if (index < 0 || index >= kMailAccountCount)
        index = 0;
    return MailAccountTable()[index];
}

QString DefaultMailServer()
{
    return u"****.example.com"_s;
}

QString DefaultMailFrom()
{
    return u"myname@****.example.com"_s;
}

}  // namespace keys

}  // namespace divez
