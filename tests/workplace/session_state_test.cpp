/*
 * Checks how a SessionState is filled from an ini file, written back at shut-down, and turned into
 * edit rights, axis choices and label texts. The fixture cases put settings into a temporary
 * folder, as raw bytes or through a SettingsStore, load them with a fixed day, and compare fields
 * or the file's own text. The cases without the fixture call free functions and value types
 * directly and need no file. GoogleTest builds a new fixture object for each case, so every
 * fixture case starts with its own empty folder and none relies on the order of running.
 */
#include "workplace/session_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

class SessionStateTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    QString Path() const { return dir_.filePath(u"divez.ini"_s); }
    // Opens the same path anew at each call, so a test can write through one store and read back
    // through another.
    SettingsStore Store() const { return SettingsStore::AtPath(Path()); }
    // WriteOnly truncates, so a second call replaces the former contents. The file is closed when
    // the helper returns, which puts the bytes on disk before a store reads them. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    void WriteFile(const QByteArray& bytes) const
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that can't be opened gives empty bytes, just like an empty file, so checks that a
    // text is absent mean something only beside checks that other text is present.
    QByteArray FileBytes() const
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Stands in for the current day, so date defaults can be compared exactly without reading the
    // clock.
    const QDate today_{2024, 4, 1};
};

TEST_F(SessionStateTest, FirstStartWithAnEmptyStore)
{
    SessionState s;
    // The returned list names damaged keys. A key that is merely absent takes its default and is
    // not reported.
    EXPECT_TRUE(s.LoadFromSettings(Store(), today_).isEmpty());
    EXPECT_EQ(s.Geometry.State, WindowState::Maximised);
    EXPECT_EQ(s.Geometry.Width, 12000);
    EXPECT_EQ(s.Geometry.Height, 8520);
    EXPECT_EQ(s.CalculationUnit, u"１５分"_s);
    EXPECT_EQ(s.CalculationUnitMinutes(), 15);
    EXPECT_FALSE(s.GraceRounding);
    EXPECT_EQ(s.RoundingGraceMinutes, 0);
    EXPECT_EQ(s.AxisChoice, u"既定　0-24ﾜｲﾄﾞ"_s);
    EXPECT_EQ(s.Axis(), TimeAxis::Wide);
    EXPECT_EQ(s.BaseHour, 0);
    // With neither date stored, both ends of the period fall on the day handed in, giving a period
    // of one day.
    EXPECT_EQ(s.Period, (SharedPeriod{today_, today_}));
    EXPECT_EQ(s.TodayPanelDate, today_);
    EXPECT_FALSE(s.PerDutyMode);
    EXPECT_FALSE(s.WeekStartsMonday);
    EXPECT_FALSE(s.UseOutlookMail);
    EXPECT_FALSE(s.NoAutoBackup);
    EXPECT_FALSE(s.Login.HasAdminPassword());
    // Without a stored password nothing is locked: editing and mail are both allowed from the
    // start.
    EXPECT_TRUE(s.Rights().CanEdit());
    EXPECT_TRUE(s.MailAllowed);
    EXPECT_EQ(s.PrintFontName, u"ＭＳ ゴシック"_s);
    EXPECT_EQ(s.PrinterDeviceName, QString());
    EXPECT_EQ(s.DatabasePath, QString());
    EXPECT_EQ(s.ScheduleListColor, 15658751);
    EXPECT_EQ(s.Duty, DutyScope{});
    EXPECT_EQ(s.Duty.DutyName, u"すべての勤務担当"_s);
}

