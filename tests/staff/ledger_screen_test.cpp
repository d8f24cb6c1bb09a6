/*
 * Drives the ledger through its widgets over a temporary workplace database, then compares what
 * the screen shows with what SQL reads back. A scripted host takes the place of the message boxes:
 * it gives the answers a test has queued and records texts, titles, default buttons and beeps. The
 * database rows a test needs go in before the ledger is built, and a search text or a handler
 * before it is shown. Widgets are found by object name, so renaming one in the screen breaks the
 * tests that use it.
 */
#include "staff/employee_ledger.h"
#include "workplace_sql.h"
#include "staff/employee_record.h"
#include "staff/ledger_model.h"

#include "scripted_host.h"
#include "support/fixture.h"
#include "support/key_typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <QTabWidget>
#include <QDir>
#include <QStyleOptionFrame>
#include <QStyle>
#include <QHeaderView>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::ScriptedHost;
using test::TempWorkplace;

// Finds a widget by object name and type. A miss is reported with the name but still returns null,
// because a function that returns a value cannot use ASSERT. Callers use the result directly, so
// the name must exist and have type T.
template <class T = QWidget>
T* Child(QWidget& w, const QString& name)
{
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Looks the target up as a plain QWidget, so it serves for Label40 as well as for the push
// buttons.
void Click(QWidget& w, const QString& name)
{
    QTest::mouseClick(Child<QWidget>(w, name), Qt::LeftButton);
}

// Replaces the whole text at once and then reports the edit as finished, which setText alone does
// not do. No key or focus events are involved; tests that depend on those type key by key instead.
void Type(QWidget& w, const QString& box, const QString& text)
{
    auto* e = Child<QLineEdit>(w, box);
    e->setText(text);
    emit e->editingFinished();
}

// The host is declared before the screen, so it is destroyed after it and the pointer given to
// SetHost stays valid for the screen's whole life. Swapping the two members would break that.
struct Ledger {
    explicit Ledger(const TempWorkplace& w, EditRights rights = EditRights::Full())
        : screen(w.db(), rights)
    {
        screen.SetHost(&host);
    }
    // Hides the window while the host and the screen both still exist, whatever state the test
    // left them in.
    ~Ledger() { screen.hide(); }
    ScriptedHost host;
    EmployeeLedger screen;
};

// With no employees at all, showing the ledger starts the first entry by itself. The count of 1
// shows that an added row is in the table from the start, before any update, which is why
// cancelling has to delete it.
TEST(LedgerScreen, EmptyDatabaseStartsAnEntry)
{
    TempWorkplace w;
    Ledger l(w);
    l.screen.show();
    EXPECT_EQ(l.screen.RowCount(), 1);
    EXPECT_EQ(l.screen.ShownKey(), 1);
    EXPECT_EQ(l.screen.EditMode(), LedgerEditMode::Adding);
    EXPECT_FALSE(Child<QPushButton>(l.screen, u"cmdAdd"_s)->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(l.screen, u"cmdCancel"_s)->isEnabled());
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s).toInt(), 1);
}

TEST(LedgerScreen, AddAndSaveFillsNicknameAndTrims)
{
    TempWorkplace w(true);
    // Key 40 is found only in the pay history. Giving it to a new employee would tie that person
    // to somebody else's pay, so the next key must be 41.
    w.Run(u"INSERT INTO 給料明細履歴 (氏名ID, 氏名) VALUES (40, '退職済み')"_s);
    Ledger l(w);
    l.screen.show();
    Click(l.screen, u"cmdAdd"_s);
    ASSERT_EQ(l.screen.ShownKey(), 41);  // above the pay history of a vanished key
    Type(l.screen, u"txtName"_s, u"山本　五郎太"_s);
    Type(l.screen, u"Text31"_s, u"  yamamoto@example.com  "_s);
    // The salary goes first because an hourly wage is accepted only while the salary is 0;
    // FieldRules below shows the wage being set to 0 and disabled otherwise.
    Type(l.screen, u"Text3"_s, u"0"_s);
    Type(l.screen, u"Text1"_s, u"1200"_s);
    Click(l.screen, u"cmdUpdate"_s);
    EXPECT_EQ(l.screen.EditMode(), LedgerEditMode::Browse);
    EXPECT_EQ(w.Scalar(u"SELECT 愛称 FROM 従業員情報 WHERE 氏名ID = 41"_s).toString(), u"山本　"_s);
    EXPECT_EQ(w.Scalar(u"SELECT メールアドレス FROM 従業員情報 WHERE 氏名ID = 41"_s).toString(),
              u"yamamoto@example.com"_s);
    EXPECT_EQ(w.Scalar(u"SELECT 時間給 FROM 従業員情報 WHERE 氏名ID = 41"_s).toInt(), 1200);
    EXPECT_TRUE(l.host.messages.isEmpty());
}

