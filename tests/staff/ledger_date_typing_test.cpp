// The ledger's date boxes take a date as the program's date boxes do:
// eight digits, Mozc's ・ and 年月日, a whole date typed after a click
// anywhere in the digits, a part typed over the part under the caret, a
// month and day alone in the box's year; what they cannot take is refused
// with a message that names the box, and the stored date is kept.
#include "staff/employee_ledger.h"
#include "staff/employee_record.h"
#include "staff/ledger_date_typing.h"
#include "workplace_sql.h"

#include "scripted_host.h"
#include "support/fixture.h"
#include "support/key_typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::ScriptedHost;
using test::TempWorkplace;

enum class Start { InYear, InMonth, InDay, AtEnd, AllSelected, DayDoubleClicked };
enum class Form { Keys, FullWidthKeys, Mozc, IbusEachCharacter };

struct DateCase {
    const char* name;
    const char* box;      // Text15 生年月日, Text22 入社年月日
    Start start;
    Form form;
    const char16_t* typed;
    const char16_t* stored;  // empty: refused, the old date kept
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

int CaretFor(Start start, const QString& text)
{
    switch (start) {
    case Start::InYear:
        return 2;
    case Start::InMonth:
        return 6;
    case Start::InDay:
    case Start::DayDoubleClicked:
        return 9;
    case Start::AtEnd:
    case Start::AllSelected:
        return int(text.size());
    }
    return 0;
}

// Puts the caret (or the selection) where the user's click leaves it.
void ClickInto(QLineEdit* box, Start start)
{
    const int caret = CaretFor(start, box->text());
    box->setCursorPosition(caret);
    const QPoint at(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), box->height() / 2);
    box->setCursorPosition(caret == 0 ? int(box->text().size()) : 0);
    if (start == Start::DayDoubleClicked) {
        QTest::mouseDClick(box, Qt::LeftButton, {}, at);
        ASSERT_EQ(box->selectedText(), box->text().right(2));
        return;
    }
    QTest::mouseClick(box, Qt::LeftButton, {}, at);
    if (start == Start::AllSelected)
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    else
        ASSERT_EQ(box->cursorPosition(), caret);
}

void TypeInto(QLineEdit* box, Form form, const QString& typed)
{
    switch (form) {
    case Form::Keys:
        QTest::keyClicks(box, typed);
        break;
    case Form::FullWidthKeys:
        test::TypeKeys(box, test::FullWidth(typed));
        break;
    case Form::Mozc:
        test::ComposeGrowingAndCommit(box, typed);
        break;
    case Form::IbusEachCharacter:
        // ibus with Mozc: each character shown underlined and committed
        // alone, the next one a composition of its own.
        for (const QChar ch : typed)
            test::ComposeAndCommit(box, QString(ch));
        break;
    }
}

// The ledger of the sample, on its second tab, with employee 1's dates set.
struct SecondTab {
    SecondTab()
    {
        w.Run(u"UPDATE 従業員情報 SET 生年月日 = '1978/04/12', 入社年月日 = '2010/04/01' WHERE 氏名ID = 1"_s);
        ledger.SetHost(&host);
        ledger.show();
        QApplication::setActiveWindow(&ledger);
        auto* bar = ledger.findChild<QTabWidget*>()->findChild<QTabBar*>();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());  // 従業員情報（その２）
    }
    ~SecondTab() { ledger.hide(); }
    QLineEdit* Box(const char* name) { return ledger.findChild<QLineEdit*>(QString::fromLatin1(name)); }

    TempWorkplace w{true};
    ScriptedHost host;
    EmployeeLedger ledger{w.db(), EditRights::Full()};
};

class LedgerDateTypingTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(LedgerDateTypingTest, TakesTheTypedDateOrNamesTheBox)
{
    const DateCase& c = GetParam();
    SecondTab l;
    ASSERT_EQ(l.ledger.ShownKey(), 1);
    QLineEdit* box = l.Box(c.box);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    const QString column = QString::fromLatin1(c.box) == u"Text15"_s ? u"生年月日"_s : u"入社年月日"_s;
    const QString sql = u"SELECT %1 FROM 従業員情報 WHERE 氏名ID = 1"_s.arg(column);
    const QString before = l.w.Scalar(sql).toString();

