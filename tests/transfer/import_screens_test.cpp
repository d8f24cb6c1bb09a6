/*
 * Drives the import dialogs through their real widgets, looked up by object name, against a
 * temporary workplace, and checks what the user sees, what reaches the tables and which files
 * remain. Message boxes and file choices go through global handlers, which a Messages object takes
 * over for its lifetime, so a test creates one before the step that asks. The dialog tests replace
 * FTP with hooks, while the picker tests and one end-to-end import talk to servers on this
 * machine. Windows that open modally are handled by timers queued beforehand, because the call
 * that opens them returns after they close.
 */
#include "transfer/ftp_file_picker.h"
#include "transfer/ftp_settings_dialog.h"
#include "transfer/import_dialog.h"
#include "transfer/import_mapping_dialog.h"
#include "transfer/single_import_screen.h"
#include "transfer/import_screens.h"
#include "ui/screen_table.h"
#include "workplace/secret_box.h"

#include "data/paths.h"
#include "data/payroll_rules.h"
#include "data/stored_date.h"
#include "core/transfer/column_mapping.h"
#include "core/transfer/ftp_settings.h"
#include "core/transfer/ftp_transfer.h"
#include "core/transfer/table_text.h"
#include "ui/messages.h"

#include "support/fixture.h"
#include "support/local_servers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::TempWorkplace;

// Answers message boxes from a list (Yes when it runs out) and records them.
class Messages {
public:
    // The handler captures this object's address, so the object has to stay where it was built
    // until the destructor puts the earlier handler back.
    Messages()
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            texts << r.text;
            // A box without a Yes button is a plain notice. It is recorded and gets Ok without
            // using up an entry of answers, so that list holds replies to questions alone.
            if (!(r.buttons & QMessageBox::Yes))
                return QMessageBox::Ok;
            return answers.isEmpty() ? QMessageBox::Yes : answers.takeFirst();
        });
    }
    // The message handler goes back to the one found at construction, but the file handler is
    // simply emptied. That also drops a file handler a test installed itself after creating this
    // object, along with the locals it refers to.
    ~Messages()
    {
        SetMessageHandler(previous_);
        SetFileHandler({});
    }
    void ChooseFile(const QString& path)
    {
        SetFileHandler([path](QWidget*, const FileRequest&) { return path; });
    }
    QStringList texts;
    QList<QMessageBox::StandardButton> answers;

private:
    MessageHandler previous_;
};

// Writes the lines as CP932 text with CRLF after each one, the last included. The checks here are
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. The file
// is closed when f goes out of scope, so its content is on disk before the caller uses the path.
QString WriteFile(const QString& path, const QStringList& lines)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(EncodeCp932(lines.join(u"\r\n"_s) + u"\r\n"_s));
    return path;
}

// Makes a heading and two attendance rows for the same day: one for the given employee and one for
// ID 99, which the tests expect to be unregistered. Importing it with a known ID therefore gives a
// record count of 2, 1 row taken in and 1 reported as unregistered.
QString AttendanceFile(const QString& path, const QString& date, int id)
{
    return WriteFile(path, {u"ＩＤ\t日付\t氏名ＩＤ\t氏名\t出勤時刻\t退勤時刻\t休憩時間\t勤務時間\t残業時間\t早朝時間\t深夜時間\t特別手当\t通勤"_s,
                            u"0\t%1\t%2\t名\t09:00\t17:00\t60\t7\t0\t0\t0\t0\t1"_s.arg(date).arg(id),
                            u"0\t%1\t99\t誰\t09:00\t17:00\t60\t7\t0\t0\t0\t0\t1"_s.arg(date)});
}

// Builds the session from the workplace's own payroll rules, so the TempWorkplace has to be
// created first.
SessionState Session(const TempWorkplace& w)
{
    SessionState s;
    s.BaseHour = 0;
    EXPECT_TRUE(LoadPayrollRules(w.db(), s.Payroll));
    return s;
}

// Searches the widget's whole tree for a child with both this type and this object name. Asking
// with the wrong type fails just like a wrong name, and the failure message gives the name.
template <class T>
T* Child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// One row of the layout table. The name becomes the test's suffix, so it must be unique and made
// of characters gtest accepts there. The caption is held as UTF-8 bytes and converted when
// compared.
struct LayoutCase {
    const char* name;
    ImportKind kind;
    const char* caption;
    bool check1, check2, check5;
    const char* grid;
};

class ImportDialogLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ImportDialogLayoutTest, EachKindShowsItsOwnOptionsAndPreview)
{
    TempWorkplace w(true);
    ImportDialog d(w.db(), Session(w), EditRights::Full(), {}, {});
    d.ChooseKind(GetParam().kind);
    // isVisible is false for any child of a window that has not been shown, so the dialog must be
    // shown before the visibility checks mean anything.
    d.show();
    EXPECT_EQ(Child<QLabel>(&d, "Label10")->text(), QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(Child<QCheckBox>(&d, "Check1")->isVisible(), GetParam().check1);
    EXPECT_EQ(Child<QCheckBox>(&d, "Check2")->isVisible(), GetParam().check2);
    EXPECT_EQ(Child<QCheckBox>(&d, "Check5")->isVisible(), GetParam().check5);
    EXPECT_FALSE(Child<QComboBox>(&d, "dbcShift")->isVisible());
    // Compares visibility with "is this the expected grid", so the loop fails both when the right
    // preview is hidden and when a second one is showing.
    for (const char* grid : {"DataGrid1", "DataGrid2", "DataGrid3"})
        EXPECT_EQ(Child<QTableView>(&d, grid)->isVisible(), qstrcmp(grid, GetParam().grid) == 0) << grid;
    auto* shown = Child<QTableView>(&d, GetParam().grid);
    EXPECT_GT(shown->model()->rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ImportDialogLayoutTest,
    ::testing::Values(LayoutCase{"Employees", ImportKind::Employees, "従業員台帳のインポート(&I)", true, false, false, "DataGrid1"},
                      LayoutCase{"Shifts", ImportKind::Shifts, "シフト表のインポート(&I)", false, true, false, "DataGrid2"},
                      LayoutCase{"Attendance", ImportKind::Attendance, "出勤簿のインポート(&I)", false, false, true, "DataGrid3"}),
    [](const auto& info) { return std::string(info.param.name); });

// One switch from a first kind to another. The grid is the preview that belongs to the clicked
// option, not to the first kind.
struct SwitchCase {
    const char* name;
    ImportKind first;
    const char* option;  // the kind the user clicks next
    const char* grid;
};

class ImportDialogSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

// A preview that was hidden while it was filled shows its last row whole
// once its kind is clicked, not cut at the bottom of the grid.
TEST_P(ImportDialogSwitchTest, TheChosenPreviewShowsItsLastRowWhole)
{
    TempWorkplace w(true);
    // Rows of today, more than the previews show at once.
    const QString today = ToStoredDate(QDate::currentDate());
    // Both tables get 40 rows because the two cases end on different previews: one on attendance,
    // the other on shifts.
    for (int i = 0; i < 40; ++i) {
        w.Run(u"INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('%1', 1, 'a', '23:00', '23:30')"_s.arg(today));
        w.Run(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('%1', 0, 1, 'a', '23:00', '23:30')"_s.arg(today));
    }
    ImportDialog d(w.db(), Session(w), EditRights::Full(), {}, {});
    d.ChooseKind(GetParam().first);
    d.show();
    // Geometry is settled once the window is really on screen, so the test waits for that and
    // stops here if it never happens.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto* option = Child<QRadioButton>(&d, GetParam().option);
    // Clicks near the left edge, on the round indicator. A radio button reacts on its indicator
    // and text, not across its full width, so a click in the middle of a wide button could miss.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    // Lets pending layout and scroll work finish before positions are measured.
    QCoreApplication::processEvents();
    auto* grid = Child<QTableView>(&d, GetParam().grid);
    ASSERT_TRUE(grid->isVisible());
    const QModelIndex current = grid->currentIndex();
    // The preview is expected to have its last row as the current one. The checks below measure
    // that cell, so they would say nothing about the bottom of the grid if another row were
    // current.
    ASSERT_EQ(current.row(), grid->model()->rowCount() - 1);
    const QRect cell = grid->visualRect(current);
    EXPECT_GE(cell.top(), 0);
    // QRect's bottom is the last pixel inside the rectangle, hence the minus one: in a viewport
    // 200 pixels high, the lowest whole row may end at 199.
    EXPECT_LE(cell.bottom(), grid->viewport()->height() - 1) << "viewport " << grid->viewport()->height();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ImportDialogSwitchTest,
    ::testing::Values(SwitchCase{"ShiftsToAttendance", ImportKind::Shifts, "Option3", "DataGrid3"},
                      SwitchCase{"AttendanceToShifts", ImportKind::Attendance, "Option2", "DataGrid2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The dialog keeps one size whichever kind is chosen, in any order: every
// preview stands in the same place, and Close stays in the window and on a
// laptop's screen.
TEST(ImportDialogTest, ChoosingAnotherKindKeepsTheDialogsSize)
{
    TempWorkplace w(true);
    // Option1, Option2 and Option3 stand for employees, shifts and attendance. Together with the
    // shifts opening, the click order below goes through all six changes from one kind to another:
    // 2 to 1, 1 to 2, 2 to 3, 3 to 1, 1 to 3 and 3 to 2.
    const struct {
        ImportKind first;
        const char* name;
    } openings[] = {{ImportKind::Shifts, "shifts"}, {ImportKind::Attendance, "attendance"},
                    {ImportKind::Employees, "employees"}};
    for (const auto& opening : openings) {
        ImportDialog d(w.db(), Session(w), EditRights::Full(), {}, {});
        d.ChooseKind(opening.first);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QCoreApplication::processEvents();
        // The reference size is taken after pending events have run, so late layout work on
        // opening is not mistaken for a change caused by a click.
        const QSize opened = d.size();
        EXPECT_LE(opened.height(), 740) << opening.name;
        EXPECT_LE(opened.width(), 1366) << opening.name;
        // Starts null for each opening and is filled by the first click, so later previews are
        // compared within the same dialog and not across dialogs.
        QRect previewPlace;
        for (const char* option : {"Option1", "Option2", "Option3", "Option1", "Option3", "Option2"}) {
            SCOPED_TRACE(std::string(opening.name) + " then " + option);
            auto* button = Child<QRadioButton>(&d, option);
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
            QCoreApplication::processEvents();
            EXPECT_EQ(d.size(), opened);
            // The size staying the same is not enough: a larger minimum would force the window to
            // grow later, so the smallest height the layout asks for is held to the same limit.
            EXPECT_LE(d.minimumSizeHint().height(), 740);
            auto* close = Child<QPushButton>(&d, "cmdClose");
            // The button's corner is translated into the dialog's coordinates first, since its own
            // position is relative to its parent. The check passes when the whole button lies
            // inside, not just a part.
            EXPECT_TRUE(d.rect().contains(QRect(close->mapTo(&d, QPoint()), close->size())));
            // The shown preview stands where the others stood.
            const char* grid = qstrcmp(option, "Option1") == 0   ? "DataGrid1"
                               : qstrcmp(option, "Option2") == 0 ? "DataGrid2"
                                                                 : "DataGrid3";
            auto* shown = Child<QTableView>(&d, grid);
            ASSERT_TRUE(shown->isVisible());
            const QRect place(shown->mapTo(&d, QPoint()), shown->size());
            if (previewPlace.isNull())
                previewPlace = place;
            EXPECT_EQ(place, previewPlace);
        }
    }
}

// Choosing a kind resets its options, even when the same kind comes back after another. Otherwise
// an override ticked earlier would silently apply to the next shift import.
TEST(ImportDialogTest, ShiftDutyOverrideIsClearedWhenTheKindIsChosenAgain)
{
    TempWorkplace w(true);
    ImportDialog d(w.db(), Session(w), EditRights::Full(), {{1, u"ホール"_s}}, {});
    d.ChooseKind(ImportKind::Shifts);
    d.show();
    Child<QCheckBox>(&d, "Check2")->click();
    EXPECT_TRUE(Child<QComboBox>(&d, "dbcShift")->isVisible());
    d.ChooseKind(ImportKind::Attendance);
    d.ChooseKind(ImportKind::Shifts);
    EXPECT_FALSE(Child<QCheckBox>(&d, "Check2")->isChecked());
    EXPECT_FALSE(Child<QComboBox>(&d, "dbcShift")->isVisible());

    Messages m;
    // The box is ticked again but no duty is picked from the list, so the import has to stop with
    // this one message. An exact match of the texts also proves the record count question was
    // never reached.
    Child<QCheckBox>(&d, "Check2")->click();
    d.RunImport();
    EXPECT_EQ(m.texts, QStringList{u"勤務担当が選択されていません。"_s});
}

TEST(ImportDialogTest, AttendanceImportShowsCountsAndTheUnregistered)
{
    TempWorkplace w(true);
    QTemporaryDir dir;
    const QString path = AttendanceFile(dir.filePath(u"a.txt"_s), QDate::currentDate().toString(u"yyyy/MM/dd"_s), 1);
    // With the table emptied, the single row expected in the preview at the end can only be the
    // imported one.
    w.Run(u"DELETE FROM 出勤簿"_s);
    ImportDialog d(w.db(), Session(w), EditRights::Full(), {}, {});
    d.ChooseKind(ImportKind::Attendance);
    d.show();
    Messages m;
    m.ChooseFile(path);
    d.RunImport();
    // The question counts the 2 rows in the file, before it is known that one belongs to nobody.
    // With no answers listed it gets Yes, and the result splits into 1 imported and 1
    // unregistered.
    EXPECT_EQ(m.texts, QStringList{RecordCountQuestion(2)});
    EXPECT_EQ(Child<QLabel>(&d, "Label2")->text(), u"入力件数　　　1 件"_s);
    EXPECT_EQ(Child<QLabel>(&d, "Label1")->text(), u"従業員情報 未登録件数 1 件"_s);
    EXPECT_TRUE(Child<QLabel>(&d, "Label16")->isVisible());
    EXPECT_TRUE(Child<QPlainTextEdit>(&d, "txtMemo")->toPlainText().contains(u"氏名ID 99  誰"_s));
    EXPECT_EQ(Child<QTableView>(&d, "DataGrid3")->model()->rowCount(), 1);
    EXPECT_TRUE(QFile::exists(path));  // a file chosen on disk stays
}

TEST(ImportDialogTest, WithoutRightsNothingIsImported)
{
    TempWorkplace w(true);
    ImportDialog d(w.db(), Session(w), EditRights::ReadOnly(), {}, {});
    d.ChooseKind(ImportKind::Attendance);
    EXPECT_FALSE(Child<QPushButton>(&d, "Command6")->isEnabled());
    Messages m;
    bool asked = false;
    // Installed after Messages so that it is the handler in force. It notes that a file was asked
    // for and returns an empty path.
    SetFileHandler([&](QWidget*, const FileRequest&) {
        asked = true;
        return QString();
    });
    // Called directly, past the disabled button, to show that RunImport itself checks the rights
    // and stops before asking for a file.
    d.RunImport();
    EXPECT_FALSE(asked);
}

TEST(ImportDialogTest, UnsetFtpAddressOpensTheSettingsThenUnticks)
{
    TempWorkplace w(true);
    int settingsOpened = 0;
    ImportFtpHooks hooks;
    hooks.addressSet = [] { return false; };
    // The hook counts the call but sets no address, as if the user closed the settings unchanged.
    // The address is still missing afterwards, which leads to the message and the cleared tick.
    hooks.openSettings = [&](QWidget*) { ++settingsOpened; };
    ImportDialog d(w.db(), Session(w), EditRights::Full(), {}, hooks);
    d.ChooseKind(ImportKind::Shifts);
    d.show();
    Messages m;
    Child<QCheckBox>(&d, "Check3")->click();
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(m.texts, QStringList{u"FTPログインの設定に誤りがあります。"_s});
    EXPECT_FALSE(Child<QCheckBox>(&d, "Check3")->isChecked());
}

TEST(ImportDialogTest, DownloadedFileIsDeletedAfterTheImportWhateverItDid)
{
    TempWorkplace w(true);
    // The file is put in the work folder, as a real download would be. The fetch hook only hands
    // back its path.
    const QString downloaded = AttendanceFile(WorkFolder() + u"/dl.txt"_s, u"2033/01/05"_s, 1);
    ImportFtpHooks hooks;
    hooks.addressSet = [] { return true; };
    hooks.fetch = [&](QWidget*) { return downloaded; };
    ImportDialog d(w.db(), Session(w), EditRights::Full(), {}, hooks);
    d.ChooseKind(ImportKind::Attendance);
    d.SetFromFtp(true);
    d.show();
    Messages m;
    // Declines the record count question, so the import ends early. The download must be gone all
    // the same, in contrast to a file the user chose on disk, which stays.
    m.answers = {QMessageBox::No};
    d.RunImport();
    EXPECT_EQ(d.FileName(), downloaded);
    EXPECT_FALSE(QFile::exists(downloaded));
}

TEST(ImportDialogTest, MissingMappingOpensTheMappingDialog)
{
    TempWorkplace w(true);
    QTemporaryDir emptyProgram, dir;
    // Points the program folder at an empty directory, so no shipped column mapping can be found
    // there.
    qputenv("DIVEZ_PROGRAM_DIR", emptyProgram.path().toLocal8Bit());
    const QString path = AttendanceFile(dir.filePath(u"a.txt"_s), u"2033/01/05"_s, 1);
    ImportDialog d(w.db(), Session(w), EditRights::Full(), {}, {});
    d.ChooseKind(ImportKind::Attendance);
    d.show();
    Messages m;
    m.ChooseFile(path);
    QString opened;
    // Queued before RunImport, because the mapping dialog keeps that call from returning. The
    // timer fires inside the dialog's own event loop, notes which dialog it is and rejects it so
    // that the import can return.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* mapping = qobject_cast<ImportMappingDialog*>(top); mapping && mapping->isVisible()) {
                opened = mapping->objectName();
                mapping->reject();
            }
        }
    });
    d.RunImport();
    EXPECT_EQ(m.texts, QStringList{kMsgMappingMissing});
    EXPECT_EQ(opened, u"DialogTabE"_s);
}

// The dialog is active again when a window it opened closes and builds its
// three previews anew: rows written while that window was open (by another
// program or screen) show at once. Each case opens a window the way a user
// does and adds an employee, a shift and an attendance row of today while
// it is open.
enum class AwayWindow { Help, FtpSettings, Mapping, FtpFilePick };

struct AwayCase {
    const char* name;
    AwayWindow window;
};

// gtest finds this function by the argument's type and uses it in its output. Without it, the
// struct would be printed as raw bytes.
void PrintTo(const AwayCase& c, std::ostream* os) { *os << c.name; }

class ImportDialogActiveAgain : public ::testing::TestWithParam<AwayCase> {};

TEST_P(ImportDialogActiveAgain, PreviewsAreBuiltAgainWhenTheOpenedWindowCloses)
{
    TempWorkplace w(true);
    // Counts how often rows were added. The check for exactly 1 catches both a window that never
    // opened, which gives 0, and a case that opened two.
    int away = 0;
    // Adds one row to each of the three tables the previews read, so each preview must grow by
    // exactly one whichever kind is chosen.
    auto addRows = [&] {
        ++away;
        w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, 退職) VALUES (900, '新人', 'シンジン', 0);"
              "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間) "
              "VALUES ('%1', 0, 900, '新人', '09:00', '12:00', 3);"
              "INSERT INTO 出勤簿 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間) "
              "VALUES ('%1', 0, 900, '新人', '09:00', '12:00', 3);"_s.arg(QDate::currentDate().toString(u"yyyy-MM-dd"_s)));
    };
    bool ftpAddress = false;
    ImportFtpHooks hooks;
    hooks.addressSet = [&] { return ftpAddress; };
    // Leaves a valid address behind, unlike a cancelled settings window, so the FTP box stays
    // ticked and no message appears.
    hooks.openSettings = [&](QWidget*) {
        addRows();
        ftpAddress = true;
    };
    hooks.fetch = [&](QWidget*) {
        addRows();
        return QString();  // the picker closed without a download
    };
    ImportDialog d(w.db(), Session(w), EditRights::Full(), {}, hooks);
    d.ChooseKind(ImportKind::Shifts);
    d.show();
    Messages m;
    auto previews = [&] {
        QList<int> counts;
        for (const char* grid : {"DataGrid1", "DataGrid2", "DataGrid3"})
            counts << Child<QTableView>(&d, grid)->model()->rowCount();
        return counts;
    };
    // Taken before any window opens, so the later difference comes from the added rows alone.
    const QList<int> before = previews();
    // A modal window of the dialog: rows come while it is open, then it closes.
    auto closeWhenOpen = [&] {
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<QDialog*>(top);
                if (window && window != &d && window->isVisible()) {
                    addRows();
                    window->reject();
                }
            }
        });
    };

    switch (GetParam().window) {
    case AwayWindow::Help:
        closeWhenOpen();
        QTest::mouseClick(Child<QWidget>(&d, "Picture6"), Qt::LeftButton);
        break;
    case AwayWindow::FtpSettings:
        QTest::mouseClick(Child<QCheckBox>(&d, "Check3"), Qt::LeftButton);
        EXPECT_TRUE(Child<QCheckBox>(&d, "Check3")->isChecked());
        break;
    case AwayWindow::Mapping:
        closeWhenOpen();
        QTest::mouseClick(Child<QPushButton>(&d, "Command11"), Qt::LeftButton);
        break;
    case AwayWindow::FtpFilePick:
        // Set before ticking, so the tick does not open the settings. If it did, both hooks would
        // add rows and the count would be 2.
        ftpAddress = true;
        QTest::mouseClick(Child<QCheckBox>(&d, "Check3"), Qt::LeftButton);
        // Starts the import, which calls fetch. The empty path it returns ends the import without
        // a file and without a message.
        QTest::mouseClick(Child<QPushButton>(&d, "Command6"), Qt::LeftButton);
        break;
    }
    EXPECT_EQ(away, 1);
    EXPECT_TRUE(m.texts.isEmpty()) << m.texts.join(u'\n').toStdString();
    const QList<int> after = previews();
    ASSERT_EQ(after.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(after.at(i), before.at(i) + 1) << "preview " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Table, ImportDialogActiveAgain,
                         ::testing::Values(AwayCase{"Help", AwayWindow::Help},
                                           AwayCase{"FtpSettings", AwayWindow::FtpSettings},
                                           AwayCase{"Mapping", AwayWindow::Mapping},
                                           AwayCase{"FtpFilePick", AwayWindow::FtpFilePick}),
                         [](const auto& info) { return std::string(info.param.name); });

