// A date typed into one of the ledger's date boxes is never lost when the
// ledger closes: whichever way it closes (Alt+F4, Escape, its Close button),
// the typing in the focused box ends first, an input method's composition
// still open included, and the date is stored as 更新 would store it; a date
// the box cannot take keeps the ledger open with the box named, and nothing
// of it is stored. The leaving date asked for when 退社 is ticked (its own
// box under its own calendar) is one of them.
#include "staff/employee_ledger.h"

#include "shown_ledger.h"
#include "support/stored_rows.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::ShownLedger;
using test::StoredEmployeeRows;
using test::TempWorkplace;

enum class DateBox { Leaving, LeavingOnRecord, Joined, Birth };
enum class Typing { Keys, KeysUnderTheCalendar, Composed, CompositionOpen };
// Rejected: closed by the program (the main window ending its screens).
enum class Closing { AltF4, Escape, CloseButton, Rejected };

struct ClosingDateCase {
    DateBox box;
    Typing typing;
    Closing closing;
};

std::string ClosingDateCaseName(const ClosingDateCase& c)
{
    static const char* const boxes[] = {"Leaving", "LeavingOnRecord", "Joined", "Birth"};
    static const char* const typings[] = {"Keys", "KeysUnderTheCalendar", "Composed", "CompositionOpen"};
    static const char* const closings[] = {"AltF4", "Escape", "CloseButton", "Rejected"};
    return std::string(boxes[int(c.box)]) + "_" + typings[int(c.typing)] + "_" + closings[int(c.closing)];
}
void PrintTo(const ClosingDateCase& c, std::ostream* os) { *os << ClosingDateCaseName(c); }
void PrintTo(DateBox box, std::ostream* os) { *os << ClosingDateCaseName({box, Typing::Keys, Closing::AltF4}); }

QString ClosingDateColumn(DateBox box)
{
    switch (box) {
    case DateBox::Leaving:
    case DateBox::LeavingOnRecord:
        return u"退社年月日"_s;
    case DateBox::Joined:
        return u"入社年月日"_s;
    case DateBox::Birth:
        return u"生年月日"_s;
    }
    return {};
}

// The ledger on employee 1 with its dates set and still employed.
struct DatedLedger {
    DatedLedger()
    {
        w.Run(u"UPDATE 従業員情報 SET 生年月日 = '1978/04/12', 入社年月日 = '2010/04/01', 退職 = 0, "
              u"退社年月日 = NULL WHERE 氏名ID = 1"_s);
        ledger = std::make_unique<ShownLedger>(w);
    }
    EmployeeLedger& Screen() { return ledger->screen; }
    QLineEdit* Box(const QString& name) { return ledger->Box(name); }
    QString Stored(const QString& column)
    {
        return w.Scalar(u"SELECT 退職 || ' ' || COALESCE(%1, '') FROM 従業員情報 WHERE 氏名ID = 1"_s.arg(column))
            .toString();
    }
    void ShowTab(int index)
    {
        auto* bar = Screen().findChild<QTabWidget*>()->findChild<QTabBar*>();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    TempWorkplace w{true};
    std::unique_ptr<ShownLedger> ledger;
};

// The box the case types into, in view and ready for the typing: for the
// leaving date, 退社 is ticked first (its box and calendar appear); a box
// is reached by a click (its calendar opens), or by Tab with the calendar
// shut.
QLineEdit* ReachDateBox(DatedLedger& l, DateBox which, bool calendarOpen)
{
    QLineEdit* box = nullptr;
    QCalendarWidget* calendar = nullptr;
    if (which == DateBox::Leaving) {
        auto* retired = l.Screen().findChild<QCheckBox*>(u"Check1"_s);
        retired->setFocus(Qt::TabFocusReason);
        QTest::keyClick(retired, Qt::Key_Space);
        EXPECT_TRUE(retired->isChecked());
        box = l.Box(u"Text34"_s);
        calendar = l.Screen().findChild<QCalendarWidget*>(u"MonthView2"_s);
    } else {
        l.ShowTab(1);
        box = l.Box(which == DateBox::LeavingOnRecord ? u"Text30"_s
                    : which == DateBox::Joined        ? u"Text22"_s
                                                      : u"Text15"_s);
        calendar = l.Screen().findChild<QCalendarWidget*>(u"MonthView1"_s);
    }
    EXPECT_TRUE(box && box->isVisible());
    if (!box)
        return nullptr;
    if (calendarOpen) {
        // A click on the box opens its calendar (a second one, if the first
        // put away the one already open).
        for (int clicks = 0; clicks < 2 && !(calendar->isVisible() && box->hasFocus()); ++clicks)
            QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(calendar->isVisible());
    } else {
        box->setFocus(Qt::TabFocusReason);
        calendar->hide();
    }
    EXPECT_EQ(QApplication::focusWidget(), box);
    return box;
}

// The whole text selected and typed over, as keys or through an input
// method: composed (the reading underlined, full-width) and committed, or
// left composing.
void TypeDateOver(QLineEdit* box, Typing typing, const QString& date)
{
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (typing == Typing::Keys || typing == Typing::KeysUnderTheCalendar) {
        QTest::keyClicks(box, date);
        return;
    }
    QString wide;
    for (const QChar c : date)
        wide += QChar(char16_t(c.unicode() + 0xFEE0));
    QInputMethodEvent compose(
        wide, {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, int(wide.size()), QVariant())});
    QApplication::sendEvent(box, &compose);
    if (typing == Typing::CompositionOpen)
        return;
    QInputMethodEvent commit;
    commit.setCommitString(wide);
    QApplication::sendEvent(box, &commit);
}

