#include "dailora/dailora_window.h"
#include "data/database.h"
#include "data/stored_date.h"
#include "support/bad_files.h"
#include "support/fixture.h"
#include "support/server_cluster.h"
#include "ui/messages.h"
#include "workplace/axis_choice.h"
#include "workplace/rebase.h"
#include "workplace/settings.h"
#include "workplace/workplace_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

class Messages {
public:
    Messages()
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            shown << r.text;
            titles << r.title;
            return QMessageBox::Ok;
        });
    }
    ~Messages() { SetMessageHandler(previous_); }
    QStringList shown, titles;

private:
    MessageHandler previous_;
};

QByteArray Digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class DailoraWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A day of its own: five shifts of two duties, one undecided, one
        // after midnight, and two schedule entries.
        wp.Run(u"DELETE FROM シフト表 WHERE 日付 = '"_s + Day() + u"';"
               u"DELETE FROM 予定表 WHERE 日付 = '"_s + Day() + u"';"
               u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               u"(9001, '"_s + Day() + u"', 1, 1, '甲', '09:00', '17:00'),"
               u"(9002, '"_s + Day() + u"', 1, 0, NULL, '10:00', '15:00'),"
               u"(9003, '"_s + Day() + u"', 2, 2, '乙', '12:00', '21:00'),"
               u"(9004, '"_s + Day() + u"', 2, 3, '丙', 'e01:30', '06:00'),"
               u"(9005, '"_s + Day() + u"', 1, 4, '丁', '06:00', '11:00');"
               u"INSERT INTO 予定表 (日付, 開始時刻, 内容) VALUES ('"_s + Day() + u"', '09:30', '会議'),"
               u"('"_s + Day() + u"', NULL, '納品');"_s);
        SettingsStore store;
        ASSERT_TRUE(store.Write(keys::cdbFileName, wp.path()));
        ASSERT_TRUE(store.Write(keys::StartTime, 5));
        store.Sync();
    }
    static QString Day() { return ToStoredDate(QDate::currentDate()); }

    std::unique_ptr<DailoraWindow> Open()
    {
        auto w = std::make_unique<DailoraWindow>();
        w->SetClock([] { return QTime(2, 0); });
        w->show();
        return w;
    }

    test::TempWorkplace wp{true};
};

TEST_F(DailoraWindowTest, OpensTheStoredFileOnTodayWithBarsAndSchedule)
{
    auto w = Open();
    EXPECT_EQ(w->ConnectionState(), u"Open"_s);
    EXPECT_EQ(w->ShownDate(), QDate::currentDate());
    EXPECT_EQ(w->BaseHour(), 5);
    ASSERT_EQ(w->RowCount(), 5);
    ASSERT_EQ(w->Bars().size(), 5);
    // Business-day order: the marked start comes last.
    EXPECT_EQ(w->Bars().first().text, u"06:00 - 11:00"_s);
    EXPECT_EQ(w->Bars().last().text, u"01:30 - 06:00"_s);
    EXPECT_DOUBLE_EQ(w->Bars().last().left, 5190);
    EXPECT_TRUE(w->Bars().at(2).undecided);
    EXPECT_EQ(w->ScheduleLines(), (QStringList{u"   納品"_s, u"   09:30  会議"_s}));
    EXPECT_EQ(w->Layout().windowHeight, 3345 + 360 * 5);
    // Two in the morning belongs to the end of the business day.
    EXPECT_DOUBLE_EQ(w->NowX(), 280 + 240 * 21);
    EXPECT_EQ(w->findChild<QLabel*>(u"Label1"_s)->text(), u"02:00"_s);
    EXPECT_TRUE(w->windowTitle().startsWith(u"今日のシフト  "_s));
    EXPECT_EQ(w->findChild<QLabel*>(u"Label18"_s)->text(), u"FILE NAME : test.qrd"_s);
}

