// The shift maintenance tools driven with real widgets on a small
// workplace: rights, the deletion targets, holiday requests applied, the
// pair view and its print, the clash check and its hand-off to the day
// editor.
#include "shifts/holiday_request_editor.h"
#include "shifts/shift_clash_check.h"
#include "shifts/shift_pair_view.h"
#include "shifts/shift_period_deletion.h"
#include "shifts/shift_screens.h"
#include "shifts/shift_tool_support.h"
#include "shifts/weekday_shift_expansion.h"
#include "../shift_screen_support.h"
#include "core/printing/print_canvas.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "ui/date_typing.h"
#include "ui/employee_name_box.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QInputMethodEvent>
#include <QTest>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTableView>
#include <QToolTip>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

class MaintenanceScreensTest : public ::testing::Test {
protected:
    MaintenanceScreensTest()
        : opener([this](const QString& form, const ScreenRequest& request, QWidget*) {
              opened.append({form, request});
              return 0;
          })
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '佐藤花子', 0), (2, '鈴木一郎', 0), "
               "(3, '佐藤', 0);"
               "INSERT INTO 担当 (担当ID, 担当) VALUES (1, 'ホール'), (2, 'キッチン');"
               "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               "(1, '2024-05-03', 1, 1, '佐藤花子', '09:00', '13:00'),"
               "(2, '2024-05-03', 1, 1, '佐藤花子', '17:00', '21:00'),"
               "(3, '2024-05-03', 2, 2, '鈴木一郎', '12:00', '22:00'),"
               "(4, '2024-05-04', 1, 0, NULL, '09:00', '17:00'),"
               "(5, '2024-05-04', 2, 2, '鈴木一郎', '09:00', '17:00');"
               "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間) VALUES "
               "(101, '2000-01-01', 1, 1, '佐藤花子', '09:00', '17:00', 7)"_s);
        session.Period = {QDate(2024, 5, 1), QDate(2024, 5, 31)};
        session.BaseHour = 5;
    }
    ScreenContext Context(EditRights rights)
    {
        ScreenContext c;
        c.db = wp.db();
        c.session = &session;
        c.rights = rights;
        c.opener = &opener;
        return c;
    }
    // DIVEZ_SAVE_SCREENS=1 keeps a picture of the window for a look.
    static void Keep(QWidget& screen, const QString& name)
    {
        QCoreApplication::processEvents();
        if (qEnvironmentVariableIsSet("DIVEZ_SAVE_SCREENS"))
            screen.grab().save(QDir::temp().filePath(name + u".png"_s));
    }
    int Count(const QString& where) const
    {
        return wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE "_s + where).toInt();
    }

    test::TempWorkplace wp;
    SessionState session;
    QList<QPair<QString, ScreenRequest>> opened;
    FunctionOpener opener;
    test::ScriptedMessages messages;
};

TEST_F(MaintenanceScreensTest, ExpansionWithoutRightsWritesNothing)
{
    WeekdayShiftExpansion screen(Context(EditRights::ReadOnly()));
    screen.show();
    EXPECT_FALSE(screen.findChild<QPushButton*>(u"Command8"_s)->isEnabled());
    screen.ExpandWeekdayShifts();
    screen.DeletePeriodShifts();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(Count(u"日付 >= '2001-01-01'"_s), 5);
}

TEST_F(MaintenanceScreensTest, ExpansionAddsCountsAndWritesThePeriodBack)
{
    WeekdayShiftExpansion screen(Context(EditRights::Full()));
    screen.show();
    EXPECT_EQ(screen.Listed().rowCount(), 5);
    screen.SetPeriod(QDate(2024, 5, 6), QDate(2024, 5, 19));
    screen.ExpandWeekdayShifts();
    EXPECT_EQ(messages.Texts(), QStringList{u" シフト表に期間中の曜日別シフトを追加します。よろしいですか？"_s});
    EXPECT_EQ(Count(u"日付 IN ('2024-05-06', '2024-05-13')"_s), 2);
    EXPECT_EQ(screen.ResultText(), u"追加したシフト：2件"_s);
    Keep(screen, u"frmShiftX"_s);
    EXPECT_FALSE(screen.findChild<QPushButton*>(u"Command8"_s)->isEnabled());
    screen.done(QDialog::Rejected);
    EXPECT_EQ(session.Period.From, QDate(2024, 5, 6));
    EXPECT_EQ(session.Period.To, QDate(2024, 5, 19));
}

