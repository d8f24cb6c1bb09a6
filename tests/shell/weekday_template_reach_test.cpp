// The weekday template layouts are in the main window's screen table, so the
// weekday shift table reaches each of them by the form ChooseLayoutVariant
// names for its width and the axis choice.
#include "chart/layout_profile.h"
#include "shell/main_window.h"
#include "support/fixture.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QDialog>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

// Each case goes the way the weekday shift table goes: axis and width give a form name, the name
// finds a factory, and the factory builds the dialog. The names are gathered on the way and
// compared at the end, so a wrong choice of layout shows even if that form opens.
TEST(WeekdayTemplateReach, EveryLayoutOpensFromTheMainWindowsTable)
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez")).clear();
    test::TempWorkplace wp(true);
    const MessageHandler previous =
        SetMessageHandler([](QWidget*, const MessageRequest&) { return QMessageBox::Ok; });
    MainWindow window({wp.path()});
    struct Case {
        bool dayAxis;
        int width;
    };
    // Three widths for each axis, one for each layout size. With the day axis, 12000 gives
    // frmShiftD2z, 15000 frmShiftD1z and 19000 frmShiftD3z; without it the same steps end in x,
    // the widest being tried at 18000.
    const Case cases[] = {{true, 12000}, {true, 15000}, {true, 19000}, {false, 12000}, {false, 15000}, {false, 18000}};
    QStringList forms;
    for (const Case& c : cases) {
        const QString form = ChooseLayoutVariant(ScreenFamily::WeekdayTemplate, c.dayAxis, c.width);
        forms << form;
        // Puts the form's name into a failure's text, as the checks below are the same lines for
        // six forms.
        SCOPED_TRACE(form.toStdString());
        const ScreenFactory* factory = window.Screens().Find(form);
        ASSERT_NE(factory, nullptr);
        ScreenContext context;
        context.form = form;
        context.db = wp.db();
        context.profile = ProfileFor(form);
        // The request carries the weekday, here 7. The dialog is owned by this round of the loop
        // and is gone before the next form opens.
        std::unique_ptr<QDialog> screen((*factory)(context, WeekdayTemplateRequest{7}));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->objectName(), form);
        EXPECT_EQ(screen->windowTitle(), QStringLiteral("曜日別シフトの登録"));
    }
    // The order follows the cases above, so a case added there needs its form added here at the
    // same place.
    EXPECT_EQ(forms, (QStringList{QStringLiteral("frmShiftD2z"), QStringLiteral("frmShiftD1z"),
                                  QStringLiteral("frmShiftD3z"), QStringLiteral("frmShiftD2x"),
                                  QStringLiteral("frmShiftD1x"), QStringLiteral("frmShiftD3x")}));
    SetMessageHandler(previous);
}

}  // namespace
}  // namespace divez
