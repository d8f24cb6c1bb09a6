// The per-employee schedule driven on a small workplace: choosing the
// employee, the undecided shifts, editing with the hour recompute, adding
// only for one chosen employee, moving a shift to another day, deleting,
// the closing sweep, the rights, the spinner and the hour scroll, and the
// hand-offs with their typed requests.
#include "chart/shift_chart.h"
#include "data/payroll_rules.h"
#include "data/stored_date.h"
#include "shift_screen_support.h"
#include "core/shifts/shift_row_calculation.h"
#include "shifts/employee_schedule_screen.h"
#include "shifts/shift_screens.h"
#include "chart/spinner_scale.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// One screen request as the opener received it: the form asked for and the typed request that came
// with it. The hand-off tests read these back through Last.
struct OpenedForm {
    QString form;
    ScreenRequest request;
};

// The screen runs on a small real workplace file with scripted message boxes and an opener that
// only records. Tests change the session or the rows, drive the screen, then compare the model,
// the stored rows and the recorded requests. The screen holds pointers to the session and the
// opener, so it must not outlive the fixture.
class EmployeeScheduleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows are picked for their edges: 佐藤花子 has three April shifts and one on May 1, a day
        // outside the period; rows 4 and 5 have 氏名ID 0 and are the undecided ones; row 7 is
        // another person's. 鈴木次郎 is retired (-1). 田中 is both a whole name and part of 田中一郎, which
        // the ambiguity tests need.
        wp.Run(u"INSERT INTO 担当 (担当ID, 担当) VALUES (1, 'ホール'), (2, 'キッチン');"
               "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '田中一郎', 0), (2, '田中', 0),"
               " (3, '佐藤花子', 0), (4, '鈴木次郎', -1);"
               "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES"
               " (1, '2026-04-02', 1, 3, '佐藤花子', '09:00', '17:00', 60),"
               " (2, '2026-04-01', 2, 3, '佐藤花子', '22:00', '02:00', 0),"
               " (3, '2026-04-01', 1, 3, '佐藤花子', 'e01:30', '06:00', 0),"
               " (4, '2026-04-03', 1, 0, NULL, '10:00', '15:00', 0),"
               " (5, '2026-04-04', 2, 0, NULL, '12:00', '18:00', 0),"
               " (6, '2026-05-01', 1, 3, '佐藤花子', '09:00', '12:00', 0),"
               " (7, '2026-04-05', 1, 1, '田中一郎', '09:00', '12:00', 0);"_s);
        // The screen must find the same period here that Open passes to it, since the screen table
        // test opens with empty dates and expects this one.
        session.Period = {from, to};
        session.BaseHour = 8;
        session.AxisChoice = u"午前８時"_s;
    }

    // Builds a screen the way a caller does, with the opener and the session attached before it is
    // used. The settings are taken from the session at this point, so tests set modes such as
    // PerDutyMode before calling it. The form must be one ProfileFor knows, because its result is
    // dereferenced unchecked.
    std::unique_ptr<EmployeeScheduleScreen> Open(const char* form = "frmShiftC1x",
                                                 EditRights rights = EditRights::Full())
    {
        auto s = std::make_unique<EmployeeScheduleScreen>(wp.db(), *ProfileFor(QString::fromLatin1(form)),
                                                          ShiftScreenSettings::FromSession(session), rights,
                                                          nullptr, from, to);
        s->SetOpener(&opener);
        s->SetSession(&session);
        return s;
    }
    int Count(const QString& where) const
    {
        // The condition is pasted into the SQL as it stands; "1 = 1" counts the whole table, basic
        // shifts and undecided rows included.
        return wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE "_s + where).toInt();
    }
    QVariant Value(qint64 id, const char* column) const
    {
        // Reads the file and not the model, so an expectation on it proves that the screen stored
        // the change.
        return wp.Scalar(u"SELECT "_s + QString::fromUtf8(column) + u" FROM シフト表 WHERE ID = "_s
                         + QString::number(id));
    }
    // The ids come in the order of the grid's rows, so comparing the list checks the sorting as
    // well as which shifts are shown.
    static QList<qint64> Ids(const EmployeeScheduleScreen& s)
    {
        QList<qint64> ids;
        for (const ShiftRow& r : s.model()->Rows())
            ids << r.id;
        return ids;
    }
    // Searches from the newest request back, so a form opened twice gives its second request. It
    // is null when the form was never asked for. Tests fetch it again after a further hand-off, as
    // an earlier pointer still means the earlier request.
    template <class Request>
    const Request* Last(const QString& form) const
    {
        for (auto it = opened.crbegin(); it != opened.crend(); ++it)
            if (it->form == form)
                return it->request.As<Request>();
        return nullptr;
    }

    test::TempWorkplace wp{false};
    test::ScriptedMessages messages;
    SessionState session;
    QList<OpenedForm> opened;
    // The duty the chooser will answer with; empty stands for a chooser closed without a choice.
    std::optional<DutyScope> chooserPicks;
    // Records each request instead of opening a dialog, so no test waits on a window. The lambda
    // uses the members of this fixture, which are declared before it.
    FunctionOpener opener{[this](const QString& form, const ScreenRequest& request, QWidget*) {
        opened.append({form, request});
        // Plays the duty chooser: it writes the picked duty into the session, where the screen
        // looks for it on its next activation.
        if (form == u"frmSplashA"_s && chooserPicks) {
            session.Duty = *chooserPicks;
            session.NoDutyChosen = false;
        }
        return 0;
    }};
    // Both ends belong to the tests' arithmetic: row 2 on April 1 is inside, row 6 on May 1 is
    // outside.
    const QDate from{2026, 4, 1};
    const QDate to{2026, 4, 30};
};

TEST_F(EmployeeScheduleTest, OpensOnThePlaceholderWithNoRows)
{
    // The placeholder names nobody, so the screen has no one to load rows for. Three of the four
    // employees are listed because 鈴木次郎 is retired.
    auto s = Open();
    EXPECT_EQ(s->objectName(), u"frmShiftC1x"_s);
    EXPECT_EQ(s->windowTitle(), u"従業員別シフト勤務予定表"_s);
    EXPECT_EQ(s->PickerText(), u"従業員氏名"_s);
    EXPECT_EQ(s->model()->rowCount(), 0);
    EXPECT_FALSE(s->ShowsUndecided());
    EXPECT_FALSE(s->findChild<QLabel*>(u"Label7"_s)->isEnabled());
    EXPECT_EQ(s->ListedEmployees().size(), 3);  // the active ones only
}

TEST_F(EmployeeScheduleTest, AUniqueTextLoadsThatEmployeesPeriodInDateOrder)
{
    // 佐藤 is part of one active name only, so the text settles on 佐藤花子 and is completed to her full
    // name. Rows 2 and 3 share April 1: "22:00" comes before "e01:30" because '2' sorts before 'e'
    // as text. Row 1 follows on April 2, and row 6 in May stays out.
    auto s = Open();
    s->TypeEmployeeText(u"佐藤"_s);
    EXPECT_EQ(s->PickerText(), u"佐藤花子"_s);
    ASSERT_TRUE(s->ChosenEmployee().has_value());
    EXPECT_EQ(s->ChosenEmployee()->id, 3);
    // Date, then start as text: the marked start sorts after the plain one.
    EXPECT_EQ(Ids(*s), (QList<qint64>{2, 3, 1}));
    EXPECT_TRUE(s->findChild<QLabel*>(u"Label7"_s)->isEnabled());

    // A duty in scope filters the rows, per-duty mode or not.
    session.Duty = {1, u"ホール"_s};
    // A changed duty in the session takes effect on activation. Row 2 has duty 2, so duty 1 leaves
    // 3 and 1, although PerDutyMode was never switched on here.
    s->ActivateScreen();
    EXPECT_EQ(Ids(*s), (QList<qint64>{3, 1}));
}

