/*
 * Checks two ways to narrow the work to one duty. A dialog writes its answer through pointers to a
 * DutyScope and a flag, and only when it ends with a choice: OK or emptied text writes, cancelling
 * leaves both alone. A combo box with a prompt and a button instead puts its pick into a
 * SessionState, after per-duty mode has been turned on. Both look the text up in the same duty
 * list, and text that is not listed there counts as no duty.
 */
#include "shell/duty_choice.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

// The ids run from 1 in list order. DutyPickerTest relies on this: with its extra entry at index
// 0, the index of a duty equals its id.
const QList<Duty> kDuties{{1, QStringLiteral("ホール")}, {2, QStringLiteral("キッチン")}, {3, QStringLiteral("レジ")}};

// Owns the scope and the flag that the choosers write through pointers. A chooser is a local of
// the test body, so it is gone before these are.
class DutyChooserTest : public ::testing::Test {
protected:
    // Id 7 is in no duty list used here, so a scope that still holds it was not written.
    DutyScope scope{7, QStringLiteral("前の担当")};
    bool noDuty = false;
};

// The list opens right under its box, where the chooser stands (it used to
// open at the screen's top-left corner under a window manager that never
// tells a frameless window where it was put).
TEST_F(DutyChooserTest, TheListOpensUnderItsBox)
{
    QWidget host;
    host.setGeometry(300, 200, 700, 500);
    host.show();
    // Both windows must be on the screen before their positions can be compared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    DutyChooser chooser(kDuties, &scope, &noDuty, &host);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    QComboBox* box = chooser.Picker();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    QWidget* list = box->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    // The expected place is the chooser's own position plus the box's offset inside it. The list
    // must share the box's left edge and start at its bottom edge, hence the added height.
    const QPoint boxOnScreen = chooser.geometry().topLeft() + box->mapTo(&chooser, QPoint(0, 0));
    EXPECT_EQ(list->x(), boxOnScreen.x());
    EXPECT_EQ(list->y(), boxOnScreen.y() + box->height());
    box->hidePopup();
}

TEST_F(DutyChooserTest, PresetZeroAndOkMeansNoDuty)
{
    // OK on an empty picker sets the id to 0 and raises the flag but leaves the old name in the
    // scope. Go by the id or the flag, not by the name, to tell that no duty was chosen.
    DutyChooser chooser(kDuties, &scope, &noDuty);
    chooser.Preset(0);
    EXPECT_TRUE(chooser.Picker()->currentText().isEmpty());
    chooser.show();
    EXPECT_TRUE(chooser.isVisible());  // a preset never closes it
    chooser.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(scope.DutyId, 0);
    EXPECT_EQ(scope.DutyName, QStringLiteral("前の担当"));
    EXPECT_TRUE(noDuty);
}

TEST_F(DutyChooserTest, ListedDutyAndOk)
{
    // Starts raised, so the last check proves that OK on a listed duty lowers the flag.
    noDuty = true;
    DutyChooser chooser(kDuties, &scope, &noDuty);
    chooser.Preset(2);
    EXPECT_EQ(chooser.Picker()->currentText(), QStringLiteral("キッチン"));
    chooser.show();
    chooser.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(scope, (DutyScope{2, QStringLiteral("キッチン")}));
    EXPECT_FALSE(noDuty);
}

TEST_F(DutyChooserTest, EmptyingTheTextClosesAtOnce)
{
    DutyChooser chooser(kDuties, &scope, &noDuty);
    // Puts text in the picker first, so that there is something to clear. Clearing it by an edit
    // answers without OK, while Preset(0) leaves the picker empty and the chooser open.
    chooser.Preset(1);
    chooser.show();
    chooser.Picker()->setEditText(QString());
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(scope.DutyId, 0);
    EXPECT_TRUE(noDuty);
}

TEST_F(DutyChooserTest, UnlistedTextAndOkMeansNoDuty)
{
    DutyChooser chooser(kDuties, &scope, &noDuty);
    chooser.show();
    // Text that is not empty keeps the chooser open even when no duty has that name; the lookup
    // failure counts only at OK.
    chooser.Picker()->setEditText(QStringLiteral("すべての勤務担当"));
    EXPECT_TRUE(chooser.isVisible());
    chooser.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(scope.DutyId, 0);
    EXPECT_TRUE(noDuty);
}

