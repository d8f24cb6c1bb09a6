// The administrator password set from the menu with keys locks the next
// start; the command keys work from the moment the window opens, with the
// focus where the window puts it.
#include "app/app_driver.h"

#include "shell/admin_login.h"
#include "shell/window_controls.h"
#include "workplace/password.h"
#include "workplace/settings.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

// A window without that frame gives an empty string, so callers compare titles without a null
// check.
QString LoginCaption(QWidget* window)
{
    auto* frame = window->findChild<QGroupBox*>(QStringLiteral("Frame1"));
    return frame ? frame->title() : QString();
}

struct PasswordCase {
    const char* name;
    bool withEnter;  // Enter in the password box, else a click on OK
};

class AdminPasswordTest : public ::testing::TestWithParam<PasswordCase> {};

// The password goes in through the menu command and its dialog, is checked in the settings store,
// and then has to lock a second main window opened on the same workplace. `app` stays alive
// throughout: its temporary workplace is still needed and its message handler records what the
// second window says.
TEST_P(AdminPasswordTest, SetWithKeysThenTheNextStartAsksForIt)
{
    const QString password = QStringLiteral("Kagi-7x");
    test::AppDriver app;
    QAction* command = app.window().findChild<QAction*>(QStringLiteral("mnuPass"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    bool closed = false;
    // `closed` is read inside the drive step because WhenModal itself closes a dialog that is
    // still open afterwards. A check made after it returns could not tell whether Enter or OK had
    // closed the dialog.
    const bool opened = app.WhenModal([&] { command->trigger(); }, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("frmLogin"));
        auto* box = Find<QLineEdit>(dialog, QStringLiteral("Text1"));
        test::TypeInto(box, password);
        if (GetParam().withEnter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            test::Click(Find<QPushButton>(dialog, QStringLiteral("cmdOK")));
        QCoreApplication::processEvents();
        closed = !dialog->isVisible();
    });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    // The stored value has to be a hash that matches the password, not the password as typed.
    const QString stored = SettingsStore().Read(keys::LoginPass);
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(PasswordMatches(stored, password));
    app.window().close();
    QCoreApplication::processEvents();

    // The next start opens locked and asks for the password.
    MainWindow next(QStringList{app.workplace().path()});
    next.show();
    QApplication::setActiveWindow(&next);
    QCoreApplication::processEvents();
    EXPECT_EQ(LoginCaption(&next), LockedLoginCaption());
    // The fallback is the failing value: a missing control counts as enabled here and as disabled
    // in the check after the login, so neither passes by absence.
    EXPECT_FALSE(ControlEnabled(&next, QStringLiteral("Command17")).value_or(true));
    auto* box = Find<QLineEdit>(&next, QStringLiteral("txtPassword"));
    auto* ok = Find<QPushButton>(&next, QStringLiteral("cmdOK"));
    ASSERT_TRUE(box && ok);
    app.ClearMessages();
    // Differs from the stored password in the case of its first letter alone, so a comparison that
    // ignores case would fail here. The messages were cleared just before, which lets the next
    // check expect exactly one text.
    test::TypeInto(box, QStringLiteral("kagi-7x"));
    test::Click(ok);
    EXPECT_EQ(app.MessageTexts(), QStringList{WrongPasswordMessage()});
    EXPECT_EQ(LoginCaption(&next), LockedLoginCaption());
    test::TypeInto(box, password);
    test::Click(ok);
    EXPECT_EQ(LoginCaption(&next), OpenLoginCaption());
    EXPECT_TRUE(ControlEnabled(&next, QStringLiteral("Command17")).value_or(false));
    // `next` was declared after `app` and is destroyed first. Its backup has to finish before the
    // window and then the workplace go.
    next.WaitForBackup();
}

INSTANTIATE_TEST_SUITE_P(OkOrEnter, AdminPasswordTest,
                         ::testing::Values(PasswordCase{"Enter", true}, PasswordCase{"OkButton", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    Qt::Key key;
    const char* screen;  // the object name the first screen opened starts with; empty: a file dialog is asked
};

class StartupKeysTest : public ::testing::TestWithParam<KeyCase> {};

// The key goes to the focused text box, not to the window. Ctrl+A and Ctrl+C mean select all and
// copy in a line edit, so those cases also show that the command wins over the box.
TEST_P(StartupKeysTest, CommandKeyWorksRightAfterStart)
{
    const KeyCase& c = GetParam();
    test::AppDriver app;
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // The window opens with the focus in the read-only company-name box.
    EXPECT_EQ(focus->objectName(), QStringLiteral("Text1"));
    const auto press = [&] { QTest::keyClick(focus, c.key, Qt::ControlModifier); };
    // No window appears for these keys: the driver's file handler records the request and, with no
    // file queued, answers with an empty name. WhenModal would have nothing to find.
    if (QString::fromLatin1(c.screen).isEmpty()) {
        press();
        QCoreApplication::processEvents();
        EXPECT_EQ(app.FileRequests().size(), 1);
        return;
    }
    // The name is copied while the screen is open, since WhenModal closes it before returning.
    QString seen;
    const bool opened = app.WhenModal(press, [&](QWidget* modal) { seen = modal->objectName(); });
    ASSERT_TRUE(opened) << c.name;
    EXPECT_TRUE(seen.startsWith(QString::fromLatin1(c.screen))) << seen.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    CommandTable, StartupKeysTest,
    ::testing::Values(KeyCase{"CtrlA_DailySchedule", Qt::Key_A, "frmShiftB"},
                      KeyCase{"CtrlB_ShiftCalendar", Qt::Key_B, "frmCalendar"},
                      KeyCase{"CtrlC_EmployeeLedger", Qt::Key_C, "frmTekiyo"},
                      KeyCase{"CtrlI_AttendanceBook", Qt::Key_I, "frmInput"},
                      KeyCase{"CtrlP_PayrollRun", Qt::Key_P, "DialogPrintAA"},
                      KeyCase{"CtrlN_NewFile", Qt::Key_N, ""},
                      KeyCase{"CtrlO_OpenFile", Qt::Key_O, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