// Typed key by key into the real picker: 田 is in two names and stays as
// typed (no inline completion with 田中一郎); 田中 is that person exactly.
TEST_F(EmployeeScheduleTest, TypingKeyByKeyIsNotCompletedInline)
{
    auto s = Open();
    s->show();
    // The picker acts on focus and on leaving it, so the window is made active before focus is
    // given to the box.
    QApplication::setActiveWindow(s.get());
    auto* picker = s->findChild<QComboBox*>(u"dbcName"_s);
    ASSERT_NE(picker, nullptr);
    picker->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(picker->lineEdit(), Qt::LeftButton);  // the placeholder steps aside
    picker->lineEdit()->clear();
    // Both 田中一郎 and 田中 contain this character. Completion inside the line edit would put the rest
    // of a name behind the cursor, and the next typed key would then no longer give 田中.
    test::TypeKeys(picker->lineEdit(), u"田"_s);
    EXPECT_EQ(s->PickerText(), u"田"_s);
    EXPECT_FALSE(s->ChosenEmployee().has_value());
    test::TypeKeys(picker->lineEdit(), u"中"_s);
    EXPECT_EQ(s->PickerText(), u"田中"_s);
    // Two names still hold "田中" while typing; leaving the box settles on
    // the one that is exactly it.
    QTest::keyClick(picker, Qt::Key_Tab);
    // Leaving the box must not extend the text to the longer name: an exact match wins over a
    // partial one, which gives id 2 and not 1.
    EXPECT_EQ(s->PickerText(), u"田中"_s);
    ASSERT_TRUE(s->ChosenEmployee().has_value());
    EXPECT_EQ(s->ChosenEmployee()->id, 2);
}

TEST_F(EmployeeScheduleTest, AnAmbiguousOrUnknownTextShowsNobodysRows)
{
    // Starts from a loaded employee, so that the empty grids below show rows being taken away and
    // not merely never loaded.
    auto s = Open();
    s->TypeEmployeeText(u"佐藤"_s);
    ASSERT_EQ(s->model()->rowCount(), 3);

    // "田" is in two names: the list narrows, nobody is guessed.
    s->TypeEmployeeText(u"田"_s);
    EXPECT_EQ(s->ListedEmployees().size(), 2);
    EXPECT_FALSE(s->ChosenEmployee().has_value());
    // The rows are compared after an explicit reload, which goes by what the picker says now.
    // Until then the earlier rows may still stand, which the closing sweep has to allow for.
    s->ReloadShiftScreen();
    EXPECT_EQ(s->model()->rowCount(), 0);

    // A whole name that is part of another one still means that person.
    s->TypeEmployeeText(u"田中"_s);
    // 田中 also matches 田中一郎, yet the choice is made because one name equals the text exactly.
    ASSERT_TRUE(s->ChosenEmployee().has_value());
    EXPECT_EQ(s->ChosenEmployee()->id, 2);

    s->TypeEmployeeText(u"山本"_s);
    EXPECT_TRUE(s->ListedEmployees().isEmpty());
    s->ReloadShiftScreen();
    EXPECT_EQ(s->model()->rowCount(), 0);

    // The retired never show up, and neither does the undecided key.
    s->TypeEmployeeText(u"鈴木"_s);
    EXPECT_TRUE(s->ListedEmployees().isEmpty());
}

TEST_F(EmployeeScheduleTest, TheUndecidedSwitchShowsTheUndecidedShifts)
{
    // Undecided shifts are those with 氏名ID 0, here rows 4 and 5. The switch takes the place of the
    // chosen employee, so the picker is emptied and 佐藤花子's rows give way.
    auto s = Open();
    s->TypeEmployeeText(u"佐藤"_s);
    s->SetUndecidedShown(true);
    EXPECT_TRUE(s->PickerText().isEmpty());
    EXPECT_EQ(Ids(*s), (QList<qint64>{4, 5}));
    session.Duty = {2, u"キッチン"_s};
    s->ActivateScreen();
    // The duty in scope filters the undecided shifts too: row 4 has duty 1 and drops out, row 5
    // has duty 2 and stays.
    EXPECT_EQ(Ids(*s), (QList<qint64>{5}));

    // Switching back returns to the placeholder and not to the employee chosen before, so the grid
    // is empty until someone is picked again.
    s->SetUndecidedShown(false);
    EXPECT_EQ(s->PickerText(), u"従業員氏名"_s);
    EXPECT_EQ(s->model()->rowCount(), 0);
}

TEST_F(EmployeeScheduleTest, EditsStartEndAndBreakAndTheHoursAgreeWithTheHourRoutines)
{
    auto s = Open();
    s->TypeEmployeeText(u"佐藤"_s);
    // RowOfId gives -1 for an id that is not shown, so the row is checked before it is used as an
    // index. Row 1 is her only shift on April 2 and keeps its place while its start changes.
    const int row = s->model()->RowOfId(1);
    ASSERT_GE(row, 0);
    // Full-width digits are read like plain ones: ８３０ becomes 08:30, and the bare hour 23 below
    // becomes 23:00.
    EXPECT_TRUE(s->EditCell(row, ShiftField::Start, u"８３０"_s));
    EXPECT_TRUE(s->EditCell(row, ShiftField::End, u"23"_s));
    EXPECT_TRUE(s->EditCell(row, ShiftField::Break, u"45"_s));
    EXPECT_EQ(Value(1, "出勤時刻").toString(), u"08:30"_s);
    EXPECT_EQ(Value(1, "退勤時刻").toString(), u"23:00"_s);
    EXPECT_EQ(Value(1, "休憩時間").toInt(), 45);

    // A twin row recomputed by the hour routines themselves gets the same hours.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES"
           " (99, '2026-06-01', 1, 3, '佐藤花子', '08:30', '23:00', 45)"_s);
    // The expected hours are worked out by the calculation itself and not written here as numbers,
    // so the test still holds when the rules change. Rules and options come from the same file and
    // session as the screen's, otherwise the two rows could differ for that reason alone.
    PayrollRules rules;
    ASSERT_TRUE(LoadPayrollRules(wp.db(), rules).ok);
    HourOptions options = ShiftScreenSettings::FromSession(session).Hours();
    ASSERT_TRUE(ShiftHoursCalculation(wp.db(), HourRowTable::Shift, 99, options, rules).stored());
    for (const char* column : {"勤務時間", "残業時間", "早朝時間", "深夜時間", "特別手当", "通勤"})
        EXPECT_DOUBLE_EQ(Value(1, column).toDouble(), Value(99, column).toDouble()) << column;
    // Without this, the comparison above would also pass if both rows had been left at zero.
    EXPECT_GT(Value(1, "勤務時間").toDouble(), 0);
    // The model must carry the recomputed hours as well as the file, or the grid would show old
    // ones until the next reload.
    EXPECT_DOUBLE_EQ(s->model()->Row(row).workedHours, Value(1, "勤務時間").toDouble());

    // A bad time is refused with the message, and the row keeps its value.
    EXPECT_FALSE(s->EditCell(row, ShiftField::End, u"9:75"_s));
    EXPECT_EQ(messages.Texts().last(), u"時刻に誤りがあります。"_s);
    EXPECT_EQ(Value(1, "退勤時刻").toString(), u"23:00"_s);
}

