/*
 * Drives a real TimeCardWindow against a temporary workplace file, then reads that file and the
 * widgets to see what a press stored and showed. TimeCardWindowTest fills the file, puts its path
 * into the shared settings and holds a clock the test can move; Open() then starts the window on
 * all three. Settings and rows that count at the start therefore have to be written before Open().
 * Message boxes never block, because Messages answers them through the process-wide handler and
 * records them. The parameterised suites reuse the same fixture for tables of clock-out times,
 * typed names and damaged files.
 */
#include "stampora/time_card_window.h"

#include "support/fixture.h"
#include "support/key_typing.h"
#include "ui/messages.h"
#include "workplace/password.h"
#include "workplace/axis_choice.h"
#include "workplace/rebase.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Answers every message box from a script and keeps what was shown.
class Messages {
public:
    // The handler captures this, so the object has to stay where it was built until the destructor
    // puts the previous handler back. Windows opened by one test share the handler, so two
    // terminals record into the same list.
    Messages()
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            // Recorded before the answer is given, so a test sees the whole request: text, title,
            // icon and default button.
            requests.append(r);
            return answer;
        });
    }
    ~Messages() { SetMessageHandler(previous_); }
    QStringList Texts() const
    {
        QStringList t;
        for (const auto& r : requests)
            t << r.text;
        return t;
    }
    QList<MessageRequest> requests;
    // One answer serves all boxes until a test changes it. A press that asks twice therefore gets
    // the same reply both times, and a test that needs two different replies installs a handler of
    // its own.
    QMessageBox::StandardButton answer = QMessageBox::Ok;

private:
    MessageHandler previous_;
};

// Fixture for the window tests. Widgets are found by object name: Text2 is the ID box, dbcName the
// name box, Text15 the break, Command2 clocks in and Command3 clocks out.
class TimeCardWindowTest : public ::testing::Test {
protected:
    // The employees are chosen for the selection rules: 田中 is a whole name and also the start of
    // 田中一郎, 山田太郎 is the only name beginning with 山, and number 10 is retired (-1). Only number 7
    // has a shift on 2026-03-10, the day the clock starts on.
    void SetUp() override
    {
        wp.Run(u"DELETE FROM 従業員情報; DELETE FROM 出勤簿; DELETE FROM シフト表;"
               "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (3, '佐藤花子', 0), (7, '山田太郎', 0), "
               "(8, '田中', 0), (9, '田中一郎', 0), (10, '退職者', -1);"
               "INSERT INTO シフト表 (ID, 日付, 氏名ID, 出勤時刻, 退勤時刻) VALUES "
               "(1, '2026-03-10', 7, '09:00', '18:00');"
               "UPDATE 給料支払者 SET 会社名 = 'カフェ・テスト';"_s);
        // StartUp takes the file from this setting, so it has to be stored before a window opens.
        // Tests that need another path, or none, overwrite it before Open().
        ASSERT_TRUE(shared.Write(keys::cdbFileName, wp.path()));
        shared.Sync();
    }

    // The clock is a lambda that reads now at each call, so a test can move the time after the
    // window is open. Assigning to window while an older one exists would have both alive for a
    // moment; a test that starts again resets it first.
    void Open()
    {
        window = std::make_unique<TimeCardWindow>([this] { return now; });
        window->StartUp();
    }

    template <class T>
    T* Find(const QString& name)
    {
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void. The failure prints the name that was not found.
        T* w = window->findChild<T*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    QLineEdit* IdBox() { return Find<QLineEdit>(u"Text2"_s); }
    QComboBox* NameBox() { return Find<QComboBox>(u"dbcName"_s); }
    void Click(const QString& button) { Find<QPushButton>(button)->click(); }
    QString Row(const QString& columns, const QString& where)
    {
        // Columns are joined with || '|' || in the SQL, so one scalar carries several values and
        // one comparison checks them. In SQL a NULL operand makes the whole joined text NULL,
        // which reads here as an empty string, so columns that may be NULL are wrapped in IFNULL.
        return wp.Scalar(u"SELECT "_s + columns + u" FROM 出勤簿 WHERE "_s + where).toString();
    }
    int Rows() { return wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿"_s).toInt(); }

    // Types into the password prompt once it is open and presses OK.
    void AnswerPassword(const QString& text)
    {
        // Has to be called before the click that opens the prompt: the click does not return while
        // the modal prompt is up. The zero timer waits in the queue and fires inside the prompt's
        // own event loop.
        QTimer::singleShot(0, [text] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QInputDialog*>(w); d && d->isVisible()) {
                    d->setTextValue(text);
                    d->accept();
                }
            }
            // A prompt accepted in the loop above is hidden by now and no longer the active modal
            // widget, so this acts only on one the loop passed over.
            if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                d->setTextValue(text);
                d->accept();
            }
        });
    }

    // The order of these members matters. They are destroyed from last to first, so the window
    // goes while its clock, the message handler, the settings and the file still exist.
    test::TempWorkplace wp;
    SettingsStore shared;
    Messages messages;
    // Three minutes past the hour, so a rounded stamp (09:00) can be told from an unrounded one
    // (09:03).
    QDateTime now{QDate(2026, 3, 10), QTime(9, 3)};
    std::unique_ptr<TimeCardWindow> window;
};

TEST_F(TimeCardWindowTest, WithoutADatabasePathOnlyTheMessageShows)
{
    // Replaces the path SetUp stored; it has to happen before Open(), which reads it.
    ASSERT_TRUE(shared.Write(keys::cdbFileName, QString()));
    Open();
    EXPECT_EQ(Find<QLabel>(u"Label1"_s)->text(), u"使用するデータベースのファイル名が入力されていません。"_s);
    // With no file there are no employees to choose, so the press ends at the selection check and
    // the message is about the name, not about storing.
    Click(u"Command2"_s);
    EXPECT_EQ(messages.Texts(), QStringList{u"従業員氏名が選択されていません。"_s});
    EXPECT_EQ(window->windowTitle(), u"Time Card"_s);
}

TEST_F(TimeCardWindowTest, TheVersionLineShowsTheProgramsRelease)
{
    // The three programs are one release: the line reads the version the
    // program's start gives the application, as the other two programs do.
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(u"2.4.7"_s);
    Open();
    EXPECT_EQ(Find<QLabel>(u"lblVersion"_s)->text(), u"Version 2.4.7"_s);
    // The version belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    QCoreApplication::setApplicationVersion(before);
}