// Another workplace moved over the open one: the viewer says so once and
// shows the file that is at the path now, as a restart would.
TEST_F(DailoraWindowTest, AWorkplaceReplacedUnderTheViewerIsToldAndTheNewOneShown)
{
    Messages messages;
    auto w = Open();
    ASSERT_EQ(w->RowCount(), 5);
    const QString moved = wp.path() + u".new"_s;
    {
        test::TempWorkplace other(true);
        other.Run(u"DELETE FROM シフト表 WHERE 日付 = '"_s + Day() +
                  u"'; INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
                  u"(9101, '"_s + Day() + u"', 1, 1, '戊', '08:00', '12:00');"_s);
        ASSERT_TRUE(QFile::copy(other.path(), moved));
    }
    ASSERT_EQ(::rename(QFile::encodeName(moved).constData(), QFile::encodeName(wp.path()).constData()), 0);
    const QString told = u"開いているファイルが、別のファイルに置き換えられました。"_s;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.shown.filter(told).isEmpty(); }, 10000))
        << messages.shown.join(u'|').toStdString();
    EXPECT_EQ(messages.shown.filter(told).size(), 1);
    EXPECT_EQ(w->ConnectionState(), u"Open"_s);
    EXPECT_EQ(w->RowCount(), 1);
    ASSERT_EQ(w->Bars().size(), 1);
    EXPECT_EQ(w->Bars().first().text, u"08:00 - 12:00"_s);
    // Said once: the file now shown is the one at the path.
    QTest::qWait(2500);
    EXPECT_EQ(messages.shown.filter(told).size(), 1);
}

// The open file moved away: said once, the day read before stays shown, and
// nothing more is said once the file is back.
TEST_F(DailoraWindowTest, AWorkplaceMovedAwayIsToldOnce)
{
    Messages messages;
    auto w = Open();
    ASSERT_EQ(w->RowCount(), 5);
    const QLabel* status = w->findChild<QLabel*>(u"Label10"_s);
    ASSERT_TRUE(status);
    const QString company = status->text();
    const QString away = wp.path() + u".away"_s;
    ASSERT_TRUE(QFile::rename(wp.path(), away));
    const QString told = u"開いているファイルが見つかりません"_s;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.shown.filter(told).isEmpty(); }, 10000))
        << messages.shown.join(u'|').toStdString();
    QTest::qWait(2500);
    EXPECT_EQ(messages.shown.filter(told).size(), 1);
    EXPECT_EQ(w->RowCount(), 5);
    // For as long as it is away, the status line says the day shown is the
    // file's from before, also after the day is drawn again.
    const QString note = u"ファイルが見つかりません。表示は、移動または削除される前のファイルの内容です"_s;
    EXPECT_EQ(status->text(), note);
    QTest::mouseClick(w->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    EXPECT_EQ(status->text(), note);
    QTest::mouseClick(w->findChild<QPushButton*>(u"Command2"_s), Qt::LeftButton);
    EXPECT_EQ(status->text(), note);
    ASSERT_TRUE(QFile::rename(away, wp.path()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == company; }, 10000)) << status->text().toStdString();
    EXPECT_EQ(messages.shown.size(), 1) << messages.shown.join(u'|').toStdString();
    EXPECT_EQ(w->ConnectionState(), u"Open"_s);
}