TEST_F(SessionStateTest, StoredValuesAreLoaded)
{
    // The text holds Japanese values, so it is built as UTF-16 and written as UTF-8. Values here
    // differ from the defaults of the first test, so a key that was not read would show.
    WriteFile(u"[Settings]\nAmainWindowState=0\nAmainWindowWidth=9000\nAmainWindowHeight=7000\n"
              "MainLeft=150\nMainTop=300\nDTPicker2=2024/03/01\nDTPicker3=2024/03/31\n"
              "FileParth1=/data/\nFileParth2=/export/\nmailCheck=1\nCalender2Color=255\n"
              "CalenCheck5=1\nstartWeek=True\nCombo1=３０分\ntimecheck1=1\ntimeAD=5\n"
              "cdbFileName=/data/shop.qrd\nBackupFile=True\nCmbStartTime=午前５時\nStartTime=5\n"
              "Check3=1\n[Printer]\nPrinterName=Office\nPrinterFont=IPAMincho\n"_s.toUtf8());
    SessionState s;
    EXPECT_TRUE(s.LoadFromSettings(Store(), today_).isEmpty());
    // The members run state, width, height, left, top; a stored state of 0 is Normal.
    EXPECT_EQ(s.Geometry, (MainGeometry{WindowState::Normal, 9000, 7000, 150, 300}));
    EXPECT_EQ(s.Period, (SharedPeriod{QDate(2024, 3, 1), QDate(2024, 3, 31)}));
    EXPECT_EQ(s.DatabaseFolder, u"/data/"_s);
    EXPECT_EQ(s.ExportFolder, u"/export/"_s);
    EXPECT_TRUE(s.UseOutlookMail);
    EXPECT_EQ(s.ScheduleListColor, 255);
    EXPECT_TRUE(s.MidnightDateDisplay);
    EXPECT_TRUE(s.WeekStartsMonday);
    EXPECT_EQ(s.CalculationUnitMinutes(), 30);
    EXPECT_TRUE(s.GraceRounding);
    EXPECT_EQ(s.RoundingGraceMinutes, 5);
    EXPECT_EQ(s.DatabasePath, u"/data/shop.qrd"_s);
    // BackupFile=True turns the automatic backup off: the field has the opposite sense to what the
    // key's name suggests.
    EXPECT_TRUE(s.NoAutoBackup);
    EXPECT_EQ(s.AxisChoice, u"午前５時"_s);
    EXPECT_EQ(s.Axis(), TimeAxis::BaseHour);
    EXPECT_EQ(s.BaseHour, 5);
    EXPECT_TRUE(s.PerDutyMode);
    EXPECT_EQ(s.PrinterDeviceName, u"Office"_s);
    EXPECT_EQ(s.PrintFontName, u"IPAMincho"_s);
}

// The choice text and the hour are stored under two keys and may disagree. Here the text says 5
// and the number says 3: the base hour follows the number, while the label follows the text.
// Neither is corrected from the other.
TEST_F(SessionStateTest, BaseHourComesFromStartTimeAlone)
{
    WriteFile(u"[Settings]\nCmbStartTime=午前５時\nStartTime=3\n"_s.toUtf8());
    SessionState s;
    s.LoadFromSettings(Store(), today_);
    EXPECT_EQ(s.AxisChoice, u"午前５時"_s);
    EXPECT_EQ(s.BaseHour, 3);
    EXPECT_EQ(BaseTimeLabelText(s.AxisChoice), u"基準時刻 : 午前５時"_s);
}

TEST_F(SessionStateTest, MidnightDateDisplayIsSwitchedOffWhenTheDayBeginsAtMidnight)
{
    // Both choices start the day at hour 0, the wide default as well as the plain midnight entry.
    // The box is stored as ticked each time, so a false result shows that loading overrides the
    // stored 1. With a 5 o'clock start, as in StoredValuesAreLoaded, the same 1 is kept.
    for (const QString& axis : {u"既定　0-24ﾜｲﾄﾞ"_s, u"午前０時"_s}) {
        SCOPED_TRACE(axis.toStdString());
        WriteFile((u"[Settings]\nCalenCheck5=1\nCmbStartTime="_s + axis + u"\n"_s).toUtf8());
        SessionState s;
        s.LoadFromSettings(Store(), today_);
        EXPECT_FALSE(s.MidnightDateDisplay);
    }
}

