// Digits typed while a date box's calendar is open, in the linked program:
// the daily schedule's day is the day typed, in the year it shows, never a
// day the calendar's own key handling made of the digits (2125/12/26).
#include "app/app_driver.h"
#include "app/daily_schedule_opening.h"
#include "support/key_typing.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(CalendarDigitsTest, TheDailyScheduleGoesToTheTypedDayOfItsYear)
{
    test::AppDriver app;
    test::OpenDailySchedule(app, u"frmShiftB3x"_s, [&](DailyShiftSchedule* s) {
        auto* date = test::Find<QDateEdit>(s, u"DTPicker1"_s);
        ASSERT_TRUE(date && date->calendarPopup());
        const int year = s->ShownDate().year();
        // The calendar opened with a click on the box's arrow.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 4, date->height() / 2));
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        test::TypeKeys(popup->focusWidget() ? popup->focusWidget() : popup, u"12/5"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::qWait(20);
        EXPECT_EQ(s->ShownDate(), QDate(year, 12, 5));
        EXPECT_EQ(date->date(), QDate(year, 12, 5));
    });
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'\n').toStdString();
}

}  // namespace
}  // namespace divez
