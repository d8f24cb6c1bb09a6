#pragma once

// The settings store shared by divez, Stampora and Dailora, and the one list
// of every key with its stored form and default.
//
// Every value is kept as text, in the forms the three programs have always
// exchanged: whole numbers as decimal digits, check boxes "0"/"1", on/off
// options "True"/"False", dates yyyy/MM/dd, other texts as they stand. A
// missing key gives its default. Key names are looked up without regard to
// letter case, so a file written with another spelling ("timeAd") is still
// read; writes always use the spelling declared here.

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QSettings;

namespace divez {

// A check box value: stored "0" (clear) or "1" (ticked). Any other whole
// number reads as clear, as an unticked box would.
enum class CheckBox { Clear = 0, Ticked = 1 };

// An on/off option stored as "True"/"False".
enum class OnOff { Off = 0, On = 1 };

// One declared key: "Group/Key" and its default. A Setting<QDate> whose
// default is a null QDate defaults to today's date at the moment of reading.
template <class T>
struct Setting {
    const char* key;
    T defaultValue;
};

// Text forms. Parse* return false when the text is not of the form.
QString ToStoredText(int value);
QString ToStoredText(CheckBox value);
QString ToStoredText(OnOff value);
QString ToStoredText(const QDate& value);
inline QString ToStoredText(const QString& value) { return value; }
bool ParseStoredText(const QString& text, int* value);
bool ParseStoredText(const QString& text, CheckBox* value);
bool ParseStoredText(const QString& text, OnOff* value);
bool ParseStoredText(const QString& text, QDate* value);
inline bool ParseStoredText(const QString& text, QString* value)
{
    *value = text;
    return true;
}

// The per-user settings file (INI). The main program's keys live in the
// store of application "divez"; the companions keep their own keys under
// their own application name but read the shared keys from "divez".
//
// The file is created with mode 0600 in a 0700 folder. Every write is
// flushed at once, so a companion started a moment later sees it; Sync()
// also takes in what another program wrote since this store last looked.
// Not thread-safe: one store per thread, typically the UI thread.
class SettingsStore {
public:
    // The store of application `divez`.
    SettingsStore();
    // The store of another application of organisation `divez`
    // ("Stampora", "Dailora").
    explicit SettingsStore(const QString& application);
    // A store kept in the given INI file (tools and tests).
    static SettingsStore AtPath(const QString& iniPath);

    SettingsStore(SettingsStore&&) noexcept;
    SettingsStore& operator=(SettingsStore&&) noexcept;
    ~SettingsStore();

    QString FilePath() const;

    // Raw access by "Group/Key"; prefer the typed Read/Write below.
    bool Contains(const char* key) const;
    QString ReadText(const char* key, const QString& defaultValue) const;
    // False when the file could not be written.
    bool WriteText(const char* key, const QString& text);
    // Removes the key in every spelling; false when the file could not be
    // written.
    bool RemoveKey(const char* key);

    // The stored value, or the default when the key is missing or its text is
    // not of the key's form.
    template <class T>
    T Read(const Setting<T>& setting) const
    {
        return TryRead(setting).value_or(DefaultOf(setting));
    }

    // The stored value; the default when the key is missing; nullopt when the
    // stored text is not of the key's form (a width that is not a number).
    template <class T>
    std::optional<T> TryRead(const Setting<T>& setting) const
    {
        if (!Contains(setting.key))
            return DefaultOf(setting);
        T value{};
        if (!ParseStoredText(ReadText(setting.key, QString()), &value))
            return std::nullopt;
        return value;
    }

    template <class T>
    bool Write(const Setting<T>& setting, const T& value)
    {
        return WriteText(setting.key, ToStoredText(value));
    }

    // Flushes pending writes and keeps the file private.
    bool Sync();

    // While held, writes stay in memory until the next Sync(), so a whole
    // set of keys (the shut-down) reaches the file in one write.
    void HoldWrites(bool hold) { holdWrites_ = hold; }

private:
    explicit SettingsStore(std::unique_ptr<QSettings> settings);
    std::optional<QString> FindKey(const QString& key) const;