TEST_F(MaintenanceScreensTest, ASecondExpansionAddsTheRowsAgain)
{
    WeekdayShiftExpansion screen(Context(EditRights::Full()));
    screen.show();
    screen.SetPeriod(QDate(2024, 5, 6), QDate(2024, 5, 19));
    auto* add = screen.findChild<QPushButton*>(u"Command8"_s);
    messages.answers = {QMessageBox::Yes};
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(screen.ResultText(), u"追加したシフト：2件"_s);
    EXPECT_EQ(screen.Listed().rowCount(), 2);
    EXPECT_FALSE(add->isEnabled());
    // The list read again (the dates changed and changed back) frees the
    // button; the second run copies every template once more.
    screen.SetPeriod(QDate(2024, 5, 6), QDate(2024, 5, 20));
    screen.SetPeriod(QDate(2024, 5, 6), QDate(2024, 5, 19));
    ASSERT_TRUE(add->isEnabled());
    messages.answers = {QMessageBox::Yes};
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(screen.ResultText(), u"追加したシフト：2件"_s);
    EXPECT_EQ(screen.Listed().rowCount(), 4);
    EXPECT_EQ(Count(u"日付 IN ('2024-05-06', '2024-05-13')"_s), 4);
}

TEST_F(MaintenanceScreensTest, ExpansionAsksForADutyAndRunsAgainForIt)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(102, '2000-01-01', 2, 2, '鈴木一郎', '10:00', '18:00')"_s);
    session.PerDutyMode = true;
    FunctionOpener chooser([this](const QString& form, const ScreenRequest&, QWidget*) {
        opened.append({form, ScreenRequest{}});
        session.Duty = {2, u"キッチン"_s};
        session.NoDutyChosen = false;
        return 0;
    });
    ScreenContext context = Context(EditRights::Full());
    context.opener = &chooser;
    WeekdayShiftExpansion screen(context);
    screen.show();
    screen.SetPeriod(QDate(2024, 5, 6), QDate(2024, 5, 6));
    messages.answers = {QMessageBox::No};  // not every duty
    screen.ExpandWeekdayShifts();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first, u"frmSplashA"_s);
    EXPECT_EQ(messages.Texts(), (QStringList{u" すべての勤務担当でよろしいですか？"_s,
                                             u" シフト表に期間中の曜日別シフトを追加します。よろしいですか？"_s}));
    EXPECT_EQ(Count(u"日付 = '2024-05-06'"_s), 1);
    EXPECT_EQ(Count(u"日付 = '2024-05-06' AND 担当ID = 2"_s), 1);
}

TEST_F(MaintenanceScreensTest, ExpansionStopsOnARetiredTemplateEmployee)
{
    wp.Run(u"UPDATE 従業員情報 SET 退職 = -1 WHERE 氏名ID = 1"_s);
    WeekdayShiftExpansion screen(Context(EditRights::Full()));
    screen.show();
    messages.answers = {QMessageBox::No};
    screen.ExpandWeekdayShifts();
    EXPECT_EQ(messages.Texts().last(), u"曜日別シフトの追加を中止します。"_s);
    EXPECT_EQ(Count(u"日付 >= '2001-01-01'"_s), 5);
}

TEST_F(MaintenanceScreensTest, DeletionOfOneEmployeeAndOfAll)
{
    ShiftPeriodDeletion screen(Context(EditRights::Full()));
    screen.show();
    // "すべての従業員" means everybody, undecided rows included.
    EXPECT_EQ(screen.Listed().rowCount(), 5);
    screen.SetNameText(u"一郎"_s);
    EXPECT_EQ(screen.NameText(), u"鈴木一郎"_s);
    Keep(screen, u"frmShiftG"_s);
    EXPECT_EQ(screen.Listed().rowCount(), 2);
    screen.DeleteListedShifts();
    // The question names the period with its years; both questions keep
    // the shifts on Enter.
    EXPECT_EQ(messages.Texts().first(),
              u" 期間中（2024/05/01～2024/05/31）「鈴木一郎」のシフトを削除します。よろしいですか？"_s);
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown.at(0).defaultButton, QMessageBox::No);
    EXPECT_EQ(messages.shown.at(1).defaultButton, QMessageBox::No);
    EXPECT_EQ(Count(u"氏名ID = 2"_s), 0);
    EXPECT_EQ(screen.ResultText(), u"削除したシフト：2件"_s);

    screen.SetNameText(AllEmployeesText());
    screen.DeleteListedShifts();
    EXPECT_EQ(Count(u"日付 >= '2001-01-01'"_s), 0);
    EXPECT_EQ(Count(u"日付 < '2001-01-01'"_s), 1);
}