// One working day through both ways of choosing a person. With timeAD at 5, the 09:03 press is
// stored as 09:00 and the 18:10 press, exactly five minutes short of the quarter, as 18:15.
TEST_F(TimeCardWindowTest, ClockInByIdAndOutByName)
{
    shared.Write(keys::timecheck1, CheckBox::Ticked);
    shared.Write(keys::timeAD, 5);
    Open();
    EXPECT_EQ(Find<QLabel>(u"Label1"_s)->text(), u"カフェ・テスト"_s);

    QTest::keyClicks(IdBox(), u"007"_s);
    // Leading zeros are dropped as the number is typed, and the name follows from the number at
    // once.
    EXPECT_EQ(IdBox()->text(), u"7"_s);
    EXPECT_EQ(NameBox()->currentText(), u"山田太郎"_s);
    EXPECT_EQ(Find<QLabel>(u"Label2"_s)->text(), u"　今日のシフト予定　09:00 - 18:00"_s);
    Click(u"Command2"_s);
    ASSERT_TRUE(messages.requests.isEmpty()) << messages.Texts().join(u'|').toStdString();
    // The empty middle part shows that a clock-in stores an empty string in 退勤時刻, not NULL: a NULL
    // would have emptied the whole joined text.
    EXPECT_EQ(Row(u"出勤時刻 || '|' || 退勤時刻 || '|' || 日付"_s, u"氏名ID = 7"_s), u"09:00||2026-03-10"_s);
    // A stored stamp clears the choice, so the next press cannot stamp the same person by
    // accident. The clock-out below has to choose again.
    EXPECT_TRUE(IdBox()->text().isEmpty());
    EXPECT_TRUE(NameBox()->currentText().isEmpty());
    EXPECT_EQ(Find<QTableView>(u"DataGrid1"_s)->model()->rowCount(), 1);

    now = QDateTime(QDate(2026, 3, 10), QTime(18, 10));
    // 山田 begins only one name here, so it is completed to the full name and the ID box follows.
    NameBox()->lineEdit()->setText(u"山田"_s);
    EXPECT_EQ(NameBox()->currentText(), u"山田太郎"_s);
    EXPECT_EQ(IdBox()->text(), u"7"_s);
    Find<QLineEdit>(u"Text15"_s)->setText(u"60"_s);
    Click(u"Command3"_s);
    ASSERT_TRUE(messages.requests.isEmpty()) << messages.Texts().join(u'|').toStdString();
    // 09:00 to 18:15 is 9 h 15; less the 60 minutes of break that leaves 8.25 hours, of which the
    // 0.25 beyond eight is 残業時間. The last part, 通勤, is set to 1 by the clock-out.
    EXPECT_EQ(Row(u"退勤時刻 || '|' || 休憩時間 || '|' || 勤務時間 || '|' || 残業時間 || '|' || 通勤"_s,
                  u"氏名ID = 7"_s),
              u"18:15|60|8.25|0.25|1"_s);
    EXPECT_TRUE(Find<QLineEdit>(u"Text15"_s)->text().isEmpty());
}

TEST_F(TimeCardWindowTest, SelectionRules)
{
    Open();
    // A letter is not accepted by the ID box at all, so the digits typed next start from an empty
    // box.
    QTest::keyClicks(IdBox(), u"x"_s);
    EXPECT_TRUE(IdBox()->text().isEmpty());
    QTest::keyClicks(IdBox(), u"10"_s);  // retired
    // The number stays as typed, but a retired employee gives neither a name nor a selection.
    EXPECT_EQ(IdBox()->text(), u"10"_s);
    EXPECT_TRUE(NameBox()->currentText().isEmpty());
    EXPECT_FALSE(window->HasSelection());

    IdBox()->clear();
    NameBox()->lineEdit()->setText(u"山"_s);
    EXPECT_EQ(NameBox()->currentText(), u"山田太郎"_s);  // completed while typing
    // The completed part is left selected, so the next key typed replaces it instead of landing
    // behind it.
    EXPECT_EQ(NameBox()->lineEdit()->selectedText(), u"田太郎"_s);
    NameBox()->lineEdit()->setText(u"山田太"_s);  // deleting is not completed again
    EXPECT_EQ(NameBox()->currentText(), u"山田太"_s);
    // The part name still fits one employee only, so the selection holds although the box no
    // longer shows the full name. A press is stricter while the name box is being edited; see
    // ADeletedCompletionIsNotStampedUnderAPartName.
    EXPECT_TRUE(window->HasSelection());
    EXPECT_EQ(IdBox()->text(), u"7"_s);

    NameBox()->lineEdit()->setText(u"田中"_s);
    EXPECT_FALSE(window->HasSelection());  // 田中 and 田中一郎
    EXPECT_FALSE(Find<QLabel>(u"Label2"_s)->isVisibleTo(window.get()));
    Click(u"Command2"_s);
    EXPECT_EQ(messages.Texts(), QStringList{u"従業員氏名が選択されていません。"_s});
    EXPECT_EQ(Rows(), 0);
}

// The earlier stint is already closed (06:00 to 08:00) and still counts as history for the day, so
// the question does not depend on an open row.
TEST_F(TimeCardWindowTest, AFurtherClockInAsksFirstAndNoStoresNothing)
{
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(5, '2026-03-10', 3, '佐藤花子', '06:00', '08:00')"_s);
    Open();
    QTest::keyClicks(IdBox(), u"3"_s);
    messages.answer = QMessageBox::No;
    Click(u"Command2"_s);
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests.first().text, u" 出勤履歴があります。続けますか？"_s);
    // No is the default button, so a stray Enter stores nothing.
    EXPECT_EQ(messages.requests.first().defaultButton, QMessageBox::No);
    EXPECT_EQ(Rows(), 1);

    messages.requests.clear();
    messages.answer = QMessageBox::Yes;
    // The ID is not typed again: after a No the person stays chosen, and the second press works on
    // the same selection.
    Click(u"Command2"_s);
    EXPECT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(Rows(), 2);
    // The new row takes the highest ID plus one, here 5 + 1.
    EXPECT_EQ(Row(u"MAX(ID)"_s, u"1 = 1"_s), u"6"_s);
}

TEST_F(TimeCardWindowTest, BreakEntryIsCheckedUnlessTheBreakIsAutomatic)
{
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(5, '2026-03-10', 3, '佐藤花子', '09:00', '')"_s);
    Open();
    now = QDateTime(QDate(2026, 3, 10), QTime(18, 0));
    QTest::keyClicks(IdBox(), u"3"_s);
    // Text that is no number stops the clock-out before anything is written, so row 5 still has no
    // end below.
    Find<QLineEdit>(u"Text15"_s)->setText(u"ab"_s);
    Click(u"Command3"_s);
    EXPECT_EQ(messages.Texts(), QStringList{u"休憩時間に誤りがあります。"_s});
    EXPECT_EQ(Row(u"IFNULL(退勤時刻, '')"_s, u"ID = 5"_s), QString());

    messages.requests.clear();
    // The box still holds "ab" when the automatic break is ticked. The next press succeeds, which
    // shows that the hidden entry is no longer read.
    Find<QCheckBox>(u"Check1"_s)->setChecked(true);
    EXPECT_FALSE(Find<QWidget>(u"Picture4"_s)->isVisibleTo(window.get()));
    // Positions are given in twips, 15 to a pixel: 7200 / 15 puts the button at x = 480, moved
    // because the break entry is hidden.
    EXPECT_EQ(Find<QPushButton>(u"Command3"_s)->x(), 7200 / 15);
    Click(u"Command3"_s);
    EXPECT_TRUE(messages.requests.isEmpty()) << messages.Texts().join(u'|').toStdString();
    // 09:00 to 18:00 is nine hours; the automatic break takes 60 minutes off and leaves 8.0.
    EXPECT_EQ(Row(u"退勤時刻 || '|' || 休憩時間 || '|' || 勤務時間"_s, u"ID = 5"_s), u"18:00|60|8.0"_s);
}