    template <class T>
    static T DefaultOf(const Setting<T>& setting)
    {
        if constexpr (std::is_same_v<T, QDate>) {
            if (setting.defaultValue.isNull())
                return QDate::currentDate();
        }
        return setting.defaultValue;
    }

    std::unique_ptr<QSettings> settings_;
    bool holdWrites_ = false;
};

// Told the first time after its installation that the settings file could
// not be written (a read-only or unchangeable file, a full disk), with the
// file's path, so that settings are never lost without a word. The token
// undoes the installation, and only that one.
using SettingsWriteFailureHandler = std::function<void(const QString& path)>;
int SetSettingsWriteFailureHandler(SettingsWriteFailureHandler handler);
void ClearSettingsWriteFailureHandler(int token);

// Every key of the three programs' shared store (application `divez`),
// with its form and default. Identifiers are the key names themselves so a
// search for a key finds every reader and writer.
namespace keys {

// Main window geometry (window state 0 normal, 1 minimised, 2 maximised;
// sizes and edges in twips). MainLeft/MainTop are shared with the attendance
// book and the mail window, which store their own edges under them.
inline const Setting<int> AmainWindowState{"Settings/AmainWindowState", 2};
inline const Setting<int> AmainWindowWidth{"Settings/AmainWindowWidth", 12000};
inline const Setting<int> AmainWindowHeight{"Settings/AmainWindowHeight", 8520};
inline const Setting<int> MainLeft{"Settings/MainLeft", 0};
inline const Setting<int> MainTop{"Settings/MainTop", 0};

// Administrator login. LoginPass holds only the password hash (password.h);
// empty means no administrator password. LoginCheck1..4 are the logout
// options (mail, schedule book, reservation book, time card), "1"/"0".
inline const Setting<QString> LoginPass{"Settings/LoginPass", QString()};
inline const Setting<int> LoginCheck1{"Settings/LoginCheck1", 0};
inline const Setting<int> LoginCheck2{"Settings/LoginCheck2", 0};
inline const Setting<int> LoginCheck3{"Settings/LoginCheck3", 0};
inline const Setting<int> LoginCheck4{"Settings/LoginCheck4", 0};

// Printing.
inline const Setting<QString> PrinterName{"Printer/PrinterName", QString()};
inline const Setting<QString> PrinterFont{"Printer/PrinterFont", QStringLiteral("ＭＳ ゴシック")};
inline const Setting<int> letterOffsetX{"Printer/letterOffsetX", 0};
inline const Setting<int> letterOffsetY{"Printer/letterOffsetY", 0};
// The shift list print dialog (DialogPrintS1): 予定表, 予約表 and duty ID
// boxes, A４縦 and 標準.
inline const Setting<CheckBox> printCheck4{"Settings/printCheck4", CheckBox::Clear};
inline const Setting<CheckBox> printCheck5{"Settings/printCheck5", CheckBox::Clear};
inline const Setting<CheckBox> printCheck6{"Settings/printCheck6", CheckBox::Clear};
inline const Setting<OnOff> printOption1{"Settings/printOption1", OnOff::Off};
inline const Setting<OnOff> printOption3{"Settings/printOption3", OnOff::On};

// The shared period (from, to); today when missing.
inline const Setting<QDate> DTPicker2{"Settings/DTPicker2", QDate()};
inline const Setting<QDate> DTPicker3{"Settings/DTPicker3", QDate()};

// Folders: the starting folder of the database file dialogs, and the last
// folder of import/export files.
// The work-record threshold text, shared by its three layouts (the narrow
// one falls back to "１時間" when the key is missing).
inline const Setting<QString> shiftcomb2{"Settings/shiftcomb2", QStringLiteral("すべての勤務実績")};
inline const Setting<QString> FileParth1{"Settings/FileParth1", QString()};
inline const Setting<QString> FileParth2{"Settings/FileParth2", QString()};
// The calendar export's "氏名を愛称で出力(&C)".
inline const Setting<CheckBox> ExportCCheck2{"Settings/ExportCCheck2", CheckBox::Ticked};
// The page the calendar export's "Google Calendar WEB " link opens.
inline const Setting<QString> GoogleCalendarUrl{"Settings/GoogleCalendarUrl", QStringLiteral("https://calendar.google.com/")};

// Shift mail through Microsoft Outlook (a mailto: hand-off here).
inline const Setting<CheckBox> mailCheck{"Settings/mailCheck", CheckBox::Clear};
// The hour scroll of the scrolling shift charts, one key for all of them
// (0-7 or 0-9 on the base-hour axis, 24 down to 17 or 12 on the 0-24 axis);
// a chart leaves a value outside its own range alone.
inline const Setting<int> FlatScrollBar{"Settings/FlatScrollBar", 0};
// Back colour of today's schedule list, a BGR colour value.
inline const Setting<int> Calender2Color{"Settings/Calender2Color", 15658751};
// Calendars show dates by the base time.
inline const Setting<CheckBox> CalenCheck5{"Settings/CalenCheck5", CheckBox::Clear};
// The calendar print's schedule-book and reservation lines.
inline const Setting<CheckBox> printCheck7{"Settings/printCheck7", CheckBox::Clear};
inline const Setting<CheckBox> printCheck8{"Settings/printCheck8", CheckBox::Clear};
// The shift calendar's schedule-book and reservation lines, and its week view.
inline const Setting<CheckBox> CalenCheck3{"Settings/CalenCheck3", CheckBox::Clear};
inline const Setting<CheckBox> CalenCheck4{"Settings/CalenCheck4", CheckBox::Clear};
inline const Setting<OnOff> mnuCheckWeek{"Settings/mnuCheckWeek", OnOff::Off};
// The weekday shift table's own after-midnight display.
inline const Setting<CheckBox> CalenD2Check5{"Settings/CalenD2Check5", CheckBox::Clear};
// The shift summary leaves monthly-paid employees out.
inline const Setting<CheckBox> frmFCheck1{"Settings/frmFCheck1", CheckBox::Clear};
// Shift lines of the calendars show the employee's nickname.
inline const Setting<OnOff> CalenNickName{"Settings/CalenNickName", OnOff::On};
// The schedule book shows the weekly entries on every day.
inline const Setting<CheckBox> CalenCheck1{"Settings/CalenCheck1", CheckBox::Clear};
// The schedule book opens in its week view.
inline const Setting<OnOff> mnuCheckWeekB{"Settings/mnuCheckWeekB", OnOff::Off};
// Calendars and weekday columns start on Monday.
inline const Setting<OnOff> startWeek{"Settings/startWeek", OnOff::Off};

// Payroll calculation unit ("１５分"/"３０分"), rounding of entered times
// to the unit, and the grace minutes of that rounding.
inline const Setting<QString> Combo1{"Settings/Combo1", QStringLiteral("１５分")};
inline const Setting<CheckBox> timecheck1{"Settings/timecheck1", CheckBox::Clear};
inline const Setting<int> timeAD{"Settings/timeAD", 0};

// The workplace file opened last.
inline const Setting<QString> cdbFileName{"Settings/cdbFileName", QString()};
// "True": no automatic backup copy when a file is opened.
inline const Setting<OnOff> BackupFile{"Settings/BackupFile", OnOff::Off};

// The base time: the axis choice text and the base hour (0-12). The base
// hour is read from StartTime alone, never derived from the text.
inline const Setting<QString> CmbStartTime{"Settings/CmbStartTime",
                                           QStringLiteral("既定　0-24ﾜｲﾄﾞ")};
inline const Setting<int> StartTime{"Settings/StartTime", 0};

// Shifts are managed per duty.
inline const Setting<CheckBox> Check3{"Settings/Check3", CheckBox::Clear};

// Employee ledger: retired employees are hidden.
inline const Setting<CheckBox> EmploCheck{"Settings/EmploCheck", CheckBox::Clear};

// Attendance book: attendance dated by the business day. The main program
// defaults to 0, the time-card program to 1 (same key).
inline const Setting<CheckBox> inputCheck3{"Settings/inputCheck3", CheckBox::Clear};
inline const Setting<CheckBox> inputCheck3TimeCard{"Settings/inputCheck3", CheckBox::Ticked};
inline const Setting<CheckBox> frmInputCheck1{"Settings/frmInputCheck1", CheckBox::Ticked};

// Mail accounts: 0 is the default account, 1-4 the sub accounts, whose keys
// carry the digit as suffix. UserPass holds the password sealed by
// secret_box.h, never in clear.
inline const Setting<int> Account{"Settings/Account", 0};
inline constexpr int kMailAccountCount = 5;

struct MailAccountKeys {
    Setting<QString> szServer;
    Setting<QString> szFrom;
    Setting<QString> Signature;
    Setting<QString> BodyHeader;
    Setting<QString> szFromName;
    Setting<int> Check1V;  // SMTP-AUTH required
    Setting<int> Check2V;  // POP before SMTP required
    Setting<QString> User;
    Setting<QString> UserPass;
    Setting<QString> szPort;
};

// The keys of mail account 0-4, in the order they are read. Out-of-range
// indexes give account 0's keys.
const MailAccountKeys& MailAccount(int index);

// The mail screens: the data-transfer mail's own account, the addressee
// options shared by the shift mail and the data-transfer mail, the recipient
// picker's "everybody with an address" option, the sent-log viewer's window
// state, and the data-transfer mail's last address (txtAddress0) and five
// recent addresses with their names (txtAddress1-5 and txtName1-5, slot 5
// the newest; txtName[0] is never read or written).
inline const Setting<int> Account2{"Settings/Account2", 0};
inline const Setting<CheckBox> checkATTN1{"Settings/checkATTN1", CheckBox::Ticked};
inline const Setting<CheckBox> checkATTN2{"Settings/checkATTN2", CheckBox::Clear};
inline const Setting<CheckBox> dlgMailCheck1{"Settings/dlgMailCheck1", CheckBox::Clear};
inline const Setting<int> frmLogWindow{"Settings/frmLogWindow", 0};
inline const Setting<QString> txtAddress[6] = {
    {"Settings/txtAddress0", QString()}, {"Settings/txtAddress1", QString()},
    {"Settings/txtAddress2", QString()}, {"Settings/txtAddress3", QString()},
    {"Settings/txtAddress4", QString()}, {"Settings/txtAddress5", QString()}};
inline const Setting<QString> txtName[6] = {
    {"Settings/txtName0", QString()}, {"Settings/txtName1", QString()},
    {"Settings/txtName2", QString()}, {"Settings/txtName3", QString()},
    {"Settings/txtName4", QString()}, {"Settings/txtName5", QString()}};

// FTP server of the import and export transfers: "ftp://host" without a
// closing "/", user, password (sealed by secret_box.h) and directory.
inline const Setting<QString> InetURL{"Settings/InetURL", QString()};
inline const Setting<QString> InetUser{"Settings/InetUser", QString()};
inline const Setting<QString> InetPass{"Settings/InetPass", QString()};
inline const Setting<QString> InetDir{"Settings/InetDir", QString()};

// Placeholder server and sender of an account never set up. The mail
// screens take a server beginning with "****" as not set up.
QString DefaultMailServer();
QString DefaultMailFrom();

// The time card's own keys, in the store of application "Stampora": its
// window's edges and size in twips, the banner picture, and the automatic
// break and per-employee view of its administrator panel.
namespace timecard {
inline const Setting<int> MainLeft{"Settings/MainLeft", 0};
inline const Setting<int> MainTop{"Settings/MainTop", 0};
inline const Setting<int> AmainWindowWidth{"Settings/AmainWindowWidth", 12000};
inline const Setting<int> AmainWindowHeight{"Settings/AmainWindowHeight", 8250};
inline const Setting<QString> PictureFile{"Settings/PictureFile", QString()};
inline const Setting<CheckBox> TimeCheck11{"Settings/TimeCheck11", CheckBox::Clear};
inline const Setting<CheckBox> TimeCheck22{"Settings/TimeCheck22", CheckBox::Clear};
}  // namespace timecard

}  // namespace keys

}  // namespace divez