TEST_F(MaintenanceScreensTest, DeletionRefusesANameOfSeveralEmployees)
{
    ShiftPeriodDeletion screen(Context(EditRights::Full()));
    screen.show();
    // "佐藤" is one employee's whole name: that one is meant.
    screen.SetNameText(u"佐藤"_s);
    ASSERT_TRUE(screen.CurrentScope().has_value());
    EXPECT_EQ(screen.CurrentScope()->employeeId, 3);
    // "藤" is part of two names: nothing is listed and nothing deleted.
    screen.SetNameText(u"藤"_s);
    EXPECT_FALSE(screen.CurrentScope().has_value());
    EXPECT_EQ(screen.Listed().rowCount(), 0);
    screen.DeleteListedShifts();
    EXPECT_EQ(Count(u"日付 >= '2001-01-01'"_s), 5);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().text.contains(u"特定できません"_s));
}

TEST_F(MaintenanceScreensTest, UndecidedShiftsOfOneDuty)
{
    session.Duty = {1, u"ホール"_s};
    ShiftPeriodDeletion screen(Context(EditRights::Full()));
    screen.show();
    screen.SetUndecided(true);
    EXPECT_EQ(screen.Listed().rowCount(), 1);
    screen.DeleteListedShifts();
    EXPECT_EQ(messages.Texts().first(), u" 期間中（2024/05/01～2024/05/31）「未定のシフト」を削除します。よろしいですか？"_s);
    EXPECT_EQ(Count(u"ID = 4"_s), 0);
    EXPECT_EQ(Count(u"日付 >= '2001-01-01'"_s), 4);
}

TEST_F(MaintenanceScreensTest, HolidayRequestsNeedRightsToApply)
{
    wp.Run(u"INSERT INTO 休日 (ID, 日付, 氏名ID, 氏名) VALUES (1, '2024-05-03', 1, '佐藤花子')"_s);
    {
        HolidayRequestEditor locked(Context(EditRights::ReadOnly()));
        locked.show();
        EXPECT_FALSE(locked.findChild<QPushButton*>(u"Command2"_s)->isEnabled());
        locked.UnassignHolidayShifts();
        locked.DeleteAllRequests();
        locked.AddRequest();
    }
    EXPECT_EQ(Count(u"日付 >= '2001-01-01' AND 氏名ID = 1"_s), 2);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 休日"_s).toInt(), 1);

    HolidayRequestEditor screen(Context(EditRights::Full()));
    screen.show();
    ASSERT_EQ(screen.Requests().size(), 1);
    EXPECT_EQ(screen.DayText(), u"5 / 3 (金)"_s);
    // Two shifts that day: each is asked about; keep the second.
    messages.answers = {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes, QMessageBox::No};
    screen.UnassignHolidayShifts();
    Keep(screen, u"frmShiftH"_s);
    EXPECT_EQ(messages.Texts().at(2), u"該当するシフトが複数見つかりました。[ 09:00～13:00 ] このシフトを取り消しますか？"_s);
    EXPECT_EQ(Count(u"ID = 1 AND 氏名ID = 0 AND 氏名 IS NULL"_s), 1);
    EXPECT_EQ(Count(u"ID = 2 AND 氏名ID = 1"_s), 1);
    EXPECT_EQ(screen.ResultText(), u"未定にしたシフト：1件"_s);
}

TEST_F(MaintenanceScreensTest, AfterApplyingTheDayShowsTheAppliedState)
{
    wp.Run(u"INSERT INTO 休日 (ID, 日付, 氏名ID, 氏名) VALUES (1, '2024-05-04', 2, '鈴木一郎')"_s);
    HolidayRequestEditor screen(Context(EditRights::Full()));
    screen.show();
    ASSERT_EQ(screen.Requests().size(), 1);
    QTest::mouseClick(screen.findChild<QPushButton*>(u"Command2"_s), Qt::LeftButton);
    EXPECT_EQ(screen.ResultText(), u"未定にしたシフト：1件"_s);
    EXPECT_EQ(Count(u"ID = 5 AND 氏名ID = 0"_s), 1);
    // The list shows the whole period as the apply left it.
    ASSERT_EQ(screen.Shifts().rowCount(), 5);
    const int freed = screen.Shifts().RowOfId(5);
    ASSERT_GE(freed, 0);
    EXPECT_FALSE(screen.Shifts().Row(freed).name.has_value());
    EXPECT_EQ(screen.Shifts().Row(freed).employeeId, 0);
    // "シフト状況" opens the day of the list's current row, which follows
    // the first request to its shift.
    auto* link = screen.findChild<QLabel*>(u"Label6"_s);
    ASSERT_NE(link, nullptr);
    const int before = static_cast<int>(messages.shown.size());
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(static_cast<int>(messages.shown.size()), before);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last().first, u"frmCalenSplashX"_s);
    EXPECT_EQ(opened.last().second.As<DayEditorRequest>()->date, QDate(2024, 5, 4));
}

