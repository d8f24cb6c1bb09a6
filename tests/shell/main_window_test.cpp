/*
 * Tests the main window from the outside: most build a MainWindow on a temporary workplace file,
 * call Activate() and then read widgets by object name, menu entries through Command() and state
 * through State(). Message boxes go to a MessageRecorder, which answers them so that no test waits
 * for a user. Where a test asks which screen opens, it puts its own factory into Screens(); that
 * factory notes the call and returns null, so no dialog runs. Settings live in one per-user file
 * shared by the tests, which is why the fixture empties it before each of its tests. Helpers
 * measure drawn text and count writes of the settings file.
 */
#include "data/paths.h"
#include "workplace/workplace_file.h"
#include "workplace/settings.h"
#include "workplace/workplace_messages.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "chart/layout_profile.h"
#include "ui/screen_table.h"
#include "ui/messages.h"
#include "support/fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

namespace divez {
namespace {

// Answers every message box with its default and records the texts.
class MessageRecorder {
public:
    // Installs itself for its own lifetime. The handler holds this, so the recorder must stay
    // where it is and outlive the windows that may still speak; tests therefore declare it before
    // the window, which is then destroyed first.
    MessageRecorder()
    {
        // SetMessageHandler hands back the handler it replaces; keeping that lets the destructor
        // restore it, so recorders must end in the reverse order of their creation.
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            texts.append(r.text);
            return answer;
        });
    }
    ~MessageRecorder() { SetMessageHandler(previous_); }
    QStringList texts;
    // Returned for every box, whatever its buttons. The handler reads it at the moment of the
    // call, so a change applies from the next box on.
    QMessageBox::StandardButton answer = QMessageBox::Ok;

private:
    MessageHandler previous_;
};

class MainWindowTest : public ::testing::Test {
protected:
    // Empties the user's settings before each test, so that no remembered file, size or option
    // from an earlier one steers the start. The temporary QSettings writes the change out when it
    // is destroyed at the end of the statement.
    void SetUp() override { QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez")).clear(); }
};

TEST_F(MainWindowTest, OpensTheGivenFileAndShowsItsCompany)
{
    test::TempWorkplace wp(true);
    MessageRecorder messages;
    // The path is passed in double quotes, while DatabasePath() below must come back without them:
    // the window has to strip them before it opens the file.
    MainWindow window({QLatin1Char('"') + wp.path() + QLatin1Char('"')});
    window.Activate();
    EXPECT_TRUE(window.IsDatabaseOpen());
    EXPECT_EQ(window.DatabasePath(), wp.path());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kovaro　　Version 3.0"));
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("カフェ・サンプル"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label18"))->text(), QStringLiteral("FILE NAME : test.qrd"));
    // isVisibleTo() tells whether the button would show if the window did, so the check does not
    // depend on the window being on screen. The recovery buttons are for a failed start only.
    EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("Command23"))->isVisibleTo(&window));
    EXPECT_EQ(window.State().employees.count(), 7);
    EXPECT_EQ(window.State().duties.size(), 3);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QStringLiteral("\n")).toStdString();
    // Start-up leaves the remembered file alone when one is given.
    EXPECT_TRUE(SettingsStore().Read(keys::cdbFileName).isEmpty());
    window.grab().save(QStringLiteral("/tmp/divez_main_window.png"));
}

TEST_F(MainWindowTest, MissingFileFailsWithRecoveryButtons)
{
    MessageRecorder messages;
    MainWindow window({QStringLiteral("/nonexistent/x.qrd")});
    EXPECT_FALSE(window.IsDatabaseOpen());
    // Asserted rather than expected, since first() below must not be called on an empty list.
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts.first(), QStringLiteral("データベースの接続に失敗しました。ファイル名を変更してください。\n"
                                                     "ファイルが見つかりません（移動または削除された可能性があります）。"));
    for (const char* name : {"Command23", "Command4", "Command26"})
        EXPECT_TRUE(window.findChild<QPushButton*>(QString::fromLatin1(name))->isVisibleTo(&window)) << name;
    EXPECT_FALSE(window.findChild<QMenu*>(QStringLiteral("mnuShift"))->menuAction()->isEnabled());
    EXPECT_TRUE(window.findChild<QMenu*>(QStringLiteral("mnuHelp"))->menuAction()->isEnabled());
    // SQLite can create a missing file when it is opened; a failed start must leave nothing at the
    // mistyped path.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent/x.qrd")));
}

TEST_F(MainWindowTest, SettingsOnlyStateIsReadEvenWhenTheFileFails)
{
    SettingsStore settings;
    settings.Write(keys::CmbStartTime, QStringLiteral("午前５時"));
    settings.Write(keys::StartTime, 5);
    settings.Write(keys::Check3, CheckBox::Ticked);
    // Flushed before the window is built, because its constructor reads them: the state is checked
    // below without Activate().
    settings.Sync();
    MessageRecorder messages;
    {
        // The inner block closes and destroys the window before the settings are read again, so
        // the last checks see what shutdown left behind.
        MainWindow window({QStringLiteral("/nonexistent/x.qrd")});
        EXPECT_EQ(window.State().session.BaseHour, 5);
        EXPECT_TRUE(window.State().session.PerDutyMode);
        window.close();
    }
    // Shutting down after a failed start keeps the per-duty setting.
    EXPECT_EQ(SettingsStore().Read(keys::Check3), CheckBox::Ticked);
    EXPECT_EQ(SettingsStore().Read(keys::StartTime), 5);
}