// The open file deleted, then a copy of it put back (a backup restored) and
// a shift added to that copy: the copy is another file at the path, told as
// a replaced one and followed from then on, never the deleted file's day
// shown on as if it were the file's.
TEST_F(DailoraWindowTest, ACopyPutBackAfterTheFileWentIsFollowed)
{
    Messages messages;
    auto w = Open();
    ASSERT_EQ(w->RowCount(), 5);
    const QString company = w->findChild<QLabel*>(u"Label10"_s)->text();
    const QString keep = wp.path() + u".keep"_s;
    ASSERT_TRUE(QFile::copy(wp.path(), keep));
    ASSERT_TRUE(QFile::remove(wp.path()));
    const QString gone = u"開いているファイルが見つかりません"_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown.filter(gone).isEmpty(); }, 10000))
        << messages.shown.join(u'|').toStdString();
    ASSERT_TRUE(QFile::copy(keep, wp.path()));
    QFile::remove(keep);
    {
        const QString connection = u"dailora-restored-writer"_s;
        ASSERT_TRUE(OpenWorkplaceFile(wp.path(), connection));
        ASSERT_TRUE(Exec(QSqlDatabase::database(connection, false),
                         u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
                         "(9006, ?, 1, 5, '戊', '12:00', '20:00')"_s,
                         {Day()}));
        CloseWorkplaceFile(connection);
    }
    const QString replaced = u"開いているファイルが、別のファイルに置き換えられました。"_s;
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->RowCount() == 6; }, 10000)) << w->RowCount();
    EXPECT_EQ(messages.shown.filter(replaced).size(), 1) << messages.shown.join(u'|').toStdString();
    EXPECT_EQ(w->findChild<QLabel*>(u"Label10"_s)->text(), company);
}

// A settings file that takes nothing when the viewer closes is told.
TEST_F(DailoraWindowTest, ClosingTellsThatItsPlaceCouldNotBeSaved)
{
    Messages messages;
    auto w = Open();
    const QString ini = SettingsStore(u"Dailora"_s).FilePath();
    QFile::remove(ini);
    ASSERT_TRUE(QDir().mkpath(ini + u"/kept"_s));
    w->close();
    QDir(ini).removeRecursively();
    const QStringList told = messages.shown.filter(u"設定ファイルに書き込めないため"_s);
    ASSERT_EQ(told.size(), 1) << messages.shown.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QDir::toNativeSeparators(ini))) << told.first().toStdString();
}

TEST_F(DailoraWindowTest, TheBaseHourFollowsTheHourTheFileRecords)
{
    // The file is on 午前５時; the settings were left on the old hour.
    ASSERT_TRUE(RebaseStoredTimes(wp.db(), 5).committed);
    SettingsStore store;
    ASSERT_TRUE(store.Write(keys::StartTime, 0));
    ASSERT_TRUE(store.Write(keys::CmbStartTime, kWideAxisChoice));
    store.Sync();
    const auto notices = [](const QStringList& shown) {
        int n = 0;
        for (const QString& t : shown)
            n += t.contains(u"基準時刻の設定をファイルに合わせて"_s) ? 1 : 0;
        return n;
    };
    {
        Messages messages;
        auto w = Open();
        EXPECT_EQ(w->BaseHour(), 5);
        EXPECT_EQ(notices(messages.shown), 1);
        // The marked start is drawn at the end of the business day.
        ASSERT_FALSE(w->Bars().isEmpty());
        EXPECT_EQ(w->Bars().last().text, u"01:30 - 06:00"_s);
        EXPECT_DOUBLE_EQ(w->Bars().last().left, 5190);
    }
    EXPECT_EQ(SettingsStore().Read(keys::StartTime), 5);
    EXPECT_EQ(SettingsStore().Read(keys::CmbStartTime), u"午前５時"_s);
    Messages again;
    auto w = Open();
    EXPECT_EQ(notices(again.shown), 0);
}

TEST_F(DailoraWindowTest, AFileOpenedForThisRunIsDrawnOnItsOwnHourAndLeavesTheSettings)
{
    test::TempWorkplace other{true};
    ASSERT_TRUE(RebaseStoredTimes(other.db(), 3).committed);
    Messages messages;
    auto w = Open();
    EXPECT_EQ(w->BaseHour(), 5);
    const auto previous = SetFileHandler([&other](QWidget*, const FileRequest&) { return other.path(); });
    w->OpenOtherDatabase();
    SetFileHandler(previous);
    EXPECT_EQ(w->BaseHour(), 3);
    EXPECT_EQ(SettingsStore().Read(keys::StartTime), 5);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u"|"_s).toStdString();
}

