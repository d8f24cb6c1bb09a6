// The per-employee schedule's controls before a row shows, in the fully
// linked program: the picker's placeholder "従業員氏名" is never part of a
// typed name, whichever layout the main window's width chooses, and 削除
// keeps its state where the layout says so.
#include "app/app_driver.h"
#include "app/employee_schedule_driving.h"

#include "shifts/employee_schedule_screen.h"
#include "support/key_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

struct PickerCase {
    int mainWidth;
    const char* form;
};

void PrintTo(const PickerCase& c, std::ostream* os) { *os << c.mainWidth << " px"; }

class EmployeePickerAppTest : public ::testing::TestWithParam<PickerCase> {};

TEST_P(EmployeePickerAppTest, AClickAndAKeyReplaceThePlaceholder)
{
    test::AppDriver app;
    test::OpenEmployeeSchedule(app, GetParam().mainWidth, [&](EmployeeScheduleScreen* s) {
        EXPECT_EQ(s->objectName(), QString::fromLatin1(GetParam().form));
        auto* picker = test::Find<QComboBox>(s, QStringLiteral("dbcName"));
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(picker->currentText(), QStringLiteral("従業員氏名"));
        QLineEdit* text = picker->lineEdit();
        // A click after the placeholder's end, then 美 through the input method.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 4, text->height() / 2));
        QTRY_VERIFY(picker->hasFocus());
        test::ComposeKeys(picker, QStringLiteral("美"));
        EXPECT_EQ(picker->currentText(), QStringLiteral("美"));
        // 美咲 and 由美: two names hold it, so nobody's rows are shown.
        EXPECT_EQ(s->ListedEmployees().size(), 2);
        EXPECT_EQ(s->model()->rowCount(), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Layouts, EmployeePickerAppTest,
                         ::testing::Values(PickerCase{800, "frmShiftC2z"}, PickerCase{1000, "frmShiftC1z"},
                                           PickerCase{1300, "frmShiftC3z"}),
                         [](const ::testing::TestParamInfo<PickerCase>& info) {
                             return std::string(info.param.form);
                         });

// 削除 with no row shown: the narrow base-hour layout greys it out, every
// other layout keeps it as the rights give it (enabled without a password).
TEST(EmployeeDeleteButtonAppTest, WithoutRowsOnlyTheNarrowBaseHourLayoutDisablesIt)
{
    test::AppDriver app;
    const auto deleteEnabled = [&](int mainWidth, const char* form) {
        bool enabled = false;
        test::OpenEmployeeSchedule(app, mainWidth, [&](EmployeeScheduleScreen* s) {
            EXPECT_EQ(s->objectName(), QString::fromLatin1(form));
            EXPECT_EQ(s->model()->rowCount(), 0);
            enabled = test::Find<QPushButton>(s, QStringLiteral("cmdMasterCancel"))->isEnabled();
            EXPECT_TRUE(test::Find<QPushButton>(s, QStringLiteral("Command8"))->isEnabled());
        });
        return enabled;
    };
    EXPECT_TRUE(deleteEnabled(800, "frmShiftC2z"));
    EXPECT_TRUE(deleteEnabled(1000, "frmShiftC1z"));
    test::ChooseBaseHourEight(app);
    EXPECT_FALSE(deleteEnabled(800, "frmShiftC2x"));
    EXPECT_TRUE(deleteEnabled(1000, "frmShiftC1x"));
}

}  // namespace
}  // namespace divez
