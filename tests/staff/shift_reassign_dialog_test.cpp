/*
 * Drives the bulk shift reassignment dialog through its own widgets and checks what it says, what
 * it previews and what ends up in the database. A test seeds a fresh workplace, opens the dialog
 * on a fixed period, picks a source and a target by name, raw key or checkbox, and clicks the run
 * button. A message recorder answers the questions during that click, so its answers must be
 * scripted beforehand. Tests that expect a refusal or a failure also check that the stored rows
 * are unchanged. Two parameterized tables cover the refusals and the names typed as target.
 */
#include "staff/shift_reassign_dialog.h"

#include "staff/employee_ledger.h"

#include "bulk_test_data.h"
#include "support/fixture.h"
#include "support/key_typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::MessageRecorder;
using test::RowIds;
using test::TempWorkplace;

// Finds a descendant of any depth by object name. A missing widget is only reported here, and
// callers use the pointer at once, so the printed name is the clue left before a crash.
template <class T = QWidget>
T* Child(QWidget& w, const QString& name)
{
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// The fixed period of these tests. Eight of the fourteen seeded shifts show in its preview, so a
// change that ignored the period would touch too many rows.
const QDate kFirst(2024, 5, 1);
const QDate kLast(2024, 5, 10);

// Only the period is set; both sides of the change stay as the dialog's defaults leave them.
ShiftReassignPresets MayPresets()
{
    ShiftReassignPresets p;
    p.from = kFirst;
    p.to = kLast;
    return p;
}

// The base is fully built before the constructor body runs, so the seeding finds a ready database.
// Each test makes its own, and the exact row numbers expected below depend on that.
struct Seeded : TempWorkplace {
    Seeded() { test::SeedBulkShifts(*this); }
    int ShiftCount() const { return Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt(); }
};

// A shown dialog together with the recorder of its messages. The defaults are the May period, full
// rights and no duty; a test overrides only what it is about.
struct Opened {
    explicit Opened(const TempWorkplace& w, const ShiftReassignPresets& p = MayPresets(),
                    EditRights rights = EditRights::Full(), DutyScope duty = {}, bool perDuty = false)
        : dialog(w.db(), rights, p, duty, perDuty)
    {
        // Child widgets report isVisible() as false while their window is hidden, so the
        // visibility checks need the dialog shown.
        dialog.show();
    }
    // Hidden while both members still exist: members are destroyed only after this body has run.
    ~Opened() { dialog.hide(); }

    QComboBox* Box(const QString& name) { return Child<QComboBox>(dialog, name); }
    QCheckBox* Check(const QString& name) { return Child<QCheckBox>(dialog, name); }
    QLabel* Label(const QString& name) { return Child<QLabel>(dialog, name); }
    QLineEdit* Key() { return Child<QLineEdit>(dialog, u"Text1"_s); }
    // Picks a name as a user would. Without the click the text would meet the placeholder still
    // standing in the box.
    void Type(const QString& box, const QString& text)
    {
        QLineEdit* edit = Box(box)->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);  // empties the placeholder
        test::CommitText(edit, text);
    }
    // The click is delivered synchronously, so questions, database change and result labels are
    // all done when this returns.
    void Run() { QTest::mouseClick(Child<QPushButton>(dialog, u"Command2"_s), Qt::LeftButton); }

    // Must stay declared before the dialog: members are built in this order and destroyed in
    // reverse, so the recorder is there for anything the dialog says while opening or closing. The
    // dialog is never handed it.
    MessageRecorder messages;
    ShiftReassignDialog dialog;
};

// With nobody chosen the key reads 0 and the preview is unfiltered. The key, the duty label and
// Command3 exist but are hidden.
TEST(ShiftReassignDialog, OpensOnEveryShiftOfThePeriod)
{
    Seeded w;
    Opened d(w);
    EXPECT_EQ(d.dialog.objectName(), u"frmSplashName"_s);
    EXPECT_EQ(d.dialog.windowTitle(), u"シフト勤務予定表　　従業員氏名一括変更"_s);
    EXPECT_EQ(d.Box(u"dbcOld"_s)->currentText(), kEmployeeNamePlaceholder);
    EXPECT_EQ(d.Box(u"dbcNew"_s)->currentText(), kEmployeeNamePlaceholder);
    EXPECT_EQ(d.Key()->text(), u"0"_s);
    EXPECT_FALSE(d.Key()->isVisible());
    EXPECT_FALSE(Child<QLabel>(d.dialog, u"lblTantou"_s)->isVisible());
    EXPECT_FALSE(Child<QPushButton>(d.dialog, u"Command3"_s)->isVisible());
    EXPECT_TRUE(d.dialog.PreviewOpen());
    EXPECT_EQ(d.dialog.PreviewRowCount(), 8);
    EXPECT_EQ(d.Box(u"dbcOld"_s)->count(), 5);  // retired employees included
    EXPECT_EQ(d.Box(u"dbcNew"_s)->count(), 4);  // active employees only
}