// One text typed into both time cells of the same shift, with the stored result expected for each,
// because the two cells read the same text differently.
struct TypedCase {
    const char* label;
    const char* form;
    const char* typed;
    const char* start;  // nullptr: refused
    const char* end;
};

// GoogleTest finds this by the argument's type and prints the label for a failed case instead of
// the bytes of the struct.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.label; }

// The parameter interface is added beside the existing fixture. TestWithParam would bring in a
// second Test base, as EmployeeScheduleTest already has one.
class EmployeeTypedTimeTest : public EmployeeScheduleTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(EmployeeTypedTimeTest, StartAndEnd)
{
    const TypedCase& c = GetParam();
    auto s = Open(c.form);
    // 一郎 is part of one name only and leads to the single shift 7, whose known times serve as the
    // expected values when an entry is refused.
    s->TypeEmployeeText(u"一郎"_s);  // 09:00 - 12:00 without a break
    const int row = s->model()->RowOfId(7);
    ASSERT_GE(row, 0);
    const QString typed = QString::fromUtf8(c.typed);
    // With base hour 8, "7" lies before the day's beginning, so the start is stored with the
    // marker as e07:00 and the end as plain 07:00. "2530" is 25:30: the start becomes e01:30, the
    // end 01:30. "2400" gives e00:00 as a start but stays 24:00 as an end.
    EXPECT_EQ(s->EditCell(row, ShiftField::Start, typed), c.start != nullptr);
    EXPECT_EQ(s->EditCell(row, ShiftField::End, typed), c.end != nullptr);
    // A refused text must leave the earlier time in the file, so the expectation falls back to
    // 09:00 and 12:00, the times of row 7 in SetUp.
    EXPECT_EQ(Value(7, "出勤時刻").toString(), QString::fromUtf8(c.start ? c.start : "09:00"));
    EXPECT_EQ(Value(7, "退勤時刻").toString(), QString::fromUtf8(c.end ? c.end : "12:00"));
}

// Base hour 8, no rounding; the 0-24 layouts never mark a start.
const TypedCase kTyped[] = {
    {"one_digit", "frmShiftC1x", "9", "09:00", "09:00"},
    {"before_base_hour", "frmShiftC1x", "7", "e07:00", "07:00"},
    {"full_width", "frmShiftC1x", "０９３０", "09:30", "09:30"},
    {"full_width_colon", "frmShiftC1x", "９：３０", "09:30", "09:30"},
    {"minutes_only", "frmShiftC1x", ":30", "e00:30", "00:30"},
    {"emptied", "frmShiftC1x", "", "e00:00", "00:00"},
    {"typed_marker", "frmShiftC1x", "e1:30", "e01:30", "01:30"},
    {"past_midnight", "frmShiftC1x", "2530", "e01:30", "01:30"},
    {"twenty_four", "frmShiftC1x", "2400", "e00:00", "24:00"},
    {"twenty_four_thirty", "frmShiftC1x", "2430", "e00:30", "24:30"},
    {"forty_eight", "frmShiftC1x", "4800", "24:00", "24:00"},
    {"hour_too_big", "frmShiftC1x", "4900", nullptr, nullptr},
    {"minutes_too_big", "frmShiftC1x", "9:75", nullptr, nullptr},
    {"letters", "frmShiftC1x", "ab", nullptr, nullptr},
    {"day_axis_early", "frmShiftC1z", "0130", "01:30", "01:30"},
    {"day_axis_seven", "frmShiftC2z", "7", "07:00", "07:00"},
    {"narrow_before_base_hour", "frmShiftC2x", "7", "e07:00", "07:00"},
    {"wide_day_emptied", "frmShiftC3z", "", "00:00", "00:00"},
};

// The labels become part of the test names, so a new case needs a unique one made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Typed, EmployeeTypedTimeTest, ::testing::ValuesIn(kTyped),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(EmployeeScheduleTest, AddingNeedsExactlyOneChosenEmployee)
{
    auto s = Open();
    const int before = Count(u"1 = 1"_s);
    // Each entry leaves the screen without exactly one employee: the placeholder, an empty box, a
    // text in two names, one in none, the wording for undecided shifts, and last the undecided
    // switch itself.
    const struct {
        const char* text;
        bool undecided;
    } refused[] = {{"従業員氏名", false}, {"", false}, {"田", false}, {"山本", false}, {"未定のシフト", false},
                   {"", true}};
    for (const auto& r : refused) {
        if (r.undecided)
            s->SetUndecidedShown(true);
        else
            s->TypeEmployeeText(QString::fromUtf8(r.text));
        // Cleared for each case so that the exact comparison below sees the message of this
        // attempt alone.
        messages.shown.clear();
        s->AddEmployeeShift();
        EXPECT_EQ(messages.Texts(), QStringList{u"従業員氏名が選択されていません。"_s}) << r.text;
        EXPECT_EQ(Count(u"1 = 1"_s), before) << r.text;
        // Puts the screen back in employee mode, so the next entry and the successful add below do
        // not start under the undecided switch.
        s->SetUndecidedShown(false);
    }
    // A refused add must not leave a row without an owner. The seeded undecided rows do not count
    // here, since their 氏名ID is 0 and their 氏名 is NULL.
    EXPECT_EQ(Count(u"氏名ID IS NULL OR (氏名ID = 0 AND 氏名 IS NOT NULL)"_s), 0);

    // One match: the row goes to that employee, dated by the row date picker.
    s->TypeEmployeeText(u"一郎"_s);
    s->SetNewShiftDate(QDate(2026, 4, 10));
    s->AddEmployeeShift();
    // This has to stop the test: without a new row, the highest id below would belong to a seeded
    // shift and the checks would describe the wrong one.
    ASSERT_EQ(Count(u"1 = 1"_s), before + 1);
    const qint64 id = wp.Scalar(u"SELECT MAX(ID) FROM シフト表"_s).toLongLong();
    EXPECT_EQ(Value(id, "氏名ID").toInt(), 1);
    EXPECT_EQ(Value(id, "氏名").toString(), u"田中一郎"_s);
    EXPECT_EQ(Value(id, "日付").toString(), u"2026-04-10"_s);
    // The new shift starts as a blank at 00:00 with duty 0, as no duty is in scope. The caption
    // follows it at once: April 10, 2026 is a Friday.
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"00:00"_s);
    EXPECT_EQ(Value(id, "担当ID").toInt(), 0);
    EXPECT_EQ(s->DayCaption(), u"4 / 10 (金) シフト状況"_s);
}