// Unreadable settings stop the start before the file is touched: nothing is
// opened, locked or copied, and the window still comes up to say so.
TEST_F(MainWindowTest, UnreadableSettingsOpenNoFile)
{
    test::TempWorkplace wp(true);
    {
        // Goes past SettingsStore to put a word where a window width belongs. The block ends
        // before the window is built, so the destructor of raw has written the value by then.
        QSettings raw(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez"));
        raw.setValue(QString::fromLatin1(keys::AmainWindowWidth.key), QStringLiteral("幅"));
    }
    MessageRecorder messages;
    {
        MainWindow window({wp.path()});
        EXPECT_FALSE(window.IsDatabaseOpen());
        // Stricter than IsDatabaseOpen(): the connection name must not even be registered, which
        // shows that the start stopped before any attempt to open the file.
        EXPECT_FALSE(QSqlDatabase::contains(MainWindow::ConnectionName()));
        ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join(QStringLiteral("\n")).toStdString();
        EXPECT_TRUE(messages.texts.first().startsWith(QStringLiteral("データベースの接続に失敗しました。")));
        EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("Command4"))->isVisibleTo(&window));
        // The file name is shown although the file was never opened, so the user can see which one
        // the failure concerns.
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label18"))->text(), QStringLiteral("FILE NAME : test.qrd"));
    }
    EXPECT_FALSE(QFileInfo::exists(BackupCopyPath()));
}

TEST_F(MainWindowTest, FirstStartOpensTheSampleMaximisedWithTheDefaultLabels)
{
    MessageRecorder messages;
    // With no argument and the settings emptied by SetUp() there is no file to go back to, which
    // is what makes this a first start.
    MainWindow window({});
    window.Activate();
    EXPECT_TRUE(window.IsDatabaseOpen());
    EXPECT_TRUE(window.DatabasePath().endsWith(QStringLiteral("sample.qrd")));
    // Worked on as a copy in the user's folder, never the shipped file itself.
    EXPECT_EQ(window.DatabasePath(), UserFile(QStringLiteral("sample.qrd")));
    // Checked besides the path, since two different paths can still lead to one file.
    EXPECT_FALSE(SameFile(window.DatabasePath(), SamplePath()));
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.State().session.Period.From, QDate::currentDate());
    EXPECT_EQ(window.State().session.Period.To, QDate::currentDate());
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("基準時刻 : 既定　0-24ﾜｲﾄﾞ"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label6"))->text(), QStringLiteral("勤務時間の計算単位: １５分"));
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("Command20"))->isVisibleTo(&window));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QStringLiteral("\n")).toStdString();
}

// The right-hand edge of the last line of ink a label shows: where its
// text ends when it is drawn in dark on a light ground.
int LastLineInkRight(QLabel* label)
{
    const QImage image = label->grab().toImage();
    // -1 means no inked row found yet. The scan goes up from the bottom, and the loop condition
    // ends it at the first hit, because the break below leaves only the inner loop over x.
    int lastInkRow = -1;
    for (int y = image.height() - 1; y >= 0 && lastInkRow < 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 110) {
                lastInkRow = y;
                break;
            }
    if (lastInkRow < 0)
        return -1;
    // The last line is the run of inked rows that ends at lastInkRow.
    int right = -1;
    // Walks up from the lowest inked row and keeps the rightmost ink, until a row without ink
    // separates this line from the one above. With ink in rows 30 to 38 and 15 to 27, it stops at
    // row 29, so the upper line adds nothing to the result.
    for (int y = lastInkRow; y >= 0; --y) {
        bool inked = false;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 110) {
                inked = true;
                right = std::max(right, x);
            }
        if (!inked)
            break;
    }
    return right;
}

// The payroll column is narrow: its unit and base-hour lines may wrap, but
// only after the caption, never inside the value ("１５分", a half-width
// kana word), at the default size and at a narrower one.
TEST_F(MainWindowTest, BaseLinesWrapOnlyAfterTheirCaption)
{
    MessageRecorder messages;
    MainWindow window({});
    window.Activate();
    // 0 keeps the size that showNormal() gives; 720 narrows the window to force wrapping.
    for (const int width : {0, 720}) {
        SCOPED_TRACE(width);
        window.showNormal();
        if (width)
            window.resize(width, window.height());
        // Lets the pending resize and layout events run; before that the labels would still be
        // measured at their old width.
        QApplication::processEvents();
        for (const auto& [name, value] : {std::pair{QStringLiteral("Label6"), QStringLiteral("１５分")},
                                          std::pair{QStringLiteral("Label8"), QStringLiteral("既定　0-24ﾜｲﾄﾞ")}}) {
            SCOPED_TRACE(name.toStdString());
            auto* label = window.findChild<QLabel*>(name);
            ASSERT_NE(label, nullptr);
            ASSERT_TRUE(label->isVisible());
            // The whole value stands on the last line: its ink reaches at
            // least most of the value's width.
            const int valueWidth = label->fontMetrics().horizontalAdvance(value);
            // A value broken in two leaves only its tail on the last line. If １５分 is 45 pixels
            // wide, the limit is 45 * 3 / 4 = 33; with 分 alone on the last line the ink ends near
            // 15 and the check fails. A quarter is allowed for the blank margin inside the last
            // glyph. A label that does not wrap at all passes too, as its caption pushes the ink
            // further right.
            EXPECT_GE(LastLineInkRight(label), valueWidth * 3 / 4)
                << label->text().toStdString() << " in " << label->width() << " px";
        }
    }
    window.close();
}