TEST_F(MaintenanceScreensTest, HolidayRequestAddedNamedAndPurgedWhenUnnamed)
{
    HolidayRequestEditor screen(Context(EditRights::Full()));
    screen.show();
    screen.AddRequest();
    ASSERT_EQ(screen.Requests().size(), 1);
    EXPECT_EQ(screen.Requests().first().date, QDate(2024, 5, 1));
    screen.PickRequestDate(QDate(2024, 5, 4));
    screen.TypeRequestName(u"鈴木"_s);
    EXPECT_EQ(screen.Requests().first().employeeId, 2);
    // Suzuki works that day: the shift list stands on the shift.
    EXPECT_FALSE(screen.NoShiftNoticeShown());
    EXPECT_EQ(screen.Shifts().Row(screen.CurrentShiftRow()).id, 5);
    screen.AddRequest();
    screen.done(QDialog::Rejected);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 休日"_s).toInt(), 1);
    EXPECT_EQ(wp.Scalar(u"SELECT 日付 || 氏名 FROM 休日"_s).toString(), u"2024-05-04鈴木一郎"_s);
}

// Typed key by key into the request's name box: a start two names share
// names nobody and stays as typed; deleting after a completion is not
// completed again; a whole name that begins another is that person.
TEST_F(MaintenanceScreensTest, HolidayRequestNameTypedKeyByKey)
{
    wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (21, '山田 太郎', 0), (22, '山田 花子', 0),"
           u" (25, '田中', 0), (26, '田中　健太', 0)"_s);
    HolidayRequestEditor screen(Context(EditRights::Full()));
    screen.show();
    QApplication::setActiveWindow(&screen);
    screen.AddRequest();
    ASSERT_EQ(screen.Requests().size(), 1);
    screen.EditRequestCell(0, 3);
    auto* name = screen.findChild<EmployeeNameBox*>(u"dbcName"_s);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->isVisible());
    name->setFocus(Qt::MouseFocusReason);
    test::TypeKeys(name->lineEdit(), u"山田"_s);
    EXPECT_EQ(name->currentText(), u"山田"_s);
    EXPECT_EQ(screen.Requests().first().employeeId, 0);
    test::TypeKeys(name->lineEdit(), u" 花"_s);
    EXPECT_EQ(name->currentText(), u"山田 花子"_s);
    EXPECT_EQ(screen.Requests().first().employeeId, 22);
    // Shown only: a name being typed is not the request's person in the file
    // (a program ended now leaves the request as it was).
    EXPECT_EQ(wp.Scalar(u"SELECT COALESCE(氏名ID, 0) FROM 休日"_s).toInt(), 0);
    QTest::keyClick(name->lineEdit(), Qt::Key_Backspace);  // the completed 子
    QTest::keyClick(name->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(name->currentText(), u"山田 "_s);
    EXPECT_EQ(screen.Requests().first().employeeId, 0);
    name->lineEdit()->clear();
    test::TypeKeys(name->lineEdit(), u"田中"_s);
    EXPECT_EQ(screen.Requests().first().employeeId, 0);  // 田中 and 田中　健太
    QTest::keyClick(name, Qt::Key_Return);                 // leaves: the exact name
    EXPECT_EQ(screen.Requests().first().employeeId, 25);
    EXPECT_EQ(wp.Scalar(u"SELECT 氏名ID || 氏名 FROM 休日"_s).toString(), u"25田中"_s);
}

// A click on a request's name opens its box with the name selected, as a
// person clicking a name to change it expects: one character committed by
// the input method replaces the name and picks the one employee it starts.
class HolidayRequestNameTest : public MaintenanceScreensTest {
protected:
    HolidayRequestNameTest()
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (4, '高橋　美咲', 0);"
               u"INSERT INTO 休日 (ID, 日付, 氏名ID, 氏名) VALUES (1, '2024-05-03', 1, '佐藤花子')"_s);
    }
    // Shows the screen active, as the main window opens it.
    void Open(HolidayRequestEditor& screen)
    {
        screen.show();
        QApplication::setActiveWindow(&screen);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        grid = screen.findChild<QTableView*>(u"DataGrid1"_s);
        name = screen.findChild<EmployeeNameBox*>(u"dbcName"_s);
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(name, nullptr);
    }
    void ClickName(int row)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, 3));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(name->isVisible());
        ASSERT_TRUE(name->hasFocus());
    }
    QString Stored() const { return wp.Scalar(u"SELECT COALESCE(氏名ID, 0) || '/' || COALESCE(氏名, '') FROM 休日 WHERE ID = 1"_s).toString(); }
    void Close(HolidayRequestEditor& screen)
    {
        QTest::mouseClick(screen.findChild<QPushButton*>(u"cmdClose"_s), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    QTableView* grid = nullptr;
    EmployeeNameBox* name = nullptr;
};

TEST_F(HolidayRequestNameTest, ACharacterTypedAfterAClickReplacesTheName)
{
    HolidayRequestEditor screen(Context(EditRights::Full()));
    Open(screen);
    ClickName(0);
    EXPECT_EQ(name->lineEdit()->selectedText(), u"佐藤花子"_s);
    test::ComposeKeys(QApplication::focusWidget(), u"高"_s);
    EXPECT_EQ(name->currentText(), u"高橋　美咲"_s);
    // The request shows the completed name; the file takes it as the box is left.
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), u"高橋　美咲"_s);
    EXPECT_EQ(Stored(), u"1/佐藤花子"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Stored(), u"4/高橋　美咲"_s);
    Close(screen);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(Stored(), u"4/高橋　美咲"_s);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u" | "_s).toStdString();
}

