#include "shell/duty_choice.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

const QList<Duty> kDuties{{1, QStringLiteral("ホール")}, {2, QStringLiteral("キッチン")}, {3, QStringLiteral("レジ")}};

class DutyChooserTest : public ::testing::Test {
protected:
    DutyScope scope{7, QStringLiteral("前の担当")};
    bool noDuty = false;
};

TEST_F(DutyChooserTest, PresetZeroAndOkMeansNoDuty)
{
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
    chooser.Picker()->setEditText(QStringLiteral("すべての勤務担当"));
    EXPECT_TRUE(chooser.isVisible());
    chooser.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(scope.DutyId, 0);
    EXPECT_TRUE(noDuty);
}

TEST_F(DutyChooserTest, AnyOtherCloseMeansNoDuty)
{
    // A choice made earlier must not survive an Esc or a window-manager close.
    for (int way = 0; way < 3; ++way) {
        noDuty = false;
        scope.DutyId = 3;
        DutyChooser chooser(kDuties, &scope, &noDuty);
        chooser.Preset(3);
        chooser.show();
        if (way == 0)
            QTest::keyClick(&chooser, Qt::Key_Escape);
        else if (way == 1)
            chooser.close();
        else
            chooser.reject();
        EXPECT_FALSE(chooser.isVisible()) << way;
        EXPECT_EQ(scope.DutyId, 0) << way;
        EXPECT_TRUE(noDuty) << way;
    }
}

TEST_F(DutyChooserTest, EmptyDutyListAlwaysEndsWithoutDuty)
{
    DutyChooser chooser({}, &scope, &noDuty);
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
    EXPECT_EQ(chooser.Picker()->count(), 3);
}

TEST(DutyIdForText, OnlyListedNames)
{
    EXPECT_EQ(DutyIdForText(kDuties, QStringLiteral("レジ")), 3);
    EXPECT_FALSE(DutyIdForText(kDuties, QString()));
    EXPECT_FALSE(DutyIdForText(kDuties, QStringLiteral("すべての勤務担当")));
    EXPECT_FALSE(DutyIdForText(kDuties, QStringLiteral("レ")));
}

class DutyPickerTest : public ::testing::Test {
protected:
    DutyPickerTest()
    {
        picker.addItem(AllDutiesName(), 0);
        for (const Duty& d : kDuties)
            picker.addItem(d.name, d.id);
        parent.show();
    }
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
    EXPECT_EQ(button.width(), 1215 / 15);
    ApplyDutyRegisterFace(controls, true, 1);
    EXPECT_TRUE(prompt.isHidden());
    EXPECT_EQ(button.text(), QStringLiteral(">"));
}

}  // namespace
}  // namespace divez