void CloseDatedLedger(DatedLedger& l, Closing closing)
{
    switch (closing) {
    case Closing::AltF4:
        l.Screen().close();
        break;
    case Closing::Escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case Closing::CloseButton:
        QTest::mouseClick(l.Screen().findChild<QPushButton*>(u"cmdClose"_s), Qt::LeftButton);
        break;
    case Closing::Rejected:
        l.Screen().reject();
        break;
    }
}

class LedgerClosingDateTest : public ::testing::TestWithParam<ClosingDateCase> {};

TEST_P(LedgerClosingDateTest, TheTypedDateIsStored)
{
    const ClosingDateCase& c = GetParam();
    DatedLedger l;
    QLineEdit* box = ReachDateBox(l, c.box, c.typing != Typing::Keys);
    ASSERT_NE(box, nullptr);
    TypeDateOver(box, c.typing, u"2026/12/29"_s);
    CloseDatedLedger(l, c.closing);
    EXPECT_FALSE(l.Screen().isVisible());
    EXPECT_TRUE(l.ledger->host.Texts().isEmpty()) << l.ledger->host.Texts().join(u'\n').toStdString();
    const bool retired = c.box == DateBox::Leaving;
    EXPECT_EQ(l.Stored(ClosingDateColumn(c.box)), (retired ? u"-1 "_s : u"0 "_s) + u"2026/12/29"_s);
}

TEST_P(LedgerClosingDateTest, AMistypedDateKeepsTheLedgerOpenWithTheBoxNamed)
{
    const ClosingDateCase& c = GetParam();
    DatedLedger l;
    const QString column = ClosingDateColumn(c.box);
    QLineEdit* box = ReachDateBox(l, c.box, c.typing != Typing::Keys);
    ASSERT_NE(box, nullptr);
    const QString shown = box->text();
    const QStringList before = StoredEmployeeRows(l.w);
    TypeDateOver(box, c.typing, u"2026/13/29"_s);
    CloseDatedLedger(l, c.closing);
    EXPECT_TRUE(l.Screen().isVisible());
    EXPECT_EQ(l.ledger->host.Texts(), QStringList{column + u"に誤りがあります。年月日を数字で入力してください。"_s});
    EXPECT_EQ(box->text(), shown);
    EXPECT_EQ(StoredEmployeeRows(l.w), before);
    // Told once; closed again, the ledger goes and keeps what was stored.
    l.ledger->host.messages.clear();
    l.Screen().close();
    EXPECT_FALSE(l.Screen().isVisible());
    EXPECT_TRUE(l.ledger->host.Texts().isEmpty()) << l.ledger->host.Texts().join(u'\n').toStdString();
    EXPECT_EQ(l.Stored(column).section(u' ', 1), c.box == DateBox::Leaving ? QString() : shown);
}