// A name that names nobody, left with Enter, is refused at once: the
// message names the box, and the request and the box keep the name they had.
TEST_F(HolidayRequestNameTest, ANameOfNobodyLeftWithEnterIsRefusedAndTheNameKept)
{
    HolidayRequestEditor screen(Context(EditRights::Full()));
    Open(screen);
    ClickName(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);  // the caret after the name
    test::ComposeKeys(QApplication::focusWidget(), u"高"_s);
    EXPECT_EQ(name->currentText(), u"佐藤花子高"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !messages.Texts().isEmpty(); }, 2000));
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_EQ(messages.Texts().first(),
              u"氏名：「佐藤花子高」に当てはまる在籍中の従業員はいません。この休日希望日の氏名は「佐藤花子」のままです。"_s);
    EXPECT_EQ(Stored(), u"1/佐藤花子"_s);
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), u"佐藤花子"_s);
    EXPECT_EQ(name->currentText(), u"佐藤花子"_s);
    Close(screen);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(messages.Texts().size(), 1);
    EXPECT_EQ(Stored(), u"1/佐藤花子"_s);
}

// Closing with a request that has no person asks first, and Enter (the
// question's default, いいえ) keeps the request and the screen open on it,
// whose name can then be given.
TEST_F(HolidayRequestNameTest, TheClosingQuestionKeepsUnnamedRequestsOnEnter)
{
    HolidayRequestEditor screen(Context(EditRights::Full()));
    Open(screen);
    QTest::mouseClick(screen.findChild<QPushButton*>(u"Command1"_s), Qt::LeftButton);  // a request, unnamed
    ASSERT_EQ(screen.Requests().size(), 2);
    const qint64 added = screen.Requests().last().id;
    messages.answers = {QMessageBox::No};  // what Enter gives (checked below)
    Close(screen);
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_EQ(messages.Texts().last(),
              u"氏名が未定の休日希望日が1件あります。閉じると、これらの休日希望日は削除されます。よろしいですか？"_s);
    EXPECT_EQ(messages.shown.last().buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(messages.shown.last().defaultButton, QMessageBox::No);
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 休日"_s).toInt(), 2);
    // The screen stands on the request, its name box open for the name.
    ASSERT_TRUE(name->isVisible());
    name->setFocus(Qt::MouseFocusReason);
    name->lineEdit()->selectAll();
    test::ComposeKeys(QApplication::focusWidget(), u"鈴木"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(wp.Scalar(u"SELECT 氏名ID || '/' || 氏名 FROM 休日 WHERE ID = %1"_s.arg(added)).toString(),
              u"2/鈴木一郎"_s);
    Close(screen);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(messages.Texts().size(), 1);
    EXPECT_EQ(Stored(), u"1/佐藤花子"_s);
}

// Three requests; the name box is opened on the first, typed into and left
// with Tab (which makes the next request current), then another request's
// name is clicked.
class HolidayRequestRowsTest : public HolidayRequestNameTest {
protected:
    HolidayRequestRowsTest()
    {
        wp.Run(u"INSERT INTO 休日 (ID, 日付, 氏名ID, 氏名) VALUES (2, '2024-05-04', 2, '鈴木一郎'),"
               u" (3, '2024-05-06', 3, '佐藤')"_s);
    }
    QString StoredOf(int id) const
    {
        return wp.Scalar(u"SELECT 日付 || '/' || 氏名ID || '/' || COALESCE(氏名, '') FROM 休日 WHERE ID = %1"_s.arg(id))
            .toString();
    }
    // Types `text` over the first request's selected name as the input
    // method gives it and leaves the box with Tab.
    void TypeIntoFirstAndTab(const QString& text)
    {
        ClickName(0);
        test::ComposeKeys(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
};

TEST_F(HolidayRequestRowsTest, TheNameBoxWritesIntoTheRequestItWasOpenedFor)
{
    HolidayRequestEditor screen(Context(EditRights::Full()));
    Open(screen);
    TypeIntoFirstAndTab(u"高"_s);
    EXPECT_EQ(StoredOf(1), u"2024-05-03/4/高橋　美咲"_s);
    EXPECT_EQ(StoredOf(2), u"2024-05-04/2/鈴木一郎"_s);
    ClickName(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(StoredOf(1), u"2024-05-03/4/高橋　美咲"_s);
    EXPECT_EQ(StoredOf(2), u"2024-05-04/2/鈴木一郎"_s);  // never touched
    EXPECT_EQ(StoredOf(3), u"2024-05-06/3/佐藤"_s);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u" | "_s).toStdString();
}

// A name that matches nobody, left with Tab, is refused at once (not at some
// later click, and about this request), and the request keeps its person.
TEST_F(HolidayRequestRowsTest, ANameOfNobodyLeftWithTabIsRefusedAtOnce)
{
    HolidayRequestEditor screen(Context(EditRights::Full()));
    Open(screen);
    TypeIntoFirstAndTab(u"山本"_s);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !messages.Texts().isEmpty(); }, 2000));
    EXPECT_EQ(messages.Texts(),
              QStringList{u"氏名：「山本」に当てはまる在籍中の従業員はいません。この休日希望日の氏名は「佐藤花子」のままです。"_s});
    EXPECT_EQ(StoredOf(1), u"2024-05-03/1/佐藤花子"_s);
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), u"佐藤花子"_s);
    EXPECT_EQ(StoredOf(2), u"2024-05-04/2/鈴木一郎"_s);
    ClickName(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Texts().size(), 1);
    EXPECT_EQ(StoredOf(1), u"2024-05-03/1/佐藤花子"_s);
    EXPECT_EQ(StoredOf(2), u"2024-05-04/2/鈴木一郎"_s);
    EXPECT_EQ(StoredOf(3), u"2024-05-06/3/佐藤"_s);
}