TEST_F(EmployeeScheduleTest, AddingUnderAllDutiesAsksForADutyFirst)
{
    // Set before Open, because the settings are read from the session when the screen is built.
    // With all duties in view the new row would have no duty to belong to, so the chooser is asked
    // for first.
    session.PerDutyMode = true;
    auto s = Open();
    s->TypeEmployeeText(u"佐藤"_s);
    const int before = Count(u"1 = 1"_s);

    // chooserPicks is empty, so the opener records the request and leaves the session alone. The
    // waiting add must be dropped as well, or a later activation would add a row nobody asked for.
    s->AddEmployeeShift();  // closed without a duty: nothing
    EXPECT_EQ(opened.last().form, u"frmSplashA"_s);
    EXPECT_EQ(Count(u"1 = 1"_s), before);
    EXPECT_FALSE(s->AddWaiting());

    chooserPicks = DutyScope{2, u"キッチン"_s};
    s->AddEmployeeShift();  // the add runs on the activation that follows the choice
    EXPECT_EQ(Count(u"1 = 1"_s), before + 1);
    // The start time tells the new row from row 2, which has the same duty and employee but begins
    // at 22:00.
    EXPECT_EQ(Count(u"担当ID = 2 AND 氏名ID = 3 AND 出勤時刻 = '00:00'"_s), 1);
    EXPECT_FALSE(s->AddWaiting());
    EXPECT_EQ(s->findChild<QLabel*>(u"lblTantou"_s)->text(), u"≪　キッチン　≫"_s);
}

TEST_F(EmployeeScheduleTest, MovingAShiftKeepsItsTimesOnTheNewBusinessDay)
{
    auto s = Open();
    s->TypeEmployeeText(u"佐藤"_s);
    const int row = s->model()->RowOfId(3);  // e01:30 - 06:00 on 4/1
    // The move works on the current row, so a cell of shift 3 has to be made current first.
    s->SetCurrentCell(row, ShiftField::Date);
    s->MoveCurrentShiftToDate(QDate(2026, 4, 20));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(Value(3, "日付").toString(), u"2026-04-20"_s);
    // The marker is kept: the shift still belongs to the business day it is moved to, and only 日付
    // changes.
    EXPECT_EQ(Value(3, "出勤時刻").toString(), u"e01:30"_s);
    EXPECT_EQ(Value(3, "退勤時刻").toString(), u"06:00"_s);
    EXPECT_EQ(s->DayCaption(), u"4 / 20 (月) シフト状況"_s);

    // Outside the period: asked; No still moves the row, Yes widens the period.
    messages.answers = {QMessageBox::No};
    s->MoveCurrentShiftToDate(QDate(2026, 5, 3));
    EXPECT_EQ(messages.Texts(), QStringList{u"期間外の日付です。表示期間を変更しますか？"_s});
    EXPECT_EQ(Value(3, "日付").toString(), u"2026-05-03"_s);
    EXPECT_EQ(s->PeriodTo(), to);
    // The row moved to May 3 is still the current one although it lies outside the period. Yes
    // stretches the end of the period just to the new date, so the reload below finds the shift
    // inside it.
    s->MoveCurrentShiftToDate(QDate(2026, 5, 4));
    EXPECT_EQ(s->PeriodTo(), QDate(2026, 5, 4));
    s->ReloadShiftScreen();
    EXPECT_TRUE(Ids(*s).contains(3));
}

TEST_F(EmployeeScheduleTest, DeletesAfterAskingWithTheLayoutsWording)
{
    auto s = Open();
    s->TypeEmployeeText(u"佐藤"_s);
    s->SetCurrentCell(s->model()->RowOfId(1), ShiftField::Date);
    // No must leave the row alone. The delete after it has no scripted answer left and goes
    // through, which shows that the row stayed current.
    messages.answers = {QMessageBox::No};
    s->DeleteEmployeeShift();
    EXPECT_EQ(messages.Texts().last(), u"4 / 2 (木)　佐藤花子のシフトを削除します。よろしいですか？"_s);
    EXPECT_EQ(Count(u"ID = 1"_s), 1);
    s->DeleteEmployeeShift();
    EXPECT_EQ(Count(u"ID = 1"_s), 0);
    EXPECT_EQ(s->model()->RowOfId(1), -1);

    // The first undecided row is 4, on Friday, April 3. Having no name, it is called 未定 in the
    // question.
    s->SetUndecidedShown(true);
    s->SetCurrentCell(0, ShiftField::Date);
    s->DeleteEmployeeShift();
    EXPECT_EQ(messages.Texts().last(), u"4 / 3 (金)　未定のシフトを削除します。よろしいですか？"_s);
    EXPECT_EQ(Count(u"ID = 4"_s), 0);

    // The narrow layout words the question differently: nothing stands between the date and 未定,
    // and a half-width space stands before a name where the other layout has a full-width one. Row
    // 4 is already gone, so its first undecided row is 5.
    auto narrow = Open("frmShiftC2x");
    narrow->SetUndecidedShown(true);
    narrow->SetCurrentCell(0, ShiftField::Date);
    messages.answers = {QMessageBox::No};
    narrow->DeleteEmployeeShift();
    EXPECT_EQ(messages.Texts().last(), u"4 / 4 (土)未定のシフトを削除します。よろしいですか？"_s);
    // Typing a name while the undecided shifts are shown leads back to that employee's rows; the
    // first is shift 2 on April 1.
    narrow->TypeEmployeeText(u"佐藤"_s);
    narrow->SetCurrentCell(0, ShiftField::Date);
    messages.answers = {QMessageBox::No};
    narrow->DeleteEmployeeShift();
    EXPECT_EQ(messages.Texts().last(), u"4 / 1 (水) 佐藤花子のシフトを削除します。よろしいですか？"_s);
}

