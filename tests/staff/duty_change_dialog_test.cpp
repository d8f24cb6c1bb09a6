/*
 * Runs the dialog that moves shifts from one duty to another against the seeded May 2024
 * workplace. A test picks an employee and two duties, queues answers in the MessageRecorder,
 * clicks the change button, and then compares labels, messages and row IDs with the seed. The
 * dialog itself writes on opening, when it fills blank duties, so a test that blocks or watches
 * writes has to mind the order of its steps. The typed-name tests use real focus and Tab, since
 * leaving the box settles which employee is meant.
 */
#include "staff/duty_change_dialog.h"

#include "bulk_test_data.h"
#include "support/fixture.h"
#include "support/key_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::MessageRecorder;
using test::RowIds;
using test::TempWorkplace;

// A miss is recorded as a failure with the widget's name, yet null is still returned and used by
// the callers.
template <class T = QWidget>
T* Child(QWidget& w, const QString& name)
{
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Opens the dialog for 1 to 10 May 2024. Of the seeded shifts that takes in 1 to 7 and 9; shift 8
// in June, the templates 20 to 23 and the basic shift 30 lie outside by their dates.
struct Opened {
    explicit Opened(const TempWorkplace& w, EditRights rights = EditRights::Full())
        : dialog(w.db(), rights, SharedPeriod{QDate(2024, 5, 1), QDate(2024, 5, 10)})
    {
        dialog.show();
    }
    ~Opened() { dialog.hide(); }

    QComboBox* Box(const QString& name) { return Child<QComboBox>(dialog, name); }
    QLabel* Label(const QString& name) { return Child<QLabel>(dialog, name); }
    // Chooses a duty as a person would from the list. ASSERT leaves only this helper, not the
    // calling test, so after a missing duty the test runs on with the old choice and a recorded
    // failure.
    void Pick(const QString& box, const QString& duty)
    {
        QComboBox* b = Box(box);
        const int i = b->findText(duty);
        ASSERT_GE(i, 0) << duty.toStdString();
        b->setCurrentIndex(i);
    }
    void TypeName(const QString& text)
    {
        QLineEdit* edit = Box(u"dbcName"_s)->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);  // empties the placeholder
        test::CommitText(edit, text);
    }
    // Goes through the button, so a disabled button does nothing here. A test of the rights check
    // itself has to call ChangeShiftDuty directly.
    void Run() { QTest::mouseClick(Child<QPushButton>(dialog, u"Command2"_s), Qt::LeftButton); }

    // Declared before the dialog so that it already answers messages while the dialog is being
    // built and still does while it is destroyed.
    MessageRecorder messages;
    DutyChangeDialog dialog;
};

// The rows are inserted in the constructor, so they are there before any Opened, whose dialog
// reads and fills the shift table as it opens.
struct Seeded : TempWorkplace {
    explicit Seeded(test::WorkplaceKind kind = test::DefaultWorkplaceKind()) : TempWorkplace(false, {}, kind)
    {
        test::SeedBulkShifts(*this);
    }
};

TEST(DutyChangeDialog, OpeningFillsBlankDutiesAndPreviewsThePeriod)
{
    Seeded w;
    Opened d(w);
    EXPECT_EQ(d.dialog.objectName(), u"frmSplashKubun"_s);
    EXPECT_EQ(d.dialog.windowTitle(), u"シフト勤務予定表　　勤務担当区分一括変更"_s);
    // Shifts 9 and 30 were seeded with a NULL duty. Opening gives both the default duty 0, also
    // the basic shift 30, which lies outside the period.
    EXPECT_EQ(RowIds(w, u"担当ID IS NULL"_s), QList<int>());
    EXPECT_EQ(RowIds(w, u"担当ID = 0"_s), (QList<int>{9, 30}));
    EXPECT_EQ(d.Box(u"dbcName"_s)->currentText(), kAllEmployeesText);
    EXPECT_EQ(d.dialog.ChosenEmployee(), std::nullopt);
    EXPECT_EQ(d.dialog.PreviewRowCount(), 8);  // every shift of the period, whatever its duty
    EXPECT_FALSE(d.Label(u"Label7"_s)->isVisible());
    EXPECT_FALSE(d.Label(u"Label9"_s)->isVisible());
    EXPECT_FALSE(Child<QProgressBar>(d.dialog, u"ProgressBar1"_s)->isVisible());
    // The duty lists hold the default duty too.
    EXPECT_EQ(d.Box(u"dbcOld"_s)->itemText(0), u"指定なし"_s);
    // The default duty 指定なし plus ホール and キッチン.
    EXPECT_EQ(d.Box(u"dbcNew"_s)->count(), 3);
    EXPECT_TRUE(d.messages.texts.isEmpty());
}

