// What closing the ledger may remove and what keeps it open. An employee
// whose name box was emptied is refused on closing as 更新 refuses it: the
// message, the ledger stays, nothing of the employee goes. The closing sweep
// removes only a row added while the ledger was open and never named, not a
// nameless row read from the file (another PC's ledger may be filling it
// in). A refused grid cell keeps the ledger open as a refused box does.
#include "staff/employee_ledger.h"

#include "shown_ledger.h"
#include "support/stored_rows.h"
#include "staff/employee_record.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::ShownLedger;
using test::StoredEmployeeRows;
using test::TempWorkplace;

const QString kNameMissing = u"従業員氏名が入力されていません。確認してください。"_s;


// The name box clicked, its whole text selected and deleted.
void EmptyTheName(QLineEdit* name)
{
    name->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_Delete);
    ASSERT_TRUE(name->text().isEmpty());
}

struct ClosingWay {
    const char* name;
    std::function<void(ShownLedger&)> close;
};
void PrintTo(const ClosingWay& c, std::ostream* os) { *os << c.name; }

const ClosingWay kClosingWays[] = {
    {"AltF4", [](ShownLedger& l) { l.screen.close(); }},
    {"Escape", [](ShownLedger& l) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
    {"Rejected", [](ShownLedger& l) { l.screen.reject(); }},
};

class LedgerEmptiedNameTest : public ::testing::TestWithParam<ClosingWay> {};

TEST_P(LedgerEmptiedNameTest, ClosingIsRefusedAndTheEmployeeStays)
{
    TempWorkplace w(true);
    const QStringList before = StoredEmployeeRows(w);
    ShownLedger l(w);
    ASSERT_GT(l.screen.ShownKey().value_or(0), 0);
    EmptyTheName(l.Box(u"txtName"_s));
    GetParam().close(l);
    EXPECT_EQ(l.host.Texts(), QStringList{kNameMissing});
    EXPECT_TRUE(l.screen.isVisible());
    EXPECT_TRUE(l.Box(u"txtName"_s)->hasFocus());
    EXPECT_EQ(StoredEmployeeRows(w), before);
    // A name typed, the ledger closes and stores it.
    QTest::keyClicks(l.Box(u"txtName"_s), u"Yamada Hanako"_s);
    l.host.messages.clear();
    GetParam().close(l);
    EXPECT_FALSE(l.screen.isVisible());
    EXPECT_TRUE(l.host.Texts().isEmpty()) << l.host.Texts().join(u'\n').toStdString();
    EXPECT_EQ(StoredEmployeeRows(w).size(), before.size());
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 従業員情報 WHERE 氏名 = 'Yamada Hanako'"_s).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, LedgerEmptiedNameTest, ::testing::ValuesIn(kClosingWays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LedgerClosing, AnEmptiedNameLeftForAnotherEmployeeKeepsTheStoredName)
{
    TempWorkplace w(true);
    const QStringList before = StoredEmployeeRows(w);
    ShownLedger l(w);
    const int key = l.screen.ShownKey().value_or(0);
    ASSERT_GT(key, 0);
    const QString name = w.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = %1"_s.arg(key)).toString();
    EmptyTheName(l.Box(u"txtName"_s));
    QTableView* grid = l.screen.findChild<QTableView*>(u"DataGrid1"_s);
    ASSERT_GT(grid->model()->rowCount(), 1);
    const QModelIndex other = grid->model()->index(1, EmployeeColumnIndex(u"給料"_s));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(other).center());
    EXPECT_EQ(l.screen.ShownRow(), 1);
    EXPECT_EQ(l.host.Texts(), QStringList{u"従業員氏名が入力されていません。「"_s + name + u"」の氏名は変更していません。"_s});
    EXPECT_EQ(StoredEmployeeRows(w), before);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(l.screen.isVisible());
    EXPECT_EQ(StoredEmployeeRows(w), before);
}

TEST(LedgerClosing, DeletingAnEmployeeWhoseNameWasEmptiedAsksByTheStoredName)
{
    TempWorkplace w(true);
    const QStringList before = StoredEmployeeRows(w);
    ShownLedger l(w);
    const int key = l.screen.ShownKey().value_or(0);
    const QString name = w.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = %1"_s.arg(key)).toString();
    EmptyTheName(l.Box(u"txtName"_s));
    l.host.answers = {false};
    QTest::mouseClick(l.screen.findChild<QPushButton*>(u"cmdDelete"_s), Qt::LeftButton);
    EXPECT_EQ(l.host.Texts(), QStringList{ledger_text::DeleteQuestion(name)});
    EXPECT_EQ(StoredEmployeeRows(w), before);
}

TEST(LedgerClosing, AnAdditionNamedAndThenEmptiedIsRefusedToo)
{
    TempWorkplace w(true);
    ShownLedger l(w);
    QTest::mouseClick(l.screen.findChild<QPushButton*>(u"cmdAdd"_s), Qt::LeftButton);
    const int key = l.screen.ShownKey().value_or(0);
    ASSERT_GT(key, 0);
    QTest::keyClicks(l.Box(u"txtName"_s), u"Kato"_s);
    QTest::mouseClick(l.screen.findChild<QPushButton*>(u"cmdUpdate"_s), Qt::LeftButton);
    ASSERT_EQ(w.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = %1"_s.arg(key)).toString(), u"Kato"_s);
    const QStringList before = StoredEmployeeRows(w);
    EmptyTheName(l.Box(u"txtName"_s));
    l.screen.close();
    EXPECT_TRUE(l.screen.isVisible());
    EXPECT_EQ(l.host.Texts(), QStringList{kNameMissing});
    EXPECT_EQ(StoredEmployeeRows(w), before);
}

TEST(LedgerClosing, TheSweepRemovesOnlyAnAdditionNeverNamed)
{
    TempWorkplace w(true);
    // A nameless row the ledger did not add: another PC's addition under way.
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 給料, 税表区分, 退職) VALUES (900, NULL, 0, '甲欄', 0)"_s);
    const QStringList before = StoredEmployeeRows(w);
    ShownLedger l(w);
    QTest::mouseClick(l.screen.findChild<QPushButton*>(u"cmdAdd"_s), Qt::LeftButton);
    const int added = l.screen.ShownKey().value_or(0);
    ASSERT_GT(added, 0);
    ASSERT_EQ(StoredEmployeeRows(w).size(), before.size() + 1);
    // Left for another employee and then closed, never named.
    l.screen.ShowRowAt(0);
    l.screen.close();
    EXPECT_FALSE(l.screen.isVisible());
    EXPECT_TRUE(l.host.Texts().isEmpty()) << l.host.Texts().join(u'\n').toStdString();
    EXPECT_EQ(StoredEmployeeRows(w), before);
}

TEST(LedgerClosing, ARefusedGridCellKeepsTheLedgerOpen)
{
    TempWorkplace w(true);
    const QStringList before = StoredEmployeeRows(w);
    ShownLedger l(w);
    QTableView* grid = l.screen.findChild<QTableView*>(u"DataGrid1"_s);
    const QModelIndex cell = grid->model()->index(1, EmployeeColumnIndex(u"給料"_s));
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"28000o"_s);
    l.screen.close();  // Alt+F4 with the cell still being edited
    QCoreApplication::processEvents();
    EXPECT_EQ(l.host.Texts(), QStringList{u"給料に誤りがあります。数字で入力してください。"_s});
    EXPECT_TRUE(l.screen.isVisible());
    EXPECT_EQ(StoredEmployeeRows(w), before);
    // The refusal said, the ledger closes at the next try.
    l.host.messages.clear();
    l.screen.close();
    EXPECT_FALSE(l.screen.isVisible());
    EXPECT_EQ(StoredEmployeeRows(w), before);
}

}  // namespace
}  // namespace divez