// From 09:00 to 08:30 the next day is exactly 23.5 hours, the first length that is refused. The
// message has to say that nothing was recorded, and the row keeps its empty end so that it can
// still be completed.
TEST_F(TimeCardWindowTest, TwentyThreeAndAHalfHoursLeaveTheRowOpen)
{
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(5, '2026-03-09', 3, '佐藤花子', '09:00', '')"_s);
    now = QDateTime(QDate(2026, 3, 10), QTime(8, 30));
    Open();
    QTest::keyClicks(IdBox(), u"3"_s);
    Click(u"Command3"_s);
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_TRUE(messages.requests.first().text.startsWith(u"休憩時間または勤務時間に誤りがあります。"_s));
    EXPECT_TRUE(messages.requests.first().text.contains(u"退勤は記録していません"_s));
    EXPECT_EQ(Row(u"IFNULL(退勤時刻, '') || '|' || 勤務時間"_s, u"ID = 5"_s), u"|0.0"_s);
}

TEST_F(TimeCardWindowTest, ABaseHourChangeInTheMainProgramAppliesAtOnce)
{
    shared.Write(keys::CmbStartTime, u"午前５時"_s);
    shared.Write(keys::StartTime, 0);
    now = QDateTime(QDate(2026, 3, 10), QTime(2, 10));
    Open();
    // Check3 is the choice to date a stamp by the business day. The date expected below, the day
    // before the calendar date, depends on it being ticked.
    EXPECT_TRUE(Find<QCheckBox>(u"Check3"_s)->isChecked());

    // The main program moves the base hour while the time card runs.
    SettingsStore mainProgram;
    // Written through a second store after the window has started. The press has to pick up the
    // new hour: with base hour 0, a stamp at 02:10 would not carry the e mark or the date of
    // 2026-03-09.
    mainProgram.Write(keys::StartTime, 5);
    mainProgram.Sync();

    QTest::keyClicks(IdBox(), u"3"_s);
    Click(u"Command2"_s);
    EXPECT_EQ(Row(u"出勤時刻 || '|' || 日付"_s, u"氏名ID = 3"_s), u"e02:10|2026-03-09"_s);
}

TEST_F(TimeCardWindowTest, TheBaseHourFollowsTheHourTheFileRecords)
{
    // A base-hour change to 午前５時 reached the file, and the main program
    // ended before it saved the settings.
    ASSERT_TRUE(RebaseStoredTimes(wp.db(), 5).committed);
    // The settings are left at the values from before the change, so file and settings disagree
    // when the window starts. The file wins.
    shared.Write(keys::CmbStartTime, kWideAxisChoice);
    shared.Write(keys::StartTime, 0);
    shared.Sync();
    now = QDateTime(QDate(2026, 3, 10), QTime(2, 10));
    Open();
    // Counts by a phrase of the notice, so other messages shown at the start do not disturb the
    // count.
    const auto notices = [this] {
        int n = 0;
        for (const QString& t : messages.Texts())
            n += t.contains(u"基準時刻の設定をファイルに合わせて"_s) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(notices(), 1);
    SettingsStore read;
    // Read through a new store, so the corrected hour must have been saved and not merely held by
    // the window.
    EXPECT_EQ(read.Read(keys::StartTime), 5);
    EXPECT_EQ(read.Read(keys::CmbStartTime), u"午前５時"_s);

    // A stamp at 02:10 belongs to the business day before, as the file's
    // other times do.
    Find<QCheckBox>(u"Check3"_s)->setChecked(true);
    QTest::keyClicks(IdBox(), u"3"_s);
    Click(u"Command2"_s);
    EXPECT_EQ(Row(u"出勤時刻 || '|' || 日付"_s, u"氏名ID = 3"_s), u"e02:10|2026-03-09"_s);

    // Told once: the next start finds the setting and the file agreeing.
    messages.requests.clear();
    // The first window is closed before the next is built, so that the second start is a start of
    // its own.
    window.reset();
    Open();
    EXPECT_EQ(notices(), 0);
}

TEST_F(TimeCardWindowTest, AdministratorPanelOnlyWithTheRightPassword)
{
    ASSERT_TRUE(SetAdminPassword(shared, u"Secret-1"_s));
    shared.Sync();
    Open();
    auto* panel = Find<QFrame>(u"Frame4"_s);
    // The reply is queued before the click, as AnswerPassword needs. It differs from the password
    // only in the case of its first letter, so the comparison has to be case-sensitive.
    AnswerPassword(u"secret-1"_s);
    Click(u"Command1"_s);
    EXPECT_FALSE(panel->isVisibleTo(window.get()));
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests.first().text, u"パスワードが正しくありません。もう一度入力してください !"_s);
    EXPECT_EQ(messages.requests.first().title, u"管理者ログイン"_s);

    AnswerPassword(u"Secret-1"_s);
    Click(u"Command1"_s);
    EXPECT_TRUE(panel->isVisibleTo(window.get()));
    // Still the one message of the failed try: the right password opens the panel without a box.
    EXPECT_EQ(messages.requests.size(), 1);
    // The stored hash is read, never rewritten.
    EXPECT_TRUE(IsPasswordHash(shared.Read(keys::LoginPass)));

    // No reply is queued here. If this press asked for the password, the prompt would wait for an
    // answer that never comes.
    Click(u"Command1"_s);  // a second press closes without asking
    EXPECT_FALSE(panel->isVisibleTo(window.get()));
}

// No password is stored in this test, so an empty entry counts as the right one. The prompt is
// still shown and has to be confirmed.
TEST_F(TimeCardWindowTest, WithoutAPasswordAnEmptyEntryOpensThePanel)
{
    Open();
    AnswerPassword(QString());
    Click(u"Command1"_s);
    EXPECT_TRUE(Find<QFrame>(u"Frame4"_s)->isVisibleTo(window.get()));
    EXPECT_TRUE(messages.requests.isEmpty());
}