TEST(LedgerScreen, UpdateRefusesEmptyName)
{
    TempWorkplace w(true);
    Ledger l(w);
    l.screen.show();
    Click(l.screen, u"cmdAdd"_s);
    Click(l.screen, u"cmdUpdate"_s);
    ASSERT_EQ(l.host.Texts(), QStringList{u"従業員氏名が入力されていません。確認してください。"_s});
    // The refusal leaves the addition open, so the user can type the name and update again.
    EXPECT_EQ(l.screen.EditMode(), LedgerEditMode::Adding);
}

// The next key is worked out from the stored rows, not from a running counter: 5 gives 6,
// cancelling removes row 6, and the next addition gets 6 again.
TEST(LedgerScreen, CancelDeletesTheAddedRowAndTheKeyComesBack)
{
    TempWorkplace w;
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名) VALUES (5, 'a')"_s);
    Ledger l(w);
    l.screen.show();
    Click(l.screen, u"cmdAdd"_s);
    EXPECT_EQ(l.screen.ShownKey(), 6);
    Click(l.screen, u"cmdCancel"_s);
    EXPECT_EQ(w.Scalar(u"SELECT MAX(氏名ID) FROM 従業員情報"_s).toInt(), 5);
    Click(l.screen, u"cmdAdd"_s);
    EXPECT_EQ(l.screen.ShownKey(), 6);
}

// One text that a box must refuse, with the column behind that box. The check reads the column for
// employee 1, the row shown first.
struct BadInputCase {
    const char* name;
    QString box;
    QString typed;
    QString column;
    // The message names the box.
    QString message;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }
class LedgerBadInput : public ::testing::TestWithParam<BadInputCase> {};
TEST_P(LedgerBadInput, RefusedAndStoredValueKept)
{
    TempWorkplace w(true);
    Ledger l(w);
    l.screen.show();
    const QString sql = u"SELECT "_s + GetParam().column + u" FROM 従業員情報 WHERE 氏名ID = 1"_s;
    const QVariant before = w.Scalar(sql);
    Type(l.screen, GetParam().box, GetParam().typed);
    // The refusal comes as soon as the edit is finished, before any update is asked for.
    ASSERT_EQ(l.host.Texts(), QStringList{GetParam().message});
    EXPECT_EQ(Child<QLineEdit>(l.screen, GetParam().box)->text(), before.toString());
    // The update now stores the box's restored value, so the column must still equal what was read
    // at the start.
    Click(l.screen, u"cmdUpdate"_s);
    EXPECT_EQ(w.Scalar(sql), before);
}
// The texts fail in different ways. 1.5 is a number, but the resident tax takes whole ones;
// 2024/02/30 has the form of a date, but that February ends on the 29th.
INSTANTIATE_TEST_SUITE_P(
    Table, LedgerBadInput,
    ::testing::Values(BadInputCase{"salary_letters", u"Text3"_s, u"abc"_s, u"給料"_s,
                                   u"給料（月給）に誤りがあります。数字で入力してください。"_s},
                      BadInputCase{"resident_tax_decimal", u"Text23"_s, u"1.5"_s, u"住民税"_s,
                                   u"住民税に誤りがあります。数字で入力してください。"_s},
                      BadInputCase{"birth_not_a_date", u"Text15"_s, u"明日"_s, u"生年月日"_s,
                                   u"生年月日に誤りがあります。年月日を数字で入力してください。"_s},
                      BadInputCase{"joining_impossible_day", u"Text22"_s, u"2024/02/30"_s, u"入社年月日"_s,
                                   u"入社年月日に誤りがあります。年月日を数字で入力してください。"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks in one run how boxes act on each other, and then that the corrected values are the ones
// stored.
TEST(LedgerScreen, FieldRules)
{
    TempWorkplace w(true);
    Ledger l(w);
    l.screen.show();
    l.screen.ShowRowAt(1);  // 佐藤, hourly paid
    auto* hourly = Child<QLineEdit>(l.screen, u"Text1"_s);
    EXPECT_TRUE(hourly->isEnabled());
    EXPECT_EQ(Child<QLabel>(l.screen, u"Label20"_s)->text(), u"早朝時給"_s);
    // A salary other than 0 makes the employee monthly paid: the hourly wage falls to 0 and is
    // disabled, and Label20 changes from an early-morning wage to an early-morning supplement.
    Type(l.screen, u"Text3"_s, u"250000"_s);
    EXPECT_FALSE(hourly->isEnabled());
    EXPECT_EQ(hourly->text(), u"0"_s);
    EXPECT_EQ(Child<QLabel>(l.screen, u"Label20"_s)->text(), u"早朝割増額"_s);
    // The number of dependants stops at 7, so 8 is lowered to 7 without a refusal.
    Type(l.screen, u"Text9"_s, u"8"_s);
    EXPECT_EQ(Child<QLineEdit>(l.screen, u"Text9"_s)->text(), u"7"_s);
    // Text18 and Text40 exclude each other in the same manner: 1500 in the first sets the second
    // to 0 and disables it, and 0 enables it again.
    Type(l.screen, u"Text18"_s, u"1500"_s);
    EXPECT_FALSE(Child<QLineEdit>(l.screen, u"Text40"_s)->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(l.screen, u"Text40"_s)->text(), u"0"_s);
    Type(l.screen, u"Text18"_s, u"0"_s);
    EXPECT_TRUE(Child<QLineEdit>(l.screen, u"Text40"_s)->isEnabled());
    Child<QComboBox>(l.screen, u"Combo1"_s)->setCurrentText(u"昭和"_s);
    // The era year is turned into a Western one. 昭和1 is 1926, so 昭和64 is 1925 + 64 = 1989.
    Type(l.screen, u"Text39"_s, u"64"_s);
    EXPECT_EQ(Child<QLabel>(l.screen, u"Label44"_s)->text(), u"1989年"_s);
    Click(l.screen, u"cmdUpdate"_s);
    // Joined into one text, so a single comparison covers the salary, the wage set to 0 and the
    // lowered number of dependants.
    EXPECT_EQ(w.Scalar(u"SELECT 給料 || '/' || 時間給 || '/' || 扶養親族 FROM 従業員情報 WHERE 氏名ID = 2"_s)
                  .toString(),
              u"250000/0/7"_s);
}

TEST(LedgerScreen, GridTaxClassEditIsUndone)
{
    TempWorkplace w(true);
    Ledger l(w);
    l.screen.show();
    auto* grid = Child<QTableView>(l.screen, u"DataGrid1"_s);
    // The column is looked up by its field name, so the test does not depend on the order of the
    // grid's columns.
    const QModelIndex cell = grid->model()->index(0, EmployeeColumnIndex(u"税表区分"_s));
    // Writes through the model with EditRole, as a cell editor would. The result of setData is not
    // looked at; the beep and the value shown afterwards decide.
    grid->model()->setData(cell, u"丙欄"_s, Qt::EditRole);
    EXPECT_EQ(l.host.beeps, 1);
    EXPECT_EQ(grid->model()->data(cell, Qt::DisplayRole).toString(), u"甲欄"_s);
}

TEST(LedgerScreen, SearchNarrowsAndAcceptsQuotes)
{
    TempWorkplace w(true);
    Ledger l(w);
    l.screen.SetSearchText(u"山田"_s);
    l.screen.show();
    EXPECT_EQ(l.screen.RowCount(), 1);
    EXPECT_EQ(l.screen.EditMode(), LedgerEditMode::Browse);
    // An apostrophe ends a text literal in SQL, so the search must treat it as part of the name
    // and find nobody. The count of 0 also shows that an empty search result does not start an
    // entry, as an empty table does.
    l.screen.SetSearchText(u"O'Brien"_s);
    EXPECT_EQ(l.screen.RowCount(), 0);
    EXPECT_FALSE(Child<QPushButton>(l.screen, u"cmdDelete"_s)->isEnabled());
    l.screen.SetSearchText(QString());
    EXPECT_GE(l.screen.RowCount(), 8);
}

TEST(LedgerScreen, DeleteHandsOverTheDeletedKey)
{
    TempWorkplace w(true);
    // Counted before the deletion, to show at the end that the ledger itself leaves the shifts
    // alone.
    const int shifts = w.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 氏名ID = 3"_s).toInt();
    Ledger l(w);
    std::optional<ShiftReassignRequest> handed;
    // The handler only keeps the request, so nothing is reassigned in this test and the contents
    // of the request can be checked by themselves.
    l.screen.SetReassignHandler([&](const ShiftReassignRequest& r) { handed = r; });
    l.screen.show();
    l.screen.ShowRowAt(2);
    ASSERT_EQ(l.screen.ShownKey(), 3);
    // Two answers for three messages: the one in the middle only reports the deletion and asks
    // nothing.
    l.host.answers = {true, true};
    Click(l.screen, u"cmdDelete"_s);
    const QString name = u"鈴木　一郎"_s;
    ASSERT_EQ(l.host.Texts(), (QStringList{ledger_text::DeleteQuestion(name), name + u"を削除しました。"_s,
                                           name + u"の該当するシフトを変更しますか？"_s}));
    // The deletion cannot be undone by a further answer, so it defaults to no, while the offer to
    // change the shifts defaults to yes.
    EXPECT_FALSE(l.host.messages[0].defaultYes);
    EXPECT_TRUE(l.host.messages[2].defaultYes);
    ASSERT_TRUE(handed);
    // The employee's row is gone by now, so the request has to carry the key and the name itself.
    // It covers the shifts from today on.
    EXPECT_EQ(handed->sourceKey, 3);
    EXPECT_TRUE(handed->selectByKey);
    EXPECT_TRUE(handed->toUnassigned);
    EXPECT_EQ(handed->sourceName, name);
    EXPECT_EQ(handed->from, QDate::currentDate());
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 従業員情報 WHERE 氏名ID = 3"_s).toInt(), 0);
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 氏名ID = 3"_s).toInt(), shifts);
}

TEST(LedgerScreen, DeleteAllAsksTwice)
{
    TempWorkplace w(true);
    Ledger l(w);
    l.screen.show();
    l.host.answers = {true, false};
    Click(l.screen, u"Command1"_s);
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s).toInt(), 8);
    // Narrows the list to one employee first, to show that the deletion takes the whole table and
    // not just the rows in view.
    l.screen.SetSearchText(u"山田"_s);
    l.host.answers = {true, true};
    Click(l.screen, u"Command1"_s);
    // The list still holds the two questions of the first attempt at 0 and 1, so those of the
    // second are at 2 and 3.
    EXPECT_EQ(l.host.messages[2].text, u" すべての従業員情報を削除します。よろしいですか？"_s);
    EXPECT_EQ(l.host.messages[3].title, u"再確認"_s);
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s).toInt(), 0);
    // Shifts keep the keys of employees who no longer exist; deleting everybody does not touch
    // them.
    EXPECT_GT(w.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 氏名ID <> 0"_s).toInt(), 0);
}

