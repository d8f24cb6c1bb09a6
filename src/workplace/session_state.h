#pragma once

// The session values that nearly every screen reads when it opens: the duty
// to work on, the rounding rules, the base time, the default period, the
// window geometry, the open file, the printer, the login. The main window
// owns one SessionState and hands screens a reference (or a copy); a screen
// reads what it needs once, when it opens. Nothing here is global.

#include "data/payroll_rules.h"
#include "workplace/axis_choice.h"
#include "workplace/settings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace divez {

// ---- Base time -------------------------------------------------------------
// The fourteen entries themselves are in axis_choice.h.

enum class TimeAxis {
    Wide,      // the fixed 0-24 axis ("既定　0-24ﾜｲﾄﾞ")
    BaseHour,  // an axis starting at the base hour
};

// Only the exact wide text selects the wide axis; any other text, even one
// that differs in a single character, selects the base-hour axis.
TimeAxis AxisOfChoice(const QString& axisChoice);

// The base hour an entry stands for (0 for the wide entry and "午前０時",
// 1-11, 12 for "正午"); nullopt for a text that is not an entry.
std::optional<int> BaseHourOfChoice(const QString& axisChoice);

// The entry for a base hour 0-12 on the base-hour axis ("午前５時");
// an empty text for an hour out of range.
QString AxisChoiceForBaseHour(int baseHour);

// "基準時刻 : " + the choice, as the main window's base-time label shows it.
QString BaseTimeLabelText(const QString& axisChoice);

// ---- Calculation unit ------------------------------------------------------

QString Unit15Minutes();  // "１５分"
QString Unit30Minutes();  // "３０分"
// 30 for exactly "３０分"; any other text, an empty one too, means 15.
int CalculationUnitMinutes(const QString& unitText);
// "勤務時間の計算単位: " + the unit text.
QString UnitLabelText(const QString& unitText);

// ---- Open file -------------------------------------------------------------

// "FILE NAME : " + the file name of the path.
QString OpenFileLabelText(const QString& databasePath);
// The file name without folder and without ".qrd" (any letter case): the
// name exports and payroll screens build their file names from.
QString WorkplaceBaseName(const QString& databasePath);
// The folder of a path, with its closing "/" (the file dialogs' start).
QString FolderOfPath(const QString& databasePath);

// ---- Duty ------------------------------------------------------------------

QString AllDutiesName();  // "すべての勤務担当"

// The duty the screens work on; 0 means all duties (no filter).
struct DutyScope {
    int DutyId = 0;
    QString DutyName = AllDutiesName();

    bool IsAllDuties() const { return DutyId == 0; }
    bool operator==(const DutyScope&) const = default;
};

// The duty caption of the screens: "≪　" + name + "　≫", or
// "≪　すべての勤務担当　≫　" for all duties.
QString DutyCaptionText(const DutyScope& duty);

// ---- Window geometry -------------------------------------------------------

enum class WindowState { Normal = 0, Minimised = 1, Maximised = 2 };

// The main window's stored geometry, in twips. Width and height are the
// last normal size; a maximised window keeps them for when it is restored.
struct MainGeometry {
    WindowState State = WindowState::Maximised;
    int Width = 12000;
    int Height = 8520;
    int Left = 0;
    int Top = 0;

    bool operator==(const MainGeometry&) const = default;
};

// ---- Login and rights ------------------------------------------------------

// The four features an administrator may leave usable while locked. The
// stored values are kept as read: the main window takes "1" as on, the
// schedule and reservation books take any value but 0 as on.
struct LogoutOptions {
    int Mail = 0;             // LoginCheck1
    int ScheduleBook = 0;     // LoginCheck2
    int ReservationBook = 0;  // LoginCheck3
    int TimeCard = 0;         // LoginCheck4

    bool MailStaysUsable() const { return Mail == 1; }
    bool TimeCardStaysUsable() const { return TimeCard == 1; }
    bool ScheduleBookStaysEditable() const { return ScheduleBook != 0; }
    bool ReservationBookStaysEditable() const { return ReservationBook != 0; }
    bool operator==(const LogoutOptions&) const = default;
};

struct LoginState {
    // The stored form of the administrator password (a hash, see
    // password.h); empty when no password is set.
    QString AdminPasswordHash;
    bool AdminLoggedIn = false;
    bool AdminLoggedOut = false;

    bool HasAdminPassword() const { return !AdminPasswordHash.isEmpty(); }
    void LogIn()
    {
        AdminLoggedIn = true;
        AdminLoggedOut = false;
    }
    void LogOut()
    {
        AdminLoggedIn = false;
        AdminLoggedOut = true;
    }
};

// The editing permission an opener hands to the screen it opens. Every
// command that writes checks it, not only the enabled state of a button:
// a screen opened without rights never writes. The default is no rights,
// so a screen that was handed nothing stays read-only.
class EditRights {
public:
    EditRights() = default;
    static EditRights Full() { return EditRights(true); }
    static EditRights ReadOnly() { return EditRights(false); }
    // On when the administrator is logged in, or when no password is set
    // and nobody logged out explicitly.
    static EditRights ForLogin(const LoginState& login);
    // A book whose logout option keeps it editable while locked.
    static EditRights ForBook(const LoginState& login, bool stayEditableWhenLocked);