// Closing with Escape while a typed name is still in the box: a name of
// nobody is refused, the screen stays open and the request keeps its
// person; a name of one employee is stored and the screen closes.
TEST_F(HolidayRequestRowsTest, EscapeWithATypedNameStoresItOrRefusesIt)
{
    HolidayRequestEditor screen(Context(EditRights::Full()));
    Open(screen);
    ClickName(0);
    test::ComposeKeys(QApplication::focusWidget(), u"山本"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !messages.Texts().isEmpty(); }, 2000));
    EXPECT_EQ(messages.Texts(),
              QStringList{u"氏名：「山本」に当てはまる在籍中の従業員はいません。この休日希望日の氏名は「佐藤花子」のままです。"_s});
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(StoredOf(1), u"2024-05-03/1/佐藤花子"_s);

    ClickName(1);
    test::ComposeKeys(QApplication::focusWidget(), u"高"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(StoredOf(2), u"2024-05-04/4/高橋　美咲"_s);
    EXPECT_EQ(StoredOf(1), u"2024-05-03/1/佐藤花子"_s);
    EXPECT_EQ(messages.Texts().size(), 1);
}

// A date typed into a request's date editor and left with Tab is stored on
// that request, and on no other.
TEST_F(HolidayRequestRowsTest, ADateTypedAndLeftWithTabIsStored)
{
    HolidayRequestEditor screen(Context(EditRights::Full()));
    Open(screen);
    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    auto* date = screen.findChild<QDateEdit*>(u"DTPicker3"_s);
    ASSERT_NE(date, nullptr);
    ASSERT_TRUE(date->isVisible());
    AcceptTypedDates(date);  // as the program makes every date box
    auto* line = date->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    QTest::mouseClick(line, Qt::LeftButton, {}, line->rect().center());
    ASSERT_TRUE(date->hasFocus());
    test::TypeKeys(QApplication::focusWidget(), u"5/5"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(StoredOf(2), u"2024-05-05/2/鈴木一郎"_s);
    EXPECT_EQ(StoredOf(1), u"2024-05-03/1/佐藤花子"_s);
    EXPECT_EQ(StoredOf(3), u"2024-05-06/3/佐藤"_s);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u" | "_s).toStdString();
}