TEST(LedgerScreen, RetireWithTheCheckBoxAndWithTheButton)
{
    TempWorkplace w(true);
    Ledger l(w);
    l.screen.show();
    // Shown retired employees: the check box.
    auto* check1 = Child<QCheckBox>(l.screen, u"Check1"_s);
    ASSERT_TRUE(check1->isEnabled());
    // Ticking the box brings up the leaving date and its label, so the date can be typed before
    // the update.
    check1->click();
    EXPECT_TRUE(Child<QLineEdit>(l.screen, u"Text34"_s)->isVisible());
    EXPECT_TRUE(Child<QWidget>(l.screen, u"Label43"_s)->isVisible());
    Type(l.screen, u"Text34"_s, u"2024/3/31"_s);
    Click(l.screen, u"cmdUpdate"_s);
    // A retired employee is stored as -1, and the date typed as 2024/3/31 gets its month filled up
    // to two digits.
    EXPECT_EQ(w.Scalar(u"SELECT 退職 || ' ' || 退社年月日 FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(),
              u"-1 2024/03/31"_s);
    // Hidden retired employees: the button, which keeps pending edits.
    Child<QCheckBox>(l.screen, u"Check5"_s)->click();
    EXPECT_FALSE(check1->isEnabled());
    ASSERT_EQ(l.screen.ShownKey(), 2);
    // Left without an update on purpose: the button below has to store this note together with the
    // retirement.
    Type(l.screen, u"Text16"_s, u"3月末退社"_s);
    Click(l.screen, u"Command3"_s);
    EXPECT_EQ(w.Scalar(u"SELECT 退職 || ' ' || 特記事項 FROM 従業員情報 WHERE 氏名ID = 2"_s).toString(),
              u"-1 3月末退社"_s);
    // The button lifts the hiding again. Otherwise the employee just retired would vanish from the
    // list instead of staying on the screen.
    EXPECT_FALSE(Child<QCheckBox>(l.screen, u"Check5"_s)->isChecked());
    EXPECT_EQ(l.screen.ShownKey(), 2);
    EXPECT_TRUE(check1->isChecked());
}

TEST(LedgerScreen, RenumberFromTheTool)
{
    TempWorkplace w(true);
    Ledger l(w);
    l.screen.show();
    Click(l.screen, u"Label40"_s);
    auto* start = Child<QLineEdit>(l.screen, u"Text35"_s);
    ASSERT_TRUE(start->isVisible());
    // The box empties itself when its text is 0 or a letter, so neither can be taken as a first
    // number.
    start->setText(u"0"_s);
    EXPECT_EQ(start->text(), u""_s);
    start->setText(u"a"_s);
    EXPECT_EQ(start->text(), u""_s);
    // With the box empty the tool only beeps. The single message counted further down therefore
    // belongs to -5, which the box lets in but the renumbering refuses.
    Click(l.screen, u"Command2"_s);
    EXPECT_EQ(l.host.beeps, 1);
    start->setText(u"-5"_s);
    Click(l.screen, u"Command2"_s);
    EXPECT_EQ(w.Scalar(u"SELECT MIN(氏名ID) FROM 従業員情報"_s).toInt(), 1);
    ASSERT_EQ(l.host.messages.size(), 1);
    start->setText(u"101"_s);
    // Taken while the shifts still have key 1; the same number must be found under 101 afterwards.
    const int shiftsOf1 = w.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 氏名ID = 1 AND 日付 >= '2000-01-01'"_s).toInt();
    Click(l.screen, u"Command2"_s);
    EXPECT_EQ(l.host.messages.last().text, u"すべてのデータの氏名ID番号を正常に変更しました。"_s);
    // Eight employees numbered from 101 end at 108.
    EXPECT_EQ(w.Scalar(u"SELECT MIN(氏名ID) || '-' || MAX(氏名ID) FROM 従業員情報"_s).toString(), u"101-108"_s);
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 氏名ID = 101"_s).toInt(), shiftsOf1);
    // The ledger follows the employee it was showing to the new key.
    EXPECT_EQ(l.screen.ShownKey(), 101);
}

TEST(LedgerScreen, RenumberFailureLeavesEverything)
{
    TempWorkplace w(true);
    // Makes updates of the pay history fail while inserts still work. The row added next has key
    // 2, so the renumbering has to update it and runs into the refusal.
    RefuseOn(w, u"refuse"_s, u"UPDATE"_s, u"給料明細履歴"_s, u"locked"_s);
    w.Run(u"INSERT INTO 給料明細履歴 (氏名ID, 氏名) VALUES (2, '佐藤　花子');"_s);
    const QString before = JoinedRows(w, u"SELECT 氏名ID FROM 従業員情報 ORDER BY 氏名ID"_s);
    // The numbering would start at 50, above the sample's keys, so even one shift left renumbered
    // would raise this sum.
    const QString shifts = w.Scalar(u"SELECT SUM(氏名ID) FROM シフト表"_s).toString();
    Ledger l(w);
    l.screen.show();
    Click(l.screen, u"Label40"_s);
    Child<QLineEdit>(l.screen, u"Text35"_s)->setText(u"50"_s);
    Click(l.screen, u"Command2"_s);
    ASSERT_EQ(l.host.messages.size(), 1);
    // Only the start of the message is fixed here; what follows it is left open.
    EXPECT_TRUE(l.host.messages[0].text.startsWith(u"氏名ID番号の一括変更に失敗しました。"_s));
    // A failure in one table has to take back the changes in the others, so employees and shifts
    // must both read as before.
    EXPECT_EQ(JoinedRows(w, u"SELECT 氏名ID FROM 従業員情報 ORDER BY 氏名ID"_s), before);
    EXPECT_EQ(w.Scalar(u"SELECT SUM(氏名ID) FROM シフト表"_s).toString(), shifts);
}

TEST(LedgerScreen, RenumberAsksAboutVanishedEmployees)
{
    TempWorkplace w(true);
    // Key 30 occurs in a shift but not among the employees. The tool asks about it by name before
    // it changes anything, and a no ends the renumbering.
    w.Run(u"INSERT INTO シフト表 (日付, 氏名ID, 氏名) VALUES ('2024-05-01', 30, '元社員')"_s);
    Ledger l(w);
    l.screen.show();
    Click(l.screen, u"Label40"_s);
    Child<QLineEdit>(l.screen, u"Text35"_s)->setText(u"10"_s);
    l.host.answers = {false};
    Click(l.screen, u"Command2"_s);
    ASSERT_EQ(l.host.Texts(), QStringList{ledger_text::OrphanQuestion(u"元社員"_s)});
    EXPECT_EQ(w.Scalar(u"SELECT MIN(氏名ID) FROM 従業員情報"_s).toInt(), 1);
}

// Closing deletes the entry without a name. One employee remains, fewer than the two required,
// hence the warning; had the nameless row been counted, there would have been two and no warning.
TEST(LedgerScreen, ClosingSweepsTheNamelessEntryAndWarns)
{
    TempWorkplace w;
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名) VALUES (1, 'a')"_s);
    Ledger l(w);
    l.screen.show();
    Click(l.screen, u"cmdAdd"_s);
    l.screen.reject();
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s).toInt(), 1);
    ASSERT_EQ(l.host.Texts(), QStringList{u"このシステムでは、退職者を除く２名以上の従業員の登録が必要です。"_s});
    EXPECT_EQ(l.host.messages[0].title, u"Caution"_s);
}

