// The main window's daily schedule command opens the layout that its own
// width and the axis choice pick, and hands that layout's profile on.
#include "chart/layout_profile.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "support/fixture.h"
#include "ui/messages.h"
#include "ui/screen_table.h"
#include "workplace/axis_choice.h"

#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

namespace divez {
namespace {

// One window width in twips with an axis choice, and the form that must open. Widths are multiples
// of 15, because the test resizes in pixels at 15 twips each: 12000 becomes 800 pixels. A width
// that does not divide evenly would fail the check after the resize.
struct OpeningCase {
    const char* label;
    int widthTwips;
    bool dayAxis;
    const char* form;
};
void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.label; }

// The same 18000 gives the wide form on the base axis but the medium one on the day axis, so a
// choice that ignored the axis would fail here.
const OpeningCase kOpenings[] = {
    {"Base_narrow_12000", 12000, false, "frmShiftB2x"},
    {"Base_medium_15000", 15000, false, "frmShiftB1x"},
    {"Base_wide_18000", 18000, false, "frmShiftB3x"},
    {"Day_narrow_12000", 12000, true, "frmShiftB2z"},
    {"Day_medium_18000", 18000, true, "frmShiftB1z"},
    {"Day_wide_19500", 19500, true, "frmShiftB3z"},
};

class DailyLayoutOpening : public ::testing::TestWithParam<OpeningCase> {
protected:
    void SetUp() override
    {
        // Empties the per-user INI settings before each case, so that nothing stored there by
        // another run reaches the new window.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez"))
            .clear();
    }
};

TEST_P(DailyLayoutOpening, WidthAndAxisPickTheForm)
{
    const OpeningCase& c = GetParam();
    test::TempWorkplace wp(true);
    // Answers Ok to each message, so no box waits for a user. The old handler goes back after the
    // inner block has destroyed the window.
    const MessageHandler previous = SetMessageHandler([](QWidget*, const MessageRequest&) { return QMessageBox::Ok; });
    {
        MainWindow window({wp.path()});
        window.Activate();
        window.showNormal();
        // The window itself can be as narrow as its default 12000 twips.
        window.resize(c.widthTwips / 15, window.height());
        ASSERT_EQ(window.width() * 15, c.widthTwips);
        window.State().session.AxisChoice = c.dayAxis ? kWideAxisChoice : QStringLiteral("午前5時");

        // Record what the table's factory is given instead of running the screen.
        QString openedForm;
        QString profileForm;
        for (const LayoutProfile& p : AllLayoutProfiles()) {
            if (p.family != ScreenFamily::Daily)
                continue;
            // The factories write to locals by reference, so the click must come while both
            // strings are alive. Without a profile profileForm is empty and the last check fails.
            window.Screens().Add(p.formName, [&](const ScreenContext& context, const ScreenRequest&) -> QDialog* {
                openedForm = context.form;
                profileForm = context.profile ? context.profile->formName : QString();
                return nullptr;
            });
        }
        auto* command = window.findChild<QPushButton*>(QStringLiteral("Command5"));
        ASSERT_NE(command, nullptr);
        command->click();
        EXPECT_EQ(openedForm, QString::fromLatin1(c.form));
        EXPECT_EQ(profileForm, QString::fromLatin1(c.form));
    }
    SetMessageHandler(previous);
}

INSTANTIATE_TEST_SUITE_P(Widths, DailyLayoutOpening, ::testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
