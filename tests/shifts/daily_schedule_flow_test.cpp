// The daily schedule driven on the sample workplace: loading per duty,
// editing, adding through the duty chooser, the duty picker, the hand-offs
// and their presets, templates and the day changes.
#include "chart/axis_geometry.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/row_duty_picker.h"
#include "chart/shift_chart.h"
#include "shift_screen_support.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "ui/employee_name_box.h"
#include "ui/number_typing.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// One recorded call of the opener: the form name it was given and the request that came with it.
struct OpenedForm {
    QString form;
    ScreenRequest request;
    // Reads the request as the type the test expects. A wrong type is reported with the form name
    // and yields a default-constructed request, so the test goes on to its next expectation
    // instead of dereferencing null.
    template <class Request>
    const Request& As() const
    {
        // Static because the function returns a reference, which has to stay valid after the call
        // has ended.
        static const Request none{};
        const Request* r = request.As<Request>();
        EXPECT_NE(r, nullptr) << form.toStdString();
        return r ? *r : none;
    }
};

// Tests set the session first, open a schedule on it, drive the screen's methods and then compare
// the database, the model and the recorded openings. The schedules are locals of the tests, so
// they are gone before the session, opener and workplace they use are destroyed.
class DailyScheduleFlowTest : public ::testing::Test {
protected:
    // The settings are built from the session here, so a test sets values such as BaseHour and
    // PerDutyMode before this call. The schedule also gets a pointer to the same session, through
    // which it can see later changes.
    std::unique_ptr<DailyShiftSchedule> Open(const QDate& day, EditRights rights = EditRights::Full())
    {
        auto s = std::make_unique<DailyShiftSchedule>(wp.db(), ShiftScreenSettings::FromSession(session), rights,
                                                      nullptr, day);
        s->SetSession(&session);
        s->SetOpener(&opener);
        return s;
    }
    // Takes a raw SQL condition and asks the database directly, so the result doesn't depend on
    // what the screen's model holds.
    int Count(const QString& where) const
    {
        return wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE "_s + where).toInt();
    }
    // Reads one stored column of one shift row. Tests note the row's ID first and use it here,
    // because a row index can point at another shift once the day is reloaded.
    QVariant Value(qint64 id, const char* column) const
    {
        return wp.Scalar(u"SELECT "_s + QString::fromUtf8(column) + u" FROM シフト表 WHERE ID = "_s
                         + QString::number(id));
    }
    // The text form in which the shift table keeps its dates; the conditions compare against it as
    // a string.
    static QString Day(const QDate& d) { return d.toString(u"yyyy-MM-dd"_s); }

    test::TempWorkplace wp{true};
    test::ScriptedMessages messages;
    SessionState session;
    QList<OpenedForm> opened;
    // Opens no window. It notes the request and, for the duty chooser, writes the chosen duty into
    // the session before returning, so the caller finds the choice there as soon as the call comes
    // back.
    FunctionOpener opener{[this](const QString& form, const ScreenRequest& request, QWidget*) {
        opened.append({form, request});
        if (form == u"frmSplashA"_s && chooserPicks) {
            session.Duty = *chooserPicks;
            session.NoDutyChosen = false;
        }
        return 0;
    }};
    std::optional<DutyScope> chooserPicks;  // what the fake chooser picks; unset: closed without a duty
    // Read once per test, so the schedule and the counting queries agree on the day even if
    // midnight passes in between.
    const QDate today = QDate::currentDate();
    // A day for which the tests expect no stored shifts at the start, so the first added row has
    // index 0.
    const QDate emptyFriday{2030, 1, 4};
};

