// A composition typed into a staff grid's cell, as an input method types it
// there: the grid opens the cell's editor for it but keeps the focus itself
// while it lasts. Left by a click on another box or another grid, the
// composition is the cell's: the duty register's 担当 and the ledger's name
// grid take a name, and a text the cell's check refuses is told, naming the
// column, with the row as stored.
#include "scripted_host.h"
#include "shown_ledger.h"
#include "staff/duty_register.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "ui/number_typing.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

int GridColumnHeaded(const QAbstractItemModel* model, const QString& heading)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == heading)
            return c;
    return -1;
}

QString StoredRowsOf(const test::TempWorkplace& w, const QString& sql)
{
    QStringList rows;
    QSqlQuery q(w.db());
    q.exec(sql);
    while (q.next())
        rows << q.value(0).toString();
    return rows.join(u'\n');
}

// The cell made current with a click's focus, and `reading` composed there
// and left open, sent to the grid as the input method sends it.
void ComposeInGridCell(QTableView* grid, const QModelIndex& cell, const QString& reading)
{
    grid->setFocus(Qt::MouseFocusReason);
    grid->setCurrentIndex(cell);
    QCoreApplication::processEvents();
    test::ComposeLeftOpen(grid, reading);
}

// A click on `to` that takes the focus there.
void ClickToFocus(QWidget* to, QPoint at = QPoint(4, 4))
{
    QTest::mouseClick(to, Qt::LeftButton, {}, at);
    to->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
}

TEST(DutyGridCompositionTest, ANameComposedInTheDutyCellIsTheRowsWhenTheUserGoesElsewhere)
{
    test::TempWorkplace w(true);
    AcceptFullWidthNumbersEverywhere(qApp);
    test::ScriptedHost host;
    DutyRegister screen(w.db(), EditRights::Full());
    screen.SetHost(&host);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    auto* grid = screen.findChild<QTableView*>(u"DataGrid1"_s);
    auto* nameBox = screen.findChild<QLineEdit*>(u"txtName"_s);
    ASSERT_TRUE(grid && nameBox);
    const int nameColumn = GridColumnHeaded(grid->model(), u"担当"_s);
    ASSERT_GE(nameColumn, 0);
    ASSERT_GE(grid->model()->rowCount(), 2);
    const QString sql = u"SELECT 担当ID || ':' || 担当 FROM 担当 ORDER BY 担当ID"_s;
    const QString before = StoredRowsOf(w, sql);
    const QString id = grid->model()->index(1, GridColumnHeaded(grid->model(), u"担当ID"_s)).data().toString();

    ComposeInGridCell(grid, grid->model()->index(1, nameColumn), u"やまだ"_s);
    ClickToFocus(nameBox);
    EXPECT_EQ(grid->model()->index(1, nameColumn).data().toString(), u"やまだ"_s);
    EXPECT_EQ(nameBox->text(), u"やまだ"_s);
    // The input method's repeat, handed to the box now focused, is nobody's.
    EXPECT_TRUE(host.Texts().isEmpty()) << host.Texts().join(u'|').toStdString();

    // Another row: the name is stored for the row it was typed in.
    const QModelIndex other = grid->model()->index(0, nameColumn);
    ClickToFocus(grid->viewport(), grid->visualRect(other).center());
    const QString after = StoredRowsOf(w, sql);
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains(id + u":やまだ"_s)) << after.toStdString();
    screen.hide();
}

// The ledger's name grid: a name is taken, a number its column refuses is
// told under the column's heading and the stored rows stay as they were.
struct LedgerGridCompositionCase {
    const char* name;
    const char16_t* column;
    const char16_t* reading;
    const char16_t* shownAfter;  // empty: the cell shows what it showed
    const char16_t* told;        // empty: nothing is told
};

void PrintTo(const LedgerGridCompositionCase& c, std::ostream* os) { *os << c.name; }

class LedgerGridCompositionTest : public ::testing::TestWithParam<LedgerGridCompositionCase> {};

TEST_P(LedgerGridCompositionTest, LeftByAClickBesideTheRowsOfTheOtherGrid)
{
    const LedgerGridCompositionCase& c = GetParam();
    test::TempWorkplace w(true);
    test::ShownLedger ledger(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ledger.screen));
    auto* names = ledger.screen.findChild<QTableView*>(u"DataGrid2"_s);
    auto* data = ledger.screen.findChild<QTableView*>(u"DataGrid1"_s);
    ASSERT_TRUE(names && data);
    ASSERT_GE(names->model()->rowCount(), 2);
    const int column = GridColumnHeaded(names->model(), QString::fromUtf16(c.column));
    ASSERT_GE(column, 0);
    const QModelIndex cell = names->model()->index(0, column);
    const QString shownBefore = cell.data().toString();
    const QString sql = u"SELECT 氏名ID || ':' || COALESCE(氏名, '') || ':' || COALESCE(雇用保険料率, '') FROM 従業員情報 ORDER BY 氏名ID"_s;
    const QString storedBefore = StoredRowsOf(w, sql);

    ComposeInGridCell(names, cell, QString::fromUtf16(c.reading));
    // Below the rows of the other grid, where a click makes no row current.
    data->setFixedHeight(data->horizontalHeader()->height() + data->rowViewportPosition(0) +
                         data->verticalHeader()->length() + 60);
    ClickToFocus(data->viewport(), QPoint(4, data->viewport()->height() - 4));
    ASSERT_EQ(data->currentIndex().row(), 0);

    const QString shownAfter = QString::fromUtf16(c.shownAfter);
    EXPECT_EQ(cell.data().toString(), shownAfter.isEmpty() ? shownBefore : shownAfter);
    const QString told = QString::fromUtf16(c.told);
    EXPECT_EQ(ledger.host.Texts(), told.isEmpty() ? QStringList() : QStringList{told});
    if (shownAfter.isEmpty()) {
        EXPECT_EQ(StoredRowsOf(w, sql), storedBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    NameGrid, LedgerGridCompositionTest,
    ::testing::Values(LedgerGridCompositionCase{"Name", u"氏名", u"やまだ", u"やまだ", u""},
                      LedgerGridCompositionCase{"RateRefused", u"雇用保険料率", u"やまだ", u"",
                                                u"雇用保険料率に誤りがあります。数字で入力してください。"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