// A start after midnight keeps its marker in the list, after every
// unmarked time.
TEST_F(DailoraWindowTest, ScheduleListShowsTheAfterMidnightMarkerAsStored)
{
    wp.Run(u"INSERT INTO 予定表 (日付, 開始時刻, 内容) VALUES ('"_s + Day() + u"', 'e01:00', '深夜作業');"_s);
    auto w = Open();
    EXPECT_EQ(w->ScheduleLines(), (QStringList{u"   納品"_s, u"   09:30  会議"_s, u"   e01:00  深夜作業"_s}));
}

TEST_F(DailoraWindowTest, DayButtonsMoveTheDayAndRedraw)
{
    auto w = Open();
    w->findChild<QPushButton*>(u"Command3"_s)->click();
    EXPECT_EQ(w->ShownDate(), QDate::currentDate().addDays(1));
    w->findChild<QPushButton*>(u"Command4"_s)->click();
    w->findChild<QPushButton*>(u"Command4"_s)->click();
    EXPECT_EQ(w->ShownDate(), QDate::currentDate().addDays(-1));
    w->findChild<QPushButton*>(u"Command2"_s)->click();
    EXPECT_EQ(w->ShownDate(), QDate::currentDate());
    EXPECT_EQ(w->RowCount(), 5);
}

TEST_F(DailoraWindowTest, DutyFilterNarrowsAndClearingGoesBackToAll)
{
    auto w = Open();
    w->SetPerDutyView(true);
    auto* picker = w->findChild<QComboBox*>(u"dbcShift"_s);
    ASSERT_TRUE(picker->isVisibleTo(w.get()));
    EXPECT_EQ(picker->currentText(), u"すべての勤務担当"_s);
    const int second = picker->findData(2);
    ASSERT_GE(second, 0);
    picker->setCurrentIndex(second);
    w->ApplyPickedDuty();
    EXPECT_EQ(w->DutyFilter(), 2);
    EXPECT_EQ(w->RowCount(), 2);
    // The filter survives a day change.
    w->GoToNextDay();
    EXPECT_EQ(w->DutyFilter(), 2);
    w->GoToToday();
    picker->setEditText(QString());
    EXPECT_EQ(w->DutyFilter(), 0);
    EXPECT_EQ(picker->currentText(), u"すべての勤務担当"_s);
    EXPECT_EQ(w->RowCount(), 5);
    // Text that names no duty goes back to all duties.
    picker->setEditText(u"どこでもない"_s);
    w->ApplyPickedDuty();
    EXPECT_EQ(w->DutyFilter(), 0);
    // Ticking or clearing the box returns to all duties.
    picker->setCurrentIndex(second);
    w->ApplyPickedDuty();
    w->findChild<QCheckBox*>(u"Check3"_s)->click();
    EXPECT_EQ(w->DutyFilter(), 0);
    EXPECT_FALSE(picker->isVisibleTo(w.get()));
}

TEST_F(DailoraWindowTest, MoreThanTwentyShiftsScrollOneRowAtATime)
{
    QString sql;
    for (int i = 0; i < 16; ++i)
        sql += u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', 1, 1, '甲', '13:%3', '18:00');"_s
                   .arg(9100 + i)
                   .arg(Day())
                   .arg(i + 10, 2, 10, QLatin1Char('0'));
    wp.Run(sql);
    auto w = Open();
    ASSERT_EQ(w->RowCount(), 21);
    EXPECT_TRUE(w->Layout().scroller);
    EXPECT_EQ(w->RowRange(), u"1 - 20 /　21"_s);
    EXPECT_EQ(w->Bars().size(), 20);
    w->findChild<QToolButton*>(u"UpDown1Up"_s)->click();
    EXPECT_EQ(w->RowRange(), u"2 - 21 /　21"_s);
    EXPECT_EQ(w->Bars().last().text, u"01:30 - 06:00"_s);
    w->findChild<QToolButton*>(u"UpDown1Up"_s)->click();  // already at the last row
    EXPECT_EQ(w->RowRange(), u"2 - 21 /　21"_s);
    w->findChild<QToolButton*>(u"UpDown1Down"_s)->click();
    EXPECT_EQ(w->RowRange(), u"1 - 20 /　21"_s);
    // A new day starts on the first page again.
    w->GoToNextDay();
    w->GoToPreviousDay();
    EXPECT_EQ(w->RowRange(), u"1 - 20 /　21"_s);
}