// The previews caption their columns as the workplace file spells them,
// whichever kind of workplace the rows come from.
TEST(ImportDialogTest, PreviewCaptionsAreTheColumnNamesOfTheFile)
{
    TempWorkplace w(true);
    ImportDialog d(w.db(), Session(w), EditRights::Full(), {}, {});
    d.show();
    // Reads the horizontal headers from the model, so hidden or narrow columns in the view make no
    // difference.
    auto captions = [&](const char* grid) {
        QStringList shown;
        QAbstractItemModel* model = Child<QTableView>(&d, grid)->model();
        for (int c = 0; c < model->columnCount(); ++c)
            shown << model->headerData(c, Qt::Horizontal).toString();
        return shown;
    };
    const QStringList ledger = captions("DataGrid1");
    EXPECT_TRUE(ledger.contains(u"氏名ID"_s)) << ledger.join(u'|').toStdString();
    EXPECT_TRUE(ledger.contains(u"TEL"_s)) << ledger.join(u'|').toStdString();
    const QStringList shifts = captions("DataGrid2");
    // value(0) gives an empty string for an empty list, so a preview without columns fails the
    // comparison instead of ending the run.
    EXPECT_EQ(shifts.value(0), u"ID"_s) << shifts.join(u'|').toStdString();
    EXPECT_TRUE(shifts.contains(u"担当ID"_s)) << shifts.join(u'|').toStdString();
    EXPECT_EQ(captions("DataGrid3").value(0), u"ID"_s);
}