TEST(DutyChangeDialog, OpeningWithEveryDutySetWritesNothing)
{
    // The file's change counter tells that nothing was written.
    Seeded w(test::WorkplaceKind::File);
    w.Run(u"UPDATE シフト表 SET 担当ID = 0 WHERE 担当ID IS NULL"_s);
    // Taken after the UPDATE, which would otherwise count as a change, and before the dialog
    // opens.
    const test::FileChangeWatch watch(w.path());
    Opened d(w);
    EXPECT_FALSE(watch.Changed());
    EXPECT_TRUE(d.messages.texts.isEmpty());
}

TEST(DutyChangeDialog, OneEmployeeAndTheWeekdayTemplates)
{
    Seeded w;
    Opened d(w);
    // Part of a name is enough when one active employee matches: 山田 is found in 山田太郎 alone, so the
    // box completes it and txtID gets 1.
    d.TypeName(u"山田"_s);
    EXPECT_EQ(d.Box(u"dbcName"_s)->currentText(), u"山田太郎"_s);
    EXPECT_EQ(d.dialog.ChosenEmployee(), 1);
    EXPECT_EQ(Child<QLineEdit>(d.dialog, u"txtID"_s)->text(), u"1"_s);
    d.Pick(u"dbcOld"_s, u"ホール"_s);
    d.Pick(u"dbcNew"_s, u"キッチン"_s);
    // Shifts 1 and 7. Shift 8 has the same person and duty but falls after the period.
    EXPECT_EQ(d.dialog.PreviewRowCount(), 2);

    // The first answer confirms the change, the second extends it to the weekday templates.
    d.messages.answers = {true, true};
    d.Run();
    EXPECT_EQ(d.messages.titles, (QStringList{u"再確認"_s, u"Question"_s}));
    EXPECT_EQ(d.messages.texts, (QStringList{u"勤務担当区分を変更します。よろしいてすか？"_s,
                                             u"同条件で「 曜日別シフト 」も変更しますか？"_s}));
    // The Parts name no default: Enter answers はい (the 再確認 is the safeguard).
    EXPECT_EQ(d.messages.defaults, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::Yes}));
    EXPECT_EQ(d.Label(u"Label7"_s)->text(), u"2件のシフトを変更しました。"_s);
    EXPECT_TRUE(d.Label(u"Label7"_s)->isVisible());
    // Template 20 alone changes: 22 also belongs to 山田太郎 but already had キッチン, which is why it
    // appears in the list below without being counted.
    EXPECT_EQ(d.Label(u"Label9"_s)->text(), u"1件の曜日別シフトを変更しました。"_s);
    EXPECT_TRUE(d.Label(u"Label9"_s)->isVisible());
    EXPECT_EQ(RowIds(w, u"担当ID = 2 AND 氏名ID = 1"_s), (QList<int>{1, 7, 20, 22}));
    EXPECT_EQ(RowIds(w, u"担当ID = 1 AND 氏名ID = 1"_s), (QList<int>{8}));  // after the period
    EXPECT_EQ(d.dialog.PreviewRowCount(), 0);  // nothing left of the source
}