TEST_F(DailoraWindowTest, NoFileNamedShowsTheNoFileLayout)
{
    SettingsStore store;
    ASSERT_TRUE(store.Write(keys::cdbFileName, QString()));
    store.Sync();
    Messages messages;
    auto w = Open();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(w->ConnectionState(), QString());
    EXPECT_EQ(w->findChild<QLabel*>(u"Label10"_s)->text(),
              u"使用するデータベースのファイル名が入力されていません。　Click　↓"_s);
    EXPECT_EQ(w->Layout().windowHeight, 3705);
    EXPECT_FALSE(w->Layout().scroller);
    // A click on the message shows the file-name line; the day buttons only move the date.
    QTest::mouseClick(w->findChild<QLabel*>(u"Label10"_s), Qt::LeftButton);
    EXPECT_TRUE(w->findChild<QLabel*>(u"Label18"_s)->isVisibleTo(w.get()));
    EXPECT_EQ(w->findChild<QLabel*>(u"Label18"_s)->text(), u"FILE NAME : "_s);
    w->GoToNextDay();
    EXPECT_EQ(w->RowCount(), 0);
}

TEST_F(DailoraWindowTest, AFileThatIsNoWorkplaceIsRefusedAndAnotherCanBeChosen)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath(u"junk.qrd"_s);
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    SettingsStore store;
    ASSERT_TRUE(store.Write(keys::cdbFileName, junk));
    store.Sync();
    Messages messages;
    auto w = Open();
    EXPECT_EQ(w->ConnectionState(), u"Close"_s);
    EXPECT_EQ(messages.shown, QStringList{u"データベースの接続に失敗しました。ファイル名を確認してください。\n"
                                          "このファイルはデータベースではありません（中身が別の形式のデータです）。"_s});
    EXPECT_EQ(messages.titles, QStringList{u"Caution"_s});

    const FileHandler previous = SetFileHandler([this](QWidget*, const FileRequest&) { return wp.path(); });
    w->OpenOtherDatabase();
    SetFileHandler(previous);
    EXPECT_EQ(w->ConnectionState(), u"Open"_s);
    EXPECT_EQ(w->RowCount(), 5);
    // The other file is for this run only.
    EXPECT_EQ(SettingsStore().Read(keys::cdbFileName), junk);
}

// Started from the main program on a file given to it on its command line
// (never stored as the last file): that file is shown, and the stored name
// stays as it was.
TEST_F(DailoraWindowTest, TheFileHandedOverIsShownNotTheStoredOne)
{
    SettingsStore store;
    ASSERT_TRUE(store.Write(keys::cdbFileName, QString()));
    store.Sync();
    Messages messages;
    auto w = std::make_unique<DailoraWindow>();
    w->SetClock([] { return QTime(2, 0); });
    w->UseWorkplaceFile(wp.path());
    w->show();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(w->ConnectionState(), u"Open"_s);
    EXPECT_EQ(w->RowCount(), 5);
    EXPECT_EQ(w->findChild<QLabel*>(u"Label18"_s)->text(), u"FILE NAME : test.qrd"_s);
    EXPECT_EQ(SettingsStore().Read(keys::cdbFileName), QString());
}