// ---- Mapping dialogs ----------------------------------------------------

TEST(ImportMappingDialogTest, DefaultsWriteColumnsOneToThirtySix)
{
    // No sample file is given, so the mapping saved here can only come from the defaults that the
    // tick below selects.
    ImportMappingDialog d(MappingKind::Employee, false, QString(), QString(), {});
    Child<QCheckBox>(&d, "Check1")->click();
    EXPECT_FALSE(Child<QComboBox>(&d, "Combo1")->isEnabled());
    EXPECT_EQ(Child<QTableWidget>(&d, "MSFlexGrid1")->item(1, 1)->text(), u"従業員氏名"_s);
    d.SaveAndClose();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Loads the mapping back the way other code would, so the stored form is checked and not what
    // the dialog holds in memory.
    const Result<ColumnMapping> saved = LoadColumnMapping(MappingKind::Employee);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, DefaultEmployeeMapping());
}

TEST(ImportMappingDialogTest, AssignsSampleColumnsAndRefusesMissingRequiredFields)
{
    QTemporaryDir dir;
    // The heading has eight tab-separated columns, the second of them empty: 日, blank, 担当, ID, 名前,
    // 始, 終, 休. The combo's count of 8 below shows that the blank one is kept as a place.
    const QString sample = WriteFile(dir.filePath(u"s.txt"_s), {u"日\t\t担当\tID\t名前\t始\t終\t休"_s, u"x"_s});
    QFile::remove(UserFile(u"TABS.log"_s));
    ImportMappingDialog d(MappingKind::Shift, false, sample, QString(), {});
    auto* combo = Child<QComboBox>(&d, "Combo1");
    ASSERT_TRUE(combo->isEnabled());
    EXPECT_EQ(combo->count(), 8);
    // Clear what the shipped default brought in, then map all but 担当ID.
    for (int entry = 0; entry < 7; ++entry) {
        d.SetCurrentEntry(entry);
        d.Undo();
    }
    // For each mapping entry, the column it should take, counted from 1, with 0 for the entry to
    // leave out. The combo counts from 0, so entry 2 with column 4 picks index 3, the heading ID.
    const int columns[] = {1, 0, 4, 5, 6, 7, 8};
    for (int entry = 0; entry < 7; ++entry) {
        if (columns[entry] == 0)
            continue;
        d.SetCurrentEntry(entry);
        combo->setCurrentIndex(columns[entry] - 1);
        d.Assign();
    }
    // An empty heading is never assigned, yet it counts for the columns after it.
    d.SetCurrentEntry(1);
    // Index 1 is the blank second heading. Assigning it must change nothing, so entry 1 stays
    // unset and saving is refused.
    combo->setCurrentIndex(1);
    d.Assign();
    Messages m;
    d.SaveAndClose();
    EXPECT_EQ(m.texts, QStringList{u"担当IDの項目が設定されていません。"_s});
    EXPECT_NE(d.result(), QDialog::Accepted);
    // Entry 1 is still the current one. Index 2 is the third column, 担当, which is why the saved
    // entry reads 担当 with 3. Were the blank skipped in counting, it would be 2, and 休 would be 7
    // instead of 8.
    combo->setCurrentIndex(2);
    d.Assign();
    d.SaveAndClose();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const Result<ColumnMapping> saved = LoadColumnMapping(MappingKind::Shift);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)[1], (MappingEntry{u"担当"_s, 3}));
    EXPECT_EQ((*saved)[6], (MappingEntry{u"休"_s, 8}));
}