TEST_F(TimeCardWindowTest, PerEmployeeViewFiltersTheGridAndMovesTheLists)
{
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(5, '2026-03-10', 3, '佐藤花子', '09:00', ''), (6, '2026-03-10', 7, '山田太郎', '08:00', '')"_s);
    Open();
    auto* grid = Find<QTableView>(u"DataGrid1"_s);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    Find<QCheckBox>(u"Check2"_s)->setChecked(true);
    // Ticked with nobody chosen, the view matches no row; it does not fall back to showing all of
    // them.
    EXPECT_EQ(grid->model()->rowCount(), 0);
    // 1455 / 15 makes the grid 97 pixels high, and the frame below moves to 4740 / 15 = 316.
    EXPECT_EQ(grid->height(), 1455 / 15);
    EXPECT_EQ(Find<QFrame>(u"Frame6"_s)->y(), 4740 / 15);
    QTest::keyClicks(IdBox(), u"7"_s);
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

TEST_F(TimeCardWindowTest, ClosingAsksAndSavesTheOwnSettings)
{
    Open();
    Find<QCheckBox>(u"Check1"_s)->setChecked(true);
    messages.answer = QMessageBox::No;
    // close() returns false when the question is answered No. The window stays usable, and the
    // second close asks again.
    EXPECT_FALSE(window->close());
    messages.answer = QMessageBox::Yes;
    EXPECT_TRUE(window->close());
    // The automatic break is kept in a store named Stampora, apart from the shared settings that
    // hold the file path. A new store object shows that the value was really saved.
    SettingsStore own(u"Stampora"_s);
    EXPECT_EQ(own.Read(keys::timecard::TimeCheck11), CheckBox::Ticked);
    EXPECT_EQ(messages.requests.first().text, u"タイムカードを終了します。よろしいですか。"_s);
}

// The administrator's automatic break lives in the time card's own
// settings: a settings file that takes nothing at closing is told once,
// naming the file, and the window still closes.
TEST_F(TimeCardWindowTest, ClosingTellsOnceThatItsSettingsCouldNotBeSaved)
{
    Open();
    Find<QCheckBox>(u"Check1"_s)->setChecked(true);
    // Something that is no file holds the settings file's place.
    const QString ini = SettingsStore(u"Stampora"_s).FilePath();
    // The file has to go first, since no folder can be made where a file of that name exists.
    // mkpath then creates a folder under the settings file's own name, with one more inside it.
    QFile::remove(ini);
    ASSERT_TRUE(QDir().mkpath(ini + u"/kept"_s));
    messages.answer = QMessageBox::Yes;
    EXPECT_TRUE(window->close());
    // Removed before the assertions, because a failing ASSERT leaves the test at once and would
    // leave the folder in the place of the settings file for later tests.
    QDir(ini).removeRecursively();
    const QStringList told = messages.Texts().filter(u"設定ファイルに書き込めないため"_s);
    ASSERT_EQ(told.size(), 1) << messages.Texts().join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QDir::toNativeSeparators(ini))) << told.first().toStdString();
    // The warning comes after the closing question, so it is the last request.
    EXPECT_EQ(messages.requests.last().icon, QMessageBox::Warning);
}

TEST_F(TimeCardWindowTest, PictureOfTheWindow)
{
    // Saves the window as a picture when a folder is given, for a person to look at.
    const QString folder = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR");
    // Uses a workplace of its own and overwrites the stored path before Open(), so the rows from
    // SetUp are not in the picture.
    test::TempWorkplace sample(true);
    shared.Write(keys::cdbFileName, sample.path());
    now = QDateTime(QDate::currentDate(), QTime(10, 30));
    Open();
    window->show();
    QTest::keyClicks(IdBox(), u"1"_s);
    const QPixmap shot = window->grab();
    EXPECT_FALSE(shot.isNull());
    // Without the folder only the saving is skipped. The steps between the pictures still run, so
    // the test exercises the window and the panel in either case.
    if (!folder.isEmpty())
        shot.save(QDir(folder).filePath(u"stampora.png"_s));
    AnswerPassword(QString());
    Click(u"Command1"_s);
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(u"stampora-panel.png"_s));
    Find<QCheckBox>(u"Check2"_s)->setChecked(true);
    Click(u"Command4"_s);
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(u"stampora-per-employee.png"_s));
}


TEST_F(TimeCardWindowTest, EnterMovesToTheNextBoxAndIsNotTyped)
{
    Open();
    window->show();
    // Focus is only reported in the active window, so the window has to be shown and made active
    // before hasFocus() means anything.
    QApplication::setActiveWindow(window.get());
    IdBox()->setFocus();
    QTest::keyClick(IdBox(), Qt::Key_Return);
    EXPECT_TRUE(IdBox()->text().isEmpty());
    // In an editable combo box the focus may be reported by the box or by its line edit; either
    // counts as the name box.
    EXPECT_TRUE(NameBox()->hasFocus() || NameBox()->lineEdit()->hasFocus());
}

TEST_F(TimeCardWindowTest, ClickingANameInTheGridChoosesThatEmployee)
{
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(5, '2026-03-10', 3, '佐藤花子', '09:00', '')"_s);
    Open();
    auto* grid = Find<QTableView>(u"DataGrid1"_s);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // The file stores the date with hyphens and the grid shows it with slashes. Column 1 is the
    // date, 3 the name and 4 a time.
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), u"2026/03/10"_s);
    // The signal is emitted directly, so only the column decides the outcome and the cell need not
    // be on screen.
    emit grid->clicked(grid->model()->index(0, 4));  // a time: nothing
    EXPECT_FALSE(window->HasSelection());
    emit grid->clicked(grid->model()->index(0, 3));
    EXPECT_TRUE(window->HasSelection());
    EXPECT_EQ(NameBox()->currentText(), u"佐藤花子"_s);
    EXPECT_EQ(IdBox()->text(), u"3"_s);
}

TEST_F(TimeCardWindowTest, ALongNameFilledInShowsItsStart)
{
    const QString name = u"長谷川　アレクサンドラ明日香ヴィクトリア花子"_s;
    // The adjacent literals are joined before arg() is applied, so the one argument fills %1 in
    // both statements and the employee and the row carry the same name.
    wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (11, '%1', 0);"
           "INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (5, '2026-03-10', 11, '%1', '09:00', '')"_s
               .arg(name));
    Open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QLineEdit* line = NameBox()->lineEdit();
    // A name that fitted the box would be shown whole wherever the cursor stood, and the checks
    // below would prove nothing.
    ASSERT_GT(line->fontMetrics().horizontalAdvance(name), line->width());  // longer than the box
    // By its number, typed into the ID box.
    IdBox()->setFocus();
    QTest::keyClicks(IdBox(), u"11"_s);
    ASSERT_EQ(NameBox()->currentText(), name);
    // A cursor at position 0 keeps the line edit scrolled to the start of the text; at the end it
    // would show only the tail of the name.
    EXPECT_EQ(line->cursorPosition(), 0);
    if (const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR"); !out.isEmpty())
        window->grab().save(out + QStringLiteral("/time_card_long_name.png"));
    // From the grid, after the box was emptied.
    QTest::keyClick(IdBox(), Qt::Key_Backspace);
    // One Backspace for each digit of 11. The box has to be empty so that the name found
    // afterwards comes from the click in the grid.
    QTest::keyClick(IdBox(), Qt::Key_Backspace);
    auto* grid = Find<QTableView>(u"DataGrid1"_s);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // visualRect is measured in the viewport, so the click goes to the viewport and not to the
    // table itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 3)).center());
    ASSERT_EQ(NameBox()->currentText(), name);
    EXPECT_EQ(line->cursorPosition(), 0);
}