TEST_F(DailoraWindowTest, NeverWritesTheFileAndHoldsNoReadBetweenRedraws)
{
    CloseWorkplaceFile(wp.connection());
    const QByteArray before = Digest(wp.path());
    {
        auto w = Open();
        w->GoToNextDay();
        w->GoToToday();
        // Another program writes while the viewer stays open.
        const QString writer = u"dailora-test-writer"_s;
        ASSERT_TRUE(OpenWorkplaceFile(wp.path(), writer).ok);
        {
            QSqlDatabase db = QSqlDatabase::database(writer, false);
            ASSERT_TRUE(Exec(db, u"PRAGMA busy_timeout = 0"_s).ok);
            ASSERT_TRUE(Exec(db, u"BEGIN EXCLUSIVE"_s).ok);
            ASSERT_TRUE(Exec(db, u"INSERT INTO 予定表 (日付, 開始時刻, 内容) VALUES (?, '10:00', '追加')"_s, {Day()}).ok);
            ASSERT_TRUE(Exec(db, u"COMMIT"_s).ok);
        }
        CloseWorkplaceFile(writer);
        w->GoToToday();
        EXPECT_TRUE(w->ScheduleLines().contains(u"   10:00  追加"_s));
        w->close();
    }
    const QByteArray after = Digest(wp.path());
    EXPECT_NE(before, after);  // the writer's change only
}