TEST_F(DailyScheduleFlowTest, LoadsTheDayPerDutyAndForAllDuties)
{
    session.PerDutyMode = true;
    session.Duty = {2, u"キッチン"_s};
    auto s = Open(today);
    const int inDuty = Count(u"日付 = '"_s + Day(today) + u"' AND 担当ID = 2"_s);
    // Without at least one row the comparisons below would pass on an empty grid and prove
    // nothing.
    ASSERT_GT(inDuty, 0);
    ASSERT_EQ(s->model()->rowCount(), inDuty);
    for (const ShiftRow& r : s->model()->Rows())
        EXPECT_EQ(r.dutyId, 2);
    EXPECT_EQ(s->findChild<QLabel*>(u"lblTantou"_s)->text(), u"≪　キッチン　≫"_s);
    // The screen is never shown in this test, so isVisible would be false for all its children.
    // isHidden tells whether the button itself was hidden.
    EXPECT_FALSE(s->findChild<QPushButton*>(u"Command5"_s)->isHidden());
    // Someone who works only in another duty that day stays listed as unscheduled.
    const QString otherDutyOnly = wp.Scalar(
        u"SELECT 氏名 FROM シフト表 WHERE 日付 = '"_s + Day(today) + u"' AND 担当ID <> 2 AND 氏名ID <> 0 "
        "AND 氏名ID NOT IN (SELECT 氏名ID FROM シフト表 WHERE 日付 = '"_s + Day(today) + u"' AND 担当ID = 2)"_s)
                                      .toString();
    // The sample may have nobody who works solely outside duty 2 on this day; the check is then
    // skipped.
    if (!otherDutyOnly.isEmpty()) {
        EXPECT_TRUE(s->UnscheduledStaffNames().contains(otherDutyOnly));
    }

    // An empty scope stands for all duties. Per-duty mode stays on, so the caption now names all
    // duties instead of being hidden.
    session.Duty = {};
    auto all = Open(today);
    EXPECT_EQ(all->model()->rowCount(), Count(u"日付 = '"_s + Day(today) + u"'"_s));
    EXPECT_EQ(all->findChild<QLabel*>(u"lblTantou"_s)->text(), u"≪　すべての勤務担当　≫　"_s);
}

TEST_F(DailyScheduleFlowTest, ShowsTheOpenFileAndHidesTheDutyControlsOutsidePerDutyMode)
{
    // The label is expected to show the file name alone, without the folders before it.
    session.DatabasePath = u"/data/店舗/shop.qrd"_s;
    auto s = Open(today);
    EXPECT_EQ(s->findChild<QLabel*>(u"Label5"_s)->text(), u"FILE NAME : shop.qrd"_s);
    EXPECT_TRUE(s->findChild<QLabel*>(u"lblTantou"_s)->isHidden());
    EXPECT_TRUE(s->findChild<QPushButton*>(u"Command5"_s)->isHidden());
    EXPECT_TRUE(s->findChild<QComboBox*>(u"dbcShift"_s)->isHidden());
    // The caption does nothing outside per-duty mode.
    s->ChooseDutyScope();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DailyScheduleFlowTest, EditsTimesAndRecomputesTheHours)
{
    // The business day starts at 8:00, so both 09:00 and 17:30 fall on the shown day and the span
    // is 8.5 hours.
    session.BaseHour = 8;
    auto s = Open(emptyFriday);
    s->AddDayShift();
    ASSERT_EQ(s->model()->rowCount(), 1);
    const qint64 id = s->model()->Row(0).id;
    EXPECT_TRUE(s->EditCell(0, ShiftField::Start, u"9"_s));
    EXPECT_TRUE(s->EditCell(0, ShiftField::End, u"１７３０"_s));  // full-width digits
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"09:00"_s);
    EXPECT_EQ(Value(id, "退勤時刻").toString(), u"17:30"_s);
    EXPECT_DOUBLE_EQ(Value(id, "勤務時間").toDouble(), 8.5);
    // The edit has to reach both places: the stored row and the model that the grid displays.
    EXPECT_DOUBLE_EQ(s->model()->Row(0).workedHours, 8.5);
    // The break is given in minutes and taken off the hours: 8.5 less 60 minutes is 7.5.
    EXPECT_TRUE(s->EditCell(0, ShiftField::Break, u"60"_s));
    EXPECT_DOUBLE_EQ(Value(id, "勤務時間").toDouble(), 7.5);

    // Three ways to be no time: no digits at all, a minute of 60 and an hour of 99. In each case
    // the edit returns false, one message appears and the stored end stays at 17:30.
    const struct {
        const char* typed;
    } bad[] = {{"abc"}, {"9:60"}, {"99"}};
    for (const auto& b : bad) {
        // Emptied for each input, so the comparison sees just the message this input caused.
        messages.shown.clear();
        EXPECT_FALSE(s->EditCell(0, ShiftField::End, QString::fromUtf8(b.typed))) << b.typed;
        EXPECT_EQ(messages.Texts(), QStringList{u"時刻に誤りがあります。"_s}) << b.typed;
        EXPECT_EQ(Value(id, "退勤時刻").toString(), u"17:30"_s) << b.typed;
    }
    // A start after midnight is marked and counted on the next morning.
    EXPECT_TRUE(s->EditCell(0, ShiftField::Start, u"25:30"_s));
    // 25:30 is 24 hours plus 01:30. It is stored as the clock time with an "e" in front, which
    // marks the morning after the shown day.
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"e01:30"_s);
}