// Whatever the window's size, today's timeline keeps its design height and
// the schedule list (or, on a day without entries, the link frames) follows
// right under it: a taller window's spare height lies under the links, never
// as an empty band between the timeline and what comes under it.
TEST_F(MainWindowTest, TheListAndLinksFollowRightUnderTheTimeline)
{
    test::TempWorkplace wp(true);
    MessageRecorder messages;
    MainWindow window({wp.path()});
    window.Activate();
    // Maps into window coordinates, because the frames compared below sit in different parents and
    // their own positions would not share an origin.
    const auto placeOf = [&window](QWidget* w) { return QRect(w->mapTo(&window, QPoint()), w->size()); };
    const struct {
        QSize size;
        bool offList;  // the people off today shown beside the timeline
    } cases[] = {{{800, 674}, false}, {{1000, 760}, false}, {{1366, 740}, false}, {{1600, 981}, false},
                 {{800, 674}, true},  {{1366, 740}, true}};
    for (const auto& c : cases) {
        const QSize size = c.size;
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                     (c.offList ? " with the people off" : ""));
        window.showNormal();
        window.resize(size);
        QApplication::processEvents();
        auto* offCaption = window.findChild<QLabel*>(QStringLiteral("Label7"));
        auto* offList = window.findChild<QWidget*>(QStringLiteral("lstStaff"));
        ASSERT_TRUE(offCaption && offList);
        // The window is reused from case to case, so the list may already be in the wanted state.
        // The click on the caption toggles it, and an unconditional click would undo a state that
        // is already right.
        if (offList->isVisible() != c.offList) {
            QTest::mouseClick(offCaption, Qt::LeftButton, {}, offCaption->rect().center());
            QApplication::processEvents();
        }
        ASSERT_EQ(offList->isVisible(), c.offList);
        auto* panel = window.findChild<QWidget*>(QStringLiteral("Picture2"));
        ASSERT_NE(panel, nullptr);
        // Searched under the panel and not the whole window, so that only a chart and list
        // belonging to this panel can be found.
        auto* chart = panel->findChild<QWidget*>(QStringLiteral("Picture6"));
        auto* list = panel->findChild<QWidget*>(QStringLiteral("List1"));
        auto* links = window.findChild<QWidget*>(QStringLiteral("Frame10"));
        ASSERT_TRUE(chart && list && links);
        ASSERT_TRUE(chart->isVisible());
        // 2415 layout units at 15 to the pixel give 161 pixels, the same at each window size in
        // the table.
        EXPECT_EQ(chart->height(), 2415 / 15);  // the logged-in layout's timeline
        const int chartBottom = placeOf(chart).bottom();
        // On a day without entries the list is hidden and its position means nothing, so the link
        // frame is then the one that must follow.
        const int next = list->isVisible() ? placeOf(list).top() : placeOf(links).top();
        // QRect::bottom() is the last row inside the rectangle, so frames that touch differ by 1.
        // A limit of 16 thus allows at most 15 empty rows: a timeline ending at 260 may be
        // followed at 276, but not at 277.
        EXPECT_LE(next - chartBottom, 16) << "timeline ends at " << chartBottom << ", the next frame starts at " << next;
        if (list->isVisible()) {
            EXPECT_LE(placeOf(links).top() - placeOf(list).bottom(), 16);
        }
        // The window may be higher than asked only where its contents need it. If 674 is asked and
        // the minimum hint is 700, then 700 passes; any further growth fails.
        EXPECT_LE(window.height(), std::max(size.height(), window.minimumSizeHint().height()));
    }
    window.close();
}

TEST_F(MainWindowTest, AFileWithoutTheDutyTableAsksForARepair)
{
    test::TempWorkplace wp(true);
    // The table is dropped before the window opens the file, so the file is already an old one
    // when it is checked.
    wp.Run(QStringLiteral("DROP TABLE 担当;"));
    MessageRecorder messages;
    MainWindow window({});
    // Drops whatever the start without a file said, so that the exact list below holds only the
    // messages of OpenDatabaseFile().
    messages.texts.clear();
    EXPECT_FALSE(window.OpenDatabaseFile(wp.path()));
    // Compares the whole list, so the order counts as well: the request for a repair comes first,
    // then the failure that names the missing table.
    EXPECT_EQ(messages.texts,
              (QStringList{QStringLiteral("現在使用中のファイルは更新する必要があります。「データベースの修復(R)」を行なってください。"),
                           QStringLiteral("データベースの接続に失敗しました。\n"
                                          "古い形式のファイルです（次のテーブルがありません: 担当）。"
                                          "メインプログラムの「データベースの修復(R)」を行なってください。")}));
    // A refused file leaves no database open at all; the window does not fall back to one it had
    // before.
    EXPECT_FALSE(window.IsDatabaseOpen());
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("Command23"))->isVisibleTo(&window));
}

