// The employee name boxes of the shift calendar and the weekday table,
// typed key by key as a person does, with two pairs of names that share a
// start: who is chosen when the box is left, and what the screen then shows.
#include "calendars/shift_calendar.h"
#include "calendars/weekday_shift_table.h"

#include "support/fixture.h"
#include "support/key_typing.h"
#include "support/name_box_workers.h"
#include "ui/employee_name_box.h"
#include "ui/screen_table.h"
#include "workplace/session_state.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Each employee works one shift in December 2026 at an hour of their own, so
// a calendar cell's start time tells whose shift it shows.
struct TypedNameCase {
    const char* name;
    QString typed;
    QString shown;        // the box's text once left
    int chosenId;         // 0: nobody
    std::set<int> shows;  // whose shifts the month shows afterwards
};

void PrintTo(const TypedNameCase& c, std::ostream* os) { *os << c.name; }

// Several names or none leave the month as it was (everybody's shifts).
const TypedNameCase kTypedNames[] = {
    {"SharedStartChoosesNobody", u"山田"_s, u"山田"_s, 0, {1, 2, 5, 6}},
    {"OneMatchIsCompleted", u"山田 花"_s, u"山田 花子"_s, 2, {2}},
    {"FullName", u"山田 太郎"_s, u"山田 太郎"_s, 1, {1}},
    {"NameOfNobody", u"鈴木"_s, u"鈴木"_s, 0, {1, 2, 5, 6}},
    {"NameThatBeginsAnother", u"田中"_s, u"田中"_s, 5, {5}},
};

class CalendarNameBoxTest : public ::testing::TestWithParam<TypedNameCase> {
protected:
    CalendarNameBoxTest()
    {
        // The break is a number of minutes: a server refuses the text the shared SQL gives it.
        work.Run(test::NameBoxWorkersSql(QDate(2026, 12, 7)).replace(QStringLiteral("'00:00');"), QStringLiteral("0);")));
    }

    ScreenContext Context()
    {
        ScreenContext c;
        c.db = work.db();
        c.session = &session;
        c.rights = EditRights::Full();
        return c;
    }

    // Clicks into the box (which empties "すべての従業員"), types the case's
    // name key by key and leaves the box with Tab.
    static void TypeAndLeave(QWidget* screen, EmployeeNameBox* box)
    {
        QApplication::setActiveWindow(screen);
        box->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        ASSERT_EQ(box->currentText(), QString());
        test::TypeKeys(box->lineEdit(), GetParam().typed);
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->currentText(), GetParam().shown);
        EXPECT_EQ(box->ChosenId().value_or(0), GetParam().chosenId);
    }

    test::TempWorkplace work;
    SessionState session;
};

TEST_P(CalendarNameBoxTest, ShiftCalendarShowsThePersonTheBoxChose)
{
    const TypedNameCase& c = GetParam();
    ShiftCalendar calendar(Context(), DayScheduleRequest{QDate(2026, 12, 15)});
    calendar.show();
    auto* box = calendar.findChild<EmployeeNameBox*>(u"dbcName"_s);
    ASSERT_NE(box, nullptr);
    TypeAndLeave(&calendar, box);
    EXPECT_EQ(calendar.ChosenEmployee().value_or(0), c.chosenId);
    // Bulk change needs one person: never while the text is ambiguous.
    EXPECT_EQ(calendar.findChild<QAction*>(u"mnuChange"_s)->isEnabled(), c.chosenId != 0);
    QString cells;
    for (int row = 0; row < calendar.RowCount(); ++row)
        for (int column = 0; column < 7; ++column)
            cells += calendar.CellText(row, column);
    for (const test::NameBoxWorker& w : test::NameBoxWorkers())
        EXPECT_EQ(cells.contains(w.start), c.shows.count(w.id) == 1) << w.name.toStdString();
}

TEST_P(CalendarNameBoxTest, WeekdayTableFollowsThePersonTheBoxChose)
{
    const TypedNameCase& c = GetParam();
    ScreenContext context = Context();
    context.form = u"frmCalendarD2"_s;
    WeekdayShiftTable table(context, WeekdayTableRequest{0, std::nullopt});
    table.show();
    auto* box = table.findChild<EmployeeNameBox*>(u"dbcName"_s);
    ASSERT_NE(box, nullptr);
    TypeAndLeave(&table, box);
    EXPECT_EQ(table.ChosenEmployee().value_or(0), c.chosenId);
    // The employee card opens for one person only.
    EXPECT_EQ(table.findChild<QPushButton*>(u"Command2"_s)->isEnabled(), c.chosenId != 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CalendarNameBoxTest, ::testing::ValuesIn(kTypedNames),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