TEST(LedgerScreen, ClosingWithTwoActiveIsSilent)
{
    TempWorkplace w(true);
    Ledger l(w);
    l.screen.show();
    l.screen.reject();
    EXPECT_TRUE(l.host.messages.isEmpty());
}

TEST(LedgerScreen, WithoutRightsNothingIsWritten)
{
    TempWorkplace w;
    Ledger l(w, EditRights::ReadOnly());
    l.screen.show();
    // Without the right to write, an empty table stays empty and the ledger does not start an
    // entry.
    EXPECT_EQ(l.screen.RowCount(), 0);
    EXPECT_FALSE(Child<QPushButton>(l.screen, u"cmdAdd"_s)->isEnabled());
    // Called directly, because the disabled button can no longer start it. The method has to check
    // the rights on its own.
    l.screen.AddEmployee();
    l.screen.reject();
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s).toInt(), 0);

    TempWorkplace sample(true);
    const QString before = JoinedRows(sample, u"SELECT 氏名ID || ':' || 退職 FROM 従業員情報 ORDER BY 氏名ID"_s);
    Ledger r(sample, EditRights::ReadOnly());
    r.screen.show();
    EXPECT_TRUE(Child<QLineEdit>(r.screen, u"txtName"_s)->isReadOnly());
    // Yes is ready for whatever might be asked, so it is the missing rights and not a refusal that
    // keep the rows.
    r.host.answers = {true, true, true};
    r.screen.DeleteAllEmployees();
    r.screen.DeleteEmployee();
    r.screen.RetireEmployee();
    r.screen.reject();
    EXPECT_EQ(JoinedRows(sample, u"SELECT 氏名ID || ':' || 退職 FROM 従業員情報 ORDER BY 氏名ID"_s), before);
}