TEST_F(DailyScheduleFlowTest, AddWaitsForTheDutyChooserAndTakesTheChosenDuty)
{
    session.PerDutyMode = true;
    auto s = Open(today);
    const int before = Count(u"日付 = '"_s + Day(today) + u"'"_s);

    // Closed without a duty: nothing is added and every duty stays shown.
    s->AddDayShift();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].form, u"frmSplashA"_s);
    // The -1 keeps a request without a preset apart from one that presets duty 0, which is what an
    // add from the view of all duties should send.
    EXPECT_EQ(opened[0].As<DutyChoiceRequest>().presetDuty.value_or(-1), 0);
    EXPECT_EQ(Count(u"日付 = '"_s + Day(today) + u"'"_s), before);
    EXPECT_TRUE(s->ShownDuty().IsAllDuties());
    // The waiting add is dropped along with the closed chooser; otherwise a duty chosen later for
    // another reason could still add a row.
    EXPECT_FALSE(s->AddWaiting());

    // A duty picked: the day is shown in that duty and the row takes it.
    chooserPicks = DutyScope{3, u"レジ"_s};
    // This time the opener puts duty 3 into the session, and the same call goes on to add the row.
    s->AddDayShift();
    EXPECT_EQ(s->ShownDuty().DutyId, 3);
    EXPECT_FALSE(s->AddWaiting());
    EXPECT_EQ(Count(u"日付 = '"_s + Day(today) + u"'"_s), before + 1);
    // The total for the day grew by one, but the grid now lists duty 3 alone, so its row count is
    // checked against that duty.
    EXPECT_EQ(s->model()->rowCount(), Count(u"日付 = '"_s + Day(today) + u"' AND 担当ID = 3"_s));
    // The new row is found by the highest ID. The last check of this test relies on the following
    // add taking the next number.
    const qint64 added = wp.Scalar(u"SELECT MAX(ID) FROM シフト表"_s).toLongLong();
    EXPECT_EQ(Value(added, "担当ID").toInt(), 3);
    EXPECT_EQ(Value(added, "出勤時刻").toString(), u"00:00"_s);
    EXPECT_EQ(s->findChild<QLabel*>(u"lblTantou"_s)->text(), u"≪　レジ　≫"_s);

    // With a duty shown, the next add needs no chooser.
    opened.clear();
    s->AddDayShift();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(Value(added + 1, "担当ID").toInt(), 3);
}

TEST_F(DailyScheduleFlowTest, DutyCaptionChangesTheScope)
{
    session.PerDutyMode = true;
    session.Duty = {1, u"ホール"_s};
    auto s = Open(today);
    chooserPicks = DutyScope{2, u"キッチン"_s};
    s->ChooseDutyScope();
    ASSERT_EQ(opened.size(), 1);
    // The chooser is opened with the duty shown so far, 1, while the schedule ends up on the
    // chosen duty, 2.
    EXPECT_EQ(opened[0].As<DutyChoiceRequest>().presetDuty.value_or(-1), 1);
    EXPECT_EQ(s->ShownDuty().DutyId, 2);
    for (const ShiftRow& r : s->model()->Rows())
        EXPECT_EQ(r.dutyId, 2);
}

