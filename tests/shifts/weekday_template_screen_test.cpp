// The weekday template screen driven offscreen on a fixture: weekday
// switching and its sweep, row editing, the spinner, the rights, printing,
// and every layout opened through the screen table.
#include "shifts/weekday_template_screen.h"

#include "chart/layout_profile.h"
#include "chart/shift_chart.h"
#include "data/stored_date.h"
#include "shift_screen_support.h"
#include "shifts/shift_screens.h"
#include "shifts/weekday_template_store.h"
#include "support/fixture.h"
#include "staff/workplace_sql.h"
#include "support/popup_pick.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/settings.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>
#include <QFile>
#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Fixture for the screen tests: a temporary workplace database, scripted answers to message boxes,
// a session, and an opener that stands in for opening other forms. The screens get pointers to the
// session and the opener, so a test must let go of its screens before the fixture ends; locals do
// that.
class WeekdayTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田', 0), (2, '山田　太郎', 0), "
               "(3, '佐藤　花子', 0), (4, '鈴木　退職', -1)"_s);
    }
    // Builds the screen for one weekday without showing it; the caller owns it. The session and
    // opener are set before ActivateScreen, so the duty scope and the per-duty mode have to be put
    // into the session before this call. Rounding is off here, so typed times are stored
    // unrounded. The form must be one that ProfileFor knows, as its result is dereferenced.
    std::unique_ptr<WeekdayTemplateScreen> Open(int weekday = 1, EditRights rights = EditRights::Full(),
                                                const char* form = "frmShiftD1z", int baseHour = 5)
    {
        ShiftScreenSettings s;
        s.baseHour = baseHour;  // the 0-24 layouts work from midnight whatever it says
        s.graceRounding = false;
        auto screen = std::make_unique<WeekdayTemplateScreen>(wp.db(), *ProfileFor(QString::fromLatin1(form)), s,
                                                              rights, WeekdayKeyDate(weekday));
        screen->SetSession(&session);
        screen->SetOpener(&opener);
        screen->ActivateScreen();
        return screen;
    }
    // Reads one column of one row straight from the table, so a test sees what was stored and not
    // what the grid shows. The column name goes into the SQL as it stands.
    QVariant Value(qint64 id, const char* column) const
    {
        return wp.Scalar(u"SELECT "_s + QString::fromUtf8(column) + u" FROM シフト表 WHERE ID = "_s +
                         QString::number(id));
    }
    // The condition is pasted into the SQL, so it carries its own quotes around dates.
    int Count(const QString& where) const
    {
        return wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE "_s + where).toInt();
    }

    test::TempWorkplace wp;
    test::ScriptedMessages messages;
    SessionState session;
    QStringList opened;
    // Records the name of each form asked for and opens nothing. For frmSplashA with a pick set it
    // writes the duty into the session, as a user's choice would; with chooserPick 0 the session
    // stays as it was, like a chooser closed without a choice.
    FunctionOpener opener{[this](const QString& form, const ScreenRequest& r, QWidget*) {
        opened << form;
        if (form == u"frmSplashA"_s && chooserPick) {
            session.Duty = DutyScope{chooserPick, u"ホール"_s};
            session.NoDutyChosen = false;
        }
        (void)r;
        return 0;
    }};
    // The duty id the next chooser gives, or 0 for none.
    int chooserPick = 0;
};

// Weekday n is kept under the key date 2000-01-0n, with 1 for Monday and 7 for Sunday. The dates
// are keys only: 1 January 2000 was really a Saturday, so the weekday must not be worked out from
// the calendar.
TEST_F(WeekdayTemplateTest, OpensOnTheKeyDateWithItsRowsAndCaption)
{
    // The second row belongs to Monday's key and must not appear among Sunday's rows.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2000-01-07', 0, 3, '佐藤　花子', '09:00', '17:00'), (2, '2000-01-01', 0, 1, '山田', '09:00', '17:00')"_s);
    auto s = Open(7);
    EXPECT_EQ(s->objectName(), u"frmShiftD1z"_s);
    EXPECT_EQ(s->windowTitle(), u"曜日別シフトの登録"_s);
    EXPECT_EQ(s->ShownKeyDate(), QDate(2000, 1, 7));
    EXPECT_EQ(s->WeekdayCaption(), u"日曜日"_s);
    EXPECT_TRUE(s->CaptionIsRed());
    ASSERT_EQ(s->model()->rowCount(), 1);
    EXPECT_EQ(s->UnscheduledStaffNames(), (QStringList{u"山田"_s, u"山田　太郎"_s}));
    // Typing into the chooser changes the caption, not the rows.
    s->findChild<QComboBox*>(u"Combo2"_s)->setEditText(u"月曜日"_s);
    EXPECT_EQ(s->WeekdayCaption(), u"月曜日"_s);
    EXPECT_FALSE(s->CaptionIsRed());
    EXPECT_EQ(s->ShownKeyDate(), QDate(2000, 1, 7));
}

// The weekdays form a ring: back from Monday is Sunday, and forward from Sunday is Monday, with
// the red caption following.
TEST_F(WeekdayTemplateTest, PreviousAndNextWrapRound)
{
    auto s = Open(1);
    s->ShowPreviousWeekday();
    EXPECT_EQ(s->ShownKeyDate(), QDate(2000, 1, 7));
    EXPECT_EQ(s->WeekdayCaption(), u"日曜日"_s);
    EXPECT_TRUE(s->CaptionIsRed());
    s->ShowNextWeekday();
    EXPECT_EQ(s->ShownKeyDate(), QDate(2000, 1, 1));
    EXPECT_FALSE(s->CaptionIsRed());
    s->ShowChosenWeekday(u"木曜日"_s);
    EXPECT_EQ(s->ShownKeyDate(), QDate(2000, 1, 4));
    s->ShowChosenWeekday(u"なにか"_s);  // no weekday: stays
    EXPECT_EQ(s->ShownKeyDate(), QDate(2000, 1, 4));
}

// Leaving a weekday tidies its rows in the database, but a user without edit rights must leave
// them as they are.
TEST_F(WeekdayTemplateTest, SwitchingSweepsOnlyWithRights)
{
    // Row 1 has a name but blank times; row 2 has times and an employee number but an empty name.
    // Each meets a different part of the sweep.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2000-01-01', 0, 3, '佐藤　花子', '00:00', '00:00'), (2, '2000-01-01', 0, 5, '', '09:00', '12:00')"_s);
    {
        // Goes through each way of leaving, switching both ways and closing, before the rows are
        // counted.
        auto ro = Open(1, EditRights::ReadOnly());
        ro->ShowNextWeekday();
        ro->ShowPreviousWeekday();
        ro->reject();
        EXPECT_EQ(Count(u"日付 = '2000-01-01'"_s), 2);
        EXPECT_EQ(Value(2, "氏名ID").toInt(), 5);
    }
    auto s = Open(1);
    // The sweep runs on the weekday being left, so one step on from Monday is enough to clean
    // Monday's rows.
    s->ShowNextWeekday();
    EXPECT_EQ(Count(u"ID = 1"_s), 0);                 // blank, named or not
    EXPECT_EQ(Value(2, "氏名ID").toInt(), 0);          // no name: undecided
    EXPECT_EQ(Value(2, "出勤時刻").toString(), u"09:00"_s);
}