TEST(DutyChangeDialog, AllEmployeesWithTheFollowUpDeclined)
{
    Seeded w;
    Opened d(w);
    d.Pick(u"dbcOld"_s, u"ホール"_s);
    d.Pick(u"dbcNew"_s, u"キッチン"_s);
    d.messages.answers = {true, false};
    d.Run();
    // Shifts 1, 3, 5, 6 and 7: everybody includes the undecided shift 3, the retired employee's 5
    // and the deleted employee's 6.
    EXPECT_EQ(d.Label(u"Label7"_s)->text(), u"5件のシフトを変更しました。"_s);
    EXPECT_FALSE(d.Label(u"Label9"_s)->isVisible());
    EXPECT_EQ(RowIds(w, u"担当ID = 2 AND 日付 >= '2024-05-01'"_s), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    // Shift 8 is after the period, and 20, 21 and 23 are templates, which the second answer left
    // alone.
    EXPECT_EQ(RowIds(w, u"担当ID = 1"_s), (QList<int>{8, 20, 21, 23}));
}

// With a single active employee in the ledger, "すべての従業員" still takes in
// the undecided shifts and those of former employees.
TEST(DutyChangeDialog, AllEmployeesMeansAllEvenWithOneActiveEmployee)
{
    Seeded w;
    // Retires employees 2 to 4 as well, so that 山田太郎 is the one name left. A dialog that took a
    // sole entry as chosen would change two shifts instead of five.
    w.Run(u"UPDATE 従業員情報 SET 退職 = -1 WHERE 氏名ID <> 1"_s);
    Opened d(w);
    EXPECT_EQ(d.Box(u"dbcName"_s)->currentText(), kAllEmployeesText);
    EXPECT_EQ(d.dialog.ChosenEmployee(), std::nullopt);
    d.Pick(u"dbcOld"_s, u"ホール"_s);
    d.Pick(u"dbcNew"_s, u"キッチン"_s);
    d.messages.answers = {true, false};
    d.Run();
    EXPECT_EQ(d.Label(u"Label7"_s)->text(), u"5件のシフトを変更しました。"_s);
}

TEST(DutyChangeDialog, SeveralMatchesWorkOnAllAndTheBoxSaysSo)
{
    Seeded w;
    Opened d(w);
    d.TypeName(u"田"_s);
    EXPECT_EQ(d.dialog.ChosenEmployee(), std::nullopt);
    // The list narrows to the active names that contain 田: 山田太郎, 田中 and 田中一郎.
    EXPECT_EQ(d.Box(u"dbcName"_s)->count(), 3);
    d.Pick(u"dbcOld"_s, u"ホール"_s);
    d.Pick(u"dbcNew"_s, u"キッチン"_s);
    d.messages.answers = {true, false};
    d.Run();
    // The typed 田 chose nobody, so running replaces it with the text for all employees, and the
    // box agrees with what was changed.
    EXPECT_EQ(d.Box(u"dbcName"_s)->currentText(), kAllEmployeesText);
    EXPECT_EQ(d.Label(u"Label7"_s)->text(), u"5件のシフトを変更しました。"_s);
}

TEST(DutyChangeDialog, AnExactNameChoosesThatEmployee)
{
    Seeded w;
    Opened d(w);
    // Focus needs an active window; without one focusWidget() could be null when the Tab is sent
    // to it.
    QApplication::setActiveWindow(&d.dialog);
    d.Box(u"dbcName"_s)->setFocus(Qt::MouseFocusReason);
    d.TypeName(u"田中"_s);  // also part of 田中一郎
    EXPECT_EQ(d.dialog.ChosenEmployee(), std::nullopt);  // two names hold it
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // leaving takes the exact name
    EXPECT_EQ(d.dialog.ChosenEmployee(), 3);
}

TEST(DutyChangeDialog, ShiftsWithoutDutyMoveFromTheDefaultDuty)
{
    Seeded w;
    Opened d(w);
    d.Pick(u"dbcOld"_s, u"指定なし"_s);
    // Shift 9, which got duty 0 when the dialog opened. Shift 30 has duty 0 too, but its 1999 date
    // keeps it out of the preview and of the change.
    EXPECT_EQ(d.dialog.PreviewRowCount(), 1);
    d.Pick(u"dbcNew"_s, u"ホール"_s);
    d.messages.answers = {true, false};
    d.Run();
    EXPECT_EQ(d.Label(u"Label7"_s)->text(), u"1件のシフトを変更しました。"_s);
    EXPECT_EQ(w.Scalar(u"SELECT 担当ID FROM シフト表 WHERE ID = 9"_s).toInt(), 1);
    EXPECT_EQ(w.Scalar(u"SELECT 担当ID FROM シフト表 WHERE ID = 30"_s).toInt(), 0);  // basic shift
}

// One refused run: the texts put into the two duty boxes and the messages expected. An empty list
// means that the dialog refuses silently.
struct Refusal {
    const char* name;
    QString source;  // typed into the duty boxes
    QString target;
    QStringList messages;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class DutyChangeRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(DutyChangeRefusals, ChangeNothing)
{
    const Refusal& r = GetParam();
    Seeded w;
    Opened d(w);
    // setEditText also takes names that are not in the list, such as 倉庫, which Pick could not
    // choose.
    d.Box(u"dbcOld"_s)->setEditText(r.source);
    d.Box(u"dbcNew"_s)->setEditText(r.target);
    d.Run();
    // Comparing the whole list also proves that the confirmation was never asked, since its text
    // would be recorded here.
    EXPECT_EQ(d.messages.texts, r.messages);
    // The rows that have キッチン in the seed, so any change towards it would add an ID.
    EXPECT_EQ(RowIds(w, u"担当ID = 2"_s), (QList<int>{2, 4, 22}));
    EXPECT_FALSE(d.Label(u"Label7"_s)->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DutyChangeRefusals,
    ::testing::Values(Refusal{"NoSource", u""_s, u"キッチン"_s, {}},
                      Refusal{"NoTarget", u"ホール"_s, u""_s, {}},
                      Refusal{"SameNames", u"キッチン"_s, u"キッチン"_s, {u"変更前と変更後の設定が同じです。"_s}},
                      Refusal{"UnknownSource", u"倉庫"_s, u"キッチン"_s,
                              {u"一覧にない勤務担当です。一覧から選択してください。"_s}},
                      Refusal{"UnknownTarget", u"ホール"_s, u"倉庫"_s,
                              {u"一覧にない勤務担当です。一覧から選択してください。"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DutyChangeDialog, NoAtTheConfirmationChangesNothing)
{
    Seeded w;
    Opened d(w);
    d.Pick(u"dbcOld"_s, u"ホール"_s);
    d.Pick(u"dbcNew"_s, u"キッチン"_s);
    d.messages.answers = {false};
    d.Run();
    // One text means that the question about the templates did not follow the No.
    EXPECT_EQ(d.messages.texts.size(), 1);
    EXPECT_EQ(RowIds(w, u"担当ID = 2"_s), (QList<int>{2, 4, 22}));
    EXPECT_FALSE(d.Label(u"Label7"_s)->isVisible());
}

TEST(DutyChangeDialog, ARefusedChangeIsReportedAsAFailure)
{
    Seeded w;
    Opened d(w);
    // Set up after opening, because opening itself updates the blank duties of 9 and 30 and would
    // be refused too.
    test::RefuseShiftChanges(w);
    d.Pick(u"dbcOld"_s, u"ホール"_s);
    d.Pick(u"dbcNew"_s, u"キッチン"_s);
    // No answers are queued, so the recorder says Yes to the confirmation and the refused UPDATE
    // is reached. The second message is then the failure.
    d.Run();
    ASSERT_EQ(d.messages.texts.size(), 2);  // no follow-up question
    EXPECT_TRUE(d.messages.texts[1].startsWith(u"勤務担当区分を変更できませんでした。"_s));
    EXPECT_EQ(d.messages.icons[1], QMessageBox::Warning);
    EXPECT_FALSE(d.Label(u"Label7"_s)->isVisible());
    EXPECT_EQ(RowIds(w, u"担当ID = 2"_s), (QList<int>{2, 4, 22}));
}

TEST(DutyChangeDialog, WithoutRightsNothingIsWritten)
{
    Seeded w;
    Opened d(w, EditRights::ReadOnly());
    // Without rights the blank duties stay NULL, so even the filling on opening is left out.
    EXPECT_EQ(RowIds(w, u"担当ID IS NULL"_s), (QList<int>{9, 30}));
    EXPECT_FALSE(Child<QPushButton>(d.dialog, u"Command2"_s)->isEnabled());
    d.Pick(u"dbcOld"_s, u"ホール"_s);
    d.Pick(u"dbcNew"_s, u"キッチン"_s);
    // Called directly because the button is disabled: the method has to check the rights itself,
    // before it asks anything.
    d.dialog.ChangeShiftDuty();
    EXPECT_TRUE(d.messages.texts.isEmpty());
    EXPECT_EQ(RowIds(w, u"担当ID = 2"_s), (QList<int>{2, 4, 22}));
}

TEST(DutyChangeDialog, ThePeriodEndsFollowEachOther)
{
    Seeded w;
    Opened d(w);
    auto* first = Child<QDateEdit>(d.dialog, u"DTPicker1"_s);
    auto* last = Child<QDateEdit>(d.dialog, u"DTPicker2"_s);
    EXPECT_EQ(first->minimumDate(), QDate(2001, 1, 1));
    // 20 May is past the end of 10 May, so the end moves along. Then an end of 20 April pulls the
    // start back the same way, and the period never runs backwards.
    first->setDate(QDate(2024, 5, 20));
    EXPECT_EQ(last->date(), QDate(2024, 5, 20));
    last->setDate(QDate(2024, 4, 20));
    EXPECT_EQ(first->date(), QDate(2024, 4, 20));
    first->setDate(QDate(2024, 5, 3));
    last->setDate(QDate(2024, 5, 3));
    // Shifts 5 and 6, both on 3 May. With no duty picked, the preview counts them whatever their
    // duty.
    EXPECT_EQ(d.dialog.PreviewRowCount(), 2);  // rows of the one day
}

TEST(DutyChangeDialog, ThePlaceholderGoesOnAClickAndComesBackWhenLeftEmpty)
{
    Seeded w;
    Opened d(w);
    QComboBox* box = d.Box(u"dbcName"_s);
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(box->currentText(), QString());
    EXPECT_EQ(d.dialog.ChosenEmployee(), std::nullopt);
    // Hands the focus-out straight to the line edit, so this test needs neither an active window
    // nor real focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box->lineEdit(), &leave);
    EXPECT_EQ(box->currentText(), kAllEmployeesText);
}

TEST(DutyChangeDialog, APeriodBeforeTheEarliestDayIsBroughtIntoRange)
{
    Seeded w;
    // This test does without Opened, so it needs its own recorder, in place before the dialog is
    // built.
    MessageRecorder messages;
    DutyChangeDialog d(w.db(), EditRights::Full(), SharedPeriod{QDate(1999, 1, 1), QDate(2000, 1, 3)});
    // Both ends lie before the earliest day, 1 January 2001, so both are raised to it and the
    // period becomes that single day.
    EXPECT_EQ(d.Period().first, QDate(2001, 1, 1));
    EXPECT_EQ(d.Period().last, QDate(2001, 1, 1));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Leaving the emptied box by Tab brings "すべての従業員" back: the focus-out
// reaches the combo, never its line edit.
TEST(DutyChangeDialog, LeavingTheEmptiedNameBoxByTabRestoresAllEmployees)
{
    Seeded w;
    Opened d(w);
    // The Tab below goes to whichever widget has the focus, so the window must be active first.
    QApplication::setActiveWindow(&d.dialog);
    QComboBox* name = d.Box(u"dbcName"_s);
    name->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(name->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(name->currentText().isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(name->hasFocus());
    EXPECT_EQ(name->currentText(), u"すべての従業員"_s);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Names typed key by key into the employee box and left with Tab, beside
// 山田花子 (a start shared with 山田太郎) and 田中 (part of 田中一郎); the
// duty change then runs for the chosen employee, or for everybody.
struct DutyNameCase {
    // In chosen, nullopt stands for everybody. The field changed holds the full text expected in
    // Label7 after the run.
    const char* name;
    QString typed;
    QString shownAfterLeaving;
    std::optional<int> chosen;
    QString changed;
};

void PrintTo(const DutyNameCase& c, std::ostream* os) { *os << c.name; }

class DutyTypedNameTest : public ::testing::TestWithParam<DutyNameCase> {};

TEST_P(DutyTypedNameTest, TheChangeIsForTheTypedPerson)
{
    const DutyNameCase& c = GetParam();
    Seeded w;
    // Both added shifts are ホール within the period, so everybody now means seven shifts, 1, 3, 5,
    // 6, 7, 40 and 41, while 山田花子 and 田中 have one each and 山田太郎 keeps two. The count in the label
    // thus tells whom the change was for.
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (6, '山田花子', 0);"
          u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES"
          u" (40, '2024-05-05', 1, 6, '山田花子', '09:00', '17:00'), (41, '2024-05-06', 1, 3, '田中', '09:00', '17:00')"_s);
    Opened d(w);
    QApplication::setActiveWindow(&d.dialog);
    QComboBox* box = d.Box(u"dbcName"_s);
    box->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);  // empties "すべての従業員"
    test::TypeKeys(box->lineEdit(), c.typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(box->currentText(), c.shownAfterLeaving);
    EXPECT_EQ(d.dialog.ChosenEmployee(), c.chosen);
    d.Pick(u"dbcOld"_s, u"ホール"_s);
    d.Pick(u"dbcNew"_s, u"キッチン"_s);
    d.messages.answers = {true, false};
    d.Run();
    EXPECT_EQ(d.Label(u"Label7"_s)->text(), c.changed);
    // Leaving the box keeps a text that chose nobody, such as 山田 or 中村. The run then puts the text
    // for all employees in its place.
    if (!c.chosen) {
        EXPECT_EQ(box->currentText(), kAllEmployeesText);
    }
}

// 山田 fits two people and 中村 none, and both end as everybody. 田中 also fits two, but it is one
// employee's exact name, so leaving the box chooses employee 3.
INSTANTIATE_TEST_SUITE_P(
    Table, DutyTypedNameTest,
    ::testing::Values(
        DutyNameCase{"SharedStartMeansEverybody", u"山田"_s, u"山田"_s, std::nullopt, u"7件のシフトを変更しました。"_s},
        DutyNameCase{"OneMatchIsCompleted", u"山田花"_s, u"山田花子"_s, 6, u"1件のシフトを変更しました。"_s},
        DutyNameCase{"FullName", u"山田太郎"_s, u"山田太郎"_s, 1, u"2件のシフトを変更しました。"_s},
        DutyNameCase{"NobodyMeansEverybody", u"中村"_s, u"中村"_s, std::nullopt, u"7件のシフトを変更しました。"_s},
        DutyNameCase{"ANameThatStartsAnotherIsChosen", u"田中"_s, u"田中"_s, 3, u"1件のシフトを変更しました。"_s}),
    [](const ::testing::TestParamInfo<DutyNameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
