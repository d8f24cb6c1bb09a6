#include "shell/main_window.h"

#include "support/fixture.h"
#include "ui/screen_table.h"
#include "workplace/session_state.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

// The main window's "出勤簿" and "出勤簿の削除(&D)" open the real screens.
TEST(AttendanceForms, MainWindowOpensTheAttendanceScreens)
{
    test::TempWorkplace wp(true);
    MainWindow window({wp.path()});
    SessionState session;
    ScreenContext context;
    context.db = wp.db();
    context.session = &session;
    context.rights = EditRights::ReadOnly();
    for (const char* form : {"frmInput", "frmInputB"}) {
        const ScreenFactory* factory = window.Screens().Find(QString::fromLatin1(form));
        ASSERT_NE(factory, nullptr) << form;
        std::unique_ptr<QDialog> screen((*factory)(context, ScreenRequest{}));
        ASSERT_NE(screen, nullptr) << form;
        EXPECT_EQ(screen->objectName(), QString::fromLatin1(form));
    }
}

// "勤務実績表" opens the work-record table in the width the main window
// chose, each with its own layout.
TEST(AttendanceForms, MainWindowOpensTheWorkRecordTables)
{
    test::TempWorkplace wp(true);
    MainWindow window({wp.path()});
    SessionState session;
    ScreenContext context;
    context.db = wp.db();
    context.session = &session;
    context.rights = EditRights::ReadOnly();
    for (const char* form : {"frmShiftA1", "frmShiftA2", "frmShiftA3"}) {
        const ScreenFactory* factory = window.Screens().Find(QString::fromLatin1(form));
        ASSERT_NE(factory, nullptr) << form;
        context.form = QString::fromLatin1(form);
        std::unique_ptr<QDialog> screen((*factory)(context, ScreenRequest{}));
        ASSERT_NE(screen, nullptr) << form;
        EXPECT_EQ(screen->objectName(), QString::fromLatin1(form));
        EXPECT_EQ(screen->windowTitle(), QStringLiteral("勤務実績表"));
    }
}

}  // namespace
}  // namespace divez