// Follows one row through its life: added, named, filled from a basic shift, edited by hand and
// deleted. The steps build on each other, so their order matters.
TEST_F(WeekdayTemplateTest, AddAssignTypeAndDelete)
{
    // A basic shift lives in the same table under the date 1999-01-01, with its own name in the 氏名
    // column.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES "
           "(9, '1999-01-01', 0, '日勤', '09:00', '18:00', 60)"_s);
    auto s = Open(3);
    s->AddTemplateShift();
    ASSERT_EQ(s->model()->rowCount(), 1);
    const qint64 id = s->model()->Row(0).id;
    // The basic shift holds number 9, so the new row has to take the next one, 10.
    EXPECT_EQ(id, 10);
    EXPECT_EQ(Value(id, "日付").toString(), u"2000-01-03"_s);
    EXPECT_EQ(Value(id, "担当ID").toInt(), 0);
    EXPECT_TRUE(Value(id, "氏名").isNull());
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"00:00"_s);
    EXPECT_EQ(Value(id, "通勤").toInt(), 0);

    // The assignment works on the current row, so a cell has to be current first.
    s->SetCurrentCell(0, ShiftField::Name);
    s->AssignEmployeeByName(u"花子"_s);
    EXPECT_EQ(Value(id, "氏名").toString(), u"佐藤　花子"_s);
    EXPECT_EQ(Value(id, "氏名ID").toInt(), 3);
    s->AssignEmployeeByName(u"山"_s);  // two fit: undecided
    EXPECT_TRUE(Value(id, "氏名").isNull());
    EXPECT_EQ(Value(id, "氏名ID").toInt(), 0);

    // The dialog is never shown in this test, so isVisible would be false for its children
    // whatever their state; isVisibleTo asks whether the picker would show along with the dialog.
    auto* basicPicker = s->findChild<QComboBox*>(u"Combo3"_s);
    EXPECT_TRUE(basicPicker->isVisibleTo(s.get()));  // shown after an add
    s->SetCurrentCell(0, ShiftField::Break);
    EXPECT_FALSE(basicPicker->isVisibleTo(s.get()));
    s->SetCurrentCell(0, ShiftField::End);
    EXPECT_TRUE(basicPicker->isVisibleTo(s.get()));
    // 09:00 to 18:00 is nine hours, less the 60-minute break gives 8. The commute value goes from
    // 0 to 1 along with the times.
    s->ApplyBasicShiftToCurrent(u"日勤"_s);
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"09:00"_s);
    EXPECT_DOUBLE_EQ(Value(id, "勤務時間").toDouble(), 8);
    EXPECT_EQ(Value(id, "通勤").toInt(), 1);

    // Times on the 0-24 axis: never marked, folded by the day's rules.
    EXPECT_TRUE(s->EditCell(0, ShiftField::Start, u"e9:00"_s));
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"09:00"_s);
    EXPECT_TRUE(s->EditCell(0, ShiftField::Start, u"３"_s));  // before base hour 5: still no marker
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"03:00"_s);
    // Full-width digits and colon are read too, and an hour past 24 is folded by a day: 25:00
    // becomes 01:00.
    EXPECT_TRUE(s->EditCell(0, ShiftField::End, u"２５：００"_s));
    EXPECT_EQ(Value(id, "退勤時刻").toString(), u"01:00"_s);
    // 24:00 is kept as an end but becomes 00:00 as a start, so the two columns must not share one
    // folding rule.
    EXPECT_TRUE(s->EditCell(0, ShiftField::End, u"24:00"_s));
    EXPECT_EQ(Value(id, "退勤時刻").toString(), u"24:00"_s);
    EXPECT_TRUE(s->EditCell(0, ShiftField::Start, u"24:00"_s));
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"00:00"_s);
    // An empty break is stored as 0.
    EXPECT_TRUE(s->EditCell(0, ShiftField::Break, QString()));
    EXPECT_EQ(Value(id, "休憩時間").toInt(), 0);
    // Refused are minutes of one digit, a minute of 60 and letters. Each time the stored start
    // must still be 00:00 from the edit before.
    for (const QString& bad : {u"9:3"_s, u"12:60"_s, u"ab"_s}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(s->EditCell(0, ShiftField::Start, bad));
        EXPECT_EQ(messages.Texts().last(), u"時刻に誤りがあります。"_s);
        EXPECT_EQ(Value(id, "出勤時刻").toString(), u"00:00"_s);
    }

    // The row was left undecided by the unclear name above, so the question speaks of an undecided
    // shift.
    s->DeleteTemplateShift();
    EXPECT_EQ(messages.Texts().last(), u"未定のシフトを削除します。よろしいですか？"_s);
    EXPECT_EQ(Count(u"ID = 10"_s), 0);
    EXPECT_EQ(s->model()->rowCount(), 0);
    const int shown = messages.shown.size();
    s->DeleteTemplateShift();  // no rows: no question
    EXPECT_EQ(messages.shown.size(), shown);
}

// Typed starts are rounded with grace 5 but get no marker, though both tests' hours fall on the
// 0-24 axis with base hour 5.
TEST_F(WeekdayTemplateTest, WideRoundingOfTypedStarts)
{
    // The screen is built by hand here because Open switches the rounding off.
    ShiftScreenSettings settings;
    settings.baseHour = 5;
    settings.graceRounding = true;
    settings.roundingGraceMinutes = 5;
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 出勤時刻, 退勤時刻) VALUES (1, '2000-01-02', 0, 0, '00:00', '00:00')"_s);
    WeekdayTemplateScreen s(wp.db(), *ProfileFor(u"frmShiftD1z"), settings, EditRights::Full(), WeekdayKeyDate(2));
    ASSERT_EQ(s.model()->rowCount(), 1);
    // 0255 is read as 02:55; its minute is past 50, so it goes up to 03:00, without a marker
    // although it lies before the base hour.
    EXPECT_TRUE(s.EditCell(0, ShiftField::Start, u"0255"_s));
    EXPECT_EQ(Value(1, "出勤時刻").toString(), u"03:00"_s);
    EXPECT_TRUE(s.EditCell(0, ShiftField::Start, u"23:55"_s));
    // A start that is rounded up to midnight is stored as 24:00, unlike a typed 24:00, which
    // becomes 00:00.
    EXPECT_EQ(Value(1, "出勤時刻").toString(), u"24:00"_s);
}

// Delete all takes the rows of the shown weekday within the shown duty, and only after a yes.
TEST_F(WeekdayTemplateTest, DeleteAllAsksAndKeepsOtherDuties)
{
    // With no rows there is nothing to confirm, and the notice comes instead of the question.
    auto empty = Open(2);
    empty->DeleteAllTemplateShifts();
    EXPECT_EQ(messages.Texts().last(), u"該当する曜日別シフトが見つかりません。"_s);

    // Only row 1 is both Tuesday's and of duty 1. Row 2 differs in the duty and row 3 in the
    // weekday, so either missing condition in the delete would show in the count.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2000-01-02', 1, 0, '09:00', '12:00'), (2, '2000-01-02', 2, 0, '09:00', '12:00'), "
           "(3, '2000-01-03', 1, 0, '09:00', '12:00')"_s);
    session.Duty = DutyScope{1, u"ホール"_s};
    auto s = Open(2);
    ASSERT_EQ(s->model()->rowCount(), 1);
    // One answer is scripted, for the first call. The second call has none left, and the test
    // counts on the question then being accepted.
    messages.answers = {QMessageBox::No};
    s->DeleteAllTemplateShifts();
    EXPECT_EQ(messages.shown.last().text, u" 表示中のシフトをすべて削除します。よろしいですか？"_s);
    EXPECT_EQ(messages.shown.last().title, u"Caution"_s);
    EXPECT_EQ(messages.shown.last().icon, QMessageBox::Warning);
    EXPECT_EQ(Count(u"ID = 1"_s), 1);
    s->DeleteAllTemplateShifts();
    EXPECT_EQ(Count(u"ID IN (1, 2, 3)"_s), 2);
    EXPECT_EQ(Count(u"ID = 1"_s), 0);
    EXPECT_EQ(s->model()->rowCount(), 0);
}