TEST_F(DailyScheduleFlowTest, DutyPickerPutsTheRowUnderADuty)
{
    session.PerDutyMode = true;
    auto s = Open(today);
    ASSERT_GT(s->model()->rowCount(), 0);
    auto* picker = s->findChild<QComboBox*>(u"dbcShift"_s);
    auto* reload = s->findChild<QPushButton*>(u"Command3"_s);
    EXPECT_EQ(picker->count(), 3);  // every duty but 0
    // The picker and SetRowDuty work on the current row, so one has to be selected before either
    // is used.
    s->SetCurrentCell(0, ShiftField::Start);
    const qint64 id = s->model()->Row(0).id;
    s->ToggleDutyPicker();
    EXPECT_FALSE(picker->isHidden());
    EXPECT_FALSE(reload->isHidden());
    // The list entries carry the duty ID as their data; opening the picker selects the entry of
    // the row's own duty.
    EXPECT_EQ(picker->currentData().toInt(), s->model()->Row(0).dutyId.value_or(-1));

    s->SetRowDuty(3);
    EXPECT_EQ(Value(id, "担当ID").toInt(), 3);
    // Duty 0 isn't among the entries, yet it is a valid value to store: the row then belongs to no
    // listed duty.
    s->SetRowDuty(0);  // an emptied picker
    EXPECT_EQ(Value(id, "担当ID").toInt(), 0);

    s->ToggleDutyPicker();
    EXPECT_TRUE(picker->isHidden());
    EXPECT_TRUE(reload->isHidden());

    // Without rights nothing is written.
    auto ro = Open(today, EditRights::ReadOnly());
    ro->SetCurrentCell(0, ShiftField::Start);
    const qint64 roId = ro->model()->Row(0).id;
    ro->SetRowDuty(2);
    EXPECT_EQ(Value(roId, "担当ID").toInt(), ro->model()->Row(0).dutyId.value_or(-1));
    EXPECT_FALSE(ro->findChild<QPushButton*>(u"Command5"_s)->isEnabled());
}

// A duty composed in the row's duty picker and left by a click on the grid:
// a listed duty's name puts the row under it, any other text is refused with
// a message naming it and the row keeps its duty.
TEST_F(DailyScheduleFlowTest, DutyComposedInThePickerIsJudgedAsThePickerIsLeft)
{
    AcceptFullWidthNumbersEverywhere(qApp);
    session.PerDutyMode = true;
    auto s = Open(today);
    s->show();
    QApplication::setActiveWindow(s.get());
    // The picker is judged when it loses focus, and focus moves reliably only in an active window.
    // The test stops here if the window can't become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    ASSERT_GT(s->model()->rowCount(), 0);
    auto* picker = s->findChild<QComboBox*>(u"dbcShift"_s);
    ASSERT_NE(picker, nullptr);
    s->SetCurrentCell(0, ShiftField::Start);
    const qint64 id = s->model()->Row(0).id;
    const int dutyBefore = Value(id, "担当ID").toInt();
    s->ToggleDutyPicker();
    ASSERT_FALSE(picker->isHidden());
    const QString shownBefore = picker->currentText();
    // Replaces the picker's text by a composition that is still open, then leaves for the grid.
    // The click lands on the start cell of row 0, the row already being edited, so the current row
    // doesn't change underneath the judgement.
    const auto composeAndLeave = [&](const QString& reading) {
        QTest::mouseClick(picker->lineEdit(), Qt::LeftButton);
        picker->lineEdit()->setFocus(Qt::MouseFocusReason);
        picker->lineEdit()->selectAll();
        test::ComposeLeftOpen(picker->lineEdit(), reading);
        // visualRect gives viewport coordinates, which is why the click below goes to the viewport
        // and not to the table view itself.
        const QRect cell = s->grid()->visualRect(s->model()->index(0, s->model()->ColumnOf(ShiftField::Start)));
        QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        s->grid()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    };

    composeAndLeave(u"やまだ"_s);
    EXPECT_EQ(messages.Texts(), QStringList{UnlistedDutyMessage(u"やまだ"_s)});
    EXPECT_TRUE(messages.Texts().value(0).contains(u"勤務担当"_s));
    EXPECT_EQ(picker->currentText(), shownBefore);
    EXPECT_EQ(Value(id, "担当ID").toInt(), dutyBefore);

    messages.shown.clear();
    // Picks a duty that differs from the stored one, so that a write can be seen: a row under 3
    // gets 2, a row under anything else gets 3.
    const int other = dutyBefore == 3 ? 2 : 3;
    const QString otherName = picker->itemText(picker->findData(other));
    ASSERT_FALSE(otherName.isEmpty());
    composeAndLeave(otherName);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    EXPECT_EQ(Value(id, "担当ID").toInt(), other);
    s->hide();
}

