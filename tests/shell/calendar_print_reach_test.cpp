// The calendar print dialog is in the main window's screen table, and the
// month shift calendar's request presets it.
#include "shell/main_window.h"
#include "support/fixture.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QCheckBox>
#include <QDialog>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

TEST(CalendarPrintReach, OpensFromTheMainWindowsTableWithTheCalendarsPresets)
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez")).clear();
    test::TempWorkplace wp(true);
    const MessageHandler previous =
        SetMessageHandler([](QWidget*, const MessageRequest&) { return QMessageBox::Ok; });
    MainWindow window({wp.path()});
    const ScreenFactory* factory = window.Screens().Find(QStringLiteral("DialogPrintS11"));
    ASSERT_NE(factory, nullptr);
    SessionState session;
    ScreenContext context;
    context.form = QStringLiteral("DialogPrintS11");
    context.db = wp.db();
    context.session = &session;
    CalendarPrintRequest request{QDate(2026, 5, 1), true, true, true, std::nullopt, false, false};
    std::unique_ptr<QDialog> screen((*factory)(context, request));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->objectName(), QStringLiteral("DialogPrintS11"));
    EXPECT_TRUE(screen->findChild<QCheckBox*>(QStringLiteral("Check4"))->isChecked());
    EXPECT_TRUE(screen->findChild<QCheckBox*>(QStringLiteral("Check8"))->isChecked());
    SetMessageHandler(previous);
}

}  // namespace
}  // namespace divez