// A new row needs a duty to belong to, so with all duties shown the add has to get one from the
// chooser first.
TEST_F(WeekdayTemplateTest, AddUnderAllDutiesAsksForADuty)
{
    // The mode is on while the session has no duty chosen, which is the view of all duties.
    session.PerDutyMode = true;
    auto s = Open(1);
    auto* caption = s->findChild<QLabel*>(u"lblTantou"_s);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), u"≪　すべての勤務担当　≫　"_s);
    // The chooser closed without a duty: nothing is added.
    s->AddTemplateShift();
    EXPECT_EQ(opened, QStringList{u"frmSplashA"_s});
    EXPECT_EQ(Count(u"日付 = '2000-01-01'"_s), 0);
    // A duty chosen: the weekday reloads in it and the row is added there.
    chooserPick = 2;
    s->AddTemplateShift();
    // The pick reaches the screen through the session, which the opener changes; the screen has to
    // take the new scope before it adds the row.
    EXPECT_EQ(s->ShownDuty().DutyId, 2);
    EXPECT_EQ(caption->text(), u"≪　ホール　≫"_s);
    // The waiting add must be used up, or a later change of scope could add a second row.
    EXPECT_FALSE(s->AddWaiting());
    EXPECT_EQ(Count(u"日付 = '2000-01-01' AND 担当ID = 2"_s), 1);
}

// The same spinner position stands for different times depending on the hour the chart is scrolled
// to, so a position has no meaning without the scroll value.
TEST_F(WeekdayTemplateTest, SpinnerFollowsTheScrolledHours)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 出勤時刻, 退勤時刻) VALUES (1, '2000-01-01', 0, 0, '09:00', '17:00')"_s);
    auto s = Open(1);
    QScrollBar* spinner = s->timeSpinner();
    ASSERT_NE(spinner, nullptr);
    // Half-hour steps from 7:00 to 24:00 make 34 positions after the first.
    EXPECT_EQ(spinner->maximum(), 34);
    // The scroll value counts back from 24: 17 puts 7:00 first, and 24 puts midnight first.
    EXPECT_EQ(s->ScrollValue(), 17);
    s->SetCurrentCell(0, ShiftField::Start);
    EXPECT_EQ(spinner->value(), 4);  // 09:00 with 7:00 first
    spinner->setValue(1);
    // One step past 7:00 is 07:30, written to the table at once without a separate save.
    EXPECT_EQ(Value(1, "出勤時刻").toString(), u"07:30"_s);
    spinner->setValue(34);  // a start never becomes 24:00
    EXPECT_EQ(Value(1, "出勤時刻").toString(), u"23:30"_s);
    s->SetCurrentCell(0, ShiftField::End);
    spinner->setValue(0);
    EXPECT_EQ(Value(1, "退勤時刻").toString(), u"07:00"_s);
    // The last position is 24:00 for an end, where the start was held at 23:30.
    spinner->setValue(34);
    EXPECT_EQ(Value(1, "退勤時刻").toString(), u"24:00"_s);
    // Scrolled to midnight, the same position means another time.
    s->findChild<QScrollBar*>(u"FlatScrollBar2"_s)->setValue(24);
    // With midnight first, 18 half hours give 09:00; counted from 7:00 they would give 16:00.
    spinner->setValue(18);
    EXPECT_EQ(Value(1, "退勤時刻").toString(), u"09:00"_s);
    // Moving it on the break column changes nothing.
    s->SetCurrentCell(0, ShiftField::Break);
    spinner->setValue(3);
    EXPECT_EQ(Value(1, "退勤時刻").toString(), u"09:00"_s);
}

// Calls each write directly, past the disabled buttons, so the refusal has to sit in the methods
// themselves.
TEST_F(WeekdayTemplateTest, ReadOnlyRefusesEveryWrite)
{
    // Row 2 is blank, so it would be swept on a weekday switch by a user with rights; row 9 gives
    // the basic-shift call something to find.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2000-01-01', 0, 3, '佐藤　花子', '09:00', '17:00'), (2, '2000-01-01', 0, 0, NULL, '00:00', '00:00');"
           "INSERT INTO シフト表 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES "
           "(9, '1999-01-01', 0, '日勤', '10:00', '18:00', 60)"_s);
    // The snapshot joins number, employee and both times of the whole table in a fixed order, so
    // one comparison catches a changed, added or removed row.
    const QString before = test::JoinedRows(wp, u"SELECT ID || ':' || 氏名ID || 出勤時刻 || 退勤時刻 FROM シフト表 ORDER BY ID"_s, u";"_s);
    {
        auto s = Open(1, EditRights::ReadOnly());
        EXPECT_FALSE(s->findChild<QPushButton*>(u"Command8"_s)->isEnabled());
        EXPECT_FALSE(s->findChild<QPushButton*>(u"Command5"_s)->isEnabled());
        s->AddTemplateShift();
        // Puts the cursor on a real row, so that the calls below cannot pass merely for want of a
        // current one.
        s->SetCurrentCell(0, ShiftField::Name);
        s->DeleteTemplateShift();
        s->DeleteAllTemplateShifts();
        s->AssignEmployeeByName(u"山田"_s);
        s->AssignUnscheduledStaff(u"山田"_s);
        s->ApplyBasicShiftToCurrent(u"日勤"_s);
        EXPECT_FALSE(s->EditCell(0, ShiftField::Start, u"10:00"_s));
        s->SetCurrentCell(0, ShiftField::Start);
        s->timeSpinner()->setValue(10);
        s->OpenBasicShiftEditor();
        s->ShowNextWeekday();
        s->ShowPreviousWeekday();
        s->reject();
    }
    EXPECT_EQ(test::JoinedRows(wp, u"SELECT ID || ':' || 氏名ID || 出勤時刻 || 退勤時刻 FROM シフト表 ORDER BY ID"_s, u";"_s), before);
    // Refusal is silent: neither a question nor an error box appears, and no other form is opened.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

// Picking from the list of unscheduled staff changes the current row, whichever of its columns is
// current.
TEST_F(WeekdayTemplateTest, UnscheduledStaffClickAssigns)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 出勤時刻, 退勤時刻) VALUES (1, '2000-01-05', 0, 0, '09:00', '17:00')"_s);
    auto s = Open(5);
    s->SetCurrentCell(0, ShiftField::Start);
    s->AssignUnscheduledStaff(u"山田　太郎"_s);
    // This way of assigning asks first; the name picker's way does not appear to a user as a
    // question in the tests that use Enter.
    EXPECT_EQ(messages.Texts().last(), u"氏名を変更します。よろしいですか？"_s);
    EXPECT_EQ(Value(1, "氏名ID").toInt(), 2);
    EXPECT_EQ(s->UnscheduledStaffNames(), (QStringList{u"山田"_s, u"佐藤　花子"_s}));
}