std::vector<ClosingDateCase> ClosingDateCases()
{
    std::vector<ClosingDateCase> cases;
    for (DateBox box : {DateBox::Leaving, DateBox::LeavingOnRecord, DateBox::Joined, DateBox::Birth})
        for (Typing typing : {Typing::Keys, Typing::KeysUnderTheCalendar, Typing::Composed, Typing::CompositionOpen})
            for (Closing closing : {Closing::AltF4, Closing::Escape, Closing::CloseButton, Closing::Rejected}) {
                // The input method takes an Escape typed while it composes
                // (it cancels the composition), so the ledger never sees it.
                if (typing == Typing::CompositionOpen && closing == Closing::Escape)
                    continue;
                cases.push_back({box, typing, closing});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, LedgerClosingDateTest, ::testing::ValuesIn(ClosingDateCases()),
                         [](const auto& info) { return ClosingDateCaseName(info.param); });

// The cell of `day` in the month the calendar shows.
QModelIndex CalendarDayCell(QTableView* days, int day)
{
    const QAbstractItemModel* m = days->model();
    // The month's own 28th and later lie in the last rows, its 1st in the
    // first rows: the days of the months beside it are shown too.
    for (int r = day > 20 ? m->rowCount() - 1 : 1; r >= 1 && r < m->rowCount(); r += day > 20 ? -1 : 1)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toInt() == day)
                return m->index(r, c);
    return {};
}

// The user's way to the fault: 退社 ticked, a day clicked in the calendar
// that opens, the box clicked again (the calendar covers it once more) and
// another date typed over the day clicked; then the ledger closed.
TEST(LedgerClosingDates, ADateTypedOverTheDayPickedIsTheOneStored)
{
    for (const Closing closing : {Closing::AltF4, Closing::Escape, Closing::CloseButton}) {
        DatedLedger l;
        QLineEdit* box = ReachDateBox(l, DateBox::Leaving, false);
        ASSERT_NE(box, nullptr);
        auto* calendar = l.Screen().findChild<QCalendarWidget*>(u"MonthView2"_s);
        calendar->show();
        auto* days = calendar->findChild<QTableView*>();
        const QModelIndex first = CalendarDayCell(days, 1);
        ASSERT_TRUE(first.isValid());
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(first).center());
        const QString picked = calendar->selectedDate().toString(u"yyyy/MM/dd"_s);
        ASSERT_EQ(box->text(), picked);
        EXPECT_FALSE(calendar->isVisible());
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(calendar->isVisible());
        TypeDateOver(box, Typing::Keys, u"2026/12/29"_s);
        CloseDatedLedger(l, closing);
        EXPECT_FALSE(l.Screen().isVisible());
        EXPECT_TRUE(l.ledger->host.Texts().isEmpty()) << l.ledger->host.Texts().join(u'\n').toStdString();
        EXPECT_EQ(l.Stored(u"退社年月日"_s), u"-1 2026/12/29"_s) << int(closing);
    }
}

// 更新 pressed by its access key from the leaving date's box stores the
// date typed there.
TEST(LedgerClosingDates, UpdateByItsAccessKeyStoresTheLeavingDateTyped)
{
    DatedLedger l;
    QLineEdit* box = ReachDateBox(l, DateBox::Leaving, false);
    ASSERT_NE(box, nullptr);
    TypeDateOver(box, Typing::Keys, u"2026/12/29"_s);
    // The access key presses the button as a click would, a moment later.
    bool updated = false;
    QObject::connect(l.Screen().findChild<QPushButton*>(u"cmdUpdate"_s), &QPushButton::clicked,
                     [&updated] { updated = true; });
    QTest::keyClick(box, Qt::Key_U, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&updated] { return updated; }));
    EXPECT_EQ(l.Stored(u"退社年月日"_s), u"-1 2026/12/29"_s);
    EXPECT_TRUE(l.ledger->host.Texts().filter(u"誤り"_s).isEmpty()) << l.ledger->host.Texts().join(u'\n').toStdString();
}

