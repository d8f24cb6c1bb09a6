/*
 * Turns the stored settings into a SessionState and back, and holds the small label, path and
 * rights rules that go with it. LoadFromSettings fills the state from the store, puts a default in
 * place of a value it cannot use and gathers the keys of damaged ones; SaveToSettings writes part
 * of the state back and gathers the keys that failed. The Save functions at the end take the store
 * directly, without a SessionState, for values that are written as soon as they change.
 * ResetForNewFile clears what belonged to the previous workplace.
 */
#include "workplace/session_state.h"

#include "workplace/server_passwords.h"
#include "data/server_address.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace divez {

TimeAxis AxisOfChoice(const QString& axisChoice)
{
    return IsWideAxisChoice(axisChoice) ? TimeAxis::Wide : TimeAxis::BaseHour;
}

std::optional<int> BaseHourOfChoice(const QString& axisChoice)
{
    // The position only tells an entry from any other text; the hour itself comes from
    // BaseHourOfAxisChoice. A caller can thus tell a foreign text (nullopt) from hour 0, which is
    // a real answer.
    const qsizetype position = AxisChoiceEntries().indexOf(axisChoice);
    if (position < 0)
        return std::nullopt;
    return BaseHourOfAxisChoice(axisChoice);
}

QString AxisChoiceForBaseHour(int baseHour)
{
    if (baseHour < 0 || baseHour > 12)
        return QString();
    // The + 1 steps over the wide entry at index 0: hour 0 takes index 1, hour 5 index 6, and hour
    // 12 index 13, the last of the fourteen.
    return AxisChoiceEntries().at(baseHour + 1);
}

QString BaseTimeLabelText(const QString& axisChoice)
{
    return u"基準時刻 : "_s + axisChoice;
}

QString Unit15Minutes()
{
    return u"１５分"_s;
}

QString Unit30Minutes()
{
    return u"３０分"_s;
}

int CalculationUnitMinutes(const QString& unitText)
{
    // The digits must be the full-width ones: "30分" typed with ASCII digits gives 15.
    return unitText == Unit30Minutes() ? 30 : 15;
}

QString UnitLabelText(const QString& unitText)
{
    return u"勤務時間の計算単位: "_s + unitText;
}