// Printing asks two questions in turn: landscape or not, then all weekdays or only the shown one.
// Each pair of answers below is in that order.
TEST_F(WeekdayTemplateTest, PrintChoices)
{
    // Only Tuesday and Thursday have rows, so Monday, which is opened, has nothing to print.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2000-01-02', 0, 3, '佐藤　花子', '09:00', '17:00'), (2, '2000-01-04', 0, 1, '山田', '10:00', '18:00')"_s);
    auto s = Open(1);
    int jobs = 0;
    // Takes the place of the print dialog and counts how often a job is asked for.
    s->SetPrintJobSource([&](QWidget*) -> std::shared_ptr<PrintCanvas> {
        ++jobs;
        return nullptr;
    });
    // Monday has no rows: the shown weekday cannot be printed.
    messages.answers = {QMessageBox::Yes, QMessageBox::No};
    s->PrintTemplates();
    // The two questions come first and the notice third, since the choice of weekday has to be
    // known before it can be found empty.
    ASSERT_EQ(messages.shown.size(), 3);
    EXPECT_EQ(messages.shown[0].text, WeekdayTemplateScreen::LandscapeQuestion());
    EXPECT_EQ(messages.shown[1].text,
              u"すべての曜日別シフトを印刷します。よろしいですか？　月曜日 のシフトの場合は「いいえ」を選択してください。"_s);
    EXPECT_EQ(messages.shown[2].text, u"該当する曜日別シフトが見つかりません。"_s);
    // The check for rows comes before the job is asked for, so no print dialog would open for an
    // empty weekday.
    EXPECT_EQ(jobs, 0);

    // All weekdays in portrait, on a job that is really given.
    auto recorded = std::make_shared<RecordingCanvas>();
    // The test shares the canvas with the screen, so the recorded pages can still be read once the
    // printing is over.
    s->SetPrintJobSource([&](QWidget*) -> std::shared_ptr<PrintCanvas> { return recorded; });
    messages.answers = {QMessageBox::No, QMessageBox::Yes};
    s->PrintTemplates();
    ASSERT_EQ(recorded->JobsFinished(), 1);
    EXPECT_EQ(recorded->Pages().first().orientation, QPageLayout::Portrait);
    // Tuesday and Thursday, each under its own name.
    int names = 0;
    // Counts texts that are exactly a weekday's name; the two weekdays with rows should give one
    // heading each.
    for (const PrintOp& op : recorded->Ops())
        names += op.kind == PrintOp::Kind::Text && (op.text == u"火曜日"_s || op.text == u"木曜日"_s);
    EXPECT_EQ(names, 2);

    // The shown weekday in landscape.
    s->ShowChosenWeekday(u"火曜日"_s);
    auto landscape = std::make_shared<RecordingCanvas>();
    s->SetPrintJobSource([&](QWidget*) -> std::shared_ptr<PrintCanvas> { return landscape; });
    messages.answers = {QMessageBox::Yes, QMessageBox::No};
    s->PrintTemplates();
    ASSERT_EQ(landscape->JobsFinished(), 1);
    EXPECT_EQ(landscape->Pages().first().orientation, QPageLayout::Landscape);
}

// A null job means the dialog was cancelled, which has to end the printing quietly.
TEST_F(WeekdayTemplateTest, CancelledPrintDialogPrintsNothing)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2000-01-01', 0, 3, '佐藤　花子', '09:00', '17:00')"_s);
    auto s = Open(1);
    int asked = 0;
    s->SetPrintJobSource([&](QWidget*) -> std::shared_ptr<PrintCanvas> {
        ++asked;
        return nullptr;
    });
    messages.answers = {QMessageBox::Yes, QMessageBox::No};
    s->PrintTemplates();
    // The weekday has a row, so the job really is asked for, once, and is not tried again after
    // the cancel.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(messages.shown.size(), 2);  // the two questions, nothing else
}

// A bar's kind comes from the row's employee: one in the list, one who has left, or none.
TEST_F(WeekdayTemplateTest, BarsFollowTheRowsAndTheirNames)
{
    // The three rows give one bar of each kind, in row order.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2000-01-06', 0, 3, '佐藤　花子', '09:00', '17:00'), (2, '2000-01-06', 0, 4, '鈴木　退職', '10:00', '18:00'), "
           "(3, '2000-01-06', 0, 0, NULL, '11:00', '19:00')"_s);
    auto s = Open(6);
    QList<BarItem> bars = s->chart()->bars();
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars[0].kind, BarKind::Named);
    EXPECT_EQ(bars[1].kind, BarKind::Unlisted);
    EXPECT_EQ(bars[2].kind, BarKind::Unassigned);
    // A bar of someone not in the list looks like an unassigned one until its row is current; only
    // then does it get the colour of its own kind.
    EXPECT_EQ(BarColour(s->profile(), bars[1]), chart_colours::kUnassigned);
    // The bars are fetched again after the move, as the list taken before is a copy with the old
    // current mark.
    s->SetCurrentCell(1, ShiftField::Name);
    bars = s->chart()->bars();
    EXPECT_TRUE(bars[1].current);
    EXPECT_EQ(BarColour(s->profile(), bars[1]), chart_colours::kUnlisted);
    // A click on a row's band takes the grid to that row's start.
    emit s->chart()->rowClicked(2, 12.0);
    EXPECT_EQ(s->CurrentRow(), 2);
    EXPECT_EQ(s->model()->FieldAt(s->grid()->currentIndex().column()), ShiftField::Start);
}

// The scope can be chosen only in per-duty mode; without it the call must do nothing.
TEST_F(WeekdayTemplateTest, DutyCaptionClickChoosesTheScope)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2000-01-01', 2, 0, '09:00', '12:00'), (2, '2000-01-01', 1, 0, '09:00', '12:00')"_s);
    // With the mode off both rows show, though they belong to duties 1 and 2, and the caption is
    // hidden.
    auto off = Open(1);
    off->ChooseDutyScope();  // per-duty mode off: nothing
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(off->findChild<QLabel*>(u"lblTantou"_s)->isHidden());
    EXPECT_EQ(off->model()->rowCount(), 2);

    session.PerDutyMode = true;
    chooserPick = 2;
    auto s = Open(1);
    s->ChooseDutyScope();
    // One entry in the list proves that the first screen's call opened nothing, as both screens
    // report to the same opener.
    EXPECT_EQ(opened, QStringList{u"frmSplashA"_s});
    ASSERT_EQ(s->model()->rowCount(), 1);
    // Row 1 is the one of duty 2, the duty picked.
    EXPECT_EQ(s->model()->Row(0).id, 1);
}