TEST_F(DailyScheduleFlowTest, TheWeekdayTableOpensWithoutRightsToo)
{
    // The table guards its own writes; a screen without rights still shows it.
    const QDate wednesday(2030, 1, 2);
    auto ro = Open(wednesday, EditRights::ReadOnly());
    ro->OpenWeekdayShiftTable();
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last().form, u"frmCalendarD2"_s);
    // Columns count from 0 with Sunday first, so Wednesday is column 3.
    EXPECT_EQ(opened.last().As<WeekdayTableRequest>().column, 3);
}

TEST_F(DailyScheduleFlowTest, HandOffsCarryTheShownDay)
{
    const QDate wednesday(2030, 1, 2);
    auto s = Open(wednesday);
    // An empty day asks first.
    messages.answers = {QMessageBox::No};
    s->HandOffShiftPrint();
    EXPECT_EQ(messages.Texts().last(), u"該当するシフトはありません。印刷をしますか？"_s);
    EXPECT_TRUE(opened.isEmpty());
    s->HandOffShiftPrint();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].form, u"DialogPrintS1"_s);
    EXPECT_EQ(opened[0].As<ShiftListPrintRequest>().from, wednesday);
    EXPECT_EQ(opened[0].As<ShiftListPrintRequest>().to, wednesday);

    s->OpenWeekdayShiftTable();
    EXPECT_EQ(opened.last().form, u"frmCalendarD2"_s);
    EXPECT_EQ(opened.last().As<WeekdayTableRequest>().column, 3);
    // Changed while the schedule is open: the week start is taken from the session at the moment
    // of the call. With Monday first, Wednesday moves from column 3 to 2.
    session.WeekStartsMonday = true;
    s->OpenWeekdayShiftTable();
    EXPECT_EQ(opened.last().As<WeekdayTableRequest>().column, 2);

    session.UseOutlookMail = true;
    // The screen must be visible beforehand, or the later check that it has closed would hold
    // without any closing.
    s->show();
    s->HandOffShiftMail();
    EXPECT_EQ(messages.Texts().last(), u"該当するシフトはありません。メール送信を行ないますか？"_s);
    EXPECT_EQ(opened.last().form, u"DialogPrintS5"_s);
    EXPECT_EQ(opened.last().As<ShiftListPrintRequest>().from, wednesday);
    // Compared as an optional, so a request that leaves the choice unset fails as well as one with
    // the wrong value.
    EXPECT_EQ(opened.last().As<ShiftListPrintRequest>().undecidedOnly, std::optional<bool>(false));
    EXPECT_EQ(opened.last().As<ShiftListPrintRequest>().allShifts, std::optional<bool>(true));
    EXPECT_FALSE(s->isVisible());  // the schedule closes after the mail

    session.UseOutlookMail = false;
    auto again = Open(today);
    again->HandOffShiftMail();
    EXPECT_EQ(opened.last().form, u"frmMailAll"_s);
    EXPECT_TRUE(opened.last().As<ShiftMailRequest>().sendShifts);
    EXPECT_TRUE(opened.last().As<ShiftMailRequest>().allShifts);

    // The mail menu follows the main window's.
    session.MailAllowed = false;
    auto locked = Open(today, EditRights::ReadOnly());
    const int before = static_cast<int>(opened.size());
    locked->HandOffShiftMail();
    EXPECT_EQ(opened.size(), before);
}