// The layout is worked out by a plain function of width and height, so no window is needed. At
// 2000 by 5000 there is no room, and the grid sizes and the tab width test false instead of coming
// back as numbers.
TEST(LedgerScreen, ResizeRules)
{
    const LedgerLayout l = LedgerLayoutFor(12000, 8520);
    EXPECT_EQ(l.grid1Width, 9735);
    EXPECT_EQ(l.grid1Height, 2370);
    EXPECT_EQ(l.tabWidth, 8475);
    EXPECT_EQ(l.label35Width, 1000);
    EXPECT_EQ(l.closeLeft, 9720);
    EXPECT_EQ(l.closeTop, 7260);
    const LedgerLayout narrow = LedgerLayoutFor(2000, 5000);
    EXPECT_FALSE(narrow.grid1Width);
    EXPECT_FALSE(narrow.grid1Height);
    EXPECT_FALSE(narrow.tabWidth);
}

// The birth date shows whole at the default size, typed or stored.
TEST(LedgerScreen, BirthDateShowsWholeAtTheDefaultSize)
{
    TempWorkplace w(true);
    Ledger l(w);
    l.screen.show();
    // Sizes are final only once the window is exposed, and the measurements below depend on them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&l.screen));
    auto* tabs = l.screen.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // The birth date is on the second tab; a box on a tab that is not selected does not count as
    // visible.
    tabs->setCurrentIndex(1);
    auto* birth = Child<QLineEdit>(l.screen, u"Text15"_s);
    ASSERT_TRUE(birth->isVisible());
    for (const QString& date : {u"1978/04/12"_s, u"2000/01/15"_s}) {
        birth->setText(date);
        QStyleOptionFrame option;
        option.initFrom(birth);
        // Asks the style for the area inside the frame, since the width of the whole box would
        // count the border as room for text. A further 4 pixels are held back before the
        // comparison.
        const QRect inside = birth->style()->subElementRect(QStyle::SE_LineEditContents, &option, birth);
        EXPECT_GE(inside.width() - 4, birth->fontMetrics().horizontalAdvance(date)) << date.toStdString();
    }
    // Saves a picture only when DIVEZ_SHOTS names a folder; the test's result does not depend on
    // it.
    if (const QString shots = qEnvironmentVariable("DIVEZ_SHOTS"); !shots.isEmpty())
        l.screen.grab().save(QDir(shots).filePath(u"ledger_birth_date.png"_s));
}

