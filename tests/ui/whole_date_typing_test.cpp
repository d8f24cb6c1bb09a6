// A date typed as a whole into a date box is the date the box takes,
// wherever the caret was left when the typing began: keys, full-width keys
// and Mozc's composition (the reading underlined, then committed), into
// each kind of date box the screens make.
#include "ui/date_typing.h"
#include "ui/messages.h"
#include "ui/number_typing.h"

#include "support/date_boxes.h"
#include "support/whole_date_keys.h"

#include <QApplication>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using Box = test::DateBox;
using Start = test::DateStart;
using Form = test::DateForm;
using test::ClickIntoDate;

const char* Name(Box b)
{
    static const char* const names[] = {"Plain", "PeriodFrom", "PeriodTo", "GridCell", "Month"};
    return names[int(b)];
}

// A window with the boxes of one kind, the box to type into focused as a
// user focuses it, and the date to type into it.
struct Screen : test::DateScreen {
    QDate expected;  // the date typed
    QDate other;     // the period's other end, which must not move
};

void MakeScreen(Screen& s, Box kind)
{
    const QDate shown(2026, 12, 18);
    switch (kind) {
    case Box::Plain:
    case Box::GridCell:
        s.expected = QDate(2026, 12, 10);
        test::MakeDateScreen(s, kind, shown);
        break;
    case Box::PeriodFrom:
        s.expected = QDate(2026, 12, 10);
        s.other = QDate(2026, 12, 31);
        test::MakeDateScreen(s, kind, QDate(2026, 12, 1), s.other);
        break;
    case Box::PeriodTo:
        s.expected = QDate(2026, 12, 20);
        s.other = QDate(2026, 12, 1);
        test::MakeDateScreen(s, kind, QDate(2026, 12, 31), s.other);
        break;
    case Box::Month:
        s.expected = QDate(2027, 3, 18);
        test::MakeDateScreen(s, kind, shown);
        break;
    }
}

using test::MessagesKept;

using WholeDateCase = std::tuple<Box, Start, Form>;

class WholeDateTypingTest : public ::testing::TestWithParam<WholeDateCase> {
protected:
    void SetUp() override
    {
        AcceptTypedDatesEverywhere(qApp);
        AcceptFullWidthNumbersEverywhere(qApp);
    }
};