TEST_F(MainWindowTest, AFileWithoutThePayrollRowFails)
{
    test::TempWorkplace wp(true);
    wp.Run(QStringLiteral("DELETE FROM 給料支払者;"));
    MessageRecorder messages;
    MainWindow window({});
    messages.texts.clear();
    EXPECT_FALSE(window.OpenDatabaseFile(wp.path()));
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("データベースの接続に失敗しました。ファイル名を確認してください。\n"
                                                         "給与規定(給料支払者)の行がありません。")});
    // An empty name is refused with a message of its own. It is read with last(), because the list
    // still holds the message of the failed open above.
    EXPECT_TRUE(window.OpenDatabaseFile(QString()) == false);
    EXPECT_EQ(messages.texts.last(), QStringLiteral("データベースファイル名か入力されていません。"));
}

TEST_F(MainWindowTest, TimelineClickOpensTheDayEditor)
{
    test::TempWorkplace wp(true);
    MessageRecorder messages;
    // Declared before the window, whose screen table keeps a factory that refers to this list.
    QStringList opened;
    MainWindow window({wp.path()});
    // Adding under a name already in the table replaces the screen there. A null dialog means
    // there is nothing to run, so the test goes on without a modal loop.
    window.Screens().Add(QStringLiteral("frmCalenSplashX"), [&opened](const ScreenContext&, const ScreenRequest&) -> QDialog* {
        opened << QStringLiteral("frmCalenSplashX");
        return nullptr;
    });
    window.Activate();
    auto* panel = window.findChild<QWidget*>(QStringLiteral("Picture2"));
    ASSERT_NE(panel, nullptr);
    // The panel is known here only as a QWidget, so its signal is raised by name through the
    // meta-object. The name and the argument type must match the panel's declaration, or nothing
    // is invoked and the list stays empty.
    QMetaObject::invokeMethod(panel, "dayEditorRequested", Q_ARG(QDate, QDate::currentDate()));
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmCalenSplashX")});
}

TEST_F(MainWindowTest, MenuEntriesRunTheirButtonsCommands)
{
    test::TempWorkplace wp(true);
    MessageRecorder messages;
    QStringList opened;
    MainWindow window({wp.path()});
    for (const char* form : {"frmShiftX", "frmInput", "DialogSetting", "frmTekiyo"})
        window.Screens().Add(QString::fromLatin1(form), [&opened, form](const ScreenContext&, const ScreenRequest&) -> QDialog* {
            opened << QString::fromLatin1(form);
            return nullptr;
        });
    // Names come in twos, a menu entry and then the button for the same command, so each form is
    // expected twice in a row below.
    for (const char* pair : {"mnuShiftX", "Command19", "mnuInput", "Command1", "mnuSet00", "Command3",
                             "mnuPreNouhin", "Command17"}) {
        // Command() returns null for a name that is no menu entry, and the name is then looked up
        // as a push button. A misspelled menu name would therefore end in a null button.
        if (QAction* a = window.Command(QString::fromLatin1(pair)))
            a->trigger();
        else
            window.findChild<QPushButton*>(QString::fromLatin1(pair))->click();
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frmShiftX"), QStringLiteral("frmShiftX"),
                                   QStringLiteral("frmInput"), QStringLiteral("frmInput"),
                                   QStringLiteral("DialogSetting"), QStringLiteral("DialogSetting"),
                                   QStringLiteral("frmTekiyo"), QStringLiteral("frmTekiyo")}));
}

TEST_F(MainWindowTest, TheEmployeeScheduleButtonOpensTheLayoutThatFitsTheWindow)
{
    test::TempWorkplace wp(true);
    MessageRecorder messages;
    MainWindow window({wp.path()});
    window.Activate();
    QStringList opened;
    QStringList builtBy;
    for (const char* form : {"frmShiftC1x", "frmShiftC2x", "frmShiftC3x", "frmShiftC1z", "frmShiftC2z",
                             "frmShiftC3z"}) {
        const ScreenFactory* built = window.Screens().Find(QString::fromLatin1(form));
        ASSERT_NE(built, nullptr) << form;
        // Copied before Add() replaces the entry, since the pointer from Find() leads into the
        // table that is about to change. The copy is what lets the new factory still build the
        // real screen.
        const ScreenFactory real = *built;
        window.Screens().Add(QString::fromLatin1(form),
                             [&opened, &builtBy, real](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
                                 opened << c.form;
                                 // The real screen is made with the form's own layout, then not run.
                                 std::unique_ptr<QDialog> screen(real(c, r));
                                 // The object name of the built dialog is kept beside the name
                                 // asked for, so a factory that builds another form's layout under
                                 // this name is caught.
                                 builtBy << (screen ? screen->objectName() : QString());
                                 return nullptr;
                             });
    }
    window.findChild<QPushButton*>(QStringLiteral("Command9"))->click();
    // Worked out from the window's real state and width instead of being fixed, so the test holds
    // for whatever size the window takes. The chooser wants layout units, 15 to the pixel: a
    // window of 800 pixels is passed as 12000. All six variants were replaced above, so a wrong
    // choice shows up by name.
    const QString expected = ChooseLayoutVariant(ScreenFamily::Employee,
                                                 window.State().session.AxisChoice == kWideAxisChoice,
                                                 window.width() * 15);
    EXPECT_EQ(opened, QStringList{expected});
    EXPECT_EQ(builtBy, QStringList{expected});
}