    ClickInto(box, c.start);
    ASSERT_EQ(QApplication::focusWidget(), box);
    TypeInto(box, c.form, QString::fromUtf16(c.typed));
    QTest::keyClick(box, Qt::Key_Return);  // on to the next box
    const QString stored = QString::fromUtf16(c.stored);
    if (stored.isEmpty()) {
        EXPECT_EQ(l.host.Texts(), QStringList{column + u"に誤りがあります。年月日を数字で入力してください。"_s});
        EXPECT_EQ(box->text(), before);
        EXPECT_EQ(QApplication::focusWidget(), box);
    } else {
        EXPECT_TRUE(l.host.Texts().isEmpty()) << l.host.Texts().join(u'|').toStdString();
        EXPECT_EQ(box->text(), stored);
    }
    QTest::mouseClick(l.ledger.findChild<QPushButton*>(u"cmdUpdate"_s), Qt::LeftButton);
    EXPECT_EQ(l.w.Scalar(sql).toString(), stored.isEmpty() ? before : stored);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LedgerDateTypingTest,
    ::testing::Values(
        DateCase{"EightDigitsAfterAClickInTheMonth", "Text22", Start::InMonth, Form::Keys, u"20120603", u"2012/06/03"},
        DateCase{"EightDigitsAfterAClickInTheYear", "Text22", Start::InYear, Form::Keys, u"20120603", u"2012/06/03"},
        DateCase{"EightDigitsOverAllOfIt", "Text22", Start::AllSelected, Form::Keys, u"20120603", u"2012/06/03"},
        DateCase{"SlashesAtTheEnd", "Text22", Start::AtEnd, Form::Keys, u"2012/6/3", u"2012/06/03"},
        DateCase{"FullWidthKeysInTheDay", "Text22", Start::InDay, Form::FullWidthKeys, u"2011/05/02",
                 u"2011/05/02"},
        DateCase{"MozcDotsOverAllOfIt", "Text22", Start::AllSelected, Form::Mozc, u"２０１１・０５・０２",
                 u"2011/05/02"},
        DateCase{"MozcDotsAfterAClickInTheDay", "Text22", Start::InDay, Form::Mozc, u"２０１１・０５・０２",
                 u"2011/05/02"},
        DateCase{"MozcKanjiInTheYear", "Text15", Start::InYear, Form::Mozc, u"１９８０年３月５日", u"1980/03/05"},
        DateCase{"MozcEightDigitsBirth", "Text15", Start::InMonth, Form::Mozc, u"１９８００３０５", u"1980/03/05"},
        DateCase{"IbusEachDigitInTheMonth", "Text22", Start::InMonth, Form::IbusEachCharacter, u"２０１１０５０２",
                 u"2011/05/02"},
        DateCase{"IbusEachDigitOverTheDay", "Text22", Start::DayDoubleClicked, Form::IbusEachCharacter, u"２５",
                 u"2010/04/25"},
        DateCase{"DaySelectedTakesTwoDigits", "Text22", Start::DayDoubleClicked, Form::Keys, u"15", u"2010/04/15"},
        DateCase{"MonthUnderTheCaret", "Text22", Start::InMonth, Form::Keys, u"07", u"2010/07/01"},
        DateCase{"MonthAndDayAloneInTheBoxsYear", "Text22", Start::AllSelected, Form::Keys, u"12/8", u"2010/12/08"},
        DateCase{"MozcMonthAndDayAlone", "Text22", Start::AllSelected, Form::Mozc, u"１２月８日", u"2010/12/08"},
        DateCase{"SixDigitsRefused", "Text22", Start::AllSelected, Form::Keys, u"261210", u""},
        DateCase{"TwoDigitYearRefused", "Text15", Start::AllSelected, Form::Keys, u"78/04/12", u""},
        DateCase{"NoThirteenthMonth", "Text22", Start::InMonth, Form::Keys, u"20121301", u""},
        DateCase{"FourDigitsIntoTheMonthRefused", "Text22", Start::InMonth, Form::Keys, u"2012", u""},
        DateCase{"EraDateRefused", "Text15", Start::AllSelected, Form::Mozc, u"昭和５３年４月１２日", u""}),
    [](const auto& info) { return std::string(info.param.name); });

// A click on a date box shows the calendar beside it and leaves the caret
// in the box: typing goes into the box and puts the calendar away; a date
// clicked in the calendar is written into the box.
TEST(LedgerDateCalendar, TheBoxKeepsTheFocusAndTypingPutsTheCalendarAway)
{
    SecondTab l;
    QLineEdit* box = l.Box("Text22");
    auto* calendar = l.ledger.findChild<QWidget*>(u"MonthView1"_s);
    ASSERT_NE(calendar, nullptr);
    ClickInto(box, Start::InMonth);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box);
    QTest::keyClicks(box, u"2"_s);
    EXPECT_FALSE(calendar->isVisible());
    QTest::keyClicks(box, u"0110502"_s);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), u"2011/05/02"_s);
    EXPECT_TRUE(l.host.Texts().isEmpty()) << l.host.Texts().join(u'|').toStdString();
}