TEST_P(WholeDateTypingTest, TheBoxTakesTheDateTyped)
{
    const auto [kind, start, form] = GetParam();
    MessagesKept messages;
    Screen s;
    MakeScreen(s, kind);
    if (HasFatalFailure())
        return;
    QSignalSpy changes(s.box, &QDateEdit::dateChanged);
    if (start != Start::AtStart || kind == Box::GridCell)
        ClickIntoDate(s.box, start);
    else
        QTest::keyClick(s.box, Qt::Key_Home);
    if (HasFatalFailure())
        return;
    test::TypeWholeDate(s.box, form, s.expected, kind == Box::Month);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();

    EXPECT_EQ(s.Taken(), s.expected) << s.Taken().toString(Qt::ISODate).toStdString();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
    if (!s.grid) {
        // The screen hears of the typed date, and of no date on the way.
        ASSERT_FALSE(changes.isEmpty());
        EXPECT_EQ(changes.last().at(0).toDate(), s.expected);
        for (const QList<QVariant>& change : std::as_const(changes))
            EXPECT_EQ(change.at(0).toDate(), s.expected) << change.at(0).toDate().toString(Qt::ISODate).toStdString();
    }
    if (s.from) {
        const QDate other = s.box == s.from ? s.to->date() : s.from->date();
        EXPECT_EQ(other, s.other) << "the period's other end moved to " << other.toString(Qt::ISODate).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryBox, WholeDateTypingTest,
    ::testing::Combine(::testing::Values(Box::Plain, Box::PeriodFrom, Box::PeriodTo, Box::GridCell, Box::Month),
                       ::testing::Values(Start::AtStart, Start::InYear, Start::InMonth, Start::InDay, Start::AtEnd,
                                         Start::MonthSelected),
                       ::testing::Values(Form::EightDigits, Form::Slashes, Form::FullWidthKeys, Form::MozcMiddleDots,
                                         Form::MozcEightDigits)),
    [](const ::testing::TestParamInfo<WholeDateCase>& info) {
        return std::string(Name(std::get<0>(info.param))) + "_" + test::NameOf(std::get<1>(info.param)) + "_" +
               test::NameOf(std::get<2>(info.param));
    });

// Typing that gives no date, or another date than the one typed, is
// refused aloud and the box keeps its date; one part typed on purpose is
// still that part.
struct PartCase {
    const char* name;
    Start start;
    QString keys;   // typed key by key; full-width characters as keys
    QDate expected;  // from 2026/12/18
    bool refused;
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

class DatePartTypingTest : public ::testing::TestWithParam<PartCase> {
protected:
    void SetUp() override
    {
        AcceptTypedDatesEverywhere(qApp);
        AcceptFullWidthNumbersEverywhere(qApp);
    }
};

TEST_P(DatePartTypingTest, OnePartOrNone)
{
    const PartCase& c = GetParam();
    MessagesKept messages;
    Screen s;
    MakeScreen(s, Box::Plain);
    if (HasFatalFailure())
        return;
    if (c.start != Start::AtStart)
        ClickIntoDate(s.box, c.start);
    if (HasFatalFailure())
        return;
    test::TypeKeys(s.box, c.keys);
    QTest::keyClick(s.box, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.box->date(), c.expected) << s.box->date().toString(Qt::ISODate).toStdString();
    EXPECT_EQ(messages.texts, c.refused ? QStringList{BadTypedDateMessage()} : QStringList{});
    // Refused, the box keeps the focus with its text selected for the next try.
    if (c.refused) {
        EXPECT_TRUE(s.box->hasFocus());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DatePartTypingTest,
    ::testing::Values(PartCase{"DayAfterAClickInTheDay", Start::InDay, u"5"_s, QDate(2026, 12, 5), false},
                      PartCase{"TwoDigitDayAtTheEnd", Start::AtEnd, u"25"_s, QDate(2026, 12, 25), false},
                      PartCase{"SelectedMonth", Start::MonthSelected, u"3"_s, QDate(2026, 3, 18), false},
                      PartCase{"MonthAndDayFromTheMonth", Start::InMonth, u"3/4"_s, QDate(2026, 3, 4), false},
                      PartCase{"YearOnlyFromTheStart", Start::AtStart, u"2027"_s, QDate(2027, 12, 18), false},
                      PartCase{"NoSuchMonth", Start::AtStart, u"20261310"_s, QDate(2026, 12, 18), true},
                      PartCase{"NoSuchDayInTheMonth", Start::InMonth, u"2026/02/30"_s, QDate(2026, 12, 18), true},
                      PartCase{"NineDigits", Start::InDay, u"202612101"_s, QDate(2026, 12, 18), true},
                      PartCase{"AWholeDateCutShort", Start::InMonth, u"2027"_s, QDate(2026, 12, 18), true},
                      PartCase{"FullWidthMonthZero", Start::InMonth, u"０"_s, QDate(2026, 12, 18), true},
                      PartCase{"BeforeTheBoxsFirstDay", Start::AtEnd, u"20001231"_s, QDate(2026, 12, 18), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The arrow keys still step the part under the caret.
TEST(DatePartArrows, DownStepsTheSelectedPart)
{
    AcceptTypedDatesEverywhere(qApp);
    Screen s;
    MakeScreen(s, Box::Plain);
    if (HasFatalFailure())
        return;
    ClickIntoDate(s.box, Start::MonthSelected);
    QTest::keyClick(s.box, Qt::Key_Down);
    QTest::keyClick(s.box, Qt::Key_Tab);
    EXPECT_EQ(s.box->date(), QDate(2026, 11, 18));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A click on a button that takes no focus (a tool button) ends the typing
// first: the button's screen sees the date typed, told as changed.
TEST(DateTypingClickElsewhere, AButtonThatTakesNoFocusSeesTheTypedDate)
{
    AcceptTypedDatesEverywhere(qApp);
    Screen s;
    MakeScreen(s, Box::Plain);
    if (::testing::Test::HasFatalFailure())
        return;
    auto* button = new QPushButton(u"印刷"_s, s.window.get());
    button->setFocusPolicy(Qt::NoFocus);
    s.window->layout()->addWidget(button);
    button->show();
    QDate heard;
    QObject::connect(s.box, &QDateEdit::dateChanged, s.box, [&](const QDate& d) { heard = d; });
    QDate seen;
    QObject::connect(button, &QPushButton::clicked, button, [&] { seen = s.box->date(); });
    ClickIntoDate(s.box, Start::InMonth);
    QTest::keyClicks(s.box, u"20261210"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(seen, QDate(2026, 12, 10));
    EXPECT_EQ(heard, QDate(2026, 12, 10));
    EXPECT_TRUE(s.box->hasFocus());
}

// A click on a button after an impossible date: the date is refused aloud,
// the box keeps its date and the click does not act, whether the button
// takes the focus or not.
class RefusedThenClickTest : public ::testing::TestWithParam<Qt::FocusPolicy> {};

TEST_P(RefusedThenClickTest, TheClickDoesNotAct)
{
    AcceptTypedDatesEverywhere(qApp);
    MessagesKept messages;
    Screen s;
    MakeScreen(s, Box::Plain);
    if (::testing::Test::HasFatalFailure())
        return;
    auto* button = new QPushButton(u"入力(&I)"_s, s.window.get());
    button->setFocusPolicy(GetParam());
    s.window->layout()->addWidget(button);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, button, [&] { ++clicks; });
    ClickIntoDate(s.box, Start::AtEnd);
    QTest::keyClicks(s.box, u"20261340"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(s.box->date(), QDate(2026, 12, 18));
    EXPECT_EQ(messages.texts, QStringList{BadTypedDateMessage()});
    // The next click acts.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(Buttons, RefusedThenClickTest, ::testing::Values(Qt::StrongFocus, Qt::NoFocus),
                         [](const auto& info) {
                             return std::string(info.param == Qt::NoFocus ? "TakesNoFocus" : "TakesTheFocus");
                         });

}  // namespace
}  // namespace divez
