// The menus answer their keys from the moment the window opens: Alt and a
// menu's letter, pressed before anything else, drops that menu with its
// entries, and a command key of an entry runs it.
#include "app/app_driver.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

struct MenuCase {
    const char* name;
    Qt::Key key;          // pressed with Alt
    const char* menu;     // the menu that drops
    const char* entry;    // one of its entries, by its control name
};

class StartMenusTest : public ::testing::TestWithParam<MenuCase> {};

TEST_P(StartMenusTest, AltLetterDropsItsMenuRightAfterStart)
{
    const MenuCase& c = GetParam();
    test::AppDriver app;
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, c.key, Qt::AltModifier);
    QMenu* shown = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return shown != nullptr;
    }, 2000)) << c.name;
    EXPECT_EQ(shown->objectName(), QString::fromLatin1(c.menu));
    bool hasEntry = false;
    for (const QAction* action : shown->actions())
        hasEntry = hasEntry || action->objectName() == QString::fromLatin1(c.entry);
    EXPECT_TRUE(hasEntry) << c.entry;
    EXPECT_GT(shown->actions().size(), 1);
    // Esc closes the menu and leaves the window as it was.
    QTest::keyClick(shown, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

// ﾂｰﾙ(&T) is left out: its letter is also the duty frame's (勤務担当(&T)).
INSTANTIATE_TEST_SUITE_P(
    MenuBar, StartMenusTest,
    ::testing::Values(MenuCase{"File", Qt::Key_F, "mnuFileOpen", "mnuOpen"},
                      MenuCase{"Shifts", Qt::Key_S, "mnuShift", "mnuCalendar"},
                      MenuCase{"Payroll", Qt::Key_O, "mnuWage", "mnuInput"},
                      MenuCase{"PayrollRules", Qt::Key_W, "mnuSet", "mnuPreNouhin"},
                      MenuCase{"View", Qt::Key_V, "mnuOption", "mnuWeek"},
                      MenuCase{"Help", Qt::Key_H, "mnuHelp", "mnuAbout"}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry's command key, the first key of the start, runs the entry that
// the dropped menu shows.
TEST(StartMenusTest, EntryKeyRunsTheEntryItsMenuShows)
{
    test::AppDriver app;
    QAction* calendar = app.window().Command(QStringLiteral("mnuCalendar"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    int runs = 0;
    QObject::connect(calendar, &QAction::triggered, calendar, [&runs] { ++runs; });
    QString seen;
    const bool opened = app.WhenModal([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier); },
                                      [&](QWidget* modal) { seen = modal->objectName(); });
    ASSERT_TRUE(opened);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(seen.startsWith(QStringLiteral("frmCalendar"))) << seen.toStdString();
}

}  // namespace
}  // namespace divez