// A name too long for its column is cut and shown whole in a tooltip.
// ibus hands in a composition it still holds (Mozc after Escape hides it)
// as the key that leaves the box goes through: Tab over a cancelled
// composition, then that late text, is no typing. The request keeps its
// person and the screen closes without a word about the cancelled text.
TEST_F(HolidayRequestNameTest, ACancelledCompositionHandedInAsTabLeavesIsNotTaken)
{
    HolidayRequestEditor screen(Context(EditRights::Full()));
    Open(screen);
    ClickName(0);
    QWidget* box = QApplication::focusWidget();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    for (const QString& shown : {u"や"_s, u"やま"_s, u"やまだ"_s}) {
        QInputMethodEvent compose(shown, {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0,
                                                                       int(shown.size()), QVariant())});
        QApplication::sendEvent(box, &compose);
    }
    QInputMethodEvent cancel;
    QApplication::sendEvent(box, &cancel);
    EXPECT_EQ(name->currentText(), u"佐藤花子"_s);
    // The late commit comes in behind the Tab that takes the focus away.
    QLineEdit* edit = name->lineEdit();
    QTimer::singleShot(0, edit, [edit] {
        QInputMethodEvent late;
        late.setCommitString(u"やまだ"_s);
        QApplication::sendEvent(edit, &late);
    });
    QTest::keyClick(box, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(Stored(), u"1/佐藤花子"_s);
    Close(screen);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(Stored(), u"1/佐藤花子"_s);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u" | "_s).toStdString();
}

// A name picked from the box's list is the request's person at once: the
// pick ends the edit, so the file takes it then (not only the screen).
TEST_F(HolidayRequestNameTest, ANamePickedFromTheListIsStoredAtOnce)
{
    HolidayRequestEditor screen(Context(EditRights::Full()));
    Open(screen);
    ClickName(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);  // the selected name: every employee listed
    EXPECT_EQ(Stored(), u"1/佐藤花子"_s);
    name->showPopup();
    QAbstractItemView* list = name->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    const int item = name->findText(u"高橋　美咲"_s);
    ASSERT_GE(item, 0);
    const QRect rect = list->visualRect(list->model()->index(item, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_TRUE(QTest::qWaitFor([this] { return Stored() == u"4/高橋　美咲"_s; }, 2000)) << Stored().toStdString();
    EXPECT_FALSE(name->isVisible());
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), u"高橋　美咲"_s);
    Close(screen);
    EXPECT_EQ(Stored(), u"4/高橋　美咲"_s);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u" | "_s).toStdString();
}

TEST_F(HolidayRequestNameTest, ALongNameCutInTheListShowsWholeInItsTooltip)
{
    const QString longName = u"長谷川　アレクサンドラ明日香ヴィクトリア花子"_s;
    wp.Run(u"UPDATE 休日 SET 氏名 = '%1' WHERE ID = 1"_s.arg(longName));
    HolidayRequestEditor screen(Context(EditRights::Full()));
    Open(screen);
    const QRect cell = grid->visualRect(grid->model()->index(0, 3));
    ASSERT_LT(cell.width(), grid->fontMetrics().horizontalAdvance(longName));
    QHelpEvent tip(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(grid->viewport(), &tip);
    EXPECT_EQ(QToolTip::text(), longName);
    QToolTip::hideText();
}

TEST_F(MaintenanceScreensTest, HolidayRequestEditedInPlace)
{
    wp.Run(u"INSERT INTO 休日 (ID, 日付, 氏名ID, 氏名) VALUES (1, '2024-05-03', 1, '佐藤花子')"_s);
    HolidayRequestEditor screen(Context(EditRights::Full()));
    screen.show();
    screen.EditRequestCell(0, 1);
    auto* date = screen.findChild<QDateEdit*>(u"DTPicker3"_s);
    ASSERT_NE(date, nullptr);
    ASSERT_TRUE(date->isVisible());
    date->setDate(QDate(2024, 5, 4));
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(wp.Scalar(u"SELECT 日付 FROM 休日 WHERE ID = 1"_s).toString(), u"2024-05-04"_s);
    EXPECT_EQ(screen.DayText(), u"5 / 4 (土)"_s);
    // Enter moved on to the name; Sato has no shift that day.
    auto* name = screen.findChild<QComboBox*>(u"dbcName"_s);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isVisible());
    EXPECT_FALSE(date->isVisible());
    EXPECT_TRUE(screen.NoShiftNoticeShown());
    // A date before the period: the period follows when asked.
    screen.EditRequestCell(0, 1);
    messages.answers = {QMessageBox::Yes};
    date->setDate(QDate(2024, 4, 28));
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(messages.Texts().last(), u"期間外の日付です。表示期間を変更しますか？"_s);
    EXPECT_EQ(screen.findChild<QDateEdit*>(u"DTPicker1"_s)->date(), QDate(2024, 4, 28));
    EXPECT_EQ(wp.Scalar(u"SELECT 日付 FROM 休日 WHERE ID = 1"_s).toString(), u"2024-04-28"_s);
}

TEST_F(MaintenanceScreensTest, HolidayDayEditorGetsTheOpenersRights)
{
    HolidayRequestEditor screen(Context(EditRights::ReadOnly()));
    screen.show();
    screen.OpenDayShiftEditor();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first, u"frmCalenSplashX"_s);
    const auto* request = opened.first().second.As<DayEditorRequest>();
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->readOnly);
    EXPECT_EQ(request->date, QDate(2024, 5, 3));
}