// Prints the sample for each pair of answers to a real PDF file, passing through the painter and
// not the recording canvas.
TEST_F(WeekdayTemplateTest, SamplePrintsToPdf)
{
    // The sample has a database of its own, apart from the fixture's; the messages and the session
    // are still the fixture's.
    test::TempWorkplace sample(true, u"weekday_pdf"_s);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ShiftScreenSettings settings;
    WeekdayTemplateScreen s(sample.db(), *ProfileFor(u"frmShiftD1z"), settings, EditRights::Full(), WeekdayKeyDate(1));
    s.SetSession(&session);
    struct Choice {
        const char* file;
        QMessageBox::StandardButton landscape;
        QMessageBox::StandardButton all;
    };
    const Choice choices[] = {{"monday_portrait.pdf", QMessageBox::No, QMessageBox::No},
                              {"week_portrait.pdf", QMessageBox::No, QMessageBox::Yes},
                              {"monday_landscape.pdf", QMessageBox::Yes, QMessageBox::No},
                              {"week_landscape.pdf", QMessageBox::Yes, QMessageBox::Yes}};
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        // Set anew for each choice, because the source holds the path of this round by reference
        // and is not to be used after it.
        s.SetPrintJobSource([&](QWidget*) -> std::shared_ptr<PrintCanvas> {
            return std::shared_ptr<PrintCanvas>(PainterCanvas::ForPdfFile(path));
        });
        messages.answers = {c.landscape, c.all};
        const qsizetype before = messages.shown.size();
        s.PrintTemplates();
        // A failed print would add a message of its own, so exactly two more means the questions
        // alone.
        EXPECT_EQ(messages.shown.size(), before + 2);  // the two questions, no failure
        QFile pdf(path);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // A PDF file begins with %PDF; an empty or unwritten file fails here.
        EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
        const QString keep = qEnvironmentVariable("DIVEZ_KEEP_PRINTS");
        // With DIVEZ_KEEP_PRINTS set the files are copied out before the temporary directory is
        // removed with its contents.
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            // QFile::copy does not overwrite, so a file left by an earlier run has to go first.
            QFile::remove(keep + u'/' + QString::fromLatin1(c.file));
            QFile::copy(path, keep + u'/' + QString::fromLatin1(c.file));
        }
    }
}

// The session keeps the window size in units of a fifteenth of a pixel: 15000 by 9000 gives 1000
// by 600. A maximised state is taken over as a window state.
TEST_F(WeekdayTemplateTest, TakesTheMainWindowsSize)
{
    session.Geometry.State = WindowState::Normal;
    session.Geometry.Width = 15000;
    session.Geometry.Height = 9000;
    auto normal = Open(1);
    EXPECT_EQ(normal->size(), QSize(1000, 600));
    EXPECT_FALSE(normal->windowState() & Qt::WindowMaximized);
    session.Geometry.State = WindowState::Maximised;
    auto maximised = Open(1);
    EXPECT_TRUE(maximised->windowState() & Qt::WindowMaximized);
}

// Drives the picker with focus, text and the Enter key, where the other tests call the assignment
// directly.
TEST_F(WeekdayTemplateTest, EnterInTheNamePickerAssigns)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 出勤時刻, 退勤時刻) VALUES (1, '2000-01-01', 0, 0, '09:00', '17:00')"_s);
    auto s = Open(1);
    // The screen is shown so that the picker can take the focus and the key as it does in use.
    s->show();
    s->SetCurrentCell(0, ShiftField::Name);
    auto* picker = s->findChild<QComboBox*>(u"dbcName"_s);
    ASSERT_NE(picker, nullptr);
    picker->setFocus();
    picker->lineEdit()->insert(u"花子"_s);  // as typed (an input method commits the text)
    QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Value(1, "氏名ID").toInt(), 3);
    EXPECT_EQ(Value(1, "氏名").toString(), u"佐藤　花子"_s);
}

// ------------------------------------------------------------- every layout

struct LayoutCase {
    const char* form;
    int spinnerMax;
    bool scrolls;
    // The three scroll values are compared only where the layout has a scroll bar; the rows
    // without one leave them 0.
    int scrollMin;
    int scrollMax;
    int scrollStart;
    bool staffList;
    // Also settles the Close button, which is expected to show exactly where this one does not.
    bool basicButton;
    const char* spinnerFirst;  // the time of spinner position 0 at the first scroll, base hour 5
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.form; }

// Takes the database, session and opener from the fixture above and adds the layout as the
// parameter.
class WeekdayLayoutTest : public WeekdayTemplateTest, public ::testing::WithParamInterface<LayoutCase> {};

// Opens each layout the way the program does, by the form's name through the table, so the
// registration and the factory are tested along with the screen.
TEST_P(WeekdayLayoutTest, OpensThroughTheScreenTable)
{
    const LayoutCase c = GetParam();
    const QString form = QString::fromLatin1(c.form);
    // No screen settings are passed on this route; the base hour comes in with the session.
    session.BaseHour = 5;
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 出勤時刻, 退勤時刻) VALUES (1, '2000-01-04', 0, 0, '10:00', '12:00')"_s);
    ScreenTable table;
    RegisterShiftScreens(table);
    const ScreenFactory* factory = table.Find(form);
    ASSERT_NE(factory, nullptr);
    ScreenContext context;
    context.form = form;
    context.db = wp.db();
    context.session = &session;
    context.rights = EditRights::Full();
    context.opener = &opener;
    context.profile = ProfileFor(form);
    // The factory returns a bare pointer, which the test takes over at once. The request's 4 is
    // Thursday, key date 2000-01-04.
    std::unique_ptr<QDialog> dialog((*factory)(context, WeekdayTemplateRequest{4}));
    // The factory gives a plain dialog, so the cast also proves that the form's name leads to this
    // screen.
    auto* s = qobject_cast<WeekdayTemplateScreen*>(dialog.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->objectName(), form);
    EXPECT_EQ(s->ShownKeyDate(), QDate(2000, 1, 4));
    EXPECT_EQ(s->WeekdayCaption(), u"木曜日"_s);
    EXPECT_EQ(s->timeSpinner()->maximum(), c.spinnerMax);
    auto* scroll = s->findChild<QScrollBar*>(u"FlatScrollBar2"_s);
    EXPECT_EQ(scroll != nullptr, c.scrolls);
    if (scroll) {
        EXPECT_EQ(scroll->minimum(), c.scrollMin);
        EXPECT_EQ(scroll->maximum(), c.scrollMax);
        EXPECT_EQ(scroll->value(), c.scrollStart);
    }
    EXPECT_EQ(s->findChild<QListWidget*>(u"lstStaff"_s) != nullptr, c.staffList);
    EXPECT_EQ(!s->findChild<QPushButton*>(u"Command3"_s)->isHidden(), c.basicButton);
    // The spinner's first position on the layout's axis.
    s->SetCurrentCell(0, ShiftField::Start);
    // The row starts at 10:00, which is not the first position in any layout, so moving to 0 is a
    // real change and gets written.
    s->timeSpinner()->setValue(0);
    EXPECT_EQ(Value(1, "出勤時刻").toString(), QString::fromLatin1(c.spinnerFirst));
    // The narrow layouts show their Close button; the others close on Esc alone.
    EXPECT_EQ(!s->findChild<QPushButton*>(u"cmdClose"_s)->isHidden(), !c.basicButton);
}