// The full path: two name fragments, three questions, then shifts and weekday templates both
// moved.
TEST(ShiftReassignDialog, EmployeeToEmployeeWithTheWeekdayTemplates)
{
    Seeded w;
    Opened d(w);
    // A fragment that fits one employee is completed and sets the key. "山田" gives 山田太郎 with key 1,
    // which narrows the preview from 8 rows to 2.
    d.Type(u"dbcOld"_s, u"山田"_s);
    EXPECT_EQ(d.Box(u"dbcOld"_s)->currentText(), u"山田太郎"_s);
    EXPECT_EQ(d.Key()->text(), u"1"_s);
    EXPECT_EQ(d.dialog.PreviewRowCount(), 2);
    d.Type(u"dbcNew"_s, u"佐藤"_s);
    EXPECT_EQ(d.Box(u"dbcNew"_s)->currentText(), u"佐藤花子"_s);
    EXPECT_EQ(d.dialog.PreviewRowCount(), 2);  // the target never changes the preview

    // Consumed in the order asked: the change, its reconfirmation, then whether the weekday
    // templates follow.
    d.messages.answers = {true, true, true};
    d.Run();
    EXPECT_EQ(d.messages.titles, (QStringList{u"Question"_s, u"再確認"_s, u"Question"_s}));
    EXPECT_EQ(d.messages.texts,
              (QStringList{u"期間中の「 山田太郎 」のシフトを「 佐藤花子 」に変更します。よろしいてすか？"_s,
                           u"よろしいてすか？"_s, u"同条件で「 曜日別シフト 」も変更しますか？"_s}));
    // The Parts name no default: Enter answers はい (the 再確認 is the safeguard).
    EXPECT_EQ(d.messages.defaults,
              (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes}));
    EXPECT_EQ(d.Label(u"Label7"_s)->text(), u"2件のシフトを変更しました。"_s);
    EXPECT_TRUE(d.Label(u"Label7"_s)->isVisible());
    EXPECT_EQ(d.Label(u"Label9"_s)->text(), u"2件の曜日別シフトを変更しました。"_s);
    EXPECT_TRUE(d.Label(u"Label9"_s)->isVisible());
    // Rows 2 and 9 already belonged to employee 2. Shifts 1 and 7 and templates 20 and 22 join
    // them, matching the two counts of 2 in the labels. The name is checked with the key because
    // both columns are stored.
    EXPECT_EQ(RowIds(w, u"氏名ID = 2 AND 氏名 = '佐藤花子'"_s), (QList<int>{1, 2, 7, 9, 20, 22}));
    // Row 8 is not among the two previewed shifts, so it stays with employee 1.
    EXPECT_EQ(RowIds(w, u"氏名ID = 1"_s), (QList<int>{8}));
    EXPECT_EQ(d.dialog.PreviewRowCount(), 0);

    // A second click finds nothing left.
    d.messages.texts.clear();
    // The search for matching shifts comes before the first question, so an empty selection gives
    // one notice and asks nothing.
    d.Run();
    EXPECT_EQ(d.messages.texts, (QStringList{u"期間中に該当するシフトが見つかりませんでした。"_s}));
}

// The source is the undecided shifts, limited to one duty.
TEST(ShiftReassignDialog, UndecidedShiftsOfTheDutyToAnEmployee)
{
    Seeded w;
    Opened d(w, MayPresets(), EditRights::Full(), DutyScope{1, u"ホール"_s}, true);
    EXPECT_EQ(Child<QLabel>(d.dialog, u"lblTantou"_s)->text(), u"≪　ホール　≫"_s);
    d.Check(u"Check1"_s)->setChecked(true);
    EXPECT_EQ(d.Box(u"dbcOld"_s)->currentText(), kUndecidedShiftsText);
    // The period holds two undecided shifts, rows 3 and 4. Only row 3 falls under duty 1, so row 4
    // must still be undecided at the end.
    EXPECT_EQ(d.dialog.PreviewRowCount(), 1);
    d.Type(u"dbcNew"_s, u"田中一"_s);
    // The last answer declines the templates: template 21 stays undecided and Label9 stays hidden.
    d.messages.answers = {true, true, false};
    d.Run();
    EXPECT_EQ(d.messages.texts[0],
              u"期間中の「 未定のシフト 」を「 田中一郎 」に変更します。よろしいてすか？"_s);
    EXPECT_EQ(d.Label(u"Label7"_s)->text(), u"1件のシフトを変更しました。"_s);
    EXPECT_FALSE(d.Label(u"Label9"_s)->isVisible());
    EXPECT_EQ(RowIds(w, u"氏名ID = 4"_s), (QList<int>{3}));
    EXPECT_EQ(RowIds(w, u"氏名ID = 0 AND 氏名 IS NULL"_s), (QList<int>{4, 21}));
}