TEST_F(SessionStateTest, DamagedValuesGiveDefaultsAndAreNamed)
{
    // The values fail in different ways: words where a number, option or date is due, a state of 7
    // that matches no window state, and an hour of 40 that parses but is out of range. One bad
    // value must not stop the others from being handled.
    WriteFile("[Settings]\nAmainWindowWidth=wide\nAmainWindowState=7\nstartWeek=maybe\n"
              "DTPicker2=yesterday\ntimeAD=abc\nStartTime=40\nAmainWindowHeight=40000\n");
    SessionState s;
    const QStringList damaged = s.LoadFromSettings(Store(), today_);
    EXPECT_TRUE(damaged.contains(u"Settings/AmainWindowWidth"_s));
    EXPECT_TRUE(damaged.contains(u"Settings/AmainWindowState"_s));
    EXPECT_TRUE(damaged.contains(u"Settings/startWeek"_s));
    EXPECT_TRUE(damaged.contains(u"Settings/DTPicker2"_s));
    EXPECT_TRUE(damaged.contains(u"Settings/timeAD"_s));
    EXPECT_TRUE(damaged.contains(u"Settings/StartTime"_s));
    EXPECT_EQ(s.Geometry.Width, 12000);
    // 40000 is a proper number but exceeds 32767, the largest signed 16-bit value, so the default
    // height is used.
    EXPECT_EQ(s.Geometry.Height, 8520);  // above 16-bit twips
    EXPECT_EQ(s.Geometry.State, WindowState::Maximised);
    EXPECT_FALSE(s.WeekStartsMonday);
    EXPECT_EQ(s.Period.From, today_);
    EXPECT_EQ(s.RoundingGraceMinutes, 0);
    EXPECT_EQ(s.BaseHour, 0);
}

TEST_F(SessionStateTest, ShutDownWritesTheOptionsInTheirForms)
{
    SessionState s;
    s.LoadFromSettings(Store(), today_);
    s.PrintFontName = u"IPAGothic"_s;
    s.PrinterDeviceName = u"Office"_s;
    s.Period = {QDate(2024, 5, 1), QDate(2024, 5, 31)};
    s.UseOutlookMail = true;
    s.PerDutyMode = true;
    // A cleared box must be written as 0, not left out, or an older 1 in the file would survive
    // the shut-down.
    s.MidnightDateDisplay = false;
    s.CalculationUnit = u"３０分"_s;
    s.RoundingGraceMinutes = 5;
    s.GraceRounding = true;
    s.WeekStartsMonday = true;
    s.NoAutoBackup = false;
    s.DatabaseFolder = u"/data/"_s;
    s.ExportFolder = u"/export/"_s;
    s.Geometry = {WindowState::Normal, 9000, 7000, 10, 20};
    SettingsStore store = Store();
    EXPECT_TRUE(s.SaveToSettings(store).isEmpty());

    // The raw text is searched, not read back through the store, because a matching error in
    // writing and reading would cancel out. It pins boxes to 1 or 0, options to True or False, and
    // dates to year/month/day with slashes.
    const QString text = QString::fromUtf8(FileBytes());
    for (const QString& line :
         {u"PrinterFont=IPAGothic"_s, u"PrinterName=Office"_s, u"DTPicker2=2024/05/01"_s,
          u"DTPicker3=2024/05/31"_s, u"mailCheck=1"_s, u"Check3=1"_s, u"CalenCheck5=0"_s,
          u"Combo1=３０分"_s, u"timeAD=5"_s, u"timecheck1=1"_s, u"startWeek=True"_s,
          u"BackupFile=False"_s, u"FileParth1=/data/"_s, u"FileParth2=/export/"_s,
          u"AmainWindowState=0"_s, u"AmainWindowWidth=9000"_s, u"AmainWindowHeight=7000"_s,
          u"MainLeft=10"_s, u"MainTop=20"_s}) {
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
    }
    // The path, the base time and the password are not written at shut-down.
    EXPECT_FALSE(text.contains(u"cdbFileName"_s));
    // The search also covers CmbStartTime, which contains this text, so one check rules out both
    // base time keys.
    EXPECT_FALSE(text.contains(u"StartTime"_s));
    EXPECT_FALSE(text.contains(u"LoginPass"_s));

    // A new session loaded from the file must end up with the saved values, which shows that the
    // written forms are ones the loader accepts.
    SessionState again;
    again.LoadFromSettings(Store(), today_);
    EXPECT_EQ(again.Geometry, s.Geometry);
    EXPECT_EQ(again.Period, s.Period);
    EXPECT_EQ(again.CalculationUnit, s.CalculationUnit);
    EXPECT_EQ(again.RoundingGraceMinutes, 5);
}

