// Date boxes typed key by key as a Japanese user types a date: the digits
// from the start of the box, or into the part under the cursor.
#include "ui/date_typing.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

enum class Start { TabIn, Home, SelectAll, CursorInMonth, CursorInDay };

struct TypingCase {
    const char* name;
    Start start;
    const char* keys;
    QDate expected;
};

class DateTypingTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(DateTypingTest, TypedDigitsGiveTheDate)
{
    const TypingCase& c = GetParam();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* box = new QDateEdit(&window);
    layout->addWidget(before);
    layout->addWidget(box);
    box->setDisplayFormat(u"yyyy/MM/dd"_s);
    box->setCalendarPopup(true);
    box->setDate(QDate(2025, 3, 31));
    AcceptTypedDates(box);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(box->hasFocus());
    QLineEdit* line = box->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    switch (c.start) {
    case Start::TabIn:
        break;
    case Start::Home:
        QTest::keyClick(box, Qt::Key_Home);
        break;
    case Start::SelectAll:
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        break;
    case Start::CursorInMonth:
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(2, line->height() / 2));
        line->setCursorPosition(6);  // between the month's digits, as a click leaves it
        break;
    case Start::CursorInDay:
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(2, line->height() / 2));
        line->setCursorPosition(9);
        break;
    }
    QTest::keyClicks(box, QString::fromLatin1(c.keys));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->date(), c.expected) << box->date().toString(u"yyyy/MM/dd"_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Typing, DateTypingTest,
    ::testing::Values(TypingCase{"EightDigitsAfterTab", Start::TabIn, "20261201", QDate(2026, 12, 1)},
                      TypingCase{"EightDigitsAfterHome", Start::Home, "20261201", QDate(2026, 12, 1)},
                      TypingCase{"EightDigitsOverAll", Start::SelectAll, "20261201", QDate(2026, 12, 1)},
                      TypingCase{"SlashesAfterHome", Start::Home, "2026/12/01", QDate(2026, 12, 1)},
                      TypingCase{"ShortPartsWithSlashes", Start::Home, "2026/1/5", QDate(2026, 1, 5)},
                      TypingCase{"DayReplaced", Start::CursorInDay, "15", QDate(2025, 3, 15)},
                      TypingCase{"OneDigitDay", Start::CursorInDay, "5", QDate(2025, 3, 5)},
                      TypingCase{"MonthReplaced", Start::CursorInMonth, "12", QDate(2025, 12, 31)}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// The box's own range stays the screen's: a typed date outside it is not taken.
TEST(DateTyping, KeepsTheBoxRange)
{
    QDateEdit box;
    box.setDisplayFormat(u"yyyy/MM/dd"_s);
    box.setDateRange(QDate(2020, 1, 1), QDate(2030, 12, 31));
    box.setDate(QDate(2025, 3, 31));
    AcceptTypedDates(&box);
    AcceptTypedDates(&box);  // twice is once
    box.show();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Home);
    QTest::keyClicks(&box, u"20401201"_s);
    QTest::keyClick(&box, Qt::Key_Enter);
    EXPECT_GE(box.date(), QDate(2020, 1, 1));
    EXPECT_LE(box.date(), QDate(2030, 12, 31));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// What the programs install: every date box made afterwards, by any screen,
// takes the typed digits.
TEST(DateTypingEverywhere, BoxesMadeByScreensTakeTypedDigits)
{
    AcceptTypedDatesEverywhere(qApp);
    AcceptTypedDatesEverywhere(qApp);  // twice is once
    QDateEdit box;
    box.setDisplayFormat(u"yyyy/MM/dd"_s);
    box.setDate(QDate(2025, 3, 31));
    box.show();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Home);
    QTest::keyClicks(&box, u"20261201"_s);
    QTest::keyClick(&box, Qt::Key_Enter);
    EXPECT_EQ(box.date(), QDate(2026, 12, 1));
}

}  // namespace
}  // namespace divez