// The presets alone choose both sides. The source name is resolved to key 5 although the employee
// is retired.
TEST(ShiftReassignDialog, ARetiredEmployeesShiftsBecomeUndecided)
{
    Seeded w;
    ShiftReassignPresets p = MayPresets();
    p.sourceName = u"鈴木退職"_s;
    p.targetUndecided = true;
    Opened d(w, p);
    EXPECT_EQ(d.Key()->text(), u"5"_s);
    EXPECT_EQ(d.Box(u"dbcNew"_s)->currentText(), kUndecidedShiftsText);
    d.messages.answers = {true, true, false};
    d.Run();
    EXPECT_EQ(d.messages.texts[0],
              u"期間中の「 鈴木退職 」のシフトを「 未定のシフト 」に変更します。よろしいてすか？"_s);
    EXPECT_EQ(d.Label(u"Label7"_s)->text(), u"1件のシフトを変更しました。"_s);
    // An undecided shift is stored as key 0 with a NULL name; checking the key alone would miss a
    // name left behind.
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE ID = 5 AND 氏名ID = 0 AND 氏名 IS NULL"_s).toInt(), 1);
}

// The same employee is accepted as a source above. As a target the name finds no entry, so the
// list is empty and nothing is chosen.
TEST(ShiftReassignDialog, ARetiredEmployeeIsNeverATarget)
{
    Seeded w;
    Opened d(w);
    d.Type(u"dbcNew"_s, u"鈴木"_s);
    EXPECT_EQ(d.dialog.ChosenTarget(), std::nullopt);
    EXPECT_EQ(d.Box(u"dbcNew"_s)->count(), 0);
}

// Opens through the request constructor instead of the presets. Key 9 has no selectable employee
// behind it, so the dialog starts in raw key mode with the key row visible.
TEST(ShiftReassignDialog, TheLedgerOpensOnTheShiftsOfADeletedEmployee)
{
    Seeded w;
    // A plain local here, since Opened takes presets only. It stands before the dialog for the
    // same reason as there.
    MessageRecorder messages;
    ShiftReassignRequest r;
    r.from = kFirst;
    r.to = kLast;
    r.sourceName = u"消えた人"_s;
    r.sourceKey = 9;
    r.selectByKey = true;
    r.toUnassigned = true;
    ShiftReassignDialog d(w.db(), EditRights::Full(), r);
    d.show();
    EXPECT_TRUE(Child<QCheckBox>(d, u"Check3"_s)->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(d, u"Check2"_s)->isChecked());
    EXPECT_EQ(Child<QLineEdit>(d, u"Text1"_s)->text(), u"9"_s);
    EXPECT_TRUE(Child<QLineEdit>(d, u"Text1"_s)->isVisible());
    EXPECT_EQ(Child<QComboBox>(d, u"dbcOld"_s)->currentText(), u"消えた人"_s);
    EXPECT_EQ(d.PreviewRowCount(), 1);

    messages.answers = {true, true, true};
    QTest::mouseClick(Child<QPushButton>(d, u"Command2"_s), Qt::LeftButton);
    EXPECT_EQ(Child<QLabel>(d, u"Label7"_s)->text(), u"1件のシフトを変更しました。"_s);
    EXPECT_EQ(Child<QLabel>(d, u"Label9"_s)->text(), u"1件の曜日別シフトを変更しました。"_s);
    // One shift and one template carried key 9. With both questions and the follow-up answered
    // yes, neither row keeps it.
    EXPECT_EQ(RowIds(w, u"氏名ID = 9"_s), QList<int>());
    d.hide();
}