// One window state and the groups of geometry keys that a shut-down in that state is expected to
// write.
struct GeometryRow {
    const char* name;
    WindowState state;
    bool writesState, writesSize, writesPosition;
};

TEST_F(SessionStateTest, ShutDownGeometryFollowsTheWindowState)
{
    const GeometryRow rows[] = {
        {"normal", WindowState::Normal, true, true, true},
        {"maximised keeps the last normal size", WindowState::Maximised, true, false, true},
        {"minimised writes nothing", WindowState::Minimised, false, false, false},
    };
    for (const GeometryRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the file left by the previous row; otherwise its keys would still be there and
        // Contains would report them for this row.
        QFile::remove(Path());
        SettingsStore store = Store();
        // Seeds a width that differs from the session's 9000, so a skipped write can be told from
        // a real one: maximised and minimised must still read 5000, normal must read 9000.
        ASSERT_TRUE(store.Write(keys::AmainWindowWidth, 5000));
        SessionState s;
        s.Geometry = {row.state, 9000, 7000, 10, 20};
        s.SaveToSettings(store);
        EXPECT_EQ(store.Contains(keys::AmainWindowState.key), row.writesState);
        EXPECT_EQ(store.Read(keys::AmainWindowWidth), row.writesSize ? 9000 : 5000);
        // Height was never seeded, so its mere presence shows whether the size was written.
        EXPECT_EQ(store.Contains(keys::AmainWindowHeight.key), row.writesSize);
        EXPECT_EQ(store.Contains(keys::MainLeft.key), row.writesPosition);
        EXPECT_EQ(store.Contains(keys::MainTop.key), row.writesPosition);
    }
}

// Covers the functions that write one choice at once while the program runs. The path and the base
// time matter most here, since SaveToSettings leaves them out and they would otherwise be lost.
TEST_F(SessionStateTest, ImmediateWritesReachTheStore)
{
    SettingsStore store = Store();
    ASSERT_TRUE(SaveDatabasePath(store, u"/data/a.qrd"_s));
    // One call stores both the text and the hour, keeping the two keys in step.
    ASSERT_TRUE(SaveBaseTime(store, u"正午"_s, 12));
    ASSERT_TRUE(SaveUseOutlookMail(store, true));
    ASSERT_TRUE(SaveMidnightDateDisplay(store, true));
    ASSERT_TRUE(SaveLogoutOptions(store, LogoutOptions{1, 0, 1, 0}));
    const SettingsStore reader = Store();
    EXPECT_EQ(reader.Read(keys::cdbFileName), u"/data/a.qrd"_s);
    EXPECT_EQ(reader.Read(keys::CmbStartTime), u"正午"_s);
    EXPECT_EQ(reader.Read(keys::StartTime), 12);
    // ReadText returns the stored characters, so this checks the form 1 and not merely a value
    // that reads as ticked.
    EXPECT_EQ(reader.ReadText(keys::mailCheck.key, {}), u"1"_s);
    EXPECT_EQ(reader.ReadText(keys::CalenCheck5.key, {}), u"1"_s);
    EXPECT_EQ(ReadLogoutOptions(reader), (LogoutOptions{1, 0, 1, 0}));
}