// ---- FTP settings and picker ------------------------------------------------

TEST(FtpSettingsDialogTest, StoresThePasswordSealedAndShowsTheHelpOnce)
{
    SettingsStore store;
    const SecretBox box;
    // The dialog hands its values to this callback and takes an empty string as success. Any other
    // text is the error.
    FtpSettingsDialog d({}, [&](const FtpSettingsValues& v) {
        const Result<> saved = SaveFtpSettings(store, box, {v.url, v.user, v.password, v.dir});
        return saved ? QString() : saved.error;
    });
    EXPECT_EQ(Child<QLineEdit>(&d, "txtPass")->echoMode(), QLineEdit::Password);
    Child<QLineEdit>(&d, "txtURL")->setText(u"ftp://example.jp"_s);
    // A blank never occurs in the sealed form, so finding the words would
    // mean the password was stored in clear.
    Child<QLineEdit>(&d, "txtPass")->setText(u"ひみつ pass word"_s);
    d.ShowHelp();
    d.ShowHelp();
    EXPECT_EQ(Child<QPlainTextEdit>(&d, "Text1")->toPlainText().count(u"FTPサーバーの設定について"_s), 1);
    d.SaveAndClose();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Reading back with the same box must give the exact password, blanks and Japanese included,
    // so what was stored is recoverable and not just hidden.
    EXPECT_EQ(LoadFtpSettings(store, box).settings.password, u"ひみつ pass word"_s);
    QFile ini(store.FilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Searches the raw bytes for the ASCII part of the password. That part looks the same in the
    // usual encodings, so the check does not depend on how the file stores Japanese text.
    EXPECT_FALSE(ini.readAll().contains(QByteArray("pass word")));
}

TEST(FtpFilePickerTest, OffersTextNamesAsTheListingHasThem)
{
    // The cases fix the rule at its edges: lower or upper case txt at the end is enough, even
    // without a dot as in ctxt, while mixed case as in d.Txt is not offered.
    for (const auto& [name, offered] : {std::pair{"a.txt", true}, std::pair{"B.TXT", true}, std::pair{"ctxt", true},
                                        std::pair{"d.Txt", false}, std::pair{"e.csv", false}, std::pair{"tx", false}})
        EXPECT_EQ(IsOfferedImportName(QString::fromLatin1(name)), offered) << name;
}

// gtest builds a new fixture for each test, so each one serves its own temporary folder and
// changes to the files do not carry over.
class FtpPickerServerTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    void SetUp() override
    {
        // Set before a picker connects, so that the local server's certificate can be verified.
        // TearDown removes it to keep it from later tests.
        qputenv("DIVEZ_CA_FILE", test::TestCertificatePath().toLocal8Bit());
        // A folder named like a text file: it passes the name filter and is offered, but it cannot
        // be downloaded. The same call creates data, which the two files below need.
        ASSERT_TRUE(QDir(root.path()).mkpath(u"data/dir.txt"_s));
        WriteFile(root.filePath(u"data/shift.txt"_s), {u"見出し"_s, u"行"_s});
        WriteFile(root.filePath(u"data/other.csv"_s), {u"x"_s});
    }
    void TearDown() override { qunsetenv("DIVEZ_CA_FILE"); }
};