// The forms ending in x begin at base hour 5; those ending in z run on the 0-24 axis and begin at
// 24 less the scroll start: 24 - 17 = 7:00 for frmShiftD1z and 24 - 16 = 8:00 for frmShiftD2z.
// Without a scroll bar frmShiftD3z begins at 00:00.
const LayoutCase kLayouts[] = {
    {"frmShiftD1z", 34, true, 17, 24, 17, true, true, "07:00"},
    {"frmShiftD1x", 48, true, 0, 7, 0, true, true, "05:00"},
    {"frmShiftD2x", 48, true, 0, 9, 0, false, false, "05:00"},
    {"frmShiftD2z", 24, true, 12, 24, 16, false, false, "08:00"},
    {"frmShiftD3x", 64, false, 0, 0, 0, false, true, "05:00"},
    {"frmShiftD3z", 48, false, 0, 0, 0, true, true, "00:00"},
};

INSTANTIATE_TEST_SUITE_P(Forms, WeekdayLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.form); });

// With the per-duty view on, the duty caption and the weekday caption stand
// on two lines on every layout, however long the duty's name: neither runs
// into the other.
TEST_P(WeekdayLayoutTest, TheDutyCaptionAndTheWeekdayCaptionStandOnTwoLines)
{
    const LayoutCase c = GetParam();
    for (const QString& duty : {u"キッチン"_s, u"キッチン・仕込み・洗い場・ホール応援の担当"_s}) {
        SCOPED_TRACE(duty.toStdString());
        session.PerDutyMode = true;
        session.Duty = DutyScope{2, duty};
        auto s = Open(2, EditRights::Full(), c.form);
        s->show();
        // Lets the pending layout work finish, as the label positions are read right after.
        QCoreApplication::processEvents();
        auto* dutyCaption = s->findChild<QLabel*>(u"lblTantou"_s);
        auto* weekday = s->findChild<QLabel*>(u"Label5"_s);
        ASSERT_TRUE(dutyCaption->isVisible());
        ASSERT_TRUE(weekday->isVisible());
        EXPECT_EQ(weekday->text(), u"火曜日"_s);
        // The labels may have different parents, so both are mapped to the dialog before they are
        // compared.
        const QRect dutyAt(dutyCaption->mapTo(s.get(), QPoint()), dutyCaption->size());
        const QRect weekdayAt(weekday->mapTo(s.get(), QPoint()), weekday->size());
        EXPECT_LE(dutyAt.bottom(), weekdayAt.top()) << "duty caption over the weekday caption";
        // bottom() is the last pixel row inside a QRect, so equal values pass the check above
        // while sharing one row; this one refuses that where the labels overlap across.
        EXPECT_FALSE(dutyAt.intersects(weekdayAt));
        // Both read whole where they stand.
        EXPECT_GE(weekday->width(), weekday->fontMetrics().horizontalAdvance(weekday->text()));
        s->hide();
    }
}

// ------------------------------------ a weekday switch and the next added row

// How the weekday the row is added to came to be shown.
enum class WeekdayMove { Opening, Next, Previous, ListPick };

// A layout, the way its weekday came to be shown, and the weekday expected.
struct SwitchThenAddCase {
    const char* form;
    WeekdayMove move;
    int shownAfter;  // the weekday (1 = Monday) shown after the move from Monday
};
// The result becomes part of the test names, so it may hold only letters, digits and underscores.
std::string MoveName(WeekdayMove move)
{
    switch (move) {
    case WeekdayMove::Opening: return "Opening";
    case WeekdayMove::Next: return "Next";
    case WeekdayMove::Previous: return "Previous";
    case WeekdayMove::ListPick: return "ListPick";
    }
    return {};
}
void PrintTo(const SwitchThenAddCase& c, std::ostream* os) { *os << c.form << ' ' << MoveName(c.move); }

// Works the screen with real mouse and key events. The helpers are public and static because the
// chooser tests below use them from another fixture.
class WeekdaySwitchThenAddTest : public WeekdayTemplateTest,
                                 public ::testing::WithParamInterface<SwitchThenAddCase> {
public:
    // A failed ASSERT in a helper leaves the helper, not the test that called it, so the tests
    // check the outcome themselves afterwards.
    static void Click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    static void ClickCell(WeekdayTemplateScreen* s, int row, ShiftField field)
    {
        const QModelIndex cell = s->model()->index(row, s->model()->ColumnOf(field));
        ASSERT_TRUE(cell.isValid());
        // The cell has to be in view first; otherwise its visual rectangle can lie outside the
        // viewport and the click would miss it.
        s->grid()->scrollTo(cell);
        // An item view takes its mouse events on the viewport, and visualRect is in the viewport's
        // coordinates.
        QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, s->grid()->visualRect(cell).center());
    }
    // Picks a weekday from the chooser's drop-down list with the mouse.
    static void PickFromList(QComboBox* chooser, const QString& name)
    {
        ASSERT_TRUE(test::PickFromPopup(chooser, name));
    }
    // Types a name as an input method commits it.
    static void TypeText(QWidget* w, const QString& text)
    {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        // sendEvent delivers at once, so the text is in place when the helper returns.
        QApplication::sendEvent(w, &commit);
    }
};

// A row just added has blank times, which the sweep on a weekday switch would delete. Moving the
// focus through the chooser must therefore not count as another switch.
TEST_P(WeekdaySwitchThenAddTest, TheAddedRowStaysAfterTheFocusMoves)
{
    const SwitchThenAddCase c = GetParam();
    // For Opening the screen starts on the expected weekday itself; the other moves start from
    // Monday.
    auto s = Open(c.move == WeekdayMove::Opening ? c.shownAfter : 1, EditRights::Full(), c.form);
    s->show();
    QApplication::setActiveWindow(s.get());
    // Focus and key events need the active window, so the test stops here if the screen does not
    // get it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    auto* chooser = s->findChild<QComboBox*>(u"Combo2"_s);
    ASSERT_NE(chooser, nullptr);
    // The user starts in the weekday chooser, as the screen opens with it.
    if (c.move != WeekdayMove::Opening)
        chooser->setFocus();
    switch (c.move) {
    case WeekdayMove::Opening: break;
    case WeekdayMove::Next: Click(s->findChild<QPushButton*>(u"Command2"_s)); break;
    case WeekdayMove::Previous: Click(s->findChild<QPushButton*>(u"Command1"_s)); break;
    // The names are a list from 0 while weekdays count from 1, hence the minus 1.
    case WeekdayMove::ListPick: PickFromList(chooser, TemplateWeekdayNames().at(c.shownAfter - 1)); break;
    }
    const QDate shown = WeekdayKeyDate(c.shownAfter);
    ASSERT_EQ(s->ShownKeyDate(), shown);
    EXPECT_EQ(chooser->currentText(), TemplateWeekdayNames().at(c.shownAfter - 1));
    // The index is checked as well as the text: the box is editable, so the right text alone could
    // stand there without its entry being selected.
    EXPECT_EQ(chooser->currentIndex(), c.shownAfter - 1);

    Click(s->findChild<QPushButton*>(u"Command8"_s));
    ASSERT_EQ(s->model()->rowCount(), 1);
    const qint64 id = s->model()->Row(0).id;
    auto* namePicker = s->findChild<QComboBox*>(u"dbcName"_s);
    // Adding a row leads straight to the name picker, so the name can be typed without another
    // click.
    ASSERT_TRUE(namePicker->hasFocus());
    TypeText(namePicker, u"花子"_s);
    QTest::keyClick(namePicker, Qt::Key_Return);
    EXPECT_TRUE(s->grid()->hasFocus());  // Enter assigns and goes back to the grid, in every layout
    ClickCell(s.get(), 0, ShiftField::Start);
    // Every way the focus can go next: the chooser, the grid, the buttons.
    Click(chooser);
    // The click may have opened the drop-down list, which would swallow the next click; Escape
    // closes it without a pick.
    if (chooser->view()->isVisible())
        QTest::keyClick(chooser->view(), Qt::Key_Escape);
    // Leaves the end cell current, which is where the time typed further down has to go.
    ClickCell(s.get(), 0, ShiftField::End);

    EXPECT_EQ(s->ShownKeyDate(), shown);
    ASSERT_EQ(s->model()->rowCount(), 1);
    // The number must be the same, so a row that was deleted and added again would not pass.
    EXPECT_EQ(s->model()->Row(0).id, id);
    EXPECT_EQ(Count(u"ID = "_s + QString::number(id)), 1);
    EXPECT_EQ(Value(id, "日付").toString(), shown.toString(Qt::ISODate));
    EXPECT_EQ(Value(id, "氏名").toString(), u"佐藤　花子"_s);
    EXPECT_EQ(Value(id, "氏名ID").toInt(), 3);

    // The row takes its times; a second add is a second row.
    QTest::keyClick(s->grid(), '9');  // the first key opens the cell's editor
    // The editor opened by the key has the focus, and the rest of the time is typed into it; the 9
    // is already there.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, u":00"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // Enter commits the edit through the event queue
    // The typed 9 and :00 arrive as one time, in the end column that was clicked last.
    EXPECT_EQ(Value(id, "退勤時刻").toString(), u"09:00"_s);
    Click(s->findChild<QPushButton*>(u"Command8"_s));
    EXPECT_EQ(s->model()->rowCount(), 2);
    EXPECT_EQ(Count(u"日付 = '"_s + shown.toString(Qt::ISODate) + u"'"_s), 2);
    // The second add must leave the first row's employee in place.
    EXPECT_EQ(Value(id, "氏名ID").toInt(), 3);
}