TEST_F(EmployeeScheduleTest, WithoutRightsNothingIsWritten)
{
    // A blank row that the closing sweep would delete for a user with rights. It is there before
    // the screen loads, so its survival at the end shows that no sweep ran.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES"
           " (50, '2026-04-15', 1, 3, '佐藤花子', 'e00:00', '00:00')"_s);
    auto s = Open("frmShiftC1x", EditRights::ReadOnly());
    s->TypeEmployeeText(u"佐藤"_s);
    const int rows = Count(u"1 = 1"_s);
    // Row 0 is shift 2. The methods are called directly here, past the disabled buttons, so each
    // of them has to check the rights itself.
    EXPECT_FALSE(s->EditCell(0, ShiftField::Start, u"10"_s));
    s->AddEmployeeShift();
    s->SetCurrentCell(0, ShiftField::Date);
    s->DeleteEmployeeShift();
    s->MoveCurrentShiftToDate(QDate(2026, 4, 21));
    s->ApplyBasicShiftToCurrent(u"早番"_s);
    EXPECT_EQ(Count(u"1 = 1"_s), rows);
    EXPECT_EQ(Value(2, "日付").toString(), u"2026-04-01"_s);
    EXPECT_FALSE(s->findChild<QPushButton*>(u"Command8"_s)->isEnabled());
    EXPECT_FALSE(s->findChild<QDateEdit*>(u"DTPicker3"_s)->isEnabled());
    // The cell must refuse editing in the grid as well, otherwise a user could type a time that is
    // then not stored.
    EXPECT_FALSE(s->grid()->model()->flags(s->grid()->model()->index(0, 5)) & Qt::ItemIsEditable);
    s->reject();  // the closing sweep does not run either
    EXPECT_EQ(Count(u"ID = 50"_s), 1);
    // None of these calls may have asked for another screen on the way.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(EmployeeScheduleTest, ClosingSweepsBlankRowsAndHandsBackThePeriod)
{
    // Four sorts of rows: 50 and 51 are blank with and without the marker and go; 52 has an end
    // time, so it stays and its bare '0' is rewritten as 00:00; 53 is just as blank but belongs to
    // 田中一郎, whose rows are not shown.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES"
           " (50, '2026-04-15', 1, 3, '佐藤花子', 'e00:00', '00:00'),"
           " (51, '2026-04-16', 1, 3, '佐藤花子', '00:00', '00:00'),"
           " (52, '2026-04-17', 1, 3, '佐藤花子', '0', '15:00'),"
           " (53, '2026-04-18', 1, 1, '田中一郎', '00:00', '00:00')"_s);
    auto s = Open();
    s->TypeEmployeeText(u"佐藤"_s);
    // The shorter period still holds rows 50 to 52. It also differs from the session's, so the
    // last check shows that closing wrote it back for the other screens.
    s->SetPeriod(QDate(2026, 4, 10), QDate(2026, 4, 25));
    s->reject();
    EXPECT_EQ(Count(u"ID IN (50, 51)"_s), 0);
    EXPECT_EQ(Value(52, "出勤時刻").toString(), u"00:00"_s);
    EXPECT_EQ(Value(52, "氏名").toString(), u"佐藤花子"_s);
    EXPECT_EQ(Count(u"ID = 53"_s), 1);  // someone else's row is not the screen's to sweep
    EXPECT_EQ(session.Period, (SharedPeriod{QDate(2026, 4, 10), QDate(2026, 4, 25)}));
}

TEST_F(EmployeeScheduleTest, TheHourScrollIsRestoredOnlyWithinItsRange)
{
    SettingsStore store;
    // 3 is a position on a base-hour axis. The stored key is shared by layouts with different
    // scroll ranges, so each one has to check the value before using it.
    ASSERT_TRUE(store.Write(keys::FlatScrollBar, 3));
    auto day = Open("frmShiftC1z");
    EXPECT_EQ(day->axisScroll()->value(), 17);  // another axis's position
    day->axisScroll()->setValue(20);
    // On this 0-24 layout the first hour is 24 less the scroll value: 20 shows from 04:00, and its
    // opening position 17 from 07:00.
    EXPECT_EQ(day->chart()->renderer().frame().firstHour, 4);
    day->reject();
    // The position is stored on closing; a fresh store reads it, so the value has really been
    // written and is not just remembered by the screen.
    EXPECT_EQ(SettingsStore().Read(keys::FlatScrollBar), 20);
    auto again = Open("frmShiftC1z");
    EXPECT_EQ(again->axisScroll()->value(), 20);

    ASSERT_TRUE(store.Write(keys::FlatScrollBar, 3));
    auto base = Open("frmShiftC1x");
    EXPECT_EQ(base->axisScroll()->value(), 3);
    // On the base-hour layout the scroll counts forward from the base hour: 8 + 3 = 11.
    EXPECT_EQ(base->chart()->renderer().frame().firstHour, 11);

    auto wide = Open("frmShiftC3z");
    // The wide layout has no hour scroll, so callers must expect null here. Closing it must leave
    // the position stored for the other layouts as it was.
    EXPECT_EQ(wide->axisScroll(), nullptr);
    wide->reject();
    EXPECT_EQ(SettingsStore().Read(keys::FlatScrollBar), 3);
}

TEST_F(EmployeeScheduleTest, TheSpinnerFollowsTheScrolledAxis)
{
    auto s = Open("frmShiftC1z");
    s->TypeEmployeeText(u"一郎"_s);
    const int row = s->model()->RowOfId(7);
    // The spinner serves the current time cell, so a start or end cell is made current before it
    // is used.
    s->SetCurrentCell(row, ShiftField::Start);
    QScrollBar* spinner = s->timeSpinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->maximum(), 34);
    EXPECT_EQ(spinner->value(), 4);  // 09:00 from 07:00
    // One step is half an hour, so 17 steps are 8.5 hours: from 07:00 that is 15:30. After the
    // scroll to 20 the axis begins at 04:00, and the same 17 gives 12:30.
    spinner->setValue(17);
    EXPECT_EQ(Value(7, "出勤時刻").toString(), u"15:30"_s);
    s->axisScroll()->setValue(20);
    // A scroll bar reports nothing when it is set to the value it already has, so the spinner goes
    // by way of 16 to be sure that 17 counts as a change.
    spinner->setValue(16);
    spinner->setValue(17);
    EXPECT_EQ(Value(7, "出勤時刻").toString(), u"12:30"_s);
    // A start never becomes 24:00.
    s->axisScroll()->setValue(17);
    // 34 steps from 07:00 reach 24:00. The start stops half an hour earlier, at 23:30, while the
    // end cell below may take the full 24:00.
    spinner->setValue(34);
    EXPECT_EQ(Value(7, "出勤時刻").toString(), u"23:30"_s);
    s->SetCurrentCell(row, ShiftField::End);
    spinner->setValue(34);
    EXPECT_EQ(Value(7, "退勤時刻").toString(), u"24:00"_s);
}

TEST(EmployeeSpinner, TextsAndPositionsOnBothAxes)
{
    // The medium base-hour layout from base hour 8, not scrolled.
    const LayoutProfile* base = ProfileFor(u"frmShiftC1x");
    ASSERT_NE(base, nullptr);
    // These are the scale functions without a screen. From base hour 8 and unscrolled, position 3
    // is 09:30.
    const SpinnerScale b = SpinnerScaleOf(*base, 8, 0);
    EXPECT_EQ(SpinnerTimeOf(b, 0, false), u"08:00"_s);
    EXPECT_EQ(SpinnerTimeOf(b, 3, false), u"09:30"_s);
    // The marked start means 25:30, which is 17.5 hours after 08:00 and so 35 half hours.
    EXPECT_EQ(SpinnerValueOf(b, u"e01:30"), std::optional(35));
    // An unmarked time before the base hour is taken as the next morning: 08:00 to 07:00 is 23
    // hours, or 46 steps.
    EXPECT_EQ(SpinnerValueOf(b, u"07:00"), std::optional(46));
    // A start never becomes the end of the day.
    EXPECT_LT(StartSpinnerMaximum(b), 48);
    // The medium 0-24 layout.
    const LayoutProfile* wide = ProfileFor(u"frmShiftC1z");
    ASSERT_NE(wide, nullptr);
    const SpinnerScale z = SpinnerScaleOf(*wide, 0, wide->scroll.initial);
    EXPECT_FALSE(SpinnerTimeOf(z, StartSpinnerMaximum(z), true).startsWith(u"24"_s));
}