// A leaving date typed for one employee, then another employee chosen
// while the box still holds it: the date is the first one's, not the
// second's.
TEST(LedgerClosingDates, ALeavingDateTypedForOneEmployeeStaysWithThatEmployee)
{
    DatedLedger l;
    ASSERT_GE(l.Screen().RowCount(), 2);
    ASSERT_EQ(l.Screen().ShownKey(), 1);
    l.Screen().ShowRowAt(1);
    const int second = l.Screen().ShownKey().value_or(0);
    l.Screen().ShowRowAt(0);
    const QString secondBefore =
        l.w.Scalar(u"SELECT 退職 || ' ' || COALESCE(退社年月日, '') FROM 従業員情報 WHERE 氏名ID = %1"_s.arg(second))
            .toString();
    QLineEdit* box = ReachDateBox(l, DateBox::Leaving, false);
    ASSERT_NE(box, nullptr);
    TypeDateOver(box, Typing::Composed, u"2026/12/29"_s);
    l.Screen().ShowRowAt(1);
    EXPECT_EQ(l.Stored(u"退社年月日"_s), u"-1 2026/12/29"_s);
    l.Screen().close();
    EXPECT_FALSE(l.Screen().isVisible());
    EXPECT_EQ(l.Stored(u"退社年月日"_s), u"-1 2026/12/29"_s);
    EXPECT_EQ(
        l.w.Scalar(u"SELECT 退職 || ' ' || COALESCE(退社年月日, '') FROM 従業員情報 WHERE 氏名ID = %1"_s.arg(second))
            .toString(),
        secondBefore);
}

// The focus in the calendar itself (a click on its heading of weekdays
// picks no day): the date typed there goes into its box, not into the
// calendar's own reading of digits, and the ledger's closing stores it.
class LedgerCalendarFocusTypingTest : public ::testing::TestWithParam<DateBox> {};

TEST_P(LedgerCalendarFocusTypingTest, DigitsTypedIntoTheCalendarAreItsBoxsDate)
{
    DatedLedger l;
    QLineEdit* box = ReachDateBox(l, GetParam(), true);
    ASSERT_NE(box, nullptr);
    auto* calendar = l.Screen().findChild<QCalendarWidget*>(GetParam() == DateBox::Leaving ? u"MonthView2"_s
                                                                                           : u"MonthView1"_s);
    auto* days = calendar->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(days->model()->index(0, 3)).center());
    ASSERT_TRUE(calendar->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), days);
    const QDate picked = calendar->selectedDate();
    for (const QChar c : u"2026/12/29"_s)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text(), u"2026/12/29"_s);
    EXPECT_EQ(calendar->selectedDate(), picked);
    l.Screen().close();
    EXPECT_FALSE(l.Screen().isVisible());
    EXPECT_TRUE(l.ledger->host.Texts().isEmpty()) << l.ledger->host.Texts().join(u'\n').toStdString();
    EXPECT_EQ(l.Stored(ClosingDateColumn(GetParam())),
              (GetParam() == DateBox::Leaving ? u"-1 "_s : u"0 "_s) + u"2026/12/29"_s);
}

// The calendar's own year box keeps the digits of the year typed into it.
TEST(LedgerClosingDates, TheCalendarsYearBoxKeepsItsDigits)
{
    DatedLedger l;
    QLineEdit* box = ReachDateBox(l, DateBox::Joined, true);
    ASSERT_NE(box, nullptr);
    auto* calendar = l.Screen().findChild<QCalendarWidget*>(u"MonthView1"_s);
    auto* yearButton = calendar->findChild<QWidget*>(u"qt_calendar_yearbutton"_s);
    auto* yearBox = calendar->findChild<QWidget*>(u"qt_calendar_yearedit"_s);
    ASSERT_TRUE(yearButton && yearBox);
    QTest::mouseClick(yearButton, Qt::LeftButton);
    ASSERT_TRUE(yearBox->isVisible());
    QWidget* typedInto = QApplication::focusWidget();
    ASSERT_TRUE(typedInto == yearBox || yearBox->isAncestorOf(typedInto));
    QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typedInto, u"2030"_s);
    QTest::keyClick(typedInto, Qt::Key_Return);
    EXPECT_EQ(calendar->yearShown(), 2030);
    EXPECT_EQ(box->text(), u"2010/04/01"_s);
}

INSTANTIATE_TEST_SUITE_P(Boxes, LedgerCalendarFocusTypingTest,
                         ::testing::Values(DateBox::Leaving, DateBox::LeavingOnRecord, DateBox::Joined,
                                           DateBox::Birth),
                         [](const auto& info) {
                             return ClosingDateCaseName({info.param, Typing::Keys, Closing::AltF4});
                         });

}  // namespace
}  // namespace divez