// From Monday, Next always gives 2 and Previous wraps to 7. Every one of the six layouts appears
// with at least two moves or openings.
const SwitchThenAddCase kSwitchThenAdd[] = {
    {"frmShiftD1z", WeekdayMove::Opening, 4},  {"frmShiftD2x", WeekdayMove::Opening, 7},
    {"frmShiftD1z", WeekdayMove::Next, 2},     {"frmShiftD1z", WeekdayMove::Previous, 7},
    {"frmShiftD1z", WeekdayMove::ListPick, 4}, {"frmShiftD1x", WeekdayMove::Next, 2},
    {"frmShiftD1x", WeekdayMove::ListPick, 3}, {"frmShiftD2x", WeekdayMove::Previous, 7},
    {"frmShiftD2x", WeekdayMove::ListPick, 5}, {"frmShiftD2z", WeekdayMove::Next, 2},
    {"frmShiftD2z", WeekdayMove::ListPick, 6}, {"frmShiftD3x", WeekdayMove::Previous, 7},
    {"frmShiftD3x", WeekdayMove::ListPick, 2}, {"frmShiftD3z", WeekdayMove::Next, 2},
    {"frmShiftD3z", WeekdayMove::ListPick, 7},
};

// A form occurs in several rows, so the move is added to keep each test's name unique, as the
// framework requires.
INSTANTIATE_TEST_SUITE_P(Moves, WeekdaySwitchThenAddTest, ::testing::ValuesIn(kSwitchThenAdd),
                         [](const auto& info) { return std::string(info.param.form) + '_' + MoveName(info.param.move); });

// What the chooser does with a row being added on the weekday shown: a pick
// of that weekday or a typed weekday left behind sweeps nothing; Enter on a
// typed weekday is a choice, except where Enter moves on like Tab.
struct ChooserCase {
    const char* name;
    const char* form;
    const char* weekday;  // picked or typed
    // Read only when typed is true; a pick from the list needs no Enter.
    bool enter;           // typed and Enter pressed (else picked or left)
    bool typed;
    int shownAfter;
    // 1 when the row added on Monday has to survive, 0 when leaving Monday should sweep it away.
    int rowsLeftOnMonday;
};
void PrintTo(const ChooserCase& c, std::ostream* os) { *os << c.name; }

class WeekdayChooserCases : public WeekdayTemplateTest, public ::testing::WithParamInterface<ChooserCase> {};

// Adds a named row with blank times on Monday, uses the chooser, moves the focus to the grid and
// then looks whether the weekday and the row are still there.
TEST_P(WeekdayChooserCases, KeepsTheRowUnlessAnotherWeekdayIsChosen)
{
    const ChooserCase c = GetParam();
    const QString weekday = QString::fromUtf8(c.weekday);
    auto s = Open(1, EditRights::Full(), c.form);
    s->show();
    QApplication::setActiveWindow(s.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    auto* chooser = s->findChild<QComboBox*>(u"Combo2"_s);
    WeekdaySwitchThenAddTest::Click(s->findChild<QPushButton*>(u"Command8"_s));
    ASSERT_EQ(s->model()->rowCount(), 1);
    const qint64 id = s->model()->Row(0).id;
    auto* namePicker = s->findChild<QComboBox*>(u"dbcName"_s);
    WeekdaySwitchThenAddTest::TypeText(namePicker, u"花子"_s);
    QTest::keyClick(namePicker, Qt::Key_Return);

    if (c.typed) {
        WeekdaySwitchThenAddTest::Click(chooser);
        if (chooser->view()->isVisible())
            QTest::keyClick(chooser->view(), Qt::Key_Escape);
        // Selects the old weekday so that the committed text replaces it and is not added to it.
        chooser->lineEdit()->selectAll();
        WeekdaySwitchThenAddTest::TypeText(chooser, weekday);
        EXPECT_EQ(s->WeekdayCaption(), weekday);  // typing moves the caption alone
        if (c.enter)
            QTest::keyClick(chooser, Qt::Key_Return);
    } else {
        WeekdaySwitchThenAddTest::PickFromList(chooser, weekday);
    }
    // The focus goes to the grid (its first start cell when a row is shown).
    if (s->model()->rowCount() > 0)
        WeekdaySwitchThenAddTest::ClickCell(s.get(), 0, ShiftField::Start);
    else
        QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));

    // After the focus has left, the box and the caption must show the weekday whose rows are in
    // the grid, even when another name was typed and abandoned.
    const QString shownName = TemplateWeekdayNames().at(c.shownAfter - 1);
    EXPECT_EQ(s->ShownKeyDate(), WeekdayKeyDate(c.shownAfter));
    EXPECT_EQ(chooser->currentText(), shownName);
    EXPECT_EQ(chooser->currentIndex(), c.shownAfter - 1);
    EXPECT_EQ(s->WeekdayCaption(), shownName);
    EXPECT_EQ(Count(u"ID = "_s + QString::number(id)), c.rowsLeftOnMonday);
    // The count by date beside the count by number shows that no other row was put on Monday in
    // its stead.
    EXPECT_EQ(Count(u"日付 = '2000-01-01'"_s), c.rowsLeftOnMonday);
    if (c.shownAfter == 1) {
        ASSERT_EQ(s->model()->rowCount(), 1);
        EXPECT_EQ(s->model()->Row(0).id, id);
        EXPECT_EQ(Value(id, "氏名ID").toInt(), 3);
    }
}