// Ticking and clearing 「氏名ID」で選択する shows and hides the key row
// without moving anything below it: a click meant for シフトから削除 lands
// there.
TEST(ShiftReassignDialog, TheKeyRowKeepsTheControlsBelowInPlace)
{
    Seeded w;
    Opened d(w);
    // The positions compared below mean something only once the window is laid out on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.dialog));
    const QStringList below{u"Check1"_s, u"Check3"_s, u"dbcNew"_s, u"Check2"_s, u"Check4"_s, u"Command2"_s};
    // Positions are taken relative to the dialog, so controls nested in different containers can
    // be compared with one another.
    const auto places = [&] {
        QList<QPoint> at;
        for (const QString& name : below)
            at << Child<QWidget>(d.dialog, name)->mapTo(&d.dialog, QPoint(0, 0));
        return at;
    };
    // The reference is taken with the key row hidden, the state a user first sees.
    const QList<QPoint> hidden = places();
    EXPECT_FALSE(d.Key()->isVisible());
    // The last pass leaves the row shown, so the click on Check4 that follows is made in the state
    // where a shift would matter.
    for (const bool ticked : {true, false, true}) {
        SCOPED_TRACE(ticked);
        // Aimed near the left edge, at the indicator: the centre of a wide checkbox can lie
        // outside the area that reacts to clicks.
        QTest::mouseClick(d.Check(u"Check3"_s), Qt::LeftButton, {}, QPoint(6, d.Check(u"Check3"_s)->height() / 2));
        // Lets a pending layout pass run, or the old positions would be compared and the test
        // would pass wrongly.
        QCoreApplication::processEvents();
        EXPECT_EQ(d.Check(u"Check3"_s)->isChecked(), ticked);
        EXPECT_EQ(d.Key()->isVisible(), ticked);
        EXPECT_EQ(places(), hidden);
    }
    // A click at シフトから削除's place ticks it and nothing else.
    auto* del = d.Check(u"Check4"_s);
    QTest::mouseClick(del, Qt::LeftButton, {}, QPoint(6, del->height() / 2));
    EXPECT_TRUE(del->isChecked());
    // Writes a picture only when the variable names a folder; a normal run leaves no file.
    if (const QString shots = qEnvironmentVariable("DIVEZ_SHOTS"); !shots.isEmpty())
        d.dialog.grab().save(QDir(shots).filePath(u"shift_reassign_key_row.png"_s));
}

// Deletion by raw key asks two questions and has no follow-up about templates.
TEST(ShiftReassignDialog, DeletesTheShiftsOfARawKey)
{
    Seeded w;
    Opened d(w);
    d.Check(u"Check3"_s)->setChecked(true);
    // Setting the text is enough to look up the name; the field need not be left first.
    d.Key()->setText(u"9"_s);
    EXPECT_EQ(d.Box(u"dbcOld"_s)->currentText(), u"消えた人"_s);
    d.Type(u"dbcNew"_s, u"佐藤"_s);
    d.Check(u"Check4"_s)->setChecked(true);
    d.Run();  // the target plays no part in a deletion
    EXPECT_EQ(d.messages.titles, (QStringList{u"Question"_s, u"再確認"_s}));
    EXPECT_EQ(d.messages.texts, (QStringList{u"期間中の「消えた人」のシフトを削除します。よろしいてすか？"_s,
                                             u"よろしいてすか？"_s}));
    EXPECT_EQ(d.messages.defaults, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::Yes}));
    EXPECT_EQ(d.Label(u"Label7"_s)->text(), u"1件のシフトを削除しました。"_s);
    EXPECT_TRUE(d.Label(u"Label7"_s)->isVisible());
    EXPECT_EQ(RowIds(w, u"氏名ID = 9"_s), (QList<int>{23}));  // the template stays
    // One of the 14 seeded shifts is gone.
    EXPECT_EQ(w.ShiftCount(), 13);

    d.messages.texts.clear();
    d.Run();
    EXPECT_EQ(d.messages.texts, (QStringList{u"期間中に該当するシフトが見つかりませんでした。"_s}));
}

// Of undecided shifts 3 and 4 only row 4 is under duty 2, so row 3 survives. The result label also
// has its own wording for undecided shifts.
TEST(ShiftReassignDialog, DeletesTheUndecidedShiftsOfTheDuty)
{
    Seeded w;
    Opened d(w, MayPresets(), EditRights::Full(), DutyScope{2, u"キッチン"_s}, true);
    d.Check(u"Check1"_s)->setChecked(true);
    d.Check(u"Check4"_s)->setChecked(true);
    d.Run();
    EXPECT_EQ(d.messages.texts[0], u"期間中の「未定のシフト」を削除します。よろしいてすか？"_s);
    EXPECT_EQ(d.Label(u"Label7"_s)->text(), u"1件の未定のシフトを削除しました。"_s);
    EXPECT_EQ(RowIds(w, u"氏名ID = 0"_s), (QList<int>{3, 21, 30}));
}

// The preview of an empty raw key lists every shift of the period; neither
// action may take that as its selection.
TEST(ShiftReassignDialog, AnEmptyRawKeyIsRefusedByBothActions)
{
    Seeded w;
    ShiftReassignPresets p = MayPresets();
    p.sourceName = u"従業員氏名"_s;
    p.sourceKeyText = QString();
    p.selectByKey = true;
    p.targetUndecided = true;
    Opened d(w, p);
    ASSERT_EQ(d.Key()->text(), QString());
    // Makes sure the preview does list shifts. Otherwise the refusals below could come from an
    // empty selection rather than from the empty key.
    ASSERT_GT(d.dialog.PreviewRowCount(), 0);

    // The target is already set to undecided, so the missing key is the only thing that can stop
    // this change.
    d.Run();
    d.Check(u"Check4"_s)->setChecked(true);
    d.Run();
    // Called past the button as well, because the method has to refuse by itself. With the two
    // clicks this makes three identical messages.
    d.dialog.DeleteSourceShifts();
    EXPECT_EQ(d.messages.texts, QStringList(3, u"「氏名ID｣が入力されていません。"_s));
    EXPECT_EQ(w.ShiftCount(), 14);
    EXPECT_EQ(RowIds(w, u"氏名ID = 0"_s), (QList<int>{3, 4, 21, 30}));
}