TEST_F(FtpPickerServerTest, ListsAndDownloadsOverTlsIntoTheWorkFolder)
{
    test::LocalFtpServer server(root.path(), u"shop"_s, u"secret"_s, true);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    Messages m;
    FtpFilePicker picker({server.url(), u"shop"_s, u"secret"_s, u"data"_s});
    picker.ListFiles();
    EXPECT_TRUE(m.texts.isEmpty()) << m.texts.join(u"|"_s).toStdString();
    QStringList names = picker.OfferedNames();
    // The order of a listing is up to the server, so the names are sorted before comparing.
    // other.csv is missing from the result because the picker filters it out.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"dir.txt"_s, u"shift.txt"_s}));
    EXPECT_FALSE(picker.LogText().contains(u"secret"_s));

    // Nothing has been chosen yet, so this gives a notice and leaves the dialog open for the tries
    // that follow.
    picker.Download();
    EXPECT_EQ(m.texts, QStringList{u"ファイル名が選択されていません。"_s});

    // A refused RETR (a folder) is a download failure and leaves nothing behind.
    m.texts.clear();
    picker.ChooseName(u"dir.txt"_s);
    picker.Download();
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_TRUE(m.texts[0].startsWith(u"ダウンロードに失敗しました。FTP通信ログをご確認ください。"_s));
    EXPECT_TRUE(picker.LocalPath().isEmpty());
    EXPECT_FALSE(QFile::exists(WorkFolder() + u"/dir.txt"_s));

    // The same picker is used again after the failure, which shows that a refused file does not
    // block the next download.
    picker.ChooseName(u"shift.txt"_s);
    picker.Download();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.LocalPath(), QDir(WorkFolder()).filePath(u"shift.txt"_s));
    EXPECT_TRUE(QFile::exists(picker.LocalPath()));
    // The work folder is the user's alone.
    EXPECT_EQ(QFileInfo(WorkFolder()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                        QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(picker.LogText().startsWith(u"通信状態"_s));
}

TEST_F(FtpPickerServerTest, WrongPasswordIsADownloadFailure)
{
    test::LocalFtpServer server(root.path(), u"shop"_s, u"secret"_s, true);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    Messages m;
    FtpFilePicker picker({server.url(), u"shop"_s, u"wrong"_s, u"data"_s});
    // The login already fails while listing, so the message comes from this call and there are no
    // names to offer. The log shows the error state but must not contain the password that was
    // tried.
    picker.ListFiles();
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_TRUE(m.texts[0].startsWith(u"ダウンロードに失敗しました。"_s));
    EXPECT_TRUE(picker.OfferedNames().isEmpty());
    EXPECT_TRUE(picker.LogText().contains(FtpStateText(kFtpError)));
    EXPECT_FALSE(picker.LogText().contains(u"wrong"_s));
}

TEST_F(FtpPickerServerTest, SilentServerTimesOut)
{
    // The script takes a free port, prints it for the test to read, accepts one connection and
    // then says nothing for 60 seconds. The client connects but never gets the greeting FTP starts
    // with.
    test::LocalServer silent(u"import socket, time\ns = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(4)\n"
                             "print(s.getsockname()[1], flush=True)\nc = s.accept()\ntime.sleep(60)\n"_s,
                             {});
    ASSERT_TRUE(silent.ok()) << silent.error().toStdString();
    Messages m;
    FtpFilePicker picker({u"ftp://127.0.0.1:%1"_s.arg(silent.port()), {}, {}, {}});
    picker.SetTimeoutSeconds(1);
    QElapsedTimer clock;
    clock.start();
    picker.ListFiles();
    // The limit leaves room for a slow machine beyond the 1 second timeout, yet stays far below
    // the script's 60 seconds. Passing therefore means the picker gave up by itself and did not
    // wait for the server to end.
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_TRUE(m.texts[0].startsWith(u"ダウンロードに失敗しました。"_s));
}

TEST_F(FtpPickerServerTest, ImportDialogFetchesImportsAndDeletesTheDownload)
{
    test::LocalFtpServer server(root.path(), u"shop"_s, u"secret"_s, true);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // Replaces the plain shift.txt from SetUp with attendance rows, so the downloaded file can
    // really be imported.
    AttendanceFile(root.filePath(u"data/shift.txt"_s), u"2036/03/01"_s, 1);
    SettingsStore store;
    // Stored before the dialog is opened, because the context built below carries no FTP details
    // and the picker has to get them from the saved settings.
    ASSERT_TRUE(SaveFtpSettings(store, SecretBox(), {server.url(), u"shop"_s, u"secret"_s, u"data"_s}));

    TempWorkplace w(true);
    SessionState session = Session(w);
    ScreenTable table;
    RegisterImportScreens(table);
    ScreenContext context;
    context.db = w.db();
    // The context holds a pointer to the local session, so the session must outlive its use by the
    // screen factory.
    context.session = &session;
    context.rights = EditRights::Full();
    // Opens the dialog through the screen table, as the program does, with a request for
    // attendance by FTP. That the kind is set and the FTP box ticked shows the request was carried
    // over. The test owns the dialog returned.
    std::unique_ptr<QDialog> dialog(
        (*table.Find(u"DialogInport"_s))(context, ImportRequest{ImportRequest::Kind::Attendance, true}));
    auto* import = qobject_cast<ImportDialog*>(dialog.get());
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->Kind(), ImportKind::Attendance);
    EXPECT_TRUE(Child<QCheckBox>(import, "Check3")->isChecked());
    import->show();

    Messages m;
    QStringList offered;
    // Looks for the picker every 20 milliseconds until it has finished listing and is idle, then
    // picks the file and stops rescheduling. It is a std::function because it passes itself to the
    // timer, and it must stay alive until RunImport returns.
    std::function<void()> drive = [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* picker = qobject_cast<FtpFilePicker*>(top);
            if (!picker || !picker->isVisible() || !picker->Listed() || picker->Busy())
                continue;
            offered = picker->OfferedNames();
            picker->ChooseName(u"shift.txt"_s);
            picker->Download();
            return;
        }
        QTimer::singleShot(20, drive);
    };
    QTimer::singleShot(0, drive);
    import->RunImport();
    EXPECT_TRUE(offered.contains(u"shift.txt"_s));
    EXPECT_EQ(import->FileName(), QDir(WorkFolder()).filePath(u"shift.txt"_s));
    EXPECT_FALSE(QFile::exists(import->FileName()));
    // The file says 2036/03/01 but the row is looked up as 2036-03-01, so this also checks that
    // the date was converted to its stored form.
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 出勤簿 WHERE 日付 = '2036-03-01'"_s).toInt(), 1);
    EXPECT_EQ(Child<QLabel>(import, "Label2")->text(), u"入力件数　　　1 件"_s);
}

