/*
 * Opens windows and sets values through the widgets a person would use, so the program's own
 * handlers run. Each modal window is opened in the first callback of WhenModal and worked on in
 * the second, and the test fails when none came up.
 */
#include "app/employee_schedule_driving.h"

#include "shifts/employee_schedule_screen.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>

namespace divez::test {

void OpenEmployeeSchedule(AppDriver& app, int mainWidth, const std::function<void(EmployeeScheduleScreen*)>& drive)
{
    // The width is set and its events handled before the button is pressed, because the width
    // decides which layout opens.
    app.window().showNormal();
    app.window().resize(mainWidth, 700);
    QCoreApplication::processEvents();
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command9")); },
                                      [&](QWidget* modal) {
                                          auto* screen = qobject_cast<EmployeeScheduleScreen*>(modal);
                                          ASSERT_NE(screen, nullptr);
                                          drive(screen);
                                      });
    ASSERT_TRUE(opened);
}

void ChooseBaseHourEight(AppDriver& app)
{
    auto* command = app.window().findChild<QAction*>(QStringLiteral("mnuSet00"));
    ASSERT_NE(command, nullptr);
    const bool opened = app.WhenModal([&] { command->trigger(); }, [&](QWidget* dialog) {
        auto* choice = Find<QComboBox>(dialog, QStringLiteral("Combo2"));
        ASSERT_NE(choice, nullptr);
        const int eight = choice->findText(QStringLiteral("午前８時"));
        ASSERT_GE(eight, 0);
        // The Yes stands only while the choice is made, for the question it raises; afterwards the
        // answer is cleared again.
        app.answer = [](const MessageRequest&) { return QMessageBox::Yes; };
        choice->setCurrentIndex(eight);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it
        // is emitted by hand.
        emit choice->activated(eight);
        app.answer = nullptr;
    });
    ASSERT_TRUE(opened);
}

void ShowThisMonthOf(EmployeeScheduleScreen* screen, const QString& typedName)
{
    TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), ThisMonthStart());
    TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), ThisMonthEnd());
    TypeInto(Find<QComboBox>(screen, QStringLiteral("dbcName")), typedName);
    QCoreApplication::processEvents();
}

}  // namespace divez::test
