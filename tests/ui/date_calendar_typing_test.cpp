// Digits typed while a date box's calendar is open are read as the box
// reads typed dates, never by the calendar's own key handling (which makes
// 「12/5」 the year 2125): the calendar closes on the first digit and the box
// takes the typing as a run, from its year.
#include "ui/date_typing.h"
#include "ui/typing_guards.h"

#include "support/key_typing.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

class DateCalendarTypingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuardTypingEverywhere(qApp);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        box = new QDateEdit(window.get());
        box->setDisplayFormat(u"yyyy/MM/dd"_s);
        box->setCalendarPopup(true);
        box->setDate(QDate(2026, 12, 26));
        AcceptTypedDates(box);
        layout->addWidget(box);
        window->show();
        QApplication::setActiveWindow(window.get());
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    // The calendar opened by a click on the box's arrow; the widget that
    // has its keys.
    QWidget* OpenCalendar()
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        QCoreApplication::processEvents();
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || !box->calendarWidget() || !popup->isAncestorOf(box->calendarWidget()))
            return nullptr;
        return popup->focusWidget() ? popup->focusWidget() : box->calendarWidget();
    }
    std::unique_ptr<QWidget> window;
    QDateEdit* box = nullptr;
};

struct CalendarTypingCase {
    const char* name;
    QString typed;
    bool composed;  // committed by the input method, not keys
    Qt::Key end;
    QDate expected;
};

class DateCalendarTypedTest : public DateCalendarTypingTest,
                              public ::testing::WithParamInterface<CalendarTypingCase> {};

TEST_P(DateCalendarTypedTest, IsReadAsTheBoxReadsTypedDates)
{
    const CalendarTypingCase& c = GetParam();
    QWidget* keys = OpenCalendar();
    ASSERT_NE(keys, nullptr);
    if (c.composed)
        test::ComposeAndCommit(keys, c.typed);
    else
        test::TypeKeys(keys, c.typed);
    QTest::keyClick(QApplication::focusWidget(), c.end);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->date(), c.expected);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Typings, DateCalendarTypedTest,
    ::testing::Values(CalendarTypingCase{"MonthAndDay", u"12/5"_s, false, Qt::Key_Return, QDate(2026, 12, 5)},
                      CalendarTypingCase{"WholeDate", u"2027/1/15"_s, false, Qt::Key_Tab, QDate(2027, 1, 15)},
                      CalendarTypingCase{"FullWidthCommitted", u"１２・５"_s, true, Qt::Key_Return,
                                         QDate(2026, 12, 5)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DateCalendarTypingTest, ADayPickedInTheCalendarIsStillTaken)
{
    QWidget* keys = OpenCalendar();
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, Qt::Key_Left);
    QTest::keyClick(keys, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->date(), QDate(2026, 12, 25));
}

}  // namespace
}  // namespace divez