// ---- Single-purpose screens -------------------------------------------------

TEST(SingleImportScreenTest, AttendanceScreenImportsAndCounts)
{
    TempWorkplace w(true);
    QTemporaryDir dir;
    // Emptied first, so the count of 1 at the end is the imported row and nothing else.
    w.Run(u"DELETE FROM 出勤簿"_s);
    const QString path = AttendanceFile(dir.filePath(u"a.txt"_s), u"2033/02/01"_s, 2);
    SingleImportScreen s(SingleImportScreen::Kind::Attendance, w.db(), Session(w), EditRights::Full(), nullptr);
    s.show();
    Messages m;
    m.ChooseFile(path);
    s.Browse();
    // Choosing a file enables the import button, and a finished import disables it again, so the
    // same file is not imported twice by a second click.
    EXPECT_TRUE(Child<QPushButton>(&s, "Command1")->isEnabled());
    s.RunImport();
    // Looks at the last text alone, since other boxes, such as the record count question, may come
    // before it.
    EXPECT_EQ(m.texts.last(), u"出勤簿のインポートは正常に完了しました。"_s);
    EXPECT_EQ(Child<QLabel>(&s, "Label2")->text(), u"出勤簿　　　入力件数　　　1 件"_s);
    EXPECT_EQ(Child<QLabel>(&s, "Label3")->text(), u"従業員情報　未登録件数　　1 件"_s);
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 出勤簿"_s).toInt(), 1);
    EXPECT_FALSE(Child<QPushButton>(&s, "Command1")->isEnabled());
}