// Esc and the window manager cancel: the duty in force and the flag keep
// what they held, whatever the picker showed.
struct CancelCase {
    const char* name;
    int presetDuty;
    bool flagBefore;
    // A plain function pointer, so the lambdas in the table can capture nothing and get the
    // chooser as their argument.
    void (*cancel)(DutyChooser&);
};

// The flag starts both ways, so a cancel that cleared it or set it regardless would fail one of
// the rows.
const CancelCase kCancelCases[] = {
    {"Esc on a preset duty", 3, false, [](DutyChooser& c) { QTest::keyClick(c.Picker(), Qt::Key_Escape); }},
    {"Esc on an empty picker", 0, true, [](DutyChooser& c) { QTest::keyClick(c.Picker(), Qt::Key_Escape); }},
    {"window manager close", 2, false, [](DutyChooser& c) { c.close(); }},
    {"window manager close, flag set", 1, true, [](DutyChooser& c) { c.close(); }},
};

TEST_F(DutyChooserTest, CancellingKeepsTheDutyInForce)
{
    for (const CancelCase& tc : kCancelCases) {
        SCOPED_TRACE(tc.name);
        noDuty = tc.flagBefore;
        // Set again for each row, so that no row depends on what the one before left behind.
        scope = DutyScope{3, QStringLiteral("レジ")};
        DutyChooser chooser(kDuties, &scope, &noDuty);
        chooser.Preset(tc.presetDuty);
        chooser.show();
        chooser.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
        chooser.Picker()->setFocus();
        // Esc is sent to the picker, where the focus is, and has to reach the dialog from there.
        tc.cancel(chooser);
        EXPECT_FALSE(chooser.isVisible());
        EXPECT_EQ(chooser.result(), QDialog::Rejected);
        EXPECT_EQ(scope, (DutyScope{3, QStringLiteral("レジ")}));
        EXPECT_EQ(noDuty, tc.flagBefore);
    }
}

TEST_F(DutyChooserTest, OpeningTheListKeepsTheChooserOpen)
{
    struct Case {
        const char* name;
        QList<Duty> duties;
        int preset;
    };
    // Presets 0 and 2 cover an empty and a filled picker; the last row has nothing to list at all.
    const Case cases[] = {
        {"empty text", kDuties, 0},
        {"duty shown", kDuties, 2},
        {"no duties at all", {}, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        noDuty = false;
        scope = DutyScope{3, QStringLiteral("レジ")};
        DutyChooser chooser(tc.duties, &scope, &noDuty);
        chooser.Preset(tc.preset);
        chooser.show();
        chooser.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
        QComboBox* picker = chooser.Picker();
        picker->setFocus();
        // The drop-down button, as the user clicks it.
        QStyleOptionComboBox option;
        // The option is filled by hand because the combo box's own initStyleOption is protected.
        // It must be marked editable, as a style may place the arrow differently for an editable
        // box.
        option.initFrom(picker);
        option.editable = true;
        const QRect arrow =
            picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, picker);
        QTest::mouseClick(picker, Qt::LeftButton, {}, arrow.center());
        // Lets queued events run first, so that a late one that closed the chooser would be seen
        // by the check.
        QCoreApplication::processEvents();
        EXPECT_TRUE(chooser.isVisible());
        // Closed again so that Alt+Down starts from a closed list and tests the keyboard way by
        // itself.
        picker->hidePopup();
        QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(chooser.isVisible());
        picker->hidePopup();
        EXPECT_EQ(scope, (DutyScope{3, QStringLiteral("レジ")}));
        EXPECT_FALSE(noDuty);
        // The list still chooses: OK on the shown duty or on nothing.
        chooser.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        EXPECT_FALSE(chooser.isVisible());
        // Preset 0 ends with the flag raised, preset 2 with it lowered, and the empty list with it
        // raised.
        EXPECT_EQ(noDuty, tc.preset == 0 || tc.duties.isEmpty());
    }
}

TEST_F(DutyChooserTest, EmptyDutyListAlwaysEndsWithoutDuty)
{
    DutyChooser chooser({}, &scope, &noDuty);
    // Duty 1 is not in the empty list, so the preset cannot make OK return it.
    chooser.Preset(1);
    chooser.show();
    chooser.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_TRUE(noDuty);
    EXPECT_EQ(scope.DutyId, 0);
}

