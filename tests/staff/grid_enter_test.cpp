// The staff grids end a refused edit with Enter as safely as with Tab: the
// real refusal box (or beep) comes once, and the stored values stay.
#include "staff/duty_register.h"
#include "workplace_sql.h"
#include "staff/employee_ledger.h"
#include "support/fixture.h"
#include "support/grid_typing.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Finds a column by its heading, so the tests don't depend on column order. Gives -1 if no heading
// matches; callers must check that before building an index, since an invalid index would read as
// empty data.
int ColumnNamed(const QAbstractItemModel* model, const QString& heading)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == heading)
            return c;
    }
    return -1;
}

// The parameter is the key that ends the edit, so each refusal is tried with both Enter and Tab.
class StaffGridRefusalTest : public ::testing::TestWithParam<test::EndOfEdit> {};

TEST_P(StaffGridRefusalTest, DutyRegisterRefusesATakenNumberOnce)
{
    test::TempWorkplace w(true);
    DutyRegister screen(w.db(), EditRights::Full());
    auto* grid = screen.findChild<QTableView*>(u"DataGrid1"_s);
    ASSERT_NE(grid, nullptr);
    const int idColumn = ColumnNamed(grid->model(), u"担当ID"_s);
    ASSERT_GE(idColumn, 0);
    // Row 1 is edited and row 2 supplies the number already in use, so at least three rows are
    // needed.
    ASSERT_GE(grid->model()->rowCount(), 3);
    const QString before =
        JoinedRows(w, u"SELECT 担当ID || ':' || 担当 FROM 担当 ORDER BY 担当ID"_s);
    const QString taken = grid->model()->index(2, idColumn).data().toString();
    const QStringList shown =
        test::TypeIntoCell(grid, grid->model()->index(1, idColumn), taken, GetParam());
    // Comparing the whole list checks the wording and the count together: a second box for the
    // same edit would make it two entries.
    EXPECT_EQ(shown, QStringList{u"入力エラーが発生しました。入力した値を確認してください。"_s});
    EXPECT_EQ(JoinedRows(w, u"SELECT 担当ID || ':' || 担当 FROM 担当 ORDER BY 担当ID"_s),
              before);
    screen.hide();
}

// A text that is no tax class is dropped without a message, and the cell must show one of the two
// known classes again. Which one depends on the employee in the first row.
TEST_P(StaffGridRefusalTest, LedgerPutsBackAnUnknownTaxClass)
{
    test::TempWorkplace w(true);
    EmployeeLedger screen(w.db(), EditRights::Full());
    auto* grid = screen.findChild<QTableView*>(u"DataGrid1"_s);
    ASSERT_NE(grid, nullptr);
    const int column = ColumnNamed(grid->model(), u"税表区分"_s);
    ASSERT_GE(column, 0);
    ASSERT_GT(grid->model()->rowCount(), 0);
    const QStringList shown =
        test::TypeIntoCell(grid, grid->model()->index(0, column), u"x"_s, GetParam());
    EXPECT_TRUE(shown.isEmpty());
    const QString now = grid->model()->index(0, column).data().toString();
    EXPECT_TRUE(now == u"甲欄"_s || now == u"乙欄"_s) << now.toStdString();
    screen.hide();
}

TEST(LedgerGrids, NamesAndDataScrollTogetherRowForRow)
{
    test::TempWorkplace w(true);
    // Adds keys 100 to 160, 61 people, so that the grids have more rows than fit and the scroll
    // bars have a range to move in.
    w.Run(u"WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 160) "
          "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) SELECT i, '従業員' || i, 0 FROM n"_s);
    EmployeeLedger screen(w.db(), EditRights::Full());
    screen.show();
    QTest::qWait(20);
    auto* data = screen.findChild<QTableView*>(u"DataGrid1"_s);
    auto* names = screen.findChild<QTableView*>(u"DataGrid2"_s);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(names, nullptr);
    // Each grid takes a turn as the one scrolled, because the link must work both ways.
    for (QTableView* scrolled : {data, names}) {
        QTableView* other = scrolled == data ? names : data;
        // Starts at the far end because a scroll bar set to the value it already has sends no
        // signal. From 0, each of the three steps is a real change, and the bar is back at 0 for
        // the next turn.
        for (int value : {scrolled->verticalScrollBar()->maximum(), 7, 0}) {
            scrolled->verticalScrollBar()->setValue(value);
            QTest::qWait(5);
            EXPECT_EQ(other->rowAt(0), scrolled->rowAt(0)) << value;
            // Checking the bottom row as well catches grids that agree at the top but differ in
            // row height or visible height.
            EXPECT_EQ(other->rowAt(other->viewport()->height() - 1),
                      scrolled->rowAt(scrolled->viewport()->height() - 1))
                << value;
        }
    }
    screen.hide();
}

TEST(LedgerRetirement, ThePickedLeavingDateIsShownInItsBox)
{
    test::TempWorkplace w(true);
    // Clears everyone's leaving date, so the date found in the box later can only come from the
    // calendar.
    w.Run(u"UPDATE 従業員情報 SET 退社年月日 = NULL"_s);
    EmployeeLedger screen(w.db(), EditRights::Full());
    screen.show();
    QTest::qWait(20);
    auto* retired = screen.findChild<QCheckBox*>(u"Check1"_s);
    auto* calendar = screen.findChild<QCalendarWidget*>(u"MonthView2"_s);
    auto* box = screen.findChild<QLineEdit*>(u"Text34"_s);
    ASSERT_NE(retired, nullptr);
    ASSERT_NE(calendar, nullptr);
    ASSERT_NE(box, nullptr);
    retired->click();
    ASSERT_TRUE(calendar->isVisible());
    // Sends the calendar's signal directly, so the date is fixed whatever month the calendar
    // opened on.
    emit calendar->clicked(QDate(2026, 3, 31));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), u"2026/03/31"_s);
    screen.hide();
}

INSTANTIATE_TEST_SUITE_P(Ends, StaffGridRefusalTest,
                         ::testing::Values(test::EndOfEdit::Enter, test::EndOfEdit::Tab),
                         [](const auto& info) {
                             // Any value other than Enter is labelled Tab, so a third way to end
                             // an edit needs its own label here; GoogleTest does not accept two
                             // cases with the same name.
                             return std::string(info.param == test::EndOfEdit::Enter ? "Enter" : "Tab");
                         });

}  // namespace
}  // namespace divez