TEST(SingleImportScreenTest, EmployeeScreenUpdatesKnownEmployeesWhenTicked)
{
    TempWorkplace w(true);
    QTemporaryDir dir;
    // One field for each of the 36 employee columns, filled with 0 and then changed where a value
    // matters. Indexes count from 0, so line[0] is column 1, the ID of an existing employee, and
    // line[1] is the new name.
    QStringList line(36, u"0"_s);
    line[0] = u"1"_s;
    line[1] = u"山田　更新"_s;
    line[15] = u"甲欄"_s;
    line[32] = u"False"_s;
    line[33] = u"False"_s;
    const QString path = WriteFile(dir.filePath(u"n.txt"_s),
                                   {MappingLabels(MappingKind::Employee).join(u"\t"_s), line.join(u"\t"_s)});
    SingleImportScreen s(SingleImportScreen::Kind::Employees, w.db(), Session(w), EditRights::Full(), nullptr);
    s.show();
    Messages m;
    s.SetFileName(path);
    // Ticks the option to update known employees. Without it, this test would not cover the path
    // that overwrites the name of employee 1.
    Child<QCheckBox>(&s, "Check1")->click();
    s.RunImport();
    // The exact order matters: the count, then the question about the existing employee, which
    // gets Yes because no answers are listed, then the closing notice. The row counts as 0 new and
    // 1 updated.
    EXPECT_EQ(m.texts, (QStringList{RecordCountQuestion(1), kMsgEmployeeExists, u"インポートは正常に完了しました"_s}));
    EXPECT_EQ(Child<QLabel>(&s, "Label2")->text(), u"従業員情報　新規入力件数　　0 件"_s);
    EXPECT_EQ(Child<QLabel>(&s, "Label3")->text(), u"従業員情報　　　更新件数　　1 件"_s);
    EXPECT_EQ(w.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(), u"山田　更新"_s);
}

}  // namespace
}  // namespace divez