TEST_F(EmployeeScheduleTest, TheBarsAreTheVisibleRowsHeadedByTheirDate)
{
    auto s = Open();
    s->TypeEmployeeText(u"佐藤"_s);
    const QList<BarItem> bars = s->chart()->bars();
    // Stops the test when a bar is missing, as the lines below index into the list. The bars are
    // in the grid's order: shifts 2, 3 and 1.
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(BarText(s->profile(), bars[0]), u"04/01 (水)  22:00 - 02:00"_s);
    // The marker is left out of the bar's text. The date stays April 1, the business day the shift
    // belongs to, though 01:30 falls in the night after it.
    EXPECT_EQ(BarText(s->profile(), bars[1]), u"04/01 (水)  01:30 - 06:00"_s);
    EXPECT_EQ(bars[0].kind, BarKind::Named);
    s->SetUndecidedShown(true);
    for (const BarItem& b : s->chart()->bars())
        EXPECT_EQ(b.kind, BarKind::Unassigned);
}

TEST_F(EmployeeScheduleTest, HandOffsAskForTheirScreensWithTypedRequests)
{
    // Has to be set before Open. It decides that the mail request at the end goes to the program's
    // own form, frmMailAll.
    session.UseOutlookMail = false;
    auto s = Open();
    s->TypeEmployeeText(u"佐藤"_s);

    s->HandOffShiftPrint();
    const auto* print = Last<ShiftListPrintRequest>(u"DialogPrintS1"_s);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->from, from);
    EXPECT_EQ(print->to, to);
    // The request carries the completed name and not the typed 佐藤, so the receiving screen need
    // not search again.
    EXPECT_EQ(print->employeeName, u"佐藤花子"_s);
    EXPECT_EQ(print->perEmployee, true);
    EXPECT_EQ(print->undecidedOnly, false);

    s->ShowEmployeeCard();
    const auto* card = Last<EmployeeCardRequest>(u"frmTekiyoSub"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->employeeId, 3);

    s->OpenShiftReassign();
    const auto* reassign = Last<ShiftReassignScreenRequest>(u"frmSplashName"_s);
    ASSERT_NE(reassign, nullptr);
    EXPECT_EQ(reassign->fromEmployeeId, 3);
    EXPECT_FALSE(reassign->fromUndecided);

    s->OpenEmployeeWeekdayTable();
    const auto* week = Last<WeekdayTableRequest>(u"frmCalendarD2"_s);
    ASSERT_NE(week, nullptr);
    EXPECT_EQ(week->employeeText, u"佐藤花子"_s);

    // The day editor takes its date from the current row, and shift 1 is on April 2.
    s->SetCurrentCell(s->model()->RowOfId(1), ShiftField::Start);
    s->OpenDayShiftEditor();
    const auto* day = Last<DayEditorRequest>(u"frmCalenSplashX"_s);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->date, QDate(2026, 4, 2));
    EXPECT_FALSE(day->readOnly);

    s->SetUndecidedShown(true);
    s->HandOffShiftPrint();
    // Fetched anew: the earlier pointer still means the first print request, made for one
    // employee. For undecided shifts the name has to be empty, or the print would be limited to
    // the person chosen before.
    print = Last<ShiftListPrintRequest>(u"DialogPrintS1"_s);
    EXPECT_EQ(print->undecidedOnly, true);
    EXPECT_EQ(print->perEmployee, false);
    EXPECT_EQ(print->employeeName, QString());

    // Mail: the placeholder means everyone; the screen closes afterwards.
    s->SetUndecidedShown(false);
    s->HandOffShiftMail();
    const auto* mail = Last<ShiftMailRequest>(u"frmMailAll"_s);
    ASSERT_NE(mail, nullptr);
    // The placeholder text itself must not travel as a name; it is replaced by the wording that
    // stands for all employees.
    EXPECT_EQ(mail->employeeName, u"すべての従業員"_s);
    EXPECT_TRUE(mail->sendShifts);
    EXPECT_FALSE(mail->allShifts);
    EXPECT_EQ(s->result(), QDialog::Rejected);
}

TEST_F(EmployeeScheduleTest, WithoutRightsTheDayEditorOpensReadOnlyAndNoCardIsOffered)
{
    auto s = Open("frmShiftC1x", EditRights::ReadOnly());
    s->TypeEmployeeText(u"佐藤"_s);
    EXPECT_FALSE(s->findChild<QAction*>(u"mnuStaff"_s)->isEnabled());
    EXPECT_FALSE(s->findChild<QAction*>(u"mnuChange"_s)->isEnabled());
    s->SetCurrentCell(0, ShiftField::Start);
    s->OpenDayShiftEditor();
    const auto* day = Last<DayEditorRequest>(u"frmCalenSplashX"_s);
    ASSERT_NE(day, nullptr);
    EXPECT_TRUE(day->readOnly);
    // The lack of rights travels twice: as readOnly in the day request and as the rights on the
    // request itself, so the opened screen can hold to it as well.
    ASSERT_TRUE(opened.last().request.Rights().has_value());
    EXPECT_FALSE(opened.last().request.Rights()->CanEdit());
}

TEST_F(EmployeeScheduleTest, ADoubleClickOnTheRowDateOpensThatDay)
{
    auto s = Open();
    s->TypeEmployeeText(u"佐藤"_s);
    auto* picker = s->findChild<QDateEdit*>(u"DTPicker3"_s);
    ASSERT_NE(picker, nullptr);
    // No row is made current here, so the date can come only from the picker and not from a shift.
    s->SetNewShiftDate(QDate(2026, 4, 12));
    // The double click lands on the line edit inside the date box, so that inner widget is the one
    // to send it to.
    auto* edit = picker->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::mouseDClick(edit, Qt::LeftButton);
    const auto* day = Last<DayEditorRequest>(u"frmCalenSplashX"_s);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->date, QDate(2026, 4, 12));
}

TEST_F(EmployeeScheduleTest, EnterGoesFromPeriodToPeriodToAdding)
{
    for (const char* form : {"frmShiftC1x", "frmShiftC1z"}) {
        auto s = Open(form);
        s->show();
        s->activateWindow();
        // Keyboard focus needs an active window; without the wait the focus checks could fail
        // before the window system has caught up.
        ASSERT_TRUE(QTest::qWaitForWindowActive(s.get())) << form;
        // These two names hide the fixture's dates of the same name inside the loop.
        auto* from = s->findChild<QDateEdit*>(u"DTPicker1"_s);
        auto* to = s->findChild<QDateEdit*>(u"DTPicker2"_s);
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        // The focus may sit on the date box or on a widget inside it, and either is right.
        EXPECT_TRUE(to->hasFocus() || to->isAncestorOf(QApplication::focusWidget())) << form;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), s->findChild<QPushButton*>(u"Command8"_s)) << form;
        EXPECT_TRUE(s->isVisible()) << form;  // Enter never closes the screen
        // Hidden before the next layout opens, so that its window can become the active one.
        s->hide();
    }
}