TEST_F(MaintenanceScreensTest, PairViewListsOverlapsAndPrints)
{
    QTemporaryDir dir;
    {
        ShiftPairView screen(Context(EditRights::ReadOnly()));
        screen.show();
        const QString scratch = screen.ScratchPath();
        ASSERT_FALSE(scratch.isEmpty());
        screen.SetNames(u"花子"_s, u"一郎"_s);
        // 05-03: three rows (two of Sato, one of Suzuki) all listed; 05-04:
        // Suzuki alone with an undecided row of nobody's name.
        ASSERT_EQ(screen.Lines().size(), 3);
        Keep(screen, u"frmShiftI"_s);
        EXPECT_TRUE(screen.ButtonsEnabled());
        // The second line of a group takes its day from the line above.
        screen.SelectLine(1);
        screen.ShowPairDay();
        ASSERT_EQ(opened.size(), 1);
        const auto* request = opened.first().second.As<DayEditorRequest>();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->date, QDate(2024, 5, 3));
        EXPECT_TRUE(request->readOnly);

        const QString pdf = dir.filePath(u"pairs.pdf"_s);
        screen.SetCanvasSource([&](QWidget*, QString*) -> std::unique_ptr<PrintCanvas> {
            return PainterCanvas::ForPdfFile(pdf);
        });
        screen.PrintPairs();
        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_GT(QFile(pdf).size(), 1000);
        if (qEnvironmentVariableIsSet("DIVEZ_SAVE_PRINTS"))
            QFile::copy(pdf, QDir::temp().filePath(u"pair_view.pdf"_s));
        screen.done(QDialog::Rejected);
        EXPECT_TRUE(QFile::exists(scratch));
    }
}

TEST_F(MaintenanceScreensTest, PairScratchFileIsRemovedOnClose)
{
    QTemporaryDir dir;
    QString scratch;
    {
        ShiftPairView screen(Context(EditRights::Full()));
        screen.show();
        scratch = screen.ScratchPath();
        EXPECT_TRUE(QFile::exists(scratch));
    }
    EXPECT_FALSE(QFile::exists(scratch));
}

TEST_F(MaintenanceScreensTest, ClashCheckListsAndOpensTheDay)
{
    ShiftClashCheck screen(Context(EditRights::Full()));
    screen.SetPeriod(QDate(2024, 5, 1), QDate(2024, 5, 31));
    screen.FindShiftClashes();
    EXPECT_EQ(screen.Lines(), (QStringList{u"2024/05/03 (金)\t佐藤花子\t09:00\t13:00"_s, u"\t佐藤花子\t17:00\t21:00"_s}));
    EXPECT_FALSE(screen.NoClashShown());
    Keep(screen, u"DialogShiftV"_s);
    screen.OpenClashDay(1);
    ASSERT_EQ(opened.size(), 1);
    const auto* request = opened.first().second.As<DayEditorRequest>();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->date, QDate(2024, 5, 3));
    EXPECT_EQ(request->highlightName, u"佐藤花子"_s);
    EXPECT_FALSE(request->readOnly);

    screen.SetPeriod(QDate(2024, 6, 1), QDate(2024, 6, 1));
    screen.FindShiftClashes();
    EXPECT_TRUE(screen.Lines().isEmpty());
    EXPECT_TRUE(screen.NoClashShown());
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

TEST(MaintenanceForms, RegisteredUnderTheirFormNames)
{
    ScreenTable table;
    RegisterShiftScreens(table);
    for (const char* form : {"frmShiftX", "frmShiftG", "frmShiftH", "frmShiftI", "DialogShiftV"})
        EXPECT_TRUE(table.Contains(QString::fromLatin1(form))) << form;
}

TEST(MaintenancePeriod, NeverRunsBackwards)
{
    QWidget host;
    PeriodPickers period(&host, "DTPicker1", "DTPicker2");
    int changes = 0;
    period.changed = [&] { ++changes; };
    period.Set(QDate(1999, 1, 1), QDate(2000, 1, 7));
    // A stored period before the first business day comes into range.
    EXPECT_EQ(period.From(), QDate(2001, 1, 1));
    EXPECT_EQ(period.To(), QDate(2001, 1, 1));
    EXPECT_EQ(changes, 0);
    period.FromPicker()->setDate(QDate(2024, 5, 10));
    EXPECT_EQ(period.To(), QDate(2024, 5, 10));
    period.ToPicker()->setDate(QDate(2024, 5, 1));
    EXPECT_EQ(period.From(), QDate(2024, 5, 1));
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace divez
