// Screens that open at the main window's size take the size the user has
// given the window by now, not the one it started with.
#include "app/app_driver.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

TEST(ScreenGeometryTest, ShiftSummaryOpensAtTheMainWindowsPresentNormalSize)
{
    test::AppDriver app;
    MainWindow& window = app.window();
    window.showNormal();
    window.resize(1020, 720);
    QCoreApplication::processEvents();
    ASSERT_FALSE(window.isMaximized());
    const QSize wanted = window.size();
    QAction* command = window.findChild<QAction*>(QStringLiteral("mnuShifts"));
    ASSERT_NE(command, nullptr);
    QSize seen;
    bool maximised = true;
    const bool opened = app.WhenModal([&] { command->trigger(); }, [&](QWidget* screen) {
        EXPECT_EQ(screen->objectName(), QStringLiteral("frmShiftF"));
        seen = screen->size();
        maximised = screen->isMaximized();
    });
    ASSERT_TRUE(opened);
    EXPECT_FALSE(maximised);
    EXPECT_EQ(seen, wanted);
}

}  // namespace
}  // namespace divez