namespace {

// Paths handed over by the original programs may use "\" as separator.
qsizetype LastSeparator(const QString& path)
{
    // The later of the two separators wins, so mixed paths work. Without any separator the result
    // is -1, and the callers' + 1 turns that into 0: the whole text is then the file name and the
    // folder is empty.
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

}  // namespace

QString OpenFileLabelText(const QString& databasePath)
{
    // A server's address ends in its options (a socket folder, say), not in
    // the workplace's name: the label names it as the main window does.
    if (IsServerAddress(databasePath))
        return u"FILE NAME : "_s + WorkplaceShortName(databasePath);
    return u"FILE NAME : "_s + databasePath.mid(LastSeparator(databasePath) + 1);
}

QString WorkplaceBaseName(const QString& databasePath)
{
    QString name = databasePath.mid(LastSeparator(databasePath) + 1);
    // Only one ending is cut, and only at the very end: "Shop.QRD" gives "Shop", while
    // "shop.qrd.bak" stays whole.
    if (name.endsWith(u".qrd"_s, Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString FolderOfPath(const QString& databasePath)
{
    // The separator is kept as it was written, so a path with "\" gives a folder ending in "\"; a
    // bare file name gives an empty text.
    return databasePath.left(LastSeparator(databasePath) + 1);
}

QString AllDutiesName()
{
    return u"すべての勤務担当"_s;
}

EditRights EditRights::ForLogin(const LoginState& login)
{
    // Once a password is set, only a login gives the right to edit. Without one, editing is open
    // until LogOut() sets AdminLoggedOut, and LogIn() opens it again.
    return EditRights(login.AdminLoggedIn || (!login.HasAdminPassword() && !login.AdminLoggedOut));
}

EditRights EditRights::ForBook(const LoginState& login, bool stayEditableWhenLocked)
{
    // The option can only add the right, never take it away. SessionState::FileReadOnly is not
    // seen here; Rights() is where it counts.
    return EditRights(ForLogin(login).CanEdit() || stayEditableWhenLocked);
}

int StoredWindowSize(int twips, int defaultTwips)
{
    // A size out of range is replaced, not moved to the nearest limit: 0 and 40000 both give the
    // default, not 1 and 32767.
    return twips >= 1 && twips <= 32767 ? twips : defaultTwips;
}

namespace {

// Reads one key into `target`; a damaged value leaves the default and is noted.
template <class T>
T ReadNoting(const SettingsStore& store, const Setting<T>& setting, QStringList& damaged)
{
    const std::optional<T> value = store.TryRead(setting);
    if (value)
        return *value;
    damaged << QString::fromLatin1(setting.key);
    return setting.defaultValue;
}

// The window state is 0, 1 or 2; anything else is as damaged as a non-number.
WindowState ReadWindowState(const SettingsStore& store, QStringList& damaged)
{
    // A text that is not a number is already noted by ReadNoting; the range test below catches
    // numbers such as 3, which the cast would otherwise turn into a WindowState without a name.
    const int state = ReadNoting(store, keys::AmainWindowState, damaged);
    if (state >= 0 && state <= 2)
        return WindowState(state);
    damaged << QString::fromLatin1(keys::AmainWindowState.key);
    return WindowState(keys::AmainWindowState.defaultValue);
}

// Both `setting` and `value` fix T, so their types must agree exactly. That is why callers convert
// first, with Box(), Option() or int().
template <class T>
void WriteNoting(SettingsStore& store, const Setting<T>& setting, const T& value,
                 QStringList& failed)
{
    if (!store.Write(setting, value))
        failed << QString::fromLatin1(setting.key);
}

CheckBox Box(bool ticked)
{
    return ticked ? CheckBox::Ticked : CheckBox::Clear;
}

OnOff Option(bool on)
{
    return on ? OnOff::On : OnOff::Off;
}

}  // namespace

QStringList SessionState::LoadFromSettings(const SettingsStore& store, const QDate& today)
{
    QStringList damaged;

    Geometry.State = ReadWindowState(store, damaged);
    const int width = ReadNoting(store, keys::AmainWindowWidth, damaged);
    const int height = ReadNoting(store, keys::AmainWindowHeight, damaged);
    // The range check comes after the read and adds nothing to `damaged`: a width of 0 quietly
    // becomes the default. Left and Top have no range check.
    Geometry.Width = StoredWindowSize(width, keys::AmainWindowWidth.defaultValue);
    Geometry.Height = StoredWindowSize(height, keys::AmainWindowHeight.defaultValue);
    Geometry.Left = ReadNoting(store, keys::MainLeft, damaged);
    Geometry.Top = ReadNoting(store, keys::MainTop, damaged);

    // Starting from a fresh LoginState drops any login or logout of the running session, so
    // loading again also logs the administrator out.
    Login = LoginState{};
    Login.AdminPasswordHash = store.Read(keys::LoginPass);
    Logout = ReadLogoutOptions(store);
    // Needs both the password hash and the logout options, so it has to follow the two reads
    // above. With a password set, mail stays allowed only when the stored option is exactly 1.
    MailAllowed = !Login.HasAdminPassword() || Logout.MailStaysUsable();

    TodayPanelDate = today;
    PrinterDeviceName = store.Read(keys::PrinterName);
    PrintFontName = store.Read(keys::PrinterFont);

    // The fallback is `today`, which a fixed default in the key table cannot give. A missing key
    // is normal and stays quiet; a key that is there but cannot be read is noted as well.
    const auto readDate = [&](const Setting<QDate>& setting) {
        if (!store.Contains(setting.key))
            return today;
        const std::optional<QDate> date = store.TryRead(setting);
        if (date)
            return *date;
        damaged << QString::fromLatin1(setting.key);
        return today;
    };
    Period.From = readDate(keys::DTPicker2);
    Period.To = readDate(keys::DTPicker3);

    DatabaseFolder = store.Read(keys::FileParth1);
    ExportFolder = store.Read(keys::FileParth2);
    UseOutlookMail = ReadNoting(store, keys::mailCheck, damaged) == CheckBox::Ticked;
    ScheduleListColor = ReadNoting(store, keys::Calender2Color, damaged);
    MidnightDateDisplay = ReadNoting(store, keys::CalenCheck5, damaged) == CheckBox::Ticked;
    WeekStartsMonday = ReadNoting(store, keys::startWeek, damaged) == OnOff::On;
    CalculationUnit = store.Read(keys::Combo1);
    GraceRounding = ReadNoting(store, keys::timecheck1, damaged) == CheckBox::Ticked;
    // Grace minutes are a 16-bit whole number of minutes; anything else
    // cannot have come from the payroll rules dialog.
    const int grace = ReadNoting(store, keys::timeAD, damaged);
    // -5 or 40000 gives 0 and is noted, unlike an out-of-range window size.
    if (grace >= 0 && grace <= 32767) {
        RoundingGraceMinutes = grace;
    } else {
        RoundingGraceMinutes = 0;
        damaged << QString::fromLatin1(keys::timeAD.key);
    }

    DatabasePath = store.Read(keys::cdbFileName);
    NoAutoBackup = ReadNoting(store, keys::BackupFile, damaged) == OnOff::On;

    AxisChoice = store.Read(keys::CmbStartTime);
    BaseHour = ReadNoting(store, keys::StartTime, damaged);
    if (BaseHour < 0 || BaseHour > 12) {
        damaged << QString::fromLatin1(keys::StartTime.key);
        BaseHour = 0;
    }
    // Has to come after both MidnightDateDisplay and AxisChoice are read. The stored key is not
    // changed here, but SaveToSettings writes the switched-off value later.
    if (!AllowsMidnightDateDisplay(AxisChoice))
        MidnightDateDisplay = false;

    PerDutyMode = ReadNoting(store, keys::Check3, damaged) == CheckBox::Ticked;
    PickerDutyId = 0;
    Duty = DutyScope{};

    // The read and the range check behind it note a key independently, so the list is reduced to
    // one mention of each.
    damaged.removeDuplicates();
    return damaged;
}

QStringList SessionState::SaveToSettings(SettingsStore& store) const
{
    QStringList failed;
    WriteNoting(store, keys::PrinterFont, PrintFontName, failed);
    WriteNoting(store, keys::PrinterName, PrinterDeviceName, failed);
    WriteNoting(store, keys::DTPicker2, Period.From, failed);
    WriteNoting(store, keys::DTPicker3, Period.To, failed);
    WriteNoting(store, keys::mailCheck, Box(UseOutlookMail), failed);
    WriteNoting(store, keys::Check3, Box(PerDutyMode), failed);
    WriteNoting(store, keys::CalenCheck5, Box(MidnightDateDisplay), failed);
    WriteNoting(store, keys::Combo1, CalculationUnit, failed);
    WriteNoting(store, keys::timeAD, RoundingGraceMinutes, failed);
    WriteNoting(store, keys::timecheck1, Box(GraceRounding), failed);
    WriteNoting(store, keys::startWeek, Option(WeekStartsMonday), failed);
    WriteNoting(store, keys::BackupFile, Option(NoAutoBackup), failed);
    WriteNoting(store, keys::FileParth1, DatabaseFolder, failed);
    WriteNoting(store, keys::FileParth2, ExportFolder, failed);

    // A minimised window says nothing useful about where the user wants it.
    if (Geometry.State != WindowState::Minimised)
        WriteNoting(store, keys::AmainWindowState, int(Geometry.State), failed);
    // A maximised window stores its state and position but not its size, so the last normal width
    // and height stay in the store for the next restore.
    if (Geometry.State == WindowState::Normal) {
        WriteNoting(store, keys::AmainWindowWidth, Geometry.Width, failed);
        WriteNoting(store, keys::AmainWindowHeight, Geometry.Height, failed);
    }
    if (Geometry.State != WindowState::Minimised) {
        WriteNoting(store, keys::MainLeft, Geometry.Left, failed);
        WriteNoting(store, keys::MainTop, Geometry.Top, failed);
    }
    return failed;
}

// Must run before the new file's payroll rules, company name and employees are filled in, as it
// would wipe them. DatabasePath is left to the caller.
void SessionState::ResetForNewFile()
{
    Duty = DutyScope{};
    PickerDutyId = 0;
    Payroll = PayrollRules{};
    CompanyName.clear();
    ActiveEmployeeNames.clear();
    ActiveEmployeeNicknames.clear();
}

bool SaveDatabasePath(SettingsStore& store, const QString& databasePath)
{
    // A server is stored by its password-free URI; a password the URI came
    // with goes into the sealed store so the stored name still connects.
    if (!IsServerAddress(databasePath))
        return store.Write(keys::cdbFileName, databasePath);
    // On a parse failure nothing is written, so the previously stored workplace stays.
    const Result<ServerAddress> address = ParseServerAddress(databasePath);
    if (!address)
        return false;  // it might carry a password that cannot be cut out
    bool saved = true;
    // An empty password must not reach SaveServerPassword, which would take it as an order to
    // forget the sealed one. A URI without a password therefore leaves the stored password alone.
    if (!address->password.isEmpty())
        saved = SaveServerPassword(store, SecretBox(), *address, address->password);
    // The write stands before `saved` so that it runs even when sealing failed: the name is then
    // stored, but the result is still false.
    return store.Write(keys::cdbFileName, ServerUri(*address)) && saved;
}

bool SaveBaseTime(SettingsStore& store, const QString& axisChoice, int baseHour)
{
    // Two separate results instead of one && expression, so that a failure of the first write does
    // not skip the second.
    const bool axisSaved = store.Write(keys::CmbStartTime, axisChoice);
    const bool hourSaved = store.Write(keys::StartTime, baseHour);
    return axisSaved && hourSaved;
}

bool SaveUseOutlookMail(SettingsStore& store, bool useOutlookMail)
{
    return store.Write(keys::mailCheck, Box(useOutlookMail));
}

bool SaveMidnightDateDisplay(SettingsStore& store, bool on)
{
    return store.Write(keys::CalenCheck5, Box(on));
}

bool SaveLogoutOptions(SettingsStore& store, const LogoutOptions& options)
{
    bool ok = store.Write(keys::LoginCheck1, options.Mail ? 1 : 0);
    // Each call stands left of `&& ok`, so all four writes are tried even after a failure. Any
    // non-zero option is written as 1: a ScheduleBook of 3 comes back as 1.
    ok = store.Write(keys::LoginCheck2, options.ScheduleBook ? 1 : 0) && ok;
    ok = store.Write(keys::LoginCheck3, options.ReservationBook ? 1 : 0) && ok;
    ok = store.Write(keys::LoginCheck4, options.TimeCard ? 1 : 0) && ok;
    return ok;
}

LogoutOptions ReadLogoutOptions(const SettingsStore& store)
{
    // These values are read without a damage note, so LoadFromSettings does not report their keys.
    LogoutOptions options;
    options.Mail = store.Read(keys::LoginCheck1);
    options.ScheduleBook = store.Read(keys::LoginCheck2);
    options.ReservationBook = store.Read(keys::LoginCheck3);
    options.TimeCard = store.Read(keys::LoginCheck4);
    return options;
}

QString DutyCaptionText(const DutyScope& duty)
{
    // The id decides, not the name: with DutyId 0 whatever DutyName holds is ignored.
    if (duty.IsAllDuties())
        return QStringLiteral("≪　すべての勤務担当　≫　");
    return QStringLiteral("≪　") + duty.DutyName + QStringLiteral("　≫");
}

}  // namespace divez