// The name grid and the data grid show the same rows at the same height,
// after an addition too.
TEST(LedgerScreen, GridsStayRowForRowAfterAnAddition)
{
    TempWorkplace w(true);
    // The invalid QSize() stands for the default size, which is left as it is. The workplace is
    // shared by the rounds, so the row added in one must be cancelled before the next.
    for (const QSize size : {QSize(), QSize(1000, 640), QSize(900, 600), QSize(1200, 800)}) {
    SCOPED_TRACE(size.width());
    Ledger l(w);
    l.screen.show();
    if (size.isValid())
        l.screen.resize(size);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&l.screen));
    auto* names = Child<QTableView>(l.screen, u"DataGrid2"_s);
    auto* data = Child<QTableView>(l.screen, u"DataGrid1"_s);
    // Takes the column found at pixel 1 of each header, so hidden or scrolled columns do not
    // matter. The grids have their own viewports, so both tops are mapped to the screen's
    // coordinates before they are compared.
    const auto rowTops = [&](int row) {
        const int nameCol = names->horizontalHeader()->logicalIndexAt(1);
        const int dataCol = data->horizontalHeader()->logicalIndexAt(1);
        const QRect a = names->visualRect(names->model()->index(row, nameCol));
        const QRect b = data->visualRect(data->model()->index(row, dataCol));
        return std::pair{names->viewport()->mapTo(&l.screen, a.topLeft()).y(),
                         data->viewport()->mapTo(&l.screen, b.topLeft()).y()};
    };
    const auto [before1, before2] = rowTops(0);
    EXPECT_EQ(before1, before2);
    Click(l.screen, u"cmdAdd"_s);
    QCoreApplication::processEvents();
    // The addition puts its row last, so this is the one whose position is compared.
    const int added = names->model()->rowCount() - 1;
    const auto [name, dataTop] = rowTops(added);
    EXPECT_EQ(name, dataTop);
    EXPECT_EQ(names->verticalScrollBar()->value(), data->verticalScrollBar()->value());
    if (const QString shots = qEnvironmentVariable("DIVEZ_SHOTS"); !shots.isEmpty())
        l.screen.grab().save(QDir(shots).filePath(u"ledger_after_add%1.png"_s.arg(size.width())));
    Click(l.screen, u"cmdCancel"_s);
    }
}

// The same when the grids were scrolled to their end before the addition:
// the data grid then scrolls by part of a row, and the name grid must follow
// it after the new row has come, not keep the range it had before.
TEST(LedgerScreen, GridsStayRowForRowAfterAnAdditionAtTheEnd)
{
    TempWorkplace w(true);
    for (const QSize size : {QSize(), QSize(1000, 640), QSize(900, 600), QSize(800, 560)}) {
        SCOPED_TRACE(size.width());
        Ledger l(w);
        l.screen.show();
        if (size.isValid())
            l.screen.resize(size);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&l.screen));
        auto* names = Child<QTableView>(l.screen, u"DataGrid2"_s);
        auto* data = Child<QTableView>(l.screen, u"DataGrid1"_s);
        // The user goes to the last employee in the data grid.
        QTest::mouseClick(data->viewport(), Qt::LeftButton, {},
                          data->visualRect(data->model()->index(0, data->horizontalHeader()->logicalIndexAt(1))).center());
        QTest::keyClick(data, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // The grids must already agree before the addition, or a difference found after it would
        // prove nothing.
        ASSERT_EQ(names->verticalScrollBar()->value(), data->verticalScrollBar()->value());
        Click(l.screen, u"cmdAdd"_s);
        QCoreApplication::processEvents();
        EXPECT_EQ(names->verticalScrollBar()->value(), data->verticalScrollBar()->value());
        const int row = names->model()->rowCount() - 1;
        // The column is looked up again for each grid because Ctrl+End also goes to the last
        // column and can scroll the data grid sideways.
        const QRect a = names->visualRect(names->model()->index(row, names->horizontalHeader()->logicalIndexAt(1)));
        const QRect b = data->visualRect(data->model()->index(row, data->horizontalHeader()->logicalIndexAt(1)));
        EXPECT_EQ(names->viewport()->mapTo(&l.screen, a.topLeft()).y(),
                  data->viewport()->mapTo(&l.screen, b.topLeft()).y());
        // The new row is in sight in both.
        EXPECT_LE(b.bottom(), data->viewport()->height());
        Click(l.screen, u"cmdCancel"_s);
    }
}