TEST(AxisChoiceTest, FourteenEntriesAndTheirBaseHours)
{
    const QStringList& texts = AxisChoiceEntries();
    // The wide default plus one entry for each hour from 0 to 12 makes 1 + 13 = 14.
    ASSERT_EQ(texts.size(), 14);
    EXPECT_EQ(texts.front(), u"既定　0-24ﾜｲﾄﾞ"_s);
    EXPECT_EQ(texts.back(), u"正午"_s);
    // An empty hour means the text is not one of the choices. The axis still has an answer then:
    // only the exact default text gives Wide, and the unknown texts tried here give BaseHour.
    struct {
        QString text;
        std::optional<int> hour;
        TimeAxis axis;
    } const rows[] = {
        {u"既定　0-24ﾜｲﾄﾞ"_s, 0, TimeAxis::Wide},   {u"午前０時"_s, 0, TimeAxis::BaseHour},
        {u"午前１時"_s, 1, TimeAxis::BaseHour},     {u"午前５時"_s, 5, TimeAxis::BaseHour},
        {u"午前１０時"_s, 10, TimeAxis::BaseHour},  {u"午前１１時"_s, 11, TimeAxis::BaseHour},
        {u"正午"_s, 12, TimeAxis::BaseHour},
        {u"既定 0-24ﾜｲﾄﾞ"_s, std::nullopt, TimeAxis::BaseHour},  // half-width blank: another text
        {QString(), std::nullopt, TimeAxis::BaseHour},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(BaseHourOfChoice(row.text), row.hour);
        EXPECT_EQ(AxisOfChoice(row.text), row.axis);
    }
    // Going from hour to text and back must return the same hour. Hour 0 belongs to two entries,
    // so this loop does not settle which of them is chosen for it.
    for (int hour = 0; hour <= 12; ++hour)
        EXPECT_EQ(BaseHourOfChoice(AxisChoiceForBaseHour(hour)), std::optional<int>(hour));
    EXPECT_EQ(AxisChoiceForBaseHour(13), QString());
}

TEST(CalculationUnitTest, OnlyThirtyMinutesTextMeansThirty)
{
    EXPECT_EQ(CalculationUnitMinutes(u"３０分"_s), 30);
    EXPECT_EQ(CalculationUnitMinutes(u"１５分"_s), 15);
    // The digits must be full-width. Half-width 30 is a different text and falls back to 15, as an
    // empty text does.
    EXPECT_EQ(CalculationUnitMinutes(u"30分"_s), 15);
    EXPECT_EQ(CalculationUnitMinutes(QString()), 15);
    EXPECT_EQ(UnitLabelText(u"１５分"_s), u"勤務時間の計算単位: １５分"_s);
}

TEST(OpenFileTest, LabelAndNames)
{
    EXPECT_EQ(OpenFileLabelText(u"/data/shop.qrd"_s), u"FILE NAME : shop.qrd"_s);
    // Backslashes separate folders too, so a path in the Windows form gives its last part.
    EXPECT_EQ(OpenFileLabelText(u"C:\\data\\Backup.qrd"_s), u"FILE NAME : Backup.qrd"_s);
    // A server workplace by its database's name, whatever its options end in.
    EXPECT_EQ(OpenFileLabelText(u"postgresql://kim@/shop?host=/run/postgresql"_s), u"FILE NAME : shop"_s);
    // A host in the address is added after the database name, while the user, the port and the
    // options are left out.
    EXPECT_EQ(OpenFileLabelText(u"postgresql://kim@db.example:5433/shop?sslmode=require"_s), u"FILE NAME : shop@db.example"_s);
    EXPECT_EQ(WorkplaceBaseName(u"/data/shop.qrd"_s), u"shop"_s);
    // The extension is recognised in either letter case, and the rest of the name keeps its own
    // case.
    EXPECT_EQ(WorkplaceBaseName(u"/data/SHOP.QRD"_s), u"SHOP"_s);
    EXPECT_EQ(WorkplaceBaseName(u"/data/shop"_s), u"shop"_s);
    // The closing slash stays, so a file name can be appended directly.
    EXPECT_EQ(FolderOfPath(u"/data/shop.qrd"_s), u"/data/"_s);
}

struct RightsRow {
    const char* name;
    bool password, loggedIn, loggedOut;
    bool canEdit;
};