// A shift added elsewhere (another program, another PC) shows without the
// day being stepped, on a file and on a server.
TEST_F(DailoraWindowTest, AShiftAddedElsewhereShowsWithinAFewSeconds)
{
    const test::WorkplaceKind kinds[] = {test::WorkplaceKind::File, test::WorkplaceKind::Server};
    for (const test::WorkplaceKind kind : kinds) {
        SCOPED_TRACE(kind == test::WorkplaceKind::File ? "file" : "server");
        if (kind == test::WorkplaceKind::Server && !test::ServerAvailable())
            continue;
        test::TempWorkplace other(true, {}, kind);
        other.Run(u"DELETE FROM シフト表 WHERE 日付 = '"_s + Day() + u"';"_s);
        SettingsStore store;
        ASSERT_TRUE(store.Write(keys::cdbFileName, other.path()));
        store.Sync();
        auto w = Open();
        ASSERT_EQ(w->ConnectionState(), u"Open"_s);
        ASSERT_EQ(w->RowCount(), 0);
        other.Run(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('"_s + Day() +
                  u"', 1, 1, '甲', '10:00', '18:00');"_s);
        QDeadlineTimer deadline(15000);
        while (w->RowCount() != 1 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(w->RowCount(), 1);
        ASSERT_EQ(w->Bars().size(), 1);
        EXPECT_EQ(w->Bars().first().text, u"10:00 - 18:00"_s);
    }
}

TEST_F(DailoraWindowTest, ClosingStoresItsOwnPositionOnly)
{
    auto w = Open();
    w->move(40, 60);
    w->close();
    SettingsStore own(u"Dailora"_s);
    EXPECT_EQ(own.Read(Setting<int>{"Settings/MainLeft", 0}), w->x() * 15);
    EXPECT_FALSE(SettingsStore().Contains("Settings/MainLeft"));
}

TEST_F(DailoraWindowTest, ScreenshotShowsTheDay)
{
    auto w = Open();
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.width(), 7365 / 15);
    const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR");
    if (!out.isEmpty())
        shot.save(out + u"/dailora.png"_s);
}

// A file with a damaged page: the viewer says so and names the last good
// backup; what can be read is shown, and nothing is written.
struct DamagedCase {
    const char* label;
    const char* table;  // whose page is damaged
    bool opens;         // the view still reads what it shows
};

const DamagedCase kDamaged[] = {
    {"pay_history", "給料明細履歴", true},
    {"duties", "担当", false},
};

class DailoraDamagedFileTest : public DailoraWindowTest,
                               public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DailoraDamagedFileTest, SaysTheFileIsDamagedAndWritesNothing)
{
    ASSERT_GT(test::DamageTablePage(wp.path(), QString::fromUtf8(GetParam().table)), 1);
    const QByteArray before = Digest(wp.path());
    Messages messages;
    auto w = Open();
    ASSERT_EQ(messages.shown.size(), 1) << messages.shown.join(u'|').toStdString();
    const QString& text = messages.shown.first();
    EXPECT_TRUE(text.contains(u"ファイルが破損しています。"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(wp.path()));
    EXPECT_EQ(messages.titles.first(), u"Caution"_s);
    if (GetParam().opens) {
        EXPECT_EQ(w->ConnectionState(), u"Open"_s);
        EXPECT_EQ(w->RowCount(), 5);
    } else {
        // The usual text first, then the cause; the file name is not what
        // is wrong with a damaged file, so its line does not ask to check it.
        EXPECT_EQ(w->ConnectionState(), u"Close"_s);
        EXPECT_TRUE(text.startsWith(u"データベースの接続に失敗しました。\n\nファイルが破損しています。"_s)) << text.toStdString();
    }
    w->findChild<QPushButton*>(u"Command3"_s)->click();
    w->close();
    w.reset();
    EXPECT_EQ(Digest(wp.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Pages, DailoraDamagedFileTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.label); });

// A file another program is writing when the viewer starts: the viewer says
// it waits, opens the file again on its own once the writer is done, and
// names the cause when the writer never lets go.
struct BusyFileCase {
    const char* what;
    test::BadFileKind kind;
};

class DailoraBusyFileTest : public DailoraWindowTest, public ::testing::WithParamInterface<BusyFileCase> {
protected:
    void SetUp() override
    {
        DailoraWindowTest::SetUp();
        // Each try waits for the lock this long, not the user's half minute.
        SetBusyBudgetMs(200);
        held = std::make_unique<test::BadFile>(GetParam().kind, wp.path(), dir.filePath(u"店.qrd"_s));
        ASSERT_TRUE(held->ok());
    }
    void TearDown() override { SetBusyBudgetMs(0); }

    std::unique_ptr<DailoraWindow> Show()
    {
        auto w = std::make_unique<DailoraWindow>();
        w->SetClock([] { return QTime(2, 0); });
        w->UseWorkplaceFile(held->path());
        w->show();
        return w;
    }
    // The writer finishes: its lock goes, or a program that writes opens the
    // file and finishes the half-done write.
    void WriterIsDone()
    {
        held->Release();
        if (GetParam().kind != test::BadFileKind::HotJournal)
            return;
        const QString writer = u"dailora-test-writer"_s;
        ASSERT_TRUE(OpenWorkplaceFile(held->path(), writer).ok);
        {
            QSqlDatabase db = QSqlDatabase::database(writer, false);
            ASSERT_TRUE(Exec(db, u"SELECT COUNT(*) FROM シフト表"_s).ok);
        }
        CloseWorkplaceFile(writer);
    }
    // Runs the event loop (the viewer's timer) until the viewer stops waiting.
    static void WaitWhileWaiting(DailoraWindow& w)
    {
        QDeadlineTimer deadline(20000);
        while (w.WaitingToOpen() && !deadline.hasExpired())
            QTest::qWait(20);
    }

    QTemporaryDir dir;
    std::unique_ptr<test::BadFile> held;
};

TEST_P(DailoraBusyFileTest, OpensOnItsOwnWhenTheWriterIsDone)
{
    Messages messages;
    auto w = Show();
    // The first try found the file being written: no box, the window says so.
    EXPECT_TRUE(w->WaitingToOpen());
    EXPECT_EQ(w->ConnectionState(), u"Close"_s);
    EXPECT_TRUE(w->findChild<QLabel*>(u"Label10"_s)->text().contains(u"書き込み中"_s));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u"\n"_s).toStdString();

    WriterIsDone();
    WaitWhileWaiting(*w);
    EXPECT_FALSE(w->WaitingToOpen());
    EXPECT_EQ(w->ConnectionState(), u"Open"_s);
    EXPECT_EQ(w->RowCount(), 5);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u"\n"_s).toStdString();
    w->close();
}