TEST_F(DailyScheduleFlowTest, BasicShiftAndWeekdayTemplate)
{
    auto s = Open(emptyFriday);
    // Weekday templates are shift rows under dates in January 2000 whose day is the weekday
    // number. Friday is 5, although 2000-01-05 was a Wednesday on the calendar.
    const int fridayTemplates = Count(u"日付 = '2000-01-05'"_s);
    ASSERT_GT(fridayTemplates, 0);
    s->CopyWeekdayShifts();
    EXPECT_EQ(Count(u"日付 = '"_s + Day(emptyFriday) + u"'"_s), fridayTemplates);
    EXPECT_EQ(s->model()->rowCount(), fridayTemplates);
    EXPECT_TRUE(s->findChild<QPushButton*>(u"Command4"_s)->isHidden());

    s->AddDayShift();
    // The added row shares the day with the copied templates, so its position is asked for rather
    // than assumed.
    const int row = s->CurrentRow();
    const qint64 id = s->model()->Row(row).id;
    s->ApplyBasicShiftToCurrent(u"早番"_s);
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"07:00"_s);
    EXPECT_EQ(Value(id, "退勤時刻").toString(), u"15:00"_s);
    EXPECT_EQ(Value(id, "休憩時間").toInt(), 60);
    // 07:00 to 15:00 is 8 hours, less the 60-minute break.
    EXPECT_DOUBLE_EQ(Value(id, "勤務時間").toDouble(), 7);
    // A basic shift fills in times and break; it leaves the row without a name.
    EXPECT_TRUE(Value(id, "氏名").isNull());
}

TEST_F(DailyScheduleFlowTest, DayChangesSweepBlankRowsOnlyWithRights)
{
    const QString day = Day(emptyFriday);
    // 9001 and 9002 are blank, since both start and end are midnight; the name on 9001 doesn't
    // save it. 9003 has a real end and a start written as a bare 0. 9004 starts at 01:00 on the
    // next morning, so it is a genuine shift.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(9001, '"_s + day + u"', 0, 1, 'x', '00:00', '00:00'),"
           "(9002, '"_s + day + u"', 0, 0, NULL, 'e00:00', '00:00'),"
           "(9003, '"_s + day + u"', 0, 0, '', '0', '17:00'),"
           "(9004, '"_s + day + u"', 0, 7, 'y', 'e01:00', '00:00')"_s);
    {
        // Leaves the day forwards, backwards and by closing. The inner scope also destroys the
        // schedule before the rows are counted, so a sweep at that point would be noticed too.
        auto ro = Open(emptyFriday, EditRights::ReadOnly());
        ro->ShowNextDay();
        ro->ShowPreviousDay();
        ro->reject();
    }
    EXPECT_EQ(Count(u"ID BETWEEN 9001 AND 9004"_s), 4);

    auto s = Open(emptyFriday);
    s->ShowPreviousDay();
    EXPECT_EQ(s->ShownDate(), emptyFriday.addDays(-1));
    EXPECT_EQ(Count(u"ID IN (9001, 9002)"_s), 0);  // "e00:00"-"00:00" is blank too
    // Kept because of its 17:00 end, with the bare 0 now in the usual hh:mm form.
    EXPECT_EQ(Value(9003, "出勤時刻").toString(), u"00:00"_s);
    EXPECT_EQ(Value(9004, "出勤時刻").toString(), u"e01:00"_s);

    // Crossing a month end by the buttons.
    auto m = Open(QDate(2030, 3, 1));
    m->ShowPreviousDay();
    EXPECT_EQ(m->ShownDate(), QDate(2030, 2, 28));
}