// The leaving date asked for when an employee is marked retired takes dates
// as the other date boxes, and names itself when it cannot.
TEST(LedgerDateRetirement, TheLeavingDateTakesEightDigitsAndNamesItselfWhenRefused)
{
    SecondTab l;
    QTest::mouseClick(l.ledger.findChild<QTabWidget*>()->findChild<QTabBar*>(), Qt::LeftButton, {},
                      l.ledger.findChild<QTabWidget*>()->findChild<QTabBar*>()->tabRect(0).center());
    auto* retired = l.ledger.findChild<QCheckBox*>(u"Check1"_s);
    ASSERT_NE(retired, nullptr);
    ASSERT_TRUE(retired->isVisible());
    retired->setFocus(Qt::TabFocusReason);
    QTest::keyClick(retired, Qt::Key_Space);
    ASSERT_TRUE(retired->isChecked());
    QLineEdit* leaving = l.Box("Text34");
    ASSERT_TRUE(leaving->isVisible());
    leaving->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(leaving, u"2024/13/01"_s);
    QTest::keyClick(leaving, Qt::Key_Tab);
    EXPECT_EQ(l.host.Texts(), QStringList{u"退社年月日に誤りがあります。年月日を数字で入力してください。"_s});
    leaving->setFocus(Qt::TabFocusReason);
    QTest::keyClick(leaving, Qt::Key_A, Qt::ControlModifier);
    test::TypeKeys(leaving, test::FullWidth(u"20240331"_s));
    QTest::keyClick(leaving, Qt::Key_Tab);
    EXPECT_EQ(leaving->text(), u"2024/03/31"_s);
    QTest::mouseClick(l.ledger.findChild<QPushButton*>(u"cmdUpdate"_s), Qt::LeftButton);
    EXPECT_EQ(l.w.Scalar(u"SELECT 退職 || ' ' || 退社年月日 FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(),
              u"-1 2024/03/31"_s);
    EXPECT_EQ(l.host.Texts().size(), 1);
}

// The grid's date cells read a committed date as the boxes do, and a date
// they cannot take is refused with the column named.
TEST(LedgerDateGrid, CellsTakeEightDigitsAndNameTheColumnWhenRefused)
{
    SecondTab l;
    auto* grid = l.ledger.findChild<QTableView*>(u"DataGrid1"_s);
    ASSERT_NE(grid, nullptr);
    const QModelIndex cell = grid->model()->index(0, EmployeeColumnIndex(u"入社年月日"_s));
    EXPECT_TRUE(grid->model()->setData(cell, u"２０１１・０５・０２"_s, Qt::EditRole));
    EXPECT_EQ(grid->model()->data(cell, Qt::DisplayRole).toString(), u"2011/05/02"_s);
    EXPECT_FALSE(grid->model()->setData(cell, u"20110230"_s, Qt::EditRole));
    EXPECT_EQ(l.host.Texts(), QStringList{u"入社年月日に誤りがあります。年月日を数字で入力してください。"_s});
    EXPECT_EQ(grid->model()->data(cell, Qt::DisplayRole).toString(), u"2011/05/02"_s);
}

TEST(LedgerDateReading, WholeDates)
{
    const QDate shown(2010, 4, 1);
    EXPECT_EQ(ReadLedgerDate(u"20120603"_s), QDate(2012, 6, 3));
    EXPECT_EQ(ReadLedgerDate(u"２０１１・０５・０２"_s), QDate(2011, 5, 2));
    EXPECT_EQ(ReadLedgerDate(u"2011-5-2"_s), QDate(2011, 5, 2));
    EXPECT_EQ(ReadLedgerDate(u" 2011年5月2日 "_s), QDate(2011, 5, 2));
    EXPECT_EQ(ReadLedgerDate(u"12/8"_s, shown), QDate(2010, 12, 8));
    EXPECT_FALSE(ReadLedgerDate(u"12/8"_s));  // no year shown to put it in
    EXPECT_FALSE(ReadLedgerDate(u"2024/02/30"_s));
    EXPECT_FALSE(ReadLedgerDate(u"261210"_s, shown));
    EXPECT_FALSE(ReadLedgerDate(u"26/12/10"_s, shown));
    EXPECT_FALSE(ReadLedgerDate(u"2012//3"_s, shown));
    EXPECT_FALSE(ReadLedgerDate(u""_s, shown));
    EXPECT_EQ(LedgerDateMessage(u"入社年月日"_s), u"入社年月日に誤りがあります。年月日を数字で入力してください。"_s);
}

}  // namespace
}  // namespace divez