TEST_F(EmployeeScheduleTest, EveryLayoutOpensThroughTheScreenTable)
{
    ScreenTable table;
    RegisterShiftScreens(table);
    for (const QString& form : EmployeeScheduleForms()) {
        // Stops here for an unregistered form, because the entry is dereferenced below to build
        // the screen.
        ASSERT_TRUE(table.Contains(form)) << form.toStdString();
        ScreenContext c;
        c.form = form;
        c.db = wp.db();
        c.session = &session;
        c.rights = EditRights::Full();
        c.opener = &opener;
        c.profile = ProfileFor(form);
        // The factory hands over a bare dialog, which the unique pointer takes and deletes. The
        // request names employee 3 and leaves both dates empty, so the period has to come from the
        // session and the name from the employee's id.
        std::unique_ptr<QDialog> d((*table.Find(form))(c, EmployeeScheduleRequest{3, {}, {}}));
        auto* screen = qobject_cast<EmployeeScheduleScreen*>(d.get());
        ASSERT_NE(screen, nullptr) << form.toStdString();
        EXPECT_EQ(screen->objectName(), form);
        EXPECT_EQ(screen->PeriodFrom(), from);
        EXPECT_EQ(screen->PickerText(), u"佐藤花子"_s);
        EXPECT_EQ(screen->model()->rowCount(), 3) << form.toStdString();
        // The character at index 9 is the layout's size: in "frmShiftC2x" it is '2', the narrow
        // one. That layout has no print menu and no Label7, and its Command3 carries a full
        // caption.
        const bool narrow = form.at(9) == u'2';
        EXPECT_EQ(screen->findChild<QAction*>(u"mnuPrint"_s) != nullptr, !narrow);
        EXPECT_EQ(screen->findChild<QPushButton*>(u"Command3"_s)->text(),
                  narrow ? u"基本シフト(&S)"_s : u"(&U)"_s);
        EXPECT_EQ(screen->findChild<QCheckBox*>(u"Check1"_s) != nullptr,
                  form == u"frmShiftC1x"_s || form == u"frmShiftC3x"_s);
        EXPECT_EQ(screen->findChild<QLabel*>(u"Label7"_s) != nullptr, !narrow);
        // Screenshots of every layout for a look, when asked for.
        if (const QByteArray dir = qgetenv("DIVEZ_SHOT_DIR"); !dir.isEmpty()) {
            screen->resize(screen->sizeHint().expandedTo(QSize(1000, 640)));
            screen->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(form + u".png"_s));
        }
    }
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Every layout on the sample workplace: the first active employee's month
// shows in the grid and as bars. With DIVEZ_SHOT_DIR set, each layout is
// saved there as a picture for a look.
TEST(EmployeeScheduleSample, EveryLayoutShowsTheSampleMonth)
{
    test::TempWorkplace wp{true};
    test::ScriptedMessages messages;
    // Rows of earlier years are passed over because basic shifts are stored in the same table
    // under an old date such as 1999-01-01. Undecided rows are left out so that the month holds
    // shifts of named staff.
    const QDate first = FromStoredDate(
        wp.Scalar(u"SELECT MIN(日付) FROM シフト表 WHERE 日付 > '2001-01-01' AND 氏名ID <> 0"_s).toString());
    // An employee whose 退職 is NULL counts as active; comparing NULL without COALESCE would drop
    // the row.
    const QString name =
        wp.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID <> 0 AND COALESCE(退職, 0) <> -1 ORDER BY 氏名ID"_s)
            .toString();
    // With no matching shift the date would be invalid, and each layout would then fail for a
    // reason that has nothing to do with layouts.
    ASSERT_TRUE(first.isValid());
    SessionState session;
    session.BaseHour = 5;
    session.DatabasePath = u"/data/sample.qrd"_s;
    FunctionOpener opener{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
    for (const QString& form : EmployeeScheduleForms()) {
        // The period is the first shift's day and the 30 days after it. All layouts share one
        // workplace, so they show the same rows unless pictures are taken.
        EmployeeScheduleScreen s(wp.db(), *ProfileFor(form), ShiftScreenSettings::FromSession(session),
                                 EditRights::Full(), nullptr, first, first.addDays(30));
        s.SetOpener(&opener);
        s.SetSession(&session);
        s.TypeEmployeeText(name);
        EXPECT_GT(s.model()->rowCount(), 0) << form.toStdString();
        EXPECT_FALSE(s.chart()->bars().isEmpty()) << form.toStdString();
        if (const QByteArray dir = qgetenv("DIVEZ_SHOT_DIR"); !dir.isEmpty()) {
            s.resize(form.at(9) == u'3' ? QSize(1280, 700) : form.at(9) == u'1' ? QSize(1000, 680) : QSize(790, 560));
            s.show();
            s.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(form + u"-sample.png"_s));
            // A shift being added: the row date and basic-shift pickers over the new row.
            s.SetNewShiftDate(first.addDays(3));
            // This writes a blank row to the shared workplace, so with pictures switched on the
            // later layouts show it as well. It comes after this layout's checks.
            s.AddEmployeeShift();
            s.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(form + u"-adding.png"_s));
            s.hide();
        }
    }
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Types text key by key as a keyboard (or an input method's commit) gives
// it; characters beyond ASCII come as key events that carry only their text.
void TypeKeys(QWidget* widget, const QString& text)
{
    // A widget sees one event for each character, as in real typing, so completion and matching
    // run after every key. Setting the text at once would skip those steps.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The day label follows the current row through a day step of the row's
// date picker and through a step of the period, and goes back to its
// design caption when the period leaves no row.
TEST_F(EmployeeScheduleTest, TheDayLabelFollowsADayStep)
{
    for (const char* form : {"frmShiftC1x", "frmShiftC1z"}) {
        SCOPED_TRACE(form);
        // The loop moves this shift to April 3, so each layout begins by putting it back on April
        // 2.
        wp.Run(u"UPDATE シフト表 SET 日付 = '2026-04-02' WHERE ID = 1"_s);
        auto s = Open(form);
        s->resize(1200, 700);
        s->show();
        s->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
        // The layouts ending in 'z' use another wording after the date, so the expected caption is
        // built for each form.
        const bool fixed = QString::fromLatin1(form).endsWith(u'z');
        const auto label = [fixed](const char* day) -> QString {
            return QString::fromUtf8(day) + (fixed ? u" シフト表"_s : u" シフト状況"_s);
        };
        auto* names = s->findChild<QComboBox*>(u"dbcName"_s);
        names->lineEdit()->clear();
        TypeKeys(names->lineEdit(), u"佐"_s);  // one match: her name is filled in
        ASSERT_EQ(Ids(*s), (QList<qint64>{2, 3, 1}));

        // A click on the date of the 4/2 shift, then one day up in its picker.
        const int row = s->model()->RowOfId(1);
        // The column is looked up by field because its place may differ between layouts. The
        // rectangle is in the viewport's coordinates, which is why the click goes to the viewport
        // and not to the grid.
        const QRect cell = s->grid()->visualRect(s->model()->index(row, s->model()->ColumnOf(ShiftField::Date)));
        QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(s->DayCaption(), label("4 / 2 (木)"));
        auto* rowDate = s->findChild<QDateEdit*>(u"DTPicker3"_s);
        ASSERT_TRUE(rowDate->isVisible());
        rowDate->setFocus();
        // The Up key steps the section that is current, so the day is chosen first; otherwise the
        // month or the year could move.
        rowDate->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(rowDate, Qt::Key_Up);
        // The step is stored at once, without leaving the picker.
        EXPECT_EQ(Value(1, "日付").toString(), u"2026-04-03"_s);
        EXPECT_EQ(s->DayCaption(), label("4 / 3 (金)"));

        // The period starts a day later: the 4/1 shifts leave, the moved one
        // stays current and labelled.
        auto* start = s->findChild<QDateEdit*>(u"DTPicker1"_s);
        start->setFocus();
        start->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(start, Qt::Key_Up);
        ASSERT_EQ(s->PeriodFrom(), QDate(2026, 4, 2));
        // Shifts 2 and 3 on April 1 fall out when the period begins on April 2. Shift 1 moves from
        // the last row to the first, so the label has to follow the shift and not the old row
        // number.
        EXPECT_EQ(Ids(*s), QList<qint64>{1});
        EXPECT_EQ(s->DayCaption(), label("4 / 3 (金)"));

        // Two more days: nothing of hers is left, the label says so.
        QTest::keyClick(start, Qt::Key_Up);
        // The start goes from April 2 over the 3rd to the 4th, which puts the shift of April 3
        // outside the period.
        QTest::keyClick(start, Qt::Key_Up);
        ASSERT_EQ(s->PeriodFrom(), QDate(2026, 4, 4));
        EXPECT_TRUE(Ids(*s).isEmpty());
        EXPECT_EQ(s->DayCaption(), u"シフト状況"_s);
        EXPECT_FALSE(s->findChild<QLabel*>(u"Label7"_s)->isEnabled());
        s->hide();
        wp.Run(u"UPDATE シフト表 SET 日付 = '2026-04-02' WHERE ID = 1"_s);
    }
}

// A shift added to a long period lands on the last row the grid shows; its
// basic-shift picker still stands whole inside the grid, not under the
// sideways scroll bar, on every per-employee layout at the size a 1000 px
// wide main window gives it, and a basic shift picked there lands on the row.
TEST_F(EmployeeScheduleTest, TheBasicShiftsOfAShiftAddedAtTheBottomStayInSight)
{
    // A basic shift is a row of the same table, dated 1999-01-01, without an employee and with its
    // own name in 氏名. It is put in before the screens open so that their pickers can offer it.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES"
           " (90, '1999-01-01', 0, 0, '早番', '07:00', '15:00', 0)"_s);
    // Adds 25 shifts with ids 106 to 130. With the three from SetUp she has 28 in April, enough to
    // fill the grid.
    for (int day = 6; day <= 30; ++day)
        wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES ("_s
               + QString::number(100 + day) + u", '2026-04-"_s + QString::number(day).rightJustified(2, u'0')
               + u"', 1, 3, '佐藤花子', '09:00', '17:00', 0)"_s);
    const struct {
        const char* form;
        QSize size;
    } layouts[] = {{"frmShiftC1x", {1000, 760}}, {"frmShiftC1z", {1000, 760}}, {"frmShiftC1x", {1000, 700}},
                   {"frmShiftC2x", {800, 674}}, {"frmShiftC3x", {1366, 740}}};
    for (const auto& l : layouts) {
        // The height is part of the trace because frmShiftC1x is tried at two heights.
        SCOPED_TRACE(std::string(l.form) + " " + std::to_string(l.size.height()));
        auto s = Open(l.form);
        s->resize(l.size);
        s->show();
        s->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
        auto* names = s->findChild<QComboBox*>(u"dbcName"_s);
        names->lineEdit()->clear();
        TypeKeys(names->lineEdit(), u"佐"_s);
        ASSERT_GT(s->model()->rowCount(), 20);
        auto* add = s->findChild<QPushButton*>(u"Command8"_s);
        QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
        // Lets pending layout and scrolling take place before positions are measured.
        QCoreApplication::processEvents();
        const int row = s->CurrentRow();
        ASSERT_GE(row, 0);
        const qint64 id = s->model()->Row(row).id;

        QWidget* viewport = s->grid()->viewport();
        auto* basics = s->findChild<QComboBox*>(u"Combo2"_s);
        ASSERT_TRUE(basics->isVisible());
        const QRect rowCell = s->grid()->visualRect(s->model()->index(row, s->model()->ColumnOf(ShiftField::Start)));
        EXPECT_TRUE(viewport->rect().contains(rowCell)) << "the new row itself is in sight";
        // The picker's geometry is relative to its parent, so it is mapped through that parent
        // into the viewport before the two rectangles are compared.
        const QRect picker(basics->parentWidget()->mapTo(viewport, basics->geometry().topLeft()), basics->size());
        EXPECT_TRUE(viewport->rect().contains(picker))
            << "picker " << picker.y() << "+" << picker.height() << " in a viewport of " << viewport->height();
        // The widget under the picker's middle is the picker: nothing covers it.
        QWidget* hit = s->childAt(s->mapFromGlobal(basics->mapToGlobal(basics->rect().center())));
        // childAt gives the innermost widget at the point, which may be a part inside the picker
        // and not the picker itself.
        EXPECT_TRUE(hit == basics || basics->isAncestorOf(hit));

        basics->setFocus();
        // Down moves to the first basic shift, 早番, whose 07:00 and 15:00 have to reach the stored
        // row just added.
        QTest::keyClick(basics, Qt::Key_Down);
        QCoreApplication::processEvents();
        EXPECT_EQ(Value(id, "出勤時刻").toString(), u"07:00"_s);
        EXPECT_EQ(Value(id, "退勤時刻").toString(), u"15:00"_s);
        s->hide();
        // Takes the added shift away again, so that the next layout starts with the same rows.
        wp.Run(u"DELETE FROM シフト表 WHERE ID = "_s + QString::number(id));
    }
}

// The closing sweep goes over the rows on the screen, also when the text
// typed since then names nobody or several people.
TEST_F(EmployeeScheduleTest, ClosingSweepsTheShownRowsWhateverThePickerSays)
{
    // 田 is in two names and 山本 in none, so in both cases the picker names no single person at
    // closing time.
    for (const char* typed : {"田", "山本"}) {
        SCOPED_TRACE(typed);
        // The first round leaves rows 61 and 62 behind, so they are removed before the same ids
        // are inserted again.
        wp.Run(u"DELETE FROM シフト表 WHERE ID IN (60, 61, 62);"
               "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES"
               " (60, '2026-04-15', 1, 3, '佐藤花子', '00:00', '00:00'),"
               " (61, '2026-04-16', 1, 3, '佐藤花子', '0', '15:00'),"
               " (62, '2026-04-18', 1, 1, '田中一郎', '00:00', '00:00')"_s);
        auto s = Open();
        s->show();
        s->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
        auto* names = s->findChild<QComboBox*>(u"dbcName"_s);
        names->lineEdit()->clear();
        TypeKeys(names->lineEdit(), u"佐"_s);  // one match: her name is filled in
        ASSERT_TRUE(Ids(*s).contains(60));
        // Selecting first makes the typed text replace the completed name instead of being added
        // to it.
        names->lineEdit()->selectAll();
        TypeKeys(names->lineEdit(), QString::fromUtf8(typed));
        // Escape closes a dialog through reject, the same way the other closing test takes by
        // calling it.
        QTest::keyClick(s.get(), Qt::Key_Escape);
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(Count(u"ID = 60"_s), 0);
        EXPECT_EQ(Value(61, "出勤時刻").toString(), u"00:00"_s);
        EXPECT_EQ(Count(u"ID = 62"_s), 1);  // someone else's row is not the screen's to sweep
    }
}

}  // namespace
}  // namespace divez
