// The reservation book's 年/月 picker in the linked program: a drop-down
// calendar titled in the book's colour, and Up on 12月 goes on to 1月 of the
// next year.
#include "app/app_driver.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace divez {
namespace {

using test::Find;

// Opens the reservation book from the main window's menu and runs `drive` on it.
void InReservationBook(test::AppDriver& app, const std::function<void(QWidget* book, QDateEdit* picker)>& drive)
{
    QAction* command = app.window().findChild<QAction*>(QStringLiteral("mnuApoint"));
    ASSERT_NE(command, nullptr);
    const bool opened = app.WhenModal([&] { command->trigger(); }, [&](QWidget* screen) {
        auto* picker = Find<QDateEdit>(screen, QStringLiteral("DTPicker1"));
        ASSERT_NE(picker, nullptr);
        drive(screen, picker);
    });
    ASSERT_TRUE(opened);
}

TEST(ReservationMonthPickerAppTest, UpOnDecemberStepsToJanuaryOfTheNextYear)
{
    test::AppDriver app;
    InReservationBook(app, [&](QWidget* screen, QDateEdit* picker) {
        // On to December with the > button.
        for (int i = 0; i < 12 && picker->date().month() != 12; ++i)
            test::Click(Find<QPushButton>(screen, QStringLiteral("Command2")));
        ASSERT_EQ(picker->date().month(), 12);
        const int year = picker->date().year();
        picker->setFocus(Qt::MouseFocusReason);
        picker->setCurrentSection(QDateTimeEdit::MonthSection);
        QTest::keyClick(picker, Qt::Key_Up);
        EXPECT_EQ(picker->date().year(), year + 1);
        EXPECT_EQ(picker->date().month(), 1);
        QTest::keyClick(picker, Qt::Key_Down);
        EXPECT_EQ(picker->date().year(), year);
        EXPECT_EQ(picker->date().month(), 12);
    });
}

TEST(ReservationMonthPickerAppTest, TheMonthDropsDownACalendarTitledInTheBooksColour)
{
    test::AppDriver app;
    InReservationBook(app, [&](QWidget*, QDateEdit* picker) {
        ASSERT_TRUE(picker->calendarPopup());
        picker->setFocus(Qt::MouseFocusReason);
        // A click on the picker's arrow drops the calendar down.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
        QCalendarWidget* calendar = picker->calendarWidget();
        ASSERT_NE(calendar, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }));
        auto* title = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        ASSERT_NE(title, nullptr);
        // The title band is painted in its highlight colour: the book's default colour.
        EXPECT_EQ(title->palette().color(QPalette::Highlight), QColor(230, 230, 242));
        // A day picked in the drop-down shows its month.
        const QDate picked = picker->date().addDays(7);
        QWidget* days = calendar->findChild<QAbstractItemView*>();
        ASSERT_NE(days, nullptr);
        QTest::keyClick(days, Qt::Key_Down);
        QTest::keyClick(days, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !calendar->isVisible(); }));
        EXPECT_EQ(picker->date(), picked);
    });
}

}  // namespace
}  // namespace divez