TEST_F(DailyScheduleFlowTest, ShowingANameNeverChangesTheEmployee)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(9100, '"_s + Day(emptyFriday) + u"', 0, 8, '中村　さくら', '09:00', '17:00')"_s);
    // A retired employee, marked by -1, is the case at risk: confirming the displayed name must
    // not swap the stored ID for another one or clear it.
    const int retiredId = wp.Scalar(u"SELECT 氏名ID FROM 従業員情報 WHERE 退職 = -1 LIMIT 1"_s).toInt();
    const QString retired =
        wp.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = "_s + QString::number(retiredId)).toString();
    wp.Run(u"UPDATE シフト表 SET 氏名ID = "_s + QString::number(retiredId) + u", 氏名 = '"_s + retired
           + u"' WHERE ID = 9100"_s);
    auto s = Open(emptyFriday);
    s->SetCurrentCell(0, ShiftField::Name);
    // Enter on the name the picker merely shows.
    auto* picker = s->findChild<QComboBox*>(u"dbcName"_s);
    EXPECT_EQ(picker->currentText(), retired);
    // The signal is sent directly, which confirms the name without any typing and without needing
    // keyboard focus.
    emit picker->lineEdit()->returnPressed();
    EXPECT_EQ(Value(9100, "氏名ID").toInt(), retiredId);
    // The grid's name cell committed unchanged.
    EXPECT_TRUE(s->EditCell(0, ShiftField::Name, retired));
    EXPECT_EQ(Value(9100, "氏名ID").toInt(), retiredId);
    EXPECT_EQ(Value(9100, "氏名").toString(), retired);
}

TEST_F(DailyScheduleFlowTest, SpinnerWritesHalfHoursAndKeepsTheStartOnTheDay)
{
    session.BaseHour = 8;
    auto s = Open(emptyFriday);
    s->AddDayShift();
    const qint64 id = s->model()->Row(0).id;
    ASSERT_NE(s->timeSpinner(), nullptr);
    s->SetCurrentCell(0, ShiftField::Start);
    // The slider counts half hours from the base hour: 8:00 plus 3 times 30 minutes is 09:30.
    s->timeSpinner()->setValue(3);
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"09:30"_s);
    // The far end of the slider would be 16:00 of the same morning: a start
    // stops at the business day's last half hour.
    s->timeSpinner()->setValue(64);
    // Step 64 would lie 32 hours after 8:00. The start is held at step 47, which is 23.5 hours
    // after 8:00 and so 07:30 on the next morning.
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"e07:30"_s);
    s->SetCurrentCell(0, ShiftField::End);
    s->timeSpinner()->setValue(19);
    EXPECT_EQ(Value(id, "退勤時刻").toString(), u"17:30"_s);
    // Showing a time cell only moves the slider.
    s->SetCurrentCell(0, ShiftField::Start);
    // Moving to the start cell sets the slider from 19 to 47. That change must not be written as
    // an edit, least of all into the end cell just left, as the next check confirms.
    EXPECT_EQ(s->timeSpinner()->value(), 47);
    EXPECT_EQ(Value(id, "退勤時刻").toString(), u"17:30"_s);
}

// The bars of the wide daily chart, from the axis of this screen.
struct BarCase {
    const char* label;
    int baseHour;
    const char* start;
    const char* end;
    // Left edge and width are in the layout's own units, in which an hour is 360 wide and the base
    // hour sits at 360.
    double left;
    double width;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.label; }

class DailyBarGeometry : public ::testing::TestWithParam<BarCase> {};

TEST_P(DailyBarGeometry, MatchesTheChartLayout)
{
    // Worked through for the first case: 09:00 is one hour after base 8, so left is 360 + 360 =
    // 720, and 8.5 hours give a width of 3060. Times before the base hour count as the next
    // morning: 00:00 is 16 hours on, at 360 + 5760 = 6120.
    const BarCase& c = GetParam();
    const LayoutProfile& p = *ProfileFor(u"frmShiftB3x");
    const std::optional<BarSpan> span =
        BarGeometry(p.Frame(c.baseHour, 0), QString::fromLatin1(c.start), QString::fromLatin1(c.end));
    // Stops the case here when the times give no bar, since the lines below dereference the span.
    ASSERT_TRUE(span);
    EXPECT_DOUBLE_EQ(span->left, c.left);
    EXPECT_DOUBLE_EQ(span->width, c.width);
}

const BarCase kBars[] = {
    {"day_0900_1730", 8, "09:00", "17:30", 720, 3060},
    {"overnight_2200_0600", 8, "22:00", "06:00", 5400, 2880},
    {"marked_e0100_0500", 8, "e01:00", "05:00", 6480, 1440},
    {"new_row_at_2400", 8, "00:00", "00:00", 6120, 0},
    {"base0_0000_0800", 0, "00:00", "08:00", 360, 2880},
};