TEST_F(TimeCardWindowTest, ClockOutAfterMidnightCompletesYesterdaysRow)
{
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(5, '2026-03-09', 3, '佐藤花子', '22:00', '')"_s);
    now = QDateTime(QDate(2026, 3, 10), QTime(1, 30));
    Open();
    QTest::keyClicks(IdBox(), u"3"_s);
    Click(u"Command3"_s);
    EXPECT_TRUE(messages.requests.isEmpty()) << messages.Texts().join(u'|').toStdString();
    // The row keeps the date of its start. 22:00 to 01:30 is 3.5 hours, and all of them count as
    // 深夜時間 as well.
    EXPECT_EQ(Row(u"日付 || '|' || 退勤時刻 || '|' || 勤務時間 || '|' || 深夜時間"_s, u"ID = 5"_s),
              u"2026-03-09|01:30|3.5|3.5"_s);
}

// Clock-outs on the real timeline, typed and clicked as at the clock: the
// row's date and start, the clock's date and time, and what is stored. The
// employee's open row is row 5; D is 2026-03-09.
struct TimelineCase {
    const char* name;
    int baseHour;
    bool datedByBusinessDay;
    bool graceRounding;  // unit 15, grace 0: the clock is cut to the quarter
    const char* rowDate;
    // A leading e marks a time before the base hour. It falls on the day after rowDate when rows
    // are dated by the business day, and on rowDate itself when they are dated by the calendar.
    const char* start;
    int clockDay;        // days after D
    int clockHour;
    int clockMinute;
    const char* stored;  // 退勤時刻|勤務時間 after the click
    const char* message; // the start of the one message shown, or "" for none
};

// googletest finds this by the argument's namespace and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const TimelineCase& c, std::ostream* os) { *os << c.name; }

// Takes the window fixture and adds the parameter, so the table runs on the same employees,
// settings and movable clock as the single tests.
class ClockOutTimelineTest : public TimeCardWindowTest,
                             public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(ClockOutTimelineTest, StoresTheStintFromStartToClockOut)
{
    const TimelineCase& c = GetParam();
    if (c.baseHour > 0)
        shared.Write(keys::CmbStartTime, c.baseHour == 5 ? u"午前５時"_s : u"午前０時"_s);
    shared.Write(keys::StartTime, c.baseHour);
    // Both options are written in either state, ticked or clear, so a case does not depend on what
    // the window takes when a setting is absent.
    shared.Write(keys::inputCheck3TimeCard,
                 c.datedByBusinessDay ? CheckBox::Ticked : CheckBox::Clear);
    shared.Write(keys::timecheck1, c.graceRounding ? CheckBox::Ticked : CheckBox::Clear);
    shared.Sync();
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (5, '"_s +
           QString::fromUtf8(c.rowDate) + u"', 3, '佐藤花子', '"_s + QString::fromUtf8(c.start) +
           u"', '')"_s);
    // The clock is counted from D, not from rowDate, so a row dated D+1 and a clock on D+1 can be
    // written in the same case.
    now = QDateTime(QDate(2026, 3, 9).addDays(c.clockDay), QTime(c.clockHour, c.clockMinute));
    Open();
    QTest::keyClicks(IdBox(), u"3"_s);
    QTest::mouseClick(Find<QPushButton>(u"Command3"_s), Qt::LeftButton);
    // Looks at the first character: an empty message means that no box may appear, so the field
    // must not be null.
    if (*c.message) {
        ASSERT_EQ(messages.requests.size(), 1) << messages.Texts().join(u'|').toStdString();
        EXPECT_TRUE(messages.requests.first().text.startsWith(QString::fromUtf8(c.message)))
            << messages.requests.first().text.toStdString();
    } else {
        EXPECT_TRUE(messages.requests.isEmpty()) << messages.Texts().join(u'|').toStdString();
    }
    // A refused clock-out leaves an empty end and no hours, which reads as "|0.0"; the IFNULL
    // calls keep an unset column from emptying the whole text.
    EXPECT_EQ(Row(u"IFNULL(退勤時刻, '') || '|' || IFNULL(勤務時間, 0)"_s, u"ID = 5"_s),
              QString::fromUtf8(c.stored));
    // Stored or refused, a clock-out completes the row that is there and does not add one.
    EXPECT_EQ(Rows(), 1);
}

// Only the openings of the two refusals, since the test compares with startsWith and the rest of
// each text may differ.
const char kTooLong[] = "休憩時間または勤務時間に誤りがあります。";
const char kBeforeStart[] = "退勤時刻が出勤時刻より前になるため";