// The layouts differ in what Enter does: on frmShiftD1x typing 水曜日 and Enter goes to Wednesday and
// Monday's row is swept, while on frmShiftD1z the same keys stay on Monday. 祝日 is no weekday, so
// even Enter changes nothing.
const ChooserCase kChooserCases[] = {
    {"PickOfTheShownWeekday", "frmShiftD1z", "月曜日", false, false, 1, 1},
    {"PickOfTheShownWeekdayWide", "frmShiftD3x", "月曜日", false, false, 1, 1},
    {"TypedShownWeekdayLeft", "frmShiftD1z", "月曜日", false, true, 1, 1},
    {"TypedOtherWeekdayLeft", "frmShiftD1x", "水曜日", false, true, 1, 1},
    {"TypedOtherWeekdayLeftNarrow", "frmShiftD2z", "日曜日", false, true, 1, 1},
    // A choice: Monday's blank row is swept as the weekday is left.
    {"TypedOtherWeekdayEnter", "frmShiftD1x", "水曜日", true, true, 3, 0},
    // Enter moves on like Tab here, leaving the chooser without a choice.
    {"TypedOtherWeekdayEnterAsTab", "frmShiftD1z", "水曜日", true, true, 1, 1},
    {"TypedNoWeekdayEnter", "frmShiftD1x", "祝日", true, true, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Chooser, WeekdayChooserCases, ::testing::ValuesIn(kChooserCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The layouts share one stored scroll value, though their ranges differ, so each has to check it
// when opening.
TEST_F(WeekdayTemplateTest, ScrollIsKeptOnlyByTheScrollingLayouts)
{
    SettingsStore store;
    ASSERT_TRUE(store.Write(keys::FlatScrollBar, 5));
    {
        auto narrow = Open(1, EditRights::Full(), "frmShiftD2z");
        // frmShiftD2z scrolls from 12 to 24; the stored 5 lies outside, so it opens at its own
        // start, 16.
        EXPECT_EQ(narrow->ScrollValue(), 16);  // 5 belongs to another range
        narrow->findChild<QScrollBar*>(u"FlatScrollBar2"_s)->setValue(20);
        // Closing the screen is what stores the new value, so it has to come before the value is
        // read back.
        narrow->reject();
    }
    EXPECT_EQ(SettingsStore().Read(keys::FlatScrollBar), 20);
    {
        auto medium = Open(1);
        // 20 also lies within 17 to 24, the range of frmShiftD1z, so it is taken over there.
        EXPECT_EQ(medium->ScrollValue(), 20);
        medium->reject();
    }
    {
        // This layout has no scroll bar, and closing it must not overwrite the 20 with a value of
        // its own.
        auto wide = Open(1, EditRights::Full(), "frmShiftD3z");
        wide->reject();
    }
    EXPECT_EQ(SettingsStore().Read(keys::FlatScrollBar), 20);
}

// A long name on a short template bar is drawn whole on the chart, past
// the bar's end, on the 0-24 and the base-hour layouts alike.
TEST_F(WeekdayTemplateTest, ALongNameOnAShortBarIsDrawnWhole)
{
    const QString name = u"長谷川　太郎左衛門之助"_s;
    wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (5, '長谷川　太郎左衛門之助', 0);"
           u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           u"(1, '2000-01-01', 0, 5, '長谷川　太郎左衛門之助', '09:00', '10:00')"_s);
    // One layout on the 0-24 axis and two that begin at the base hour, here 8, so the 09:00 bar
    // stands near the left with free room to its right.
    for (const char* form : {"frmShiftD1z", "frmShiftD2x", "frmShiftD3x"}) {
        SCOPED_TRACE(form);
        auto s = Open(1, EditRights::Full(), form, 8);
        s->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s.get()));
        ShiftChart* chart = s->chart();
        ASSERT_NE(chart, nullptr);
        const QImage shot = chart->grab().toImage();
        if (const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR"); !out.isEmpty())
            shot.save(out + u"/weekday_template_short_bar_%1.png"_s.arg(QString::fromLatin1(form)));
        const QList<BarItem> bars = chart->bars();
        ASSERT_EQ(bars.size(), 1);
        const QRectF area(chart->rect());
        // Asks the renderer for the text as it would place it in this area, which is then held
        // against the picture that was really painted.
        const auto drawn = chart->renderer().BarTextIn(area, bars[0], chart);
        ASSERT_TRUE(drawn.has_value());
        EXPECT_FALSE(drawn->cut);
        EXPECT_EQ(drawn->text, drawn->whole);
        // Only the beginning is compared, which leaves room for more text after the name.
        EXPECT_TRUE(drawn->whole.startsWith(name)) << drawn->whole.toStdString();
        EXPECT_TRUE(area.contains(drawn->rect));
        // Turns the bar into the same coordinates as the drawn text, so their right edges can be
        // compared.
        const QRectF bar = chart->renderer().ToUnits(area, *chart->renderer().BarRectOf(bars[0]));
        EXPECT_GT(drawn->rect.right(), bar.right() + 10);  // runs on past the short bar
        // The text's ink reaches its last character, beyond the bar's end.
        int last = -1;
        // Looks for the rightmost dark pixel in the text's rows, beginning two pixels past the bar
        // so that its edge is not taken for ink. Picture pixels are set against widget units
        // directly, which holds at a device pixel ratio of 1.
        for (int x = int(bar.right()) + 2; x < shot.width(); ++x)
            for (int y = int(drawn->rect.top()); y <= int(drawn->rect.bottom()); ++y)
                if (qGray(shot.pixel(x, y)) < 100)
                    last = x;
        // The last character's ink may end a little before its box, so four pixels are allowed on
        // that side and one beyond it. If last were still -1, no ink was found past the bar and
        // this fails.
        EXPECT_GE(last, drawn->rect.right() - 4);
        EXPECT_LE(last, drawn->rect.right() + 1);
    }
}

// Opens each layout on the sample data and checks that it has rows and can be painted; the
// pictures are kept only when DIVEZ_KEEP_SCREENS names a directory.
TEST_F(WeekdayTemplateTest, ScreenshotsOnTheSample)
{
    test::TempWorkplace sample(true, u"weekday_sample"_s);
    const QString keep = qEnvironmentVariable("DIVEZ_KEEP_SCREENS");
    for (const char* form : {"frmShiftD1z", "frmShiftD1x", "frmShiftD2x", "frmShiftD2z", "frmShiftD3x", "frmShiftD3z"}) {
        SCOPED_TRACE(form);
        ShiftScreenSettings settings;
        // The forms ending in x are laid out from the base hour and get 8; the others run from
        // midnight and get 0.
        settings.baseHour = QByteArray(form).endsWith('x') ? 8 : 0;
        WeekdayTemplateScreen s(sample.db(), *ProfileFor(QString::fromLatin1(form)), settings, EditRights::Full(),
                                WeekdayKeyDate(1));
        s.show();
        EXPECT_GT(s.model()->rowCount(), 0);
        const QImage shot = s.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            shot.save(keep + u'/' + QString::fromLatin1(form) + u".png"_s);
        }
        s.reject();
    }
}

}  // namespace
}  // namespace divez