// The label becomes part of the test name, so it has to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Daily, DailyBarGeometry, ::testing::ValuesIn(kBars),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DailyChartRows, HourLinesReachBelowTheLastRow)
{
    const RowLayout& rows = ProfileFor(u"frmShiftB3x")->rows;
    // The line ends at 360 per row plus another 360, so 5 rows give 2160. An empty day is treated
    // like one row and gives 720 rather than 360.
    EXPECT_DOUBLE_EQ(HourLineBottom(rows, 0), 720);
    EXPECT_DOUBLE_EQ(HourLineBottom(rows, 5), 2160);
    EXPECT_DOUBLE_EQ(HourLineBottom(rows, 25), 9360);
    // Rows count from 0, so row 3 is the fourth bar, with its top at 1540.
    EXPECT_DOUBLE_EQ(BarTop(rows, 3), 460 + 3 * 360);
}

TEST_F(DailyScheduleFlowTest, ScreenshotOfTheSampleDay)
{
    session.PerDutyMode = true;
    session.BaseHour = 5;
    session.DatabasePath = u"/tmp/sample.qrd"_s;
    auto s = Open(today);
    s->show();
    s->SetCurrentCell(0, ShiftField::Start);
    ASSERT_NE(s->chart(), nullptr);
    // The chart draws at most 20 bars, so on a fuller day the count stops there. The explicit
    // qsizetype is needed because std::min takes two values of one type.
    EXPECT_EQ(s->chart()->bars().size(), std::min<qsizetype>(s->model()->rowCount(), 20));
    EXPECT_TRUE(s->grab().toImage().save(u"/tmp/daily_schedule_sample.png"_s));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A name typed key by key into the row's name picker and confirmed with
// Enter: the row gets the person the whole name or the one match stands
// for, never the first of several that start alike.
struct PickerNameCase {
    const char* name;
    QString typed;
    // The text left in the picker after Enter: the completed name, or nothing when nobody was
    // meant.
    QString shown;
    int employeeId;  // 0: nobody
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// type.
void PrintTo(const PickerNameCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter through WithParamInterface because the base fixture is already a Test;
// TestWithParam would bring in a second one.
class DailyScheduleTypedNameTest : public DailyScheduleFlowTest,
                                   public ::testing::WithParamInterface<PickerNameCase> {};

TEST_P(DailyScheduleTypedNameTest, EnterAssignsTheNamedPerson)
{
    const PickerNameCase& c = GetParam();
    // Replaces the sample staff with four people chosen for their overlaps: two share the start
    // 山田, and 田中 is both a whole name and the start of another.
    wp.Run(u"DELETE FROM 従業員情報;"
           u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田 太郎', 0), (2, '山田 花子', 0),"
           u" (5, '田中', 0), (6, '田中　健太', 0);"_s);
    auto s = Open(emptyFriday);
    s->show();
    QApplication::setActiveWindow(s.get());
    s->AddDayShift();
    ASSERT_EQ(s->model()->rowCount(), 1);
    const qint64 id = s->model()->Row(0).id;
    auto* picker = s->findChild<EmployeeNameBox*>(u"dbcName"_s);
    ASSERT_NE(picker, nullptr);
    picker->setFocus(Qt::MouseFocusReason);
    test::TypeKeys(picker->lineEdit(), c.typed);
    QTest::keyClick(picker, Qt::Key_Return);
    // toInt gives 0 for a NULL as well as for a stored 0, so both count as nobody.
    EXPECT_EQ(Value(id, "氏名ID").toInt(), c.employeeId);
    EXPECT_EQ(picker->currentText(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DailyScheduleTypedNameTest,
    ::testing::Values(PickerNameCase{"SharedStartAssignsNobody", u"山田"_s, QString(), 0},
                      PickerNameCase{"OneMatchIsCompleted", u"山田 花"_s, u"山田 花子"_s, 2},
                      PickerNameCase{"FullName", u"山田 太郎"_s, u"山田 太郎"_s, 1},
                      PickerNameCase{"Nobody", u"鈴木"_s, QString(), 0},
                      PickerNameCase{"NameThatBeginsAnother", u"田中"_s, u"田中"_s, 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