// Several cases stand in pairs on the two sides of a limit: 08:29 is stored and 08:30 refused
// after a 09:00 start, and 17:50 closes the row while 17:40 does not before an 18:00 start. A
// change to a limit should show up in one half of a pair.
INSTANTIATE_TEST_SUITE_P(
    Timeline, ClockOutTimelineTest,
    ::testing::Values(
        // Started 20:32 on D, clock-out forgotten until 21:00 on D+1: 24 h 28
        // on the clock, refused, the row stays open (not a 0.25-hour stint).
        TimelineCase{"ForgottenUntilTheNextEvening", 0, false, false, "2026-03-09", "20:32", 1, 21, 0, "|0.0", kTooLong},
        // 22:00 D to 00:10 D+1: 2 h 10 cut to 2.0; the end keeps hour 24.
        TimelineCase{"JustAfterMidnight", 0, false, false, "2026-03-09", "22:00", 1, 0, 10, "24:10|2.0", ""},
        // 09:00 D to 08:30 D+1: exactly 23.5 hours, refused.
        TimelineCase{"TwentyThreeAndAHalfHours", 0, false, false, "2026-03-09", "09:00", 1, 8, 30, "|0.0", kTooLong},
        // 09:00 D to 08:29 D+1: night 7 + early 3 + normal 13 h 29 cut to
        // 13.25 = 23.25 hours, stored.
        TimelineCase{"JustUnderTwentyThreeAndAHalf", 0, false, false, "2026-03-09", "09:00", 1, 8, 29, "08:29|23.25", ""},
        // Base hour 5, dated by the business day: the row of D started at
        // 01:00 on D+1; out at 04:00 on D+1 is 3 hours.
        TimelineCase{"DatedBackMarkedStart", 5, true, false, "2026-03-09", "e01:00", 1, 4, 0, "04:00|3.0", ""},
        // Base hour 5, dated by the calendar: the row of D+1 started at 01:00
        // on D+1; out at 04:00 on D+1 is 3 hours.
        TimelineCase{"CalendarDatedMarkedStart", 5, false, false, "2026-03-10", "e01:00", 1, 4, 0, "04:00|3.0", ""},
        // Base hour 5, dated by the business day: start 01:00 on D+1, out at
        // 03:00 on D+2 (business day D+1 has no row, D is searched): 26 h.
        TimelineCase{"DatedBackForgottenADay", 5, true, false, "2026-03-09", "e01:00", 2, 3, 0, "|0.0", kTooLong},
        // Ten minutes before the start: within one unit, no hours, the row
        // closes at its start.
        TimelineCase{"TenMinutesBeforeTheStart", 0, false, false, "2026-03-09", "18:00", 0, 17, 50, "18:00|0.0", ""},
        // Twenty minutes before the start: refused, the row stays open.
        TimelineCase{"TwentyMinutesBeforeTheStart", 0, false, false, "2026-03-09", "18:00", 0, 17, 40, "|0.0", kBeforeStart},
        // A start rounded up to 24:00 (next midnight), out at 23:58 cut to
        // 23:45: exactly one unit before, no hours.
        TimelineCase{"OneUnitBeforeTheRoundedStart", 0, false, true, "2026-03-09", "24:00", 0, 23, 58, "24:00|0.0", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Started from the main program on a file given to it on its command line:
// that file is opened, not the stored last one, and stays the file of every
// stamp.
TEST_F(TimeCardWindowTest, TheFileHandedOverIsOpenedNotTheStoredOne)
{
    // With the stored path empty, the company name checked below can only have come from the file
    // handed over.
    ASSERT_TRUE(shared.Write(keys::cdbFileName, QString()));
    shared.Sync();
    window = std::make_unique<TimeCardWindow>([this] { return now; });
    // Called before StartUp, which opens the file; that is why this test builds the window itself
    // and does not use Open().
    window->UseWorkplaceFile(wp.path());
    window->StartUp();
    EXPECT_EQ(Find<QLabel>(u"Label1"_s)->text(), u"カフェ・テスト"_s);
    QTest::keyClicks(IdBox(), u"3"_s);
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    EXPECT_TRUE(messages.requests.isEmpty()) << messages.Texts().join(u'|').toStdString();
    // Without the rounding options of ClockInByIdAndOutByName the minute is stored as the clock
    // shows it.
    EXPECT_EQ(Row(u"出勤時刻 || '|' || 日付"_s, u"氏名ID = 3"_s), u"09:03|2026-03-10"_s);
}

TEST_F(TimeCardWindowTest, AnUnreadablePictureIsReported)
{
    Open();
    const QString notAPicture = QDir(wp.folder()).filePath(u"note.txt"_s);
    QFile f(notAPicture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // Takes the place of the file dialog and returns the text file as the user's choice. The
    // previous handler is put back right after the call, as this one refers to locals of the test.
    const FileHandler previous = SetFileHandler([&](QWidget*, const FileRequest& r) {
        EXPECT_EQ(r.title, u"画像ファイルを開く"_s);
        return notAPicture;
    });
    window->ChooseBannerPicture();
    SetFileHandler(previous);
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests.first().text, u"読み込めない形式のﾌｧｲﾙです。"_s);
    EXPECT_EQ(messages.requests.first().title, u"入力事項の確認"_s);
}


TEST_F(TimeCardWindowTest, AClockInThatCouldNotBeStoredIsReportedAsSuch)
{
    // The trigger makes SQLite abort the insert, so the failure comes from the database at the
    // moment of storing and not from a check the window makes beforehand.
    wp.Run(u"CREATE TRIGGER refuse BEFORE INSERT ON 出勤簿 BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    Open();
    QTest::keyClicks(IdBox(), u"3"_s);
    Click(u"Command2"_s);
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_TRUE(messages.requests.first().text.startsWith(u"出勤を記録できませんでした。"_s));
    EXPECT_EQ(Rows(), 0);
    // The grid must not show a stamp that the file does not hold.
    EXPECT_EQ(Find<QTableView>(u"DataGrid1"_s)->model()->rowCount(), 0);
    // The person stays chosen, ready to try again.
    EXPECT_EQ(IdBox()->text(), u"3"_s);
}


TEST_F(TimeCardWindowTest, LeavingTheNameBoxChoosesTheExactName)
{
    Open();
    window->show();
    QApplication::setActiveWindow(window.get());
    NameBox()->setFocus(Qt::MouseFocusReason);
    test::TypeKeys(NameBox()->lineEdit(), u"田中"_s);  // 田中 and 田中一郎
    EXPECT_FALSE(window->HasSelection());
    // Sent to whichever widget really has the focus, so that Tab moves on as it does for a user.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // leaves the box
    EXPECT_FALSE(NameBox()->hasFocus());
    EXPECT_TRUE(window->HasSelection());
    // Leaving the box picks the exact name although a longer one begins with it. The ID box stays
    // empty, so the row with number 8 below shows that the stamp follows the selection and not the
    // ID box.
    EXPECT_TRUE(IdBox()->text().isEmpty());
    Click(u"Command2"_s);
    EXPECT_TRUE(messages.requests.isEmpty()) << messages.Texts().join(u'|').toStdString();
    EXPECT_EQ(Row(u"氏名"_s, u"氏名ID = 8"_s), u"田中"_s);
}


TEST_F(TimeCardWindowTest, LowWindowShrinksTheGridAndThePanelRestoresTheHeight)
{
    Open();
    window->show();
    EXPECT_FALSE(Find<QCheckBox>(u"Check3"_s)->isVisibleTo(window.get()));  // the day starts at midnight
    EXPECT_FALSE(Find<QCheckBox>(u"Check3"_s)->isChecked());
    auto* grid = Find<QTableView>(u"DataGrid1"_s);
    // 4695 / 15 = 313 pixels, the full height of the grid.
    EXPECT_EQ(grid->height(), 4695 / 15);
    // 570 twips are taken off for the window frame: (7000 - 570) / 15 is 428 pixels of inner
    // height in whole numbers, and the grid shrinks to (7000 - 3555) / 15 = 229.
    window->resize(window->width(), (7000 - 570) / 15);  // 7000 twips outside
    EXPECT_EQ(grid->height(), (7000 - 3555) / 15);
    AnswerPassword(QString());
    Click(u"Command1"_s);
    // Opening the panel brings the window back to (8250 - 570) / 15 = 512 pixels, and the grid to
    // its 313.
    EXPECT_EQ(window->height(), (8250 - 570) / 15);
    EXPECT_EQ(grid->height(), 4695 / 15);
}


TEST_F(TimeCardWindowTest, AMissingViewerIsReported)
{
    Open();
    Click(u"Command5"_s);  // no viewer beside the test program
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_TRUE(messages.requests.first().text.startsWith(u"今日のシフトを表示するプログラムを起動できませんでした。"_s));
    // The message ends with the path of the program that was tried, so the reader can see which
    // file is absent.
    EXPECT_TRUE(messages.requests.first().text.endsWith(u"/Dailora"_s));
}


TEST_F(TimeCardWindowTest, BeforeTheBaseHourTheGridStaysOnYesterdaysBusinessDay)
{
    shared.Write(keys::CmbStartTime, u"午前５時"_s);
    shared.Write(keys::StartTime, 5);
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(5, '2026-03-09', 3, '佐藤花子', '22:00', ''), (6, '2026-03-08', 3, '佐藤花子', '22:00', '23:00')"_s);
    // At 03:00 with base hour 5 the business day is still 2026-03-09. Row 5 belongs to it; row 6,
    // a day older, has to stay out of the grid.
    now = QDateTime(QDate(2026, 3, 10), QTime(3, 0));
    Open();
    auto* grid = Find<QTableView>(u"DataGrid1"_s);
    auto* perEmployee = Find<QCheckBox>(u"Check2"_s);
    // Repeated because one change of view could look right while each further one moved the date
    // back another day. In that case row 6 would appear, or WorkingDate() would differ, in a later
    // round.
    for (int i = 0; i < 3; ++i) {
        perEmployee->setChecked(true);
        QTest::keyClicks(IdBox(), u"3"_s);
        ASSERT_EQ(grid->model()->rowCount(), 1) << i;
        EXPECT_EQ(grid->model()->index(0, 0).data().toString(), u"5"_s);
        // Emptied before the view is switched back, so the next round starts with nobody chosen
        // and types into an empty box.
        IdBox()->clear();
        perEmployee->setChecked(false);
        EXPECT_EQ(window->WorkingDate(), QDate(2026, 3, 9));
    }
}


// A second time card on the same file: its own window and connection.
std::unique_ptr<TimeCardWindow> OpenTerminal(const QDateTime* now)
{
    // Holds a pointer to the caller's clock, so both terminals see the same time and follow each
    // change. The pointed-to time has to outlive the window.
    auto terminal = std::make_unique<TimeCardWindow>([now] { return *now; });
    terminal->StartUp();
    return terminal;
}

void ChooseById(TimeCardWindow* terminal, const QString& id)
{
    QTest::keyClicks(terminal->findChild<QLineEdit*>(u"Text2"_s), id);
}

// Both windows chose the person while row 5 was open. The second press therefore has to look at
// the file again and not trust what it saw when the person was chosen.
TEST_F(TimeCardWindowTest, TheSecondTerminalSeesTheRowClosedAndAsks)
{
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(5, '2026-03-10', 3, '佐藤花子', '09:00', '')"_s);
    now = QDateTime(QDate(2026, 3, 10), QTime(17, 0));
    Open();
    const std::unique_ptr<TimeCardWindow> second = OpenTerminal(&now);
    // Both terminals have the person chosen before either clocks out.
    QTest::keyClicks(IdBox(), u"3"_s);
    ChooseById(second.get(), u"3"_s);
    // A break different from the first terminal's 60, so an overwritten row would show 30.
    second->findChild<QLineEdit*>(u"Text15"_s)->setText(u"30"_s);

    Find<QLineEdit>(u"Text15"_s)->setText(u"60"_s);
    Click(u"Command3"_s);
    ASSERT_TRUE(messages.requests.isEmpty()) << messages.Texts().join(u'|').toStdString();
    EXPECT_EQ(Row(u"退勤時刻 || '|' || 休憩時間"_s, u"ID = 5"_s), u"17:00|60"_s);

    messages.answer = QMessageBox::No;
    second->findChild<QPushButton*>(u"Command3"_s)->click();
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests.first().text, u" 退勤履歴があります。続けますか？"_s);
    EXPECT_EQ(messages.requests.first().defaultButton, QMessageBox::No);
    // The first terminal's clock-out stays as it was stored.
    EXPECT_EQ(Row(u"退勤時刻 || '|' || 休憩時間"_s, u"ID = 5"_s), u"17:00|60"_s);
    EXPECT_EQ(Rows(), 1);
}

// Row 5 is complete, which brings the first question, and row 6 is the open one the clock-out
// would fill. The yes was given for the state before the other terminal wrote, so it must not be
// used to overwrite 16:00.
TEST_F(TimeCardWindowTest, ARowCompletedWhileTheQuestionIsOpenIsAskedAboutAgain)
{
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(5, '2026-03-10', 3, '佐藤花子', '09:00', '12:00'), "
           "(6, '2026-03-10', 3, '佐藤花子', '13:00', '')"_s);
    now = QDateTime(QDate(2026, 3, 10), QTime(17, 0));
    Open();
    QTest::keyClicks(IdBox(), u"3"_s);

    // The first question is answered yes after another terminal completed
    // row 6 at 16:00; the next is answered no.
    QStringList asked;
    // Takes over from the fixture's Messages for one press, because the two questions need
    // different answers and the first has to change the file while it is open.
    const MessageHandler previous = SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        asked << r.text;
        // The text is appended before this test, so size 1 means the first question.
        if (asked.size() == 1) {
            wp.Run(u"UPDATE 出勤簿 SET 退勤時刻 = '16:00', 休憩時間 = '0', 勤務時間 = 3 WHERE ID = 6"_s);
            return QMessageBox::Yes;
        }
        return QMessageBox::No;
    });
    Click(u"Command3"_s);
    SetMessageHandler(previous);

    EXPECT_EQ(asked, (QStringList{u" 退勤履歴があります。続けますか？"_s, u" 退勤履歴があります。続けますか？"_s}));
    // The other terminal's values stand: 13:00 to 16:00, three hours. The 17:00 of this press is
    // nowhere in the row.
    EXPECT_EQ(Row(u"退勤時刻 || '|' || 勤務時間"_s, u"ID = 6"_s), u"16:00|3.0"_s);
    EXPECT_EQ(IdBox()->text(), u"3"_s);
}

