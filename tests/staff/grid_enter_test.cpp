// The staff grids end a refused edit with Enter as safely as with Tab: the
// real refusal box (or beep) comes once, and the stored values stay.
#include "staff/duty_register.h"
#include "staff/employee_ledger.h"
#include "support/fixture.h"
#include "support/grid_typing.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

int ColumnNamed(const QAbstractItemModel* model, const QString& heading)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == heading)
            return c;
    }
    return -1;
}

class StaffGridRefusalTest : public ::testing::TestWithParam<test::EndOfEdit> {};

TEST_P(StaffGridRefusalTest, DutyRegisterRefusesATakenNumberOnce)
{
    test::TempWorkplace w(true);
    DutyRegister screen(w.db(), EditRights::Full());
    auto* grid = screen.findChild<QTableView*>(u"DataGrid1"_s);
    ASSERT_NE(grid, nullptr);
    const int idColumn = ColumnNamed(grid->model(), u"担当ID"_s);
    ASSERT_GE(idColumn, 0);
    ASSERT_GE(grid->model()->rowCount(), 3);
    const QString before =
        w.Scalar(u"SELECT group_concat(担当ID || ':' || 担当, ',') FROM 担当"_s).toString();
    const QString taken = grid->model()->index(2, idColumn).data().toString();
    const QStringList shown =
        test::TypeIntoCell(grid, grid->model()->index(1, idColumn), taken, GetParam());
    EXPECT_EQ(shown, QStringList{u"入力エラーが発生しました。入力した値を確認してください。"_s});
    EXPECT_EQ(w.Scalar(u"SELECT group_concat(担当ID || ':' || 担当, ',') FROM 担当"_s).toString(),
              before);
    screen.hide();
}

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
        test::TypeIntoCell(grid, grid->model()->index(0, column), u"丙欄"_s, GetParam());
    EXPECT_TRUE(shown.isEmpty());
    const QString now = grid->model()->index(0, column).data().toString();
    EXPECT_TRUE(now == u"甲欄"_s || now == u"乙欄"_s) << now.toStdString();
    screen.hide();
}

INSTANTIATE_TEST_SUITE_P(Ends, StaffGridRefusalTest,
                         ::testing::Values(test::EndOfEdit::Enter, test::EndOfEdit::Tab),
                         [](const auto& info) {
                             return std::string(info.param == test::EndOfEdit::Enter ? "Enter" : "Tab");
                         });

}  // namespace
}  // namespace divez