// A log-out denies editing even when no password is set; with a password, editing needs a log-in.
// The no-password row without a log-out is the one case that may edit without logging in.
TEST(EditRightsTest, FollowTheLogin)
{
    const RightsRow rows[] = {
        {"no password", false, false, false, true},
        {"no password, logged out", false, false, true, false},
        {"password, locked", true, false, false, false},
        {"password, logged in", true, true, false, true},
        {"password, logged out", true, false, true, false},
    };
    for (const RightsRow& row : rows) {
        SCOPED_TRACE(row.name);
        LoginState login;
        // Any text that isn't empty counts as a set password here. No password is checked against
        // it.
        login.AdminPasswordHash = row.password ? u"$argon2id$x"_s : QString();
        login.AdminLoggedIn = row.loggedIn;
        login.AdminLoggedOut = row.loggedOut;
        EXPECT_EQ(EditRights::ForLogin(login).CanEdit(), row.canEdit);
        // A true second argument grants editing whatever the login says, even in the locked rows.
        // A false one leaves the decision to the login.
        EXPECT_TRUE(EditRights::ForBook(login, true).CanEdit());
        EXPECT_EQ(EditRights::ForBook(login, false).CanEdit(), row.canEdit);
    }
    EXPECT_FALSE(EditRights().CanEdit()) << "a screen handed nothing stays read-only";
    LoginState login;
    // Each call sets its own flag and clears the other, so the two are not left true together.
    login.LogOut();
    EXPECT_TRUE(login.AdminLoggedOut);
    EXPECT_FALSE(login.AdminLoggedIn);
    login.LogIn();
    EXPECT_TRUE(login.AdminLoggedIn);
    EXPECT_FALSE(login.AdminLoggedOut);
}

TEST(LogoutOptionsTest, MainWindowWantsOneBooksWantNotZero)
{
    // The values are mail, schedule book, reservation book and time card, in that order. The 2
    // separates the two rules: it fails for mail, which wants exactly 1, but passes for the
    // schedule book, which wants anything but 0. The time card's 1 passes under both rules.
    const LogoutOptions options{2, 2, 0, 1};
    EXPECT_FALSE(options.MailStaysUsable());
    EXPECT_TRUE(options.ScheduleBookStaysEditable());
    EXPECT_FALSE(options.ReservationBookStaysEditable());
    EXPECT_TRUE(options.TimeCardStaysUsable());
}

TEST_F(SessionStateTest, LockedStartKeepsMailOnlyWithItsOption)
{
    // A stored password with no log-in gives a locked start, and LoginCheck1 decides whether mail
    // stays usable in it.
    WriteFile("[Settings]\nLoginPass=$argon2id$stub\nLoginCheck1=0\n");
    SessionState s;
    s.LoadFromSettings(Store(), today_);
    EXPECT_FALSE(s.MailAllowed);
    EXPECT_FALSE(s.Rights().CanEdit());
    SettingsStore store = Store();
    ASSERT_TRUE(store.Write(keys::LoginCheck1, 1));
    // Loads the same session a second time, so MailAllowed has to be worked out afresh and not
    // kept from the first load.
    s.LoadFromSettings(store, today_);
    EXPECT_TRUE(s.MailAllowed);
}

TEST(SessionStateReset, ANewFileResetsTheDutyAndTheFilesValues)
{
    SessionState s;
    s.Duty = {3, u"厨房"_s};
    s.PickerDutyId = 3;
    s.CompanyName = u"前の会社"_s;
    // The company name is held both in the session and in its payroll rules, and both copies must
    // go, or the old name could still appear after another file is opened.
    s.Payroll.CompanyName = u"前の会社"_s;
    s.Payroll.NightWindowStart = 22;
    s.ActiveEmployeeNames = {u"山田"_s};
    s.BaseHour = 5;
    s.ResetForNewFile();
    EXPECT_EQ(s.Duty, DutyScope{});
    EXPECT_EQ(s.PickerDutyId, 0);
    EXPECT_TRUE(s.CompanyName.isEmpty());
    EXPECT_EQ(s.Payroll, PayrollRules{});
    EXPECT_TRUE(s.ActiveEmployeeNames.isEmpty());
    // The base hour comes from the user's settings and not from the opened file, so the reset must
    // leave it alone.
    EXPECT_EQ(s.BaseHour, 5);
}

}  // namespace
}  // namespace divez