TEST_F(TimeCardWindowTest, ASecondClockInOfOnePersonOnAnotherTerminalIsRefused)
{
    now = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    Open();
    const std::unique_ptr<TimeCardWindow> second = OpenTerminal(&now);
    QTest::keyClicks(IdBox(), u"3"_s);
    ChooseById(second.get(), u"3"_s);

    Click(u"Command2"_s);
    ASSERT_TRUE(messages.requests.isEmpty()) << messages.Texts().join(u'|').toStdString();
    messages.answer = QMessageBox::Yes;
    second->findChild<QPushButton*>(u"Command2"_s)->click();
    // The yes gets past the question but not past the storing. Unlike the row in
    // AFurtherClockInAsksFirstAndNoStoresNothing, the one found here is still open and starts at
    // the very same minute, 09:00.
    EXPECT_EQ(messages.Texts(),
              (QStringList{u" 出勤履歴があります。続けますか？"_s, u"出勤の入力はできませんでした。"_s}));
    EXPECT_EQ(Rows(), 1);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Names typed key by key into the real name box, the box left with Tab and
// 出勤 clicked: the row belongs to the person whose full name the box shows,
// or nobody is stamped.
struct TypedNameCase {
    const char* name;
    QString typed;
    // Also the name expected in the stored row, so a stamp under any name other than the one on
    // screen fails the test.
    QString shownAfterLeaving;
    int stampedId;  // 0: refused with the not-selected message
};

void PrintTo(const TypedNameCase& c, std::ostream* os) { *os << c.name; }

class TimeCardTypedNameTest : public TimeCardWindowTest, public ::testing::WithParamInterface<TypedNameCase> {
protected:
    void SetUp() override
    {
        // The base set-up runs first, since it empties the tables and stores the path; only the
        // employees are then exchanged.
        TimeCardWindowTest::SetUp();
        wp.Run(u"DELETE FROM 従業員情報;"
               "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (3, '山田 太郎', 0), (4, '山田 花子', 0), "
               "(8, '田中', 0), (9, '田中　健太', 0), (10, '山田 退職', -1);"_s);
    }
};

TEST_P(TimeCardTypedNameTest, StampsOnlyTheNamedPerson)
{
    const TypedNameCase& c = GetParam();
    Open();
    window->show();
    QApplication::setActiveWindow(window.get());
    NameBox()->setFocus(Qt::MouseFocusReason);
    test::TypeKeys(NameBox()->lineEdit(), c.typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(NameBox()->hasFocus());
    EXPECT_EQ(NameBox()->currentText(), c.shownAfterLeaving);
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    // A refusal is checked by the one message and an empty table, a stamp by no message and
    // exactly one row.
    if (c.stampedId == 0) {
        EXPECT_EQ(messages.Texts(), QStringList{u"従業員氏名が選択されていません。"_s});
        EXPECT_EQ(Rows(), 0);
    } else {
        EXPECT_TRUE(messages.requests.isEmpty()) << messages.Texts().join(u'|').toStdString();
        ASSERT_EQ(Rows(), 1);
        EXPECT_EQ(Row(u"氏名ID || '|' || 氏名"_s, u"1 = 1"_s),
                  QString::number(c.stampedId) + u'|' + c.shownAfterLeaving);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimeCardTypedNameTest,
    ::testing::Values(
        TypedNameCase{"SharedStartIsRefused", u"山田"_s, u"山田"_s, 0},
        TypedNameCase{"OneMatchIsCompletedAndStamped", u"山田 花"_s, u"山田 花子"_s, 4},
        TypedNameCase{"FullName", u"山田 太郎"_s, u"山田 太郎"_s, 3},
        TypedNameCase{"Nobody", u"鈴木"_s, u"鈴木"_s, 0},
        TypedNameCase{"RetiredIsNobody", u"山田 退"_s, u"山田 退"_s, 0},
        TypedNameCase{"NameThatBeginsAnother", u"田中"_s, u"田中"_s, 8},
        TypedNameCase{"TheLongerOne", u"田中　健太"_s, u"田中　健太"_s, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeCardTypedNameTest, TypingDoesNotCompleteWhileTwoMatch)
{
    Open();
    window->show();
    QApplication::setActiveWindow(window.get());
    NameBox()->setFocus(Qt::MouseFocusReason);
    test::TypeKeys(NameBox()->lineEdit(), u"山"_s);
    // Checked after each key: 山 already fits both 山田 太郎 and 山田 花子, so nothing may be filled in at
    // either step.
    EXPECT_EQ(NameBox()->currentText(), u"山"_s);
    test::TypeKeys(NameBox()->lineEdit(), u"田"_s);
    EXPECT_EQ(NameBox()->currentText(), u"山田"_s);
    EXPECT_FALSE(window->HasSelection());
    EXPECT_TRUE(IdBox()->text().isEmpty());
    EXPECT_FALSE(Find<QLabel>(u"Label2"_s)->isVisibleTo(window.get()));
}

TEST_F(TimeCardTypedNameTest, ADeletedCompletionIsNotStampedUnderAPartName)
{
    Open();
    window->show();
    QApplication::setActiveWindow(window.get());
    NameBox()->setFocus(Qt::MouseFocusReason);
    test::TypeKeys(NameBox()->lineEdit(), u"山田 花"_s);
    // Typing 山田 花 filled in 子 and left it selected, so one Backspace takes away just that part.
    QTest::keyClick(NameBox()->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(NameBox()->currentText(), u"山田 花"_s);
    // Still in the box (as with 出勤's shortcut, before the box is left): it
    // does not show a full name, so no stamp.
    window->ClockIn();
    // Had the box been left with Tab first, the same text would have been completed to 山田 花子 and
    // stamped, as the OneMatchIsCompletedAndStamped case shows.
    EXPECT_EQ(messages.Texts(), QStringList{u"従業員氏名が選択されていません。"_s});
    EXPECT_EQ(Rows(), 0);
}

// A file with a damaged page opens for reading only: the window says so,
// names the last good backup, and neither button writes a stamp into it.
struct DamagedStampCase {
    const char* label;
    const char* button;
    const char* refusal;
};

const DamagedStampCase kDamagedStamps[] = {
    {"clock_in", "Command2", "ファイルが破損しているため、出勤を記録できません。"},
    {"clock_out", "Command3", "ファイルが破損しているため、退勤を記録できません。"},
};

class TimeCardDamagedFileTest : public TimeCardWindowTest,
                                public ::testing::WithParamInterface<DamagedStampCase> {};

TEST_P(TimeCardDamagedFileTest, SaysSoAndStampsNothing)
{
    // An open row, so that a clock-out would have something to close.
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻) VALUES (5, '2026-03-10', 7, '山田太郎', '09:00')"_s);
    // The row is inserted before this, while the file is whole. The damaged page belongs to
    // 給料明細履歴, not to 出勤簿, so the attendance row can still be read and shown.
    ASSERT_GT(test::DamageTablePage(wp.path(), u"給料明細履歴"_s), 1);
    // Taken after the damage and before the window opens, so the comparison at the end covers all
    // that the window does with the file.
    const QByteArray before = test::FileDigest(wp.path());
    now = QDateTime(QDate(2026, 3, 10), QTime(18, 10));
    Open();
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_TRUE(messages.requests.first().text.startsWith(u"ファイルが破損しています。"_s))
        << messages.requests.first().text.toStdString();
    EXPECT_TRUE(messages.requests.first().text.contains(wp.path()));
    EXPECT_EQ(Find<QLabel>(u"Label1"_s)->text(), u"ファイルが破損しています。"_s);
    // What could be read is shown.
    EXPECT_EQ(Find<QTableView>(u"DataGrid1"_s)->model()->rowCount(), 1);

    messages.requests.clear();
    QTest::keyClicks(IdBox(), u"7"_s);
    // A valid break is typed, so the clock-out cannot be turned away for the entry and the damage
    // is what the message has to name.
    QTest::keyClicks(Find<QLineEdit>(u"Text15"_s), u"60"_s);
    Click(QString::fromUtf8(GetParam().button));
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_TRUE(messages.requests.first().text.startsWith(QString::fromUtf8(GetParam().refusal)))
        << messages.requests.first().text.toStdString();
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Row(u"ifnull(退勤時刻, '')"_s, u"氏名ID = 7"_s), QString());
    // The window is closed before the second digest, so anything it might write while closing is
    // covered as well.
    window.reset();
    EXPECT_EQ(test::FileDigest(wp.path()), before);
}

// The labels use an underscore because googletest accepts only letters, digits and underscores in
// the generated test names.
INSTANTIATE_TEST_SUITE_P(Buttons, TimeCardDamagedFileTest, ::testing::ValuesIn(kDamagedStamps),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