TEST_F(MainWindowTest, PayrollScreensOpenByTheirFormNames)
{
    test::TempWorkplace wp(true);
    MessageRecorder messages;
    MainWindow window({wp.path()});
    EXPECT_TRUE(window.Screens().Contains(QStringLiteral("DialogPrintAA")));
    EXPECT_TRUE(window.Screens().Contains(QStringLiteral("DialogSetting")));
}

// One expected menu entry. The members point to string literals, so copies are cheap and stay
// valid for the whole run.
struct MenuCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    // UTF-8, compared character for character: trailing full-width spaces and unusual spellings
    // belong to the expected text.
    const char* caption;
    // In the portable form that QKeySequence::toString() gives, such as "Ctrl+N"; empty means that
    // the entry must have no shortcut.
    const char* shortcut;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MenuCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

// Every entry of the menu bar, in menu order.
const MenuCase kMenus[] = {
    {"mnuNew", "新規作成(&N)", "Ctrl+N"},
    {"mnuOpen", "開く(&O)", "Ctrl+O"},
    {"mnuSave", "名前を付けて保存(&S)", ""},
    {"mnuBackup", "バックアップファイルを開く(&B)", ""},
    {"mnuBackupFile", "バックアップファイルを作成しない(&Z)", ""},
    {"mnuPrintShift", "シフト表の印刷(&P)", ""},
    {"mnuPrintShiftC", "シフト表の印刷　カレンダー形式(&C)", ""},
    {"mnuAtena2", "宛名の印刷(&L)", ""},
    {"mnuPrintset", "ﾌﾟﾘﾝﾀの設定(&U)", ""},
    {"mnuExport", "エクスポート(&E)", ""},
    {"mnuInportNet", "インポート(&I)", ""},
    {"mnuFTPset", "FTPサーバーの設定(&T)", ""},
    {"mnuMail", "メールの送信(&M)", ""},
    {"mnuMailset", "メールサーバーの設定(&V)", ""},
    {"mnuYotei", "予定表(&D)", ""},
    {"mnuApoint", "予約表（&A)", ""},
    {"mnuDenQuit", "終了(&X)", ""},
    {"mnuShiftX", "シフト勤務予定表の一括登録(&A)", ""},
    {"mnuShitB", "日別シフト勤務予定表(&S)", "Ctrl+A"},
    {"mnuCalendar", "シフト勤務予定表カレンダー形式(&C)", "Ctrl+B"},
    {"mnuShiftC1", "従業員別シフト勤務予定表(&P)", ""},
    {"mnuDaduri", "重複するシフトの確認(&V)", ""},
    {"mnuCheck", "シフトの組合せ(&Q)", ""},
    {"mnuShifE", "基本シフトの登録(&B)", ""},
    {"mnuCalenD2", "曜日別シフト勤務表(&W)", ""},
    {"mnuDelete", "シフト勤務予定表　休日希望日を削除(&D)", ""},
    {"mnuOldNew", "シフト勤務予定表　従業員氏名一括変更(&O)", ""},
    {"mnuKubunX", "シフト勤務予定表　勤務担当区分一括変更(&R)", ""},
    {"mnuShiftKill", "シフト勤務予定表の削除(&K)", ""},
    {"mnuInp", "シフト勤務予定表のインポート(&I)", ""},
    {"mnuExp", "シフト勤務予定表のエクスポート(&E)", ""},
    {"mnuExportG", "Google カレンダーインポート用ファイルの作成(&G)", ""},
    {"mnuExportM", "Micosoft Outlook 予定表形式インポート用ファイルの作成(&H)", ""},
    {"mnuShifts", "シフト勤務集計表、給料支払予定表(&M)", ""},
    {"mnuKubun", "勤務担当区分の登録(&T)", ""},
    {"mnuInput", "出勤簿の入力(&I)", "Ctrl+I"},
    {"mnuTimeCard", "タイムカード(&T)", ""},
    {"mnuInport", "出勤簿のインポート(&R)", ""},
    {"mnuFileKill", "出勤簿の削除(&D)", ""},
    {"mnuPrint", "給料明細の作成(&W)", "Ctrl+P"},
    {"mnuRireki", "給料明細、賞与明細の履歴(&H)", ""},
    {"mnuPrintB", "従業員別、給料明細の作成(&P)", ""},
    {"mnuSyouyo", "賞与明細の作成(&B)", ""},
    {"mnuFukuro", "給料袋の印刷(&F)", ""},
    {"mnuShiftA", "勤務実績表(&K)", ""},
    {"mnuSet00", "給料計算基準の設定(&W)", ""},
    {"mnuPreNouhin", "従業員台帳の編集(&O)　　　　　", "Ctrl+C"},
    {"mnuEmplo", "従業員情報のインポート(&I)", ""},
    {"mnuWeek", "週の始りを月曜日から表示する(&M)", ""},
    {"mnuEdate", "カレンダーの日付を基準時刻（既定値午前０時）で表示する(&Q)", ""},
    {"mnuPass", "管理者ﾊﾟｽﾜｰﾄﾞの登録(&P)", ""},
    {"mnuMailer", "ﾒｰﾙ送信はMicrosoft Outllookを使う(&C)", ""},
    {"mnuDataBase", "データベースの最適化(&C)", ""},
    {"mnuTodaysShift", "今日のシフトを起動(&R)", ""},
    {"mnuShortCut", "ﾃﾞｨｽｸﾄｯﾌﾟに「今日のシフト」のｼｮｰﾄｶｯﾄを作る(&S)", ""},
    {"mnuShortCutTimecard", "ﾃﾞｨｽｸﾄｯﾌﾟに「タイムカード」のｼｮｰﾄｶｯﾄを作る(&S)", ""},
    {"mnuReadme", "目次と検索(&H)", ""},
    {"mnuRead", "作業手順(&R)", ""},
    {"mnuUpdate", "新年度版　源泉徴収税額表のアップデート(&U)", ""},
    {"mnuHelpSport", "オンラインサポート(&S)", ""},
    {"mnuAbout", "ﾊﾞｰｼﾞｮﾝ情報(&A)", ""},
};