// Checks only that the picture could be written, so it needs a writable /tmp. The short wait lets
// the resized window settle first.
TEST(LedgerScreen, Screenshot)
{
    TempWorkplace w(true);
    Ledger l(w);
    l.screen.show();
    l.screen.resize(1000, 640);
    QTest::qWait(20);
    EXPECT_TRUE(l.screen.grab().save(u"/tmp/staff_ledger.png"_s));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Names typed key by key into the ledger's search box and left with Tab:
// the selection holds every name with the text in it, and the employee the
// box chooses is the one shown.
struct LedgerNameCase {
    // The fields from the typed text on are the input and what must be seen after Tab. shownKey is
    // read only when rows is above 0, so the case that finds nobody leaves it at 0.
    const char* name;
    QString typed;
    QString shownAfterLeaving;
    int rows;
    int shownKey;
    bool addFocused;  // nobody: the next step is an addition
};

void PrintTo(const LedgerNameCase& c, std::ostream* os) { *os << c.name; }

class LedgerTypedNameTest : public ::testing::TestWithParam<LedgerNameCase> {};

TEST_P(LedgerTypedNameTest, TheShownEmployeeIsTheTypedOne)
{
    const LedgerNameCase& c = GetParam();
    TempWorkplace w;
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田 太郎', 0), (2, '山田 花子', 0),"
          u" (6, '田中　健太', 0), (7, '田中', 0)"_s);
    Ledger l(w);
    l.screen.show();
    // Tab moves the focus only in an active window.
    QApplication::setActiveWindow(&l.screen);
    auto* box = Child<QComboBox>(l.screen, u"dbcName"_s);
    box->setFocus(Qt::MouseFocusReason);
    // Real key presses let the box complete the name while it is typed, which setting the text
    // would not do.
    test::TypeKeys(box->lineEdit(), c.typed);
    // Sent to the widget that has the focus, as a key press by the user would be.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(box->currentText(), c.shownAfterLeaving);
    EXPECT_EQ(l.screen.RowCount(), c.rows);
    if (c.rows > 0) {
        EXPECT_EQ(l.screen.ShownKey(), c.shownKey);
        // The name box is compared with the table, so the card below the search must show the same
        // employee as the key.
        EXPECT_EQ(Child<QLineEdit>(l.screen, u"txtName"_s)->text(),
                  w.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = %1"_s.arg(c.shownKey)).toString());
    }
    // With nobody found the focus goes on to "従業員の追加(&N)".
    if (c.addFocused) {
        EXPECT_TRUE(Child<QPushButton>(l.screen, u"cmdAdd"_s)->hasFocus());
    }
}

// 山田 matches two names, so the text stays as typed and key 1, the first, is shown. 山田 花 matches
// one and is completed to 山田 花子. 田中 matches keys 6 and 7, but 7 is the exact name and wins over
// the earlier row.
INSTANTIATE_TEST_SUITE_P(
    Table, LedgerTypedNameTest,
    ::testing::Values(LedgerNameCase{"SharedStartShowsTheFirst", u"山田"_s, u"山田"_s, 2, 1, false},
                      LedgerNameCase{"OneMatchIsCompletedAndShown", u"山田 花"_s, u"山田 花子"_s, 1, 2, false},
                      LedgerNameCase{"FullName", u"山田 太郎"_s, u"山田 太郎"_s, 1, 1, false},
                      LedgerNameCase{"NobodyLeadsToAnAddition", u"鈴木"_s, u"鈴木"_s, 0, 0, true},
                      LedgerNameCase{"ANameThatStartsAnotherIsShown", u"田中"_s, u"田中"_s, 2, 7, false}),
    [](const ::testing::TestParamInfo<LedgerNameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
