// The main window's height across the administrator login in the linked
// program: a locked start keeps the normal-size window's height, its taller
// timeline taking the room there is (at the design height it is taller than
// an open start's); the login (and every later logout and login) gives the
// open start's heights back, with no grey gap under the shorter timeline. A file
// opened again while logged in keeps the password caption greyed, and the
// password box shows one "*" a typed character.
#include "app/app_driver.h"

#include "shell/admin_login.h"
#include "workplace/password.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

using test::Find;

const QString kPassword = QStringLiteral("Ab1");

struct Measure {
    int window = 0;    // the main window's height
    int timeline = 0;  // today's panel: the timeline and the list under it
    int listTop = 0;   // the links under today's panel, in the window
    int chart = 0;     // the timeline's bars alone
};

Measure Measured(MainWindow& window)
{
    QCoreApplication::processEvents();
    Measure m;
    m.window = window.height();
    auto* panel = Find<QWidget>(&window, QStringLiteral("Picture2"));
    auto* links = Find<QWidget>(&window, QStringLiteral("Frame10"));
    if (panel)
        m.timeline = panel->height();
    if (links)
        m.listTop = links->mapTo(&window, QPoint(0, 0)).y();
    if (auto* chart = window.findChild<QWidget*>(QStringLiteral("Picture6")))
        m.chart = chart->height();
    return m;
}

void PrintTo(const Measure& m, std::ostream* os)
{
    *os << "window " << m.window << ", timeline " << m.timeline << ", links at " << m.listTop << ", chart " << m.chart;
}

QString LoginCaption(QWidget* window)
{
    auto* frame = window->findChild<QGroupBox*>(QStringLiteral("Frame1"));
    return frame ? frame->title() : QString();
}

void Stop(std::unique_ptr<MainWindow>& window)
{
    window->WaitForBackup();
    window->close();
    QCoreApplication::processEvents();
    window.reset();
}

void PressLoginButton(MainWindow& window, const QString& typed)
{
    auto* box = Find<QLineEdit>(&window, QStringLiteral("txtPassword"));
    auto* ok = Find<QPushButton>(&window, QStringLiteral("cmdOK"));
    ASSERT_TRUE(box && ok);
    if (!typed.isEmpty())
        test::TypeInto(box, typed);
    test::Click(ok);
    QCoreApplication::processEvents();
}

TEST(LoginGeometryTest, LoginAfterALockedStartGivesTheOpenHeightBack)
{
    test::AppDriver app;
    const QString path = app.workplace().path();
    app.window().close();
    QCoreApplication::processEvents();

    auto open = test::StartNormalSize(path);
    ASSERT_EQ(LoginCaption(open.get()), OpenLoginCaption());
    const Measure reference = Measured(*open);
    Stop(open);

    SettingsStore().Write(keys::LoginPass, HashPassword(kPassword));
    SettingsStore().Write(keys::LoginCheck4, 1);
    auto locked = test::StartNormalSize(path);
    ASSERT_EQ(LoginCaption(locked.get()), LockedLoginCaption());
    const Measure lockedStart = Measured(*locked);
    // Below its design height the window grows only as far as the locked
    // layout's frames need, never past a 768-px laptop screen.
    EXPECT_LE(lockedStart.window, 740) << ::testing::PrintToString(lockedStart);
    EXPECT_GE(lockedStart.timeline, reference.timeline);

    PressLoginButton(*locked, kPassword);
    ASSERT_EQ(LoginCaption(locked.get()), OpenLoginCaption());
    const Measure afterLogin = Measured(*locked);
    EXPECT_EQ(afterLogin.window, reference.window) << ::testing::PrintToString(afterLogin);
    EXPECT_EQ(afterLogin.timeline, reference.timeline) << ::testing::PrintToString(afterLogin);
    EXPECT_EQ(afterLogin.listTop, reference.listTop) << ::testing::PrintToString(afterLogin);

    for (int round = 0; round < 2; ++round) {
        PressLoginButton(*locked, QString());
        ASSERT_EQ(LoginCaption(locked.get()), LockedLoginCaption()) << round;
        PressLoginButton(*locked, kPassword);
        ASSERT_EQ(LoginCaption(locked.get()), OpenLoginCaption()) << round;
        const Measure again = Measured(*locked);
        EXPECT_EQ(again.window, reference.window) << round;
        EXPECT_EQ(again.timeline, reference.timeline) << round;
    }
    Stop(locked);
}