// Text that is not a number counts as no key at all. setText also bypasses any input validator, so
// the check made by the action itself is what is tested.
TEST(ShiftReassignDialog, AKeyThatIsNoNumberIsRefused)
{
    Seeded w;
    Opened d(w);
    d.Check(u"Check3"_s)->setChecked(true);
    d.Key()->setText(u"abc"_s);
    d.Check(u"Check4"_s)->setChecked(true);
    d.Run();
    EXPECT_EQ(d.messages.texts, (QStringList{u"「氏名ID｣が入力されていません。"_s}));
    EXPECT_EQ(w.ShiftCount(), 14);
}

// One way to set up a run that must be refused. The set function gets an opened dialog and must
// itself raise no message.
struct Refusal {
    const char* name;
    std::function<void(Opened&)> set;
    QString message;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class ReassignRefusals : public ::testing::TestWithParam<Refusal> {};

// Runs the prepared dialog and expects exactly one notice, no question and no changed row.
TEST_P(ReassignRefusals, ChangeNothing)
{
    Seeded w;
    Opened d(w);
    GetParam().set(d);
    d.messages.texts.clear();
    d.Run();
    EXPECT_EQ(d.messages.texts, QStringList{GetParam().message});
    // The titles were not cleared before the run, so this also fails if the setup itself raised a
    // message.
    EXPECT_EQ(d.messages.titles, QStringList{u"Information"_s});
    EXPECT_EQ(RowIds(w, u"氏名ID = 0"_s), (QList<int>{3, 4, 21, 30}));
    EXPECT_EQ(RowIds(w, u"氏名ID = 1"_s), (QList<int>{1, 7, 8, 20, 22}));
    EXPECT_FALSE(d.Label(u"Label7"_s)->isVisible());
}

// The cases also fix the order of the checks. With neither side chosen the answer is "same
// settings", not "no target", so the comparison of both sides comes first. The lambda turns the
// label into the test name, which therefore may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReassignRefusals,
    ::testing::Values(
        Refusal{"BothUndecided",
                [](Opened& d) {
                    d.Check(u"Check1"_s)->setChecked(true);
                    d.Check(u"Check2"_s)->setChecked(true);
                },
                u"変更前と変更後の設定が同じです。"_s},
        Refusal{"NeitherSideChosen", [](Opened&) {}, u"変更前と変更後の設定が同じです。"_s},
        Refusal{"SameName",
                [](Opened& d) {
                    // The same employee on both sides is refused just as undecided on both sides
                    // is.
                    d.Type(u"dbcOld"_s, u"山田"_s);
                    d.Type(u"dbcNew"_s, u"山田"_s);
                },
                u"変更前と変更後の設定が同じです。"_s},
        Refusal{"NoTarget", [](Opened& d) { d.Type(u"dbcOld"_s, u"山田"_s); },
                u"変更後の従業員氏名が選択されていません。"_s},
        Refusal{"FragmentOfSeveralSources",
                [](Opened& d) {
                    // "田" fits several employees, so no source is chosen. The target is valid,
                    // which leaves the source as the only reason to refuse.
                    d.Type(u"dbcOld"_s, u"田"_s);
                    d.Type(u"dbcNew"_s, u"佐藤"_s);
                },
                u"変更前の従業員氏名が選択されていません。"_s},
        Refusal{"NoShiftsInThePeriod",
                [](Opened& d) {
                    // Both names resolve, but 田中一郎 has no shift in the period, so the refusal
                    // comes from the search.
                    d.Type(u"dbcOld"_s, u"田中一"_s);
                    d.Type(u"dbcNew"_s, u"佐藤"_s);
                },
                u"期間中に該当するシフトが見つかりませんでした。"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers no to the first question, then yes and no to the second. As many messages as answers
// means that nothing more was asked or reported after the no.
TEST(ShiftReassignDialog, NoAtEitherConfirmationChangesNothing)
{
    for (const QList<bool>& answers : {QList<bool>{false}, QList<bool>{true, false}}) {
        Seeded w;
        Opened d(w);
        d.Type(u"dbcOld"_s, u"山田"_s);
        d.Type(u"dbcNew"_s, u"佐藤"_s);
        d.messages.answers = answers;
        d.Run();
        EXPECT_EQ(d.messages.texts.size(), answers.size());
        EXPECT_EQ(RowIds(w, u"氏名ID = 1"_s), (QList<int>{1, 7, 8, 20, 22}));
    }
}

// The database refuses the write after the user has agreed. The dialog must report that and show
// no count.
TEST(ShiftReassignDialog, ARefusedChangeIsReportedAsAFailure)
{
    Seeded w;
    Opened d(w);
    test::RefuseShiftChanges(w);
    d.Type(u"dbcOld"_s, u"山田"_s);
    d.Check(u"Check2"_s)->setChecked(true);
    // No answers are scripted, yet both confirmations let the run go on.
    d.Run();
    ASSERT_EQ(d.messages.texts.size(), 3);  // two questions, then the failure; no follow-up
    // Only the start is compared, since further text may follow.
    EXPECT_TRUE(d.messages.texts[2].startsWith(u"シフトを変更できませんでした。"_s));
    EXPECT_FALSE(d.Label(u"Label7"_s)->isVisible());

    d.messages.texts.clear();
    d.Check(u"Check4"_s)->setChecked(true);
    d.Run();
    ASSERT_EQ(d.messages.texts.size(), 3);
    EXPECT_TRUE(d.messages.texts[2].startsWith(u"シフトを削除できませんでした。"_s));
    EXPECT_FALSE(d.Label(u"Label7"_s)->isVisible());
    EXPECT_EQ(RowIds(w, u"氏名ID = 1"_s), (QList<int>{1, 7, 8, 20, 22}));
}

// The button is disabled without rights, so the two actions are called directly to show that they
// hold back on their own, without a message.
TEST(ShiftReassignDialog, WithoutRightsNothingIsWritten)
{
    Seeded w;
    Opened d(w, MayPresets(), EditRights::ReadOnly());
    EXPECT_FALSE(Child<QPushButton>(d.dialog, u"Command2"_s)->isEnabled());
    d.Type(u"dbcOld"_s, u"山田"_s);
    d.Check(u"Check4"_s)->setChecked(true);
    d.dialog.ReassignShifts();
    d.dialog.DeleteSourceShifts();
    EXPECT_TRUE(d.messages.texts.isEmpty());
    EXPECT_EQ(w.ShiftCount(), 14);
}

// An ambiguous fragment while typing, against an exact name when the box is left.
TEST(ShiftReassignDialog, AFragmentOfTwoNamesGivesKey0AndAnExactNameChooses)
{
    Seeded w;
    Opened d(w);
    d.Type(u"dbcOld"_s, u"田"_s);
    EXPECT_EQ(d.Key()->text(), u"0"_s);
    EXPECT_EQ(d.dialog.ChosenSource(), std::nullopt);
    // Key 0 is also the key of undecided shifts, so the preview shows rows 3 and 4 although nobody
    // is chosen.
    EXPECT_EQ(d.dialog.PreviewRowCount(), 2);  // the undecided shifts of the period
    // "田中" is the whole of one name and part of another: leaving the box
    // chooses the exact name.
    QApplication::setActiveWindow(&d.dialog);
    d.Box(u"dbcOld"_s)->setFocus(Qt::MouseFocusReason);
    // Sets the text without committing it, so the state before leaving the box can be checked.
    // Type would already have committed it.
    d.Box(u"dbcOld"_s)->setEditText(u"田中"_s);
    EXPECT_EQ(d.dialog.ChosenSource(), std::nullopt);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(d.Key()->text(), u"3"_s);
    EXPECT_EQ(d.dialog.ChosenSource(), (BulkEmployeeChoice{3, u"田中"_s}));
}

// Check4 and Check2 clear each other, and so do Check3 and Check1. Clearing must also undo the
// side effects: the target box returns to its placeholder and the key row hides.
TEST(ShiftReassignDialog, TheOptionsExcludeEachOther)
{
    Seeded w;
    Opened d(w);
    d.Check(u"Check2"_s)->setChecked(true);
    d.Check(u"Check4"_s)->setChecked(true);
    EXPECT_FALSE(d.Check(u"Check2"_s)->isChecked());
    EXPECT_EQ(d.Box(u"dbcNew"_s)->currentText(), kEmployeeNamePlaceholder);
    d.Check(u"Check2"_s)->setChecked(true);
    EXPECT_FALSE(d.Check(u"Check4"_s)->isChecked());

    d.Check(u"Check3"_s)->setChecked(true);
    EXPECT_TRUE(d.Key()->isVisible());
    EXPECT_FALSE(d.Key()->isReadOnly());
    d.Check(u"Check1"_s)->setChecked(true);
    EXPECT_FALSE(d.Check(u"Check3"_s)->isChecked());
    EXPECT_FALSE(d.Key()->isVisible());
    EXPECT_EQ(d.Box(u"dbcOld"_s)->currentText(), kUndecidedShiftsText);
    d.Check(u"Check3"_s)->setChecked(true);
    EXPECT_FALSE(d.Check(u"Check1"_s)->isChecked());
}

// Key 0 stands for undecided shifts, so entering it leaves raw mode and ticks Check1. Key 5 is
// entered first to show that raw mode was working.
TEST(ShiftReassignDialog, Key0InRawModeTurnsToTheUndecidedShifts)
{
    Seeded w;
    Opened d(w);
    d.Check(u"Check3"_s)->setChecked(true);
    d.Key()->setText(u"5"_s);
    EXPECT_EQ(d.Box(u"dbcOld"_s)->currentText(), u"鈴木退職"_s);
    d.Key()->setText(u"0"_s);
    EXPECT_TRUE(d.Check(u"Check1"_s)->isChecked());
    EXPECT_FALSE(d.Check(u"Check3"_s)->isChecked());
    EXPECT_FALSE(d.Key()->isVisible());
    EXPECT_EQ(d.dialog.PreviewRowCount(), 2);
}

TEST(ShiftReassignDialog, LeavingARawKeyWithoutShiftsSaysSo)
{
    Seeded w;
    Opened d(w);
    d.Check(u"Check3"_s)->setChecked(true);
    d.Key()->setText(u"77"_s);
    EXPECT_EQ(d.Box(u"dbcOld"_s)->currentText(), QString());
    // The event is sent straight to the field, so the test does not depend on which window is
    // active.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(d.Key(), &leave);
    EXPECT_EQ(d.messages.texts, (QStringList{u"「氏名ID = 77」のシフトが見つかりませんでした。"_s}));
    // A key without shifts closes the preview. The run after it must still find nothing and delete
    // nothing.
    EXPECT_FALSE(d.dialog.PreviewOpen());

    d.messages.texts.clear();
    d.Check(u"Check4"_s)->setChecked(true);
    d.Run();
    EXPECT_EQ(d.messages.texts, (QStringList{u"期間中に該当するシフトが見つかりませんでした。"_s}));
    EXPECT_EQ(w.ShiftCount(), 14);
}

// Moving one end past the other drags the other along, so the period never runs backwards. From 10
// May to 10 May, setting the end to 1 May pulls the start to 1 May; setting the start to 10 May
// then pushes the end to 10 May.
TEST(ShiftReassignDialog, ThePeriodEndsFollowEachOther)
{
    Seeded w;
    Opened d(w);
    auto* first = Child<QDateEdit>(d.dialog, u"DTPicker1"_s);
    auto* last = Child<QDateEdit>(d.dialog, u"DTPicker2"_s);
    first->setDate(QDate(2024, 5, 10));
    last->setDate(QDate(2024, 5, 1));
    EXPECT_EQ(first->date(), QDate(2024, 5, 1));
    first->setDate(QDate(2024, 5, 10));
    EXPECT_EQ(last->date(), QDate(2024, 5, 10));
    last->setDate(QDate(2024, 4, 20));
    EXPECT_EQ(first->date(), QDate(2024, 4, 20));
}

// Duty id 0 means all duties and previews 8 rows. Choosing duty 2 narrows them to 2 and renames
// the label.
TEST(ShiftReassignDialog, TheDutyLabelOpensTheChooser)
{
    Seeded w;
    Opened d(w, MayPresets(), EditRights::Full(), DutyScope{}, true);
    auto* label = Child<QLabel>(d.dialog, u"lblTantou"_s);
    EXPECT_EQ(label->text(), u"≪　すべての勤務担当　≫　"_s);
    EXPECT_EQ(d.dialog.PreviewRowCount(), 8);
    // The chooser receives the current duty and returns the new one as an optional.
    d.dialog.SetDutyChooser([](QWidget*, const DutyScope& current) {
        EXPECT_EQ(current.DutyId, 0);
        return std::optional(DutyScope{2, u"キッチン"_s});
    });
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(d.dialog.Duty().DutyId, 2);
    EXPECT_EQ(label->text(), u"≪　キッチン　≫"_s);
    EXPECT_EQ(d.dialog.PreviewRowCount(), 2);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Enter only moves the focus on: it never runs the bulk change.
TEST(ShiftReassignDialog, EnterMovesOnAndRunsNothing)
{
    Seeded w;
    Opened d(w);
    d.Type(u"dbcOld"_s, u"山田"_s);
    // Source and target are now complete, so an Enter that did trigger the run would bring up a
    // question and be noticed.
    d.Check(u"Check2"_s)->setChecked(true);
    // Focus is given only within the active window; without this the hasFocus() checks could fail.
    QApplication::setActiveWindow(&d.dialog);
    auto* first = Child<QDateEdit>(d.dialog, u"DTPicker1"_s);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(Child<QDateEdit>(d.dialog, u"DTPicker2"_s)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(d.Box(u"dbcOld"_s)->hasFocus());
    QTest::keyClick(d.Box(u"dbcOld"_s)->lineEdit(), Qt::Key_Return);
    // Even on the run button itself Enter must not start the change.
    QTest::keyClick(Child<QPushButton>(d.dialog, u"Command2"_s), Qt::Key_Return);
    EXPECT_TRUE(d.messages.texts.isEmpty());
    EXPECT_EQ(RowIds(w, u"氏名ID = 1"_s), (QList<int>{1, 7, 8, 20, 22}));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Leaving an emptied name box by Tab brings its placeholder back: the
// focus-out reaches the combo, never its line edit.
TEST(ShiftReassignDialog, LeavingAnEmptiedNameBoxByTabRestoresThePlaceholder)
{
    Seeded w;
    Opened d(w);
    QApplication::setActiveWindow(&d.dialog);
    for (const QString& box : {u"dbcOld"_s, u"dbcNew"_s}) {
        QComboBox* name = d.Box(box);
        name->setFocus(Qt::MouseFocusReason);
        // The click empties the placeholder, which gives the empty box that is then left by Tab.
        QTest::mouseClick(name->lineEdit(), Qt::LeftButton);
        EXPECT_TRUE(name->currentText().isEmpty()) << box.toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(name->hasFocus()) << box.toStdString();
        EXPECT_EQ(name->currentText(), u"従業員氏名"_s) << box.toStdString();
    }
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// The new owner typed key by key into "変更後" and left with Tab, beside
// 山田花子, who shares 山田太郎's start; 田中 is part of 田中一郎.
struct TargetCase {
    // A row of the table: the keys typed, the text shown once the box is left, and the employee id
    // chosen, with nullopt for nobody.
    const char* name;
    QString typed;
    QString shownAfterLeaving;
    std::optional<int> target;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class ReassignTypedTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ReassignTypedTargetTest, TheShiftsGoToTheTypedPerson)
{
    const TargetCase& c = GetParam();
    Seeded w;
    // Added before the dialog opens. With her, "山田" fits employees 1 and 6 and no longer decides
    // on one.
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (6, '山田花子', 0)"_s);
    Opened d(w);
    // Employee 2 owns shift 2, the row whose owner is checked at the end.
    d.Type(u"dbcOld"_s, u"佐藤花子"_s);
    QApplication::setActiveWindow(&d.dialog);
    QComboBox* box = d.Box(u"dbcNew"_s);
    box->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);  // empties the placeholder
    // Typed key by key and left by Tab rather than committed through Type, so any completion
    // during typing takes part.
    test::TypeKeys(box->lineEdit(), c.typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(box->currentText(), c.shownAfterLeaving);
    EXPECT_EQ(d.dialog.ChosenTarget() ? std::optional(d.dialog.ChosenTarget()->id) : std::nullopt, c.target);
    d.messages.answers = {true, true, false};
    d.Run();
    ASSERT_FALSE(d.messages.texts.isEmpty());
    // With nobody chosen the run stops at the missing target, the scripted answers stay unused and
    // shift 2 keeps its owner.
    if (!c.target) {
        EXPECT_EQ(d.messages.texts, QStringList{u"変更後の従業員氏名が選択されていません。"_s});
        EXPECT_EQ(w.Scalar(u"SELECT 氏名ID FROM シフト表 WHERE ID = 2"_s).toInt(), 2);
        return;
    }
    EXPECT_EQ(d.messages.texts.first(),
              u"期間中の「 佐藤花子 」のシフトを「 "_s + c.shownAfterLeaving + u" 」に変更します。よろしいてすか？"_s);
    // The person named in the question and the key written must agree, or shifts would go to
    // someone the user did not confirm.
    EXPECT_EQ(w.Scalar(u"SELECT 氏名ID FROM シフト表 WHERE ID = 2"_s).toInt(), *c.target);
}

// "山田花" fits only employee 6 and is completed. "田中" is taken as employee 3, although 田中一郎 starts
// with it too, because an exact name beats a longer one. A fragment with two matches or none stays
// as typed.
INSTANTIATE_TEST_SUITE_P(
    Table, ReassignTypedTargetTest,
    ::testing::Values(TargetCase{"SharedStartChoosesNobody", u"山田"_s, u"山田"_s, std::nullopt},
                      TargetCase{"OneMatchIsCompleted", u"山田花"_s, u"山田花子"_s, 6},
                      TargetCase{"FullName", u"山田太郎"_s, u"山田太郎"_s, 1},
                      TargetCase{"NobodyChoosesNobody", u"中村"_s, u"中村"_s, std::nullopt},
                      TargetCase{"ANameThatStartsAnotherIsChosen", u"田中"_s, u"田中"_s, 3}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