TEST_F(DutyChooserTest, LooksLikeTheChooser)
{
    DutyChooser chooser(kDuties, &scope, &noDuty);
    EXPECT_EQ(chooser.objectName(), QStringLiteral("frmSplashA"));
    EXPECT_TRUE(chooser.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(chooser.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("勤務担当を選択してください。"));
    EXPECT_EQ(chooser.Picker()->toolTip(), QStringLiteral("すべての勤務担当は空白で入力します"));
    // Three entries for three duties: the chooser has no entry for all duties, and a blank text
    // stands for them.
    EXPECT_EQ(chooser.Picker()->count(), 3);
}

TEST(DutyIdForText, OnlyListedNames)
{
    EXPECT_EQ(DutyIdForText(kDuties, QStringLiteral("レジ")), 3);
    EXPECT_FALSE(DutyIdForText(kDuties, QString()));
    EXPECT_FALSE(DutyIdForText(kDuties, QStringLiteral("すべての勤務担当")));
    // Names match whole: the first character of a listed name finds nothing.
    EXPECT_FALSE(DutyIdForText(kDuties, QStringLiteral("レ")));
}

class DutyPickerTest : public ::testing::Test {
protected:
    DutyPickerTest()
    {
        // Index 0 means all duties and carries 0 as its data; the duties follow in list order.
        picker.addItem(AllDutiesName(), 0);
        for (const Duty& d : kDuties)
            picker.addItem(d.name, d.id);
        // Shown after the children exist, so they become visible with it and isHidden() tells what
        // the tested calls did.
        parent.show();
    }
    // Must stay declared before the widgets below. Members are destroyed in reverse order, so the
    // children leave the parent first; otherwise it would try to delete members it does not own.
    QWidget parent;
    QComboBox picker{&parent};
    QLabel prompt{&parent};
    QPushButton button{&parent};
    DutyPickerControls controls{&picker, &prompt, &button};
    SessionState session;
};

TEST_F(DutyPickerTest, PickingADutyFiltersAndScopes)
{
    SetPerDutyMode(controls, true, 3, session);
    EXPECT_TRUE(session.PerDutyMode);
    EXPECT_FALSE(picker.isHidden());
    EXPECT_TRUE(prompt.isHidden());
    EXPECT_EQ(button.text(), QStringLiteral(">"));
    // Index 2 is the second duty, id 2, because the entry for all duties comes first.
    picker.setCurrentIndex(2);
    PickDuty(controls, kDuties, session);
    EXPECT_EQ(session.PickerDutyId, 2);
    EXPECT_EQ(session.Duty, (DutyScope{2, QStringLiteral("キッチン")}));

    // "すべての勤務担当" is no listed duty: all duties again.
    picker.setCurrentIndex(0);
    PickDuty(controls, kDuties, session);
    EXPECT_EQ(session.PickerDutyId, 0);
    EXPECT_EQ(session.Duty, DutyScope{});
}

TEST_F(DutyPickerTest, TurningPerDutyModeOffGoesBackToAllDuties)
{
    SetPerDutyMode(controls, true, 3, session);
    picker.setCurrentIndex(3);
    PickDuty(controls, kDuties, session);
    // Makes sure a duty is in force, so the reset checked below is a real change.
    ASSERT_EQ(session.PickerDutyId, 3);
    SetPerDutyMode(controls, false, 3, session);
    EXPECT_TRUE(picker.isHidden());
    EXPECT_TRUE(prompt.isHidden());
    EXPECT_TRUE(button.isHidden());
    EXPECT_EQ(picker.currentText(), AllDutiesName());
    EXPECT_EQ(session.PickerDutyId, 0);
    EXPECT_EQ(session.Duty, (DutyScope{0, QStringLiteral("すべての勤務担当")}));
}

TEST_F(DutyPickerTest, NoDutyShowsThePromptAndTheWideButton)
{
    SetPerDutyMode(controls, true, 0, session);
    EXPECT_FALSE(prompt.isHidden());
    EXPECT_EQ(button.text(), QStringLiteral("勤務担当(&T)"));
    // The width is given in twips at 15 to a pixel: 1215 / 15 is 81 pixels.
    EXPECT_EQ(button.width(), 1215 / 15);
    // Gets no session, so it changes only the controls. A count of 1 is enough to replace the
    // prompt and the long caption.
    ApplyDutyRegisterFace(controls, true, 1);
    EXPECT_TRUE(prompt.isHidden());
    EXPECT_EQ(button.text(), QStringLiteral(">"));
}

}  // namespace
}  // namespace divez