// Adds the parameter to the ordinary fixture, so SetUp() empties the settings for each menu entry
// too.
class MainWindowMenuTest : public MainWindowTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MainWindowMenuTest, EntryHasCaptionAndShortcut)
{
    test::TempWorkplace wp(true);
    MessageRecorder messages;
    MainWindow window({wp.path()});
    const MenuCase c = GetParam();
    QAction* action = window.Command(QString::fromLatin1(c.name));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(action->shortcut().toString(), QString::fromLatin1(c.shortcut));
}

TEST_F(MainWindowTest, MenuBarHoldsTheSevenMenusInOrderAndTheToolbarItsButtons)
{
    test::TempWorkplace wp(true);
    MessageRecorder messages;
    MainWindow window({wp.path()});
    QStringList menus;
    for (QAction* a : window.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("ﾌｧｲﾙ(&F)　　"), QStringLiteral("シフト勤務管理(&S)　　　"),
                                  QStringLiteral("給料計算(&O)　　　"), QStringLiteral("給料計算基準(&W)　　"),
                                  QStringLiteral("表示(&V)　　　"), QStringLiteral("ﾂｰﾙ(&T)　　　"),
                                  QStringLiteral("ﾍﾙﾌﾟ(&H)　　　　")}));
    QStringList buttons;
    for (QAction* a : window.findChild<QToolBar*>(QStringLiteral("Toolbar1"))->actions()) {
        // Separators are actions of the toolbar as well and would add empty texts to the list.
        if (!a->isSeparator())
            buttons << a->text();
    }
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("シフト表印刷　"), QStringLiteral("予定表 　　　"),
                                    QStringLiteral("予約表　　　"), QStringLiteral("出勤簿　　　"),
                                    QStringLiteral("従業員台帳　"), QStringLiteral("メール送信　　"),
                                    QStringLiteral("エクスポート　　")}));
    for (const char* link : {"Label21", "Label22", "Label14", "Label19", "Label20", "Label17", "Label23",
                             "Label15", "Label16", "Label13", "Label11", "Label12"})
        EXPECT_NE(window.findChild<QLabel*>(QString::fromLatin1(link)), nullptr) << link;
}

// The generator names each case after its entry, so a single one can be picked with a filter such
// as Entries/MainWindowMenuTest.EntryHasCaptionAndShortcut/mnuNew.
INSTANTIATE_TEST_SUITE_P(Entries, MainWindowMenuTest, ::testing::ValuesIn(kMenus),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the times a file is put in place in its folder, while alive:
// QSettings writes a whole new file and renames it over the old one.
class FileWrites {
public:
    // Starts counting at construction; what was written earlier is not seen. The folder is watched
    // and not the file, because a rename puts a new file in place and a watch on the old one would
    // not follow it.
    explicit FileWrites(const QString& path) : name_(QFileInfo(path).fileName().toLocal8Bit())
    {
        // Non-blocking, so that Count() can read until the queue is empty and then return instead
        // of waiting for the next event.
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // A watch can be set only on a folder that exists, and with fresh settings it may not yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        inotify_add_watch(fd_, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          IN_MOVED_TO);
    }
    ~FileWrites() { ::close(fd_); }
    // Drains the events queued since the last call and adds them to a running total, so a second
    // call returns the same number or a higher one, never just the new writes.
    int Count()
    {
        // The events are read in place, so the buffer needs their alignment. It must also have
        // room for at least one event with its file name, or read() fails.
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            // An empty queue gives -1 on a non-blocking descriptor, and that is the normal way out
            // of the loop; other errors end it too.
            if (n <= 0)
                break;
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                // Other files in the folder raise events as well, so the name decides. len is 0
                // when an event carries no name; otherwise the name is padded with null bytes and
                // compares as a C string.
                if (e->len > 0 && name_ == e->name)
                    ++count_;
                // Events vary in length: the header is followed by len bytes of name, and the next
                // event starts right after them.
                p += sizeof(inotify_event) + e->len;
            }
        }
        return count_;
    }