    bool CanEdit() const { return canEdit_; }
    bool operator==(const EditRights&) const = default;

private:
    explicit EditRights(bool canEdit) : canEdit_(canEdit) {}
    bool canEdit_ = false;
};

// ---- The session -----------------------------------------------------------

struct SharedPeriod {
    QDate From;
    QDate To;
    bool operator==(const SharedPeriod&) const = default;
};

struct SessionState {
    // Duty.
    DutyScope Duty;             // DutyScope: what screens filter by
    int PickerDutyId = 0;       // the main window's own duty choice
    bool PerDutyMode = false;   // Check3
    bool NoDutyChosen = false;  // outcome of the duty chooser

    // Payroll arithmetic chosen in the payroll rules dialog.
    QString CalculationUnit = Unit15Minutes();  // Combo1
    bool GraceRounding = false;                 // timecheck1
    int RoundingGraceMinutes = 0;               // timeAD

    // Base time.
    QString AxisChoice = kWideAxisChoice;  // CmbStartTime
    int BaseHour = 0;                       // StartTime, never derived from AxisChoice

    // Dates and calendars.
    SharedPeriod Period;             // DTPicker2, DTPicker3
    QDate TodayPanelDate;            // today at start-up
    bool MidnightDateDisplay = false;  // CalenCheck5
    bool WeekStartsMonday = false;     // startWeek
    int ScheduleListColor = 15658751;  // Calender2Color, BGR

    // Mail.
    bool UseOutlookMail = false;  // mailCheck
    bool MailAllowed = true;

    // Window.
    MainGeometry Geometry;

    // Files and printing.
    QString DatabasePath;    // cdbFileName
    QString DatabaseFolder;  // FileParth1
    QString ExportFolder;    // FileParth2
    bool NoAutoBackup = false;  // BackupFile
    QString PrinterDeviceName;  // Printer/PrinterName
    QString PrintFontName = QStringLiteral("ＭＳ ゴシック");  // Printer/PrinterFont
    bool PrintConfirmed = false;

    // Login.
    LoginState Login;
    LogoutOptions Logout;

    // Loaded from the open file.
    PayrollRules Payroll;  // the payer's name, tax rate, pay windows
    QString CompanyName;   // shown on the main window; Payroll.CompanyName once loaded
    QStringList ActiveEmployeeNames;      // at most kMaxActiveEmployees (workplace_connect.h)
    QStringList ActiveEmployeeNicknames;  // same order as the names

    // Derived values.
    TimeAxis Axis() const { return AxisOfChoice(AxisChoice); }
    int CalculationUnitMinutes() const { return divez::CalculationUnitMinutes(CalculationUnit); }
    // A file this user may not write (read-only file or folder) is opened
    // for reading only; nothing may try to write it, whoever is logged in.
    bool FileReadOnly = false;
    EditRights Rights() const
    {
        return FileReadOnly ? EditRights::ReadOnly() : EditRights::ForLogin(Login);
    }
    QString WorkplaceName() const { return WorkplaceBaseName(DatabasePath); }

    // Reads every stored value of the session; a missing key gives its
    // default. A stored text that is not of its key's form (a width that is
    // not a number) also gives the default, and its key is returned so that
    // start-up can say which setting was damaged. MidnightDateDisplay is
    // switched off when the base time begins at midnight. `today` is the
    // default of the period and the today's panel date.
    QStringList LoadFromSettings(const SettingsStore& store, const QDate& today = QDate::currentDate());

    // Writes what the main window writes when it closes, in its order: the
    // printer, the period, the options, the folders, then the geometry
    // (nothing of it while minimised; the size only while normal). Each
    // write stands alone; the keys that could not be written are returned.
    // The database path, the base time and the password are written the
    // moment they change (the Save* functions below), not here.
    QStringList SaveToSettings(SettingsStore& store) const;

    // A new file was opened: the file's own values start afresh (so nothing
    // of the previous workplace, such as its company name, survives a column
    // the new file leaves empty) and the duty goes back to all duties; every
    // other value stays.
    void ResetForNewFile();
};

// The clamp of a stored window size: sizes are 16-bit twips, so a value
// outside 1-32767 gives the default.
int StoredWindowSize(int twips, int defaultTwips);

// Writes that companions must see at once. A server workplace is stored by
// its password-free URI (a password it carried is sealed into the store).
bool SaveDatabasePath(SettingsStore& store, const QString& databasePath);
bool SaveBaseTime(SettingsStore& store, const QString& axisChoice, int baseHour);
bool SaveUseOutlookMail(SettingsStore& store, bool useOutlookMail);
bool SaveMidnightDateDisplay(SettingsStore& store, bool on);
bool SaveLogoutOptions(SettingsStore& store, const LogoutOptions& options);
LogoutOptions ReadLogoutOptions(const SettingsStore& store);

}  // namespace divez