TEST_P(DailoraBusyFileTest, AWriterThatNeverLetsGoEndsInTheCause)
{
    Messages messages;
    const QByteArray before = Digest(held->path());
    auto w = Show();
    WaitWhileWaiting(*w);
    EXPECT_FALSE(w->WaitingToOpen());
    EXPECT_EQ(w->ConnectionState(), u"Close"_s);
    ASSERT_EQ(messages.shown.size(), 1) << messages.shown.join(u"\n"_s).toStdString();
    const QString text = messages.shown.first();
    EXPECT_TRUE(text.startsWith(u"データベースの接続に失敗しました。\n他のプログラムがこのファイルに書き込み"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"開き直しましたが、書き込みが終わりませんでした。"_s)) << text.toStdString();
    EXPECT_FALSE(w->findChild<QLabel*>(u"Label10"_s)->text().contains(u"書き込み中"_s));
    w->close();
    held->Release();
    EXPECT_EQ(Digest(held->path()), before);
}

// A write left half done by a program that ended (its journal held by no
// live program) is not waited for: nobody will finish it.
INSTANTIATE_TEST_SUITE_P(Writers, DailoraBusyFileTest,
                         ::testing::Values(BusyFileCase{"Locked", test::BadFileKind::Locked}),
                         [](const ::testing::TestParamInfo<BusyFileCase>& info) { return std::string(info.param.what); });

// The viewer opened first on a file a killed program left half written: at
// once (no wait), it says the write was cut off and that the main program or
// the time card puts it right at their next open; after such an open it
// shows the day.
TEST_F(DailoraWindowTest, AWriteLeftByACrashIsNamedAtOnceWithWhoRepairsIt)
{
    QTemporaryDir dir;
    test::BadFile crashed(test::BadFileKind::HotJournal, wp.path(), dir.filePath(u"店.qrd"_s));
    ASSERT_TRUE(crashed.ok());
    const QByteArray before = Digest(crashed.path());
    Messages messages;
    auto w = std::make_unique<DailoraWindow>();
    w->SetClock([] { return QTime(2, 0); });
    w->UseWorkplaceFile(crashed.path());
    w->show();
    EXPECT_FALSE(w->WaitingToOpen());
    EXPECT_EQ(w->ConnectionState(), u"Close"_s);
    ASSERT_EQ(messages.shown.size(), 1) << messages.shown.join(u"\n"_s).toStdString();
    const QString text = messages.shown.first();
    EXPECT_TRUE(text.contains(u"前回、プログラムが書き込みの途中で終了した"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"メインプログラムかタイムカードでこのファイルを一度開く"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"他のプログラムがこのファイルに書き込み"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"しばらく待って"_s)) << text.toStdString();
    EXPECT_FALSE(w->findChild<QLabel*>(u"Label10"_s)->text().contains(u"書き込み中"_s));
    EXPECT_EQ(Digest(crashed.path()), before);  // the viewer leaves the journal alone
    w->close();

    // The main program (or the time card) opens it: the half-done write is undone.
    const QString writer = u"dailora-crash-repair"_s;
    ASSERT_TRUE(OpenWorkplaceFile(crashed.path(), writer).ok);
    CloseWorkplaceFile(writer);
    messages.shown.clear();
    auto again = std::make_unique<DailoraWindow>();
    again->SetClock([] { return QTime(2, 0); });
    again->UseWorkplaceFile(crashed.path());
    again->show();
    EXPECT_EQ(again->ConnectionState(), u"Open"_s);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u"\n"_s).toStdString();
    again->close();
}

}  // namespace
}  // namespace divez