private:
    int fd_ = -1;
    QByteArray name_;
    int count_ = 0;
};

TEST_F(MainWindowTest, ClosingWritesTheSettingsFileOnce)
{
    test::TempWorkplace w(true);
    MessageRecorder messages;
    MainWindow window({w.path()});
    window.Activate();
    ASSERT_TRUE(SettingsStore().Write(keys::Check3, CheckBox::Ticked));  // the file exists
    // Created after the write above, so that only what close() causes is counted.
    FileWrites writes(SettingsStore().FilePath());
    window.close();
    // Taken while the window still exists, so the one write must come from closing it and not from
    // its destructor.
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_TRUE(SettingsStore().Contains(keys::Check3.key));
}

// A settings file that cannot be written loses what is changed: the window
// says so, once, naming the file, however many writes fail after it.
TEST_F(MainWindowTest, SettingsThatCannotBeSavedAreToldOnce)
{
    test::TempWorkplace w(true);
    MessageRecorder messages;
    // Held by pointer so that the window can be destroyed in the middle of the test; messages from
    // its destructor then count as well.
    auto window = std::make_unique<MainWindow>(QStringList{w.path()});
    window->Activate();
    messages.texts.clear();
    // Something that is no file holds the settings file's place.
    const QString ini = SettingsStore().FilePath();
    QFile::remove(ini);
    // A directory at the file's path makes the rename over it fail, and the entry inside keeps it
    // from being removed as an empty one. Unlike file modes, this stops the superuser too.
    ASSERT_TRUE(QDir().mkpath(ini + QStringLiteral("/kept")));
    QAction* outlook = window->Command(QStringLiteral("mnuMailer"));  // stored at once
    ASSERT_NE(outlook, nullptr);
    outlook->trigger();
    outlook->trigger();
    window->close();  // closing writes the settings once more
    window.reset();
    // Cleared away before the checks, since a failed ASSERT returns at once and would leave the
    // directory in the way of later tests.
    QDir(ini).removeRecursively();
    // Filtered by the wording of this one warning, so other messages do not disturb the count. At
    // least three writes fail above, two from the menu entry and one from closing, yet only one
    // warning may appear.
    const QStringList told = messages.texts.filter(QStringLiteral("設定ファイルに書き込めないため"));
    ASSERT_EQ(told.size(), 1) << messages.texts.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QDir::toNativeSeparators(ini))) << told.first().toStdString();
}

TEST_F(MainWindowTest, AReadOnlyFileSaysSoAndKeepsEveryWritingCommandDisabled)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file modes do not bind the superuser";
    test::TempWorkplace w(true);
    // Leaves the owner only the right to read, so the file can be opened but not written.
    ASSERT_TRUE(QFile::setPermissions(w.path(), QFileDevice::ReadOwner | QFileDevice::ReadUser));
    MessageRecorder messages;
    MainWindow window({w.path()});
    window.Activate();
    ASSERT_TRUE(window.IsDatabaseOpen());
    EXPECT_TRUE(messages.texts.contains(kMsgReadOnlyFile));
    EXPECT_FALSE(window.State().session.Rights().CanEdit());
    EXPECT_FALSE(window.Command(QStringLiteral("mnuDataBase"))->isEnabled());
}

TEST_F(MainWindowTest, AFileOpenedReadOnlyHandsNoEditingRights)
{
    SessionState s;
    EXPECT_TRUE(s.Rights().CanEdit());  // no password, nobody logged out
    // The read-only flag outranks everything else: the rights granted a moment ago go, and logging
    // in as administrator below does not bring them back.
    s.FileReadOnly = true;
    EXPECT_FALSE(s.Rights().CanEdit());
    s.Login.AdminLoggedIn = true;
    EXPECT_FALSE(s.Rights().CanEdit());
}