// With the time card kept usable, its small frame stands where the hidden
// payroll frame stood: a logout and a locked start keep the window's height,
// and the time-card button lies whole inside the window.
TEST(LoginGeometryTest, TheTimeCardFrameOfALockedWindowTakesNoMoreHeight)
{
    test::AppDriver app;
    const QString path = app.workplace().path();
    app.window().close();
    QCoreApplication::processEvents();
    SettingsStore().Write(keys::LoginCheck4, 1);
    auto open = test::StartNormalSize(path);
    ASSERT_EQ(LoginCaption(open.get()), OpenLoginCaption());
    const Measure reference = Measured(*open);
    auto timeCardInside = [](MainWindow& window) {
        auto* button = window.findChild<QPushButton*>(QStringLiteral("Command13"));
        return button && button->isVisible() && button->isEnabled()
               && window.rect().contains(QRect(button->mapTo(&window, QPoint(0, 0)), button->size()));
    };
    EXPECT_FALSE(timeCardInside(*open));

    PressLoginButton(*open, QString());  // logout
    ASSERT_EQ(LoginCaption(open.get()), LockedLoginCaption());
    const Measure loggedOut = Measured(*open);
    EXPECT_EQ(loggedOut.window, reference.window) << ::testing::PrintToString(loggedOut);
    EXPECT_TRUE(timeCardInside(*open));
    if (const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR"); !out.isEmpty())
        open->grab().save(out + QStringLiteral("/main_window_logged_out_time_card.png"));
    Stop(open);

    SettingsStore().Write(keys::LoginPass, HashPassword(kPassword));
    auto locked = test::StartNormalSize(path);
    ASSERT_EQ(LoginCaption(locked.get()), LockedLoginCaption());
    const Measure lockedStart = Measured(*locked);
    EXPECT_EQ(lockedStart.window, reference.window) << ::testing::PrintToString(lockedStart);
    EXPECT_TRUE(timeCardInside(*locked));
    PressLoginButton(*locked, kPassword);
    ASSERT_EQ(LoginCaption(locked.get()), OpenLoginCaption());
    EXPECT_EQ(Measured(*locked).window, reference.window);
    EXPECT_FALSE(timeCardInside(*locked));
    Stop(locked);
}

TEST(LoginGeometryTest, ALockedStartAtTheDesignHeightShowsTheTallerTimelineInTheSameWindow)
{
    test::AppDriver app;
    const QString path = app.workplace().path();
    app.window().close();
    QCoreApplication::processEvents();
    SettingsStore().Write(keys::AmainWindowHeight, 10110);  // 674 px, the window's design height
    auto open = test::StartNormalSize(path, 10110);
    const Measure reference = Measured(*open);
    Stop(open);
    SettingsStore().Write(keys::LoginPass, HashPassword(kPassword));
    SettingsStore().Write(keys::LoginCheck4, 1);
    auto locked = test::StartNormalSize(path, 10110);
    ASSERT_EQ(LoginCaption(locked.get()), LockedLoginCaption());
    const Measure lockedStart = Measured(*locked);
    EXPECT_EQ(lockedStart.window, reference.window) << ::testing::PrintToString(lockedStart);
    EXPECT_GT(lockedStart.chart, reference.chart) << ::testing::PrintToString(lockedStart);
    Stop(locked);
}

TEST(LoginGeometryTest, ReopenedFileWhileLoggedInKeepsThePasswordCaptionGreyed)
{
    test::AppDriver app;
    const QString path = app.workplace().path();
    app.window().close();
    QCoreApplication::processEvents();
    SettingsStore().Write(keys::LoginPass, HashPassword(kPassword));
    SettingsStore().Write(keys::LoginCheck4, 1);
    auto locked = test::StartNormalSize(path);
    ASSERT_EQ(LoginCaption(locked.get()), LockedLoginCaption());
    auto* caption = Find<QLabel>(locked.get(), QStringLiteral("lblLabels1"));
    auto* box = Find<QLineEdit>(locked.get(), QStringLiteral("txtPassword"));
    ASSERT_TRUE(caption && box);
    EXPECT_TRUE(caption->isEnabled());

    test::TypeInto(box, kPassword);
    EXPECT_EQ(box->displayText(), QStringLiteral("***"));
    PressLoginButton(*locked, QString());
    ASSERT_EQ(LoginCaption(locked.get()), OpenLoginCaption());
    EXPECT_FALSE(caption->isEnabled());

    locked->WaitForBackup();
    ASSERT_TRUE(locked->OpenDatabaseFile(path));
    QCoreApplication::processEvents();
    EXPECT_EQ(LoginCaption(locked.get()), OpenLoginCaption());
    EXPECT_FALSE(caption->isEnabled());
    Stop(locked);
}

}  // namespace
}  // namespace divez