TEST_F(MainWindowTest, PanelLinksRunTheirMenuEntriesGuardedCommands)
{
    test::TempWorkplace w(true);
    MessageRecorder messages;
    MainWindow window({w.path()});
    window.Activate();
    QStringList opened;
    for (const QString& form : {QStringLiteral("frmCalendarD2"), QStringLiteral("frmShiftH"),
                               QStringLiteral("frmShiftW"), QStringLiteral("frmTekiyo")})
        window.Screens().Add(form, [&opened, form](const ScreenContext&, const ScreenRequest&) -> QDialog* {
            opened << form;
            return nullptr;
        });
    for (const QString& link : {QStringLiteral("Label22"), QStringLiteral("Label15")}) {
        auto* label = window.findChild<QLabel*>(link);
        ASSERT_NE(label, nullptr) << link.toStdString();
        // Emits what the label sends when its link is clicked, so no position inside the text has
        // to be hit.
        emit label->linkActivated(QStringLiteral("#"));
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frmCalendarD2"), QStringLiteral("frmShiftH")}));

    // With fewer than two active employees the guard speaks first and the
    // screen does not open.
    opened.clear();
    // Marks all employees as retired while the window is already open, so the guard must look at
    // the file again when the link is followed. Its message is answered by the recorder and does
    // not hold up the test.
    w.Run(QStringLiteral("UPDATE 従業員情報 SET 退職 = -1"));
    QWidget* payroll = window.findChild<QWidget*>(QStringLiteral("Frame4"));
    ASSERT_NE(payroll, nullptr);
    payroll->show();
    emit window.findChild<QLabel*>(QStringLiteral("Label15"))->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmTekiyo")});  // the ledger instead
}

TEST_F(MainWindowTest, DisabledLinksLookDisabled)
{
    test::TempWorkplace w(true);
    MessageRecorder messages;
    MainWindow window({w.path()});
    auto* link = window.findChild<QLabel*>(QStringLiteral("Label21"));
    ASSERT_NE(link, nullptr);
    window.show();
    // Whether the drawn caption holds link blue (0, 0, 192) anywhere.
    auto drawnBlue = [link] {
        const QImage shot = link->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Leaves room for the blending at glyph edges: (0, 0, 192) passes, while white and
                // greys fail because their red and green are as high as their blue.
                if (c.blue() > 150 && c.red() < 60 && c.green() < 60)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(drawnBlue());
    EXPECT_TRUE(link->font().underline());
    link->setEnabled(false);
    EXPECT_FALSE(drawnBlue());
    EXPECT_FALSE(link->font().underline());
    // Enabling again must bring back both colour and underline, which shows that the disabled look
    // does not overwrite the normal one for good.
    link->setEnabled(true);
    EXPECT_TRUE(drawnBlue());
    EXPECT_TRUE(link->font().underline());
}

TEST_F(MainWindowTest, ThePasswordBoxIsWideEnoughForAPassword)
{
    test::TempWorkplace w(true);
    MessageRecorder messages;
    MainWindow window({w.path()});
    window.showNormal();
    // A small window, where the box has the least room to grow.
    window.resize(800, 568);
    QApplication::processEvents();
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    ASSERT_NE(box, nullptr);
    // Sixteen echo characters, each a "*".
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(QLatin1Char('*')) * 16);
    // Three characters must show as three stars: displayText() is what the box draws, while text()
    // would still return the password.
    box->setText(QStringLiteral("Ab1"));
    EXPECT_EQ(box->displayText(), QStringLiteral("***"));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

TEST(ScreenTableInWindow, BuiltFormsHaveScreensAndRequestsNeverRaiseRights)
{
    test::TempWorkplace wp(true);
    MainWindow window({wp.path()});
    for (const char* form : {"frmTekiyo", "frmTekiyoSub", "frmKubun", "frmShiftE", "frmShiftB3x", "frmCalenSplashX",
                             "frmCalenSplashZ", "frmSplashA", "frmPrinterP", "frmCalendarD2", "DialogSyuukei"})
        EXPECT_TRUE(window.Screens().Contains(QString::fromLatin1(form))) << form;
    // Starts without a value, so a probe that was never called differs from one that was told it
    // may not edit.
    std::optional<bool> canEdit;
    window.Screens().Add(QStringLiteral("Probe"), [&canEdit](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        canEdit = c.rights.CanEdit();
        return nullptr;
    });
    // The rights a screen receives are limited by those of the session. Asking for read-only must
    // lower them, and asking for full rights must give back the session's own and nothing more.
    const bool sessionCanEdit = window.State().session.Rights().CanEdit();
    window.Open(QStringLiteral("Probe"), ScreenRequest().WithRights(EditRights::ReadOnly()), &window);
    EXPECT_EQ(canEdit, std::optional(false));
    window.Open(QStringLiteral("Probe"), ScreenRequest().WithRights(EditRights::Full()), &window);
    EXPECT_EQ(canEdit, std::optional(sessionCanEdit));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Start-up does not ask the system for its printers (slow on a machine with
// many): the stored printer is checked against the installed ones when the
// first screen opens; a printer that is gone stays the current one, so the
// print dialog tells the user instead of printing elsewhere in silence.
TEST(PrinterAtStartUp, CheckedWhenTheFirstScreenOpens)
{
    // This test does not use the fixture, so it empties the settings itself before it stores the
    // printer name.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez")).clear();
    ASSERT_TRUE(SettingsStore().Write(keys::PrinterName, QStringLiteral("外したプリンター")));
    test::TempWorkplace wp(true);
    MessageRecorder messages;
    MainWindow window({wp.path()});
    // The stored name is already in the state, but unchecked; it is the first Open() below that
    // sets the flag.
    EXPECT_FALSE(window.State().printerChecked);
    EXPECT_EQ(window.State().printer.deviceName, QStringLiteral("外したプリンター"));

    QString seen;
    window.Screens().Add(QStringLiteral("Probe"), [&seen](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        // The context carries a pointer that may be null; an empty name then makes the comparison
        // below fail instead of crashing the test.
        seen = c.printer ? c.printer->deviceName : QString();
        return nullptr;
    });
    window.Open(QStringLiteral("Probe"), {}, &window);
    EXPECT_TRUE(window.State().printerChecked);
    EXPECT_EQ(seen, QStringLiteral("外したプリンター"));
    // The session must keep the missing printer's name after the check too, and not take over the
    // system's default printer.
    EXPECT_EQ(window.State().session.PrinterDeviceName, QStringLiteral("外したプリンター"));
}

}  // namespace
}  // namespace divez
