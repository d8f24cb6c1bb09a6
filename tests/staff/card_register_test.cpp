/*
 * Drives the employee card and the duty register as real widgets on a temporary database and
 * checks both what the boxes show and what the tables hold. A ScriptedHost stands in for the
 * person: it records messages and modal screens and gives prepared answers, so no test waits for
 * input. The card tests follow a key from SetEmployeeKey into the boxes, and from the update
 * button through an opener into the ledger. The register tests change duties by clicks or EditCell
 * and read them back through Duties, so an edit is judged by its row in the table.
 */
#include "staff/duty_register.h"
#include "workplace_sql.h"
#include "staff/employee_card.h"
#include "staff/employee_ledger.h"
#include "staff/staff_screens.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include "scripted_host.h"
#include "support/fixture.h"

#include <QLineEdit>
#include <QTableView>

#include <memory>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::ScriptedHost;
using test::TempWorkplace;

// Finds a widget by object name and type. A miss adds a failure that names the widget, but the
// test goes on with null, and the callers use the result at once, so the name has to exist on the
// screen.
template <class T = QWidget>
T* Child(QWidget& w, const QString& name)
{
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

QString Text(QWidget& w, const QString& box) { return Child<QLineEdit>(w, box)->text(); }

TEST(EmployeeCard, UnknownKeyShowsNothing)
{
    TempWorkplace w(true);
    EmployeeCard card(w.db(), EditRights::Full());
    card.SetEmployeeKey(u"99"_s);
    EXPECT_FALSE(Child<QPushButton>(card, u"cmdUpdate"_s)->isEnabled());
    EXPECT_EQ(Text(card, u"txtName"_s), u""_s);
    // A key that is no number has to end in the same empty state as 99, a number that no employee
    // holds.
    card.SetEmployeeKey(u"x"_s);
    EXPECT_FALSE(Child<QPushButton>(card, u"cmdUpdate"_s)->isEnabled());
}

TEST(EmployeeCard, DisplayRules)
{
    TempWorkplace w(true);
    // 8 and 7 lie on either side of the limit for dependants. The 900 is stored so that the 0
    // expected in Text1 must come from the display rule and not from an empty column.
    w.Run(u"UPDATE 従業員情報 SET 扶養親族 = 8 WHERE 氏名ID = 1; UPDATE 従業員情報 SET 扶養親族 = 7 WHERE 氏名ID = 2;"
          "UPDATE 従業員情報 SET 時間給 = 900 WHERE 氏名ID = 1"_s);
    EmployeeCard card(w.db(), EditRights::Full());
    card.SetEmployeeKey(1);
    EXPECT_EQ(Text(card, u"txtName"_s), u"山田　太郎"_s);
    EXPECT_EQ(Text(card, u"Text9"_s), u"0"_s);
    EXPECT_EQ(Text(card, u"Text1"_s), u"0"_s);
    EXPECT_FALSE(Child<QLineEdit>(card, u"Text1"_s)->isEnabled());
    EXPECT_TRUE(Child<QLineEdit>(card, u"Text3"_s)->isReadOnly());
    EXPECT_FALSE(Child<QLineEdit>(card, u"Text30"_s)->isReadOnly());
    // Employee 2 is the counterpart: 7 is shown as it is, and the box that was disabled for
    // employee 1 is enabled again, so the state is set anew for each key and not left over.
    card.SetEmployeeKey(2);
    EXPECT_EQ(Text(card, u"Text9"_s), u"7"_s);
    EXPECT_EQ(Text(card, u"Text1"_s), u"1100"_s);
    EXPECT_TRUE(Child<QLineEdit>(card, u"Text1"_s)->isEnabled());
    // The 8 that the card showed as 0 is still stored: the rule changes the display and writes
    // nothing back.
    EXPECT_EQ(w.Scalar(u"SELECT 扶養親族 FROM 従業員情報 WHERE 氏名ID = 1"_s).toInt(), 8);
}

struct CardRightsCase {
    const char* name;
    bool canEdit;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const CardRightsCase& c, std::ostream* os) { *os << c.name; }
class CardOpensLedger : public ::testing::TestWithParam<CardRightsCase> {};
TEST_P(CardOpensLedger, WithTheOpenersRights)
{
    TempWorkplace w(true);
    ScriptedHost host;
    // The card's 変更 opens the ledger through the screen table, so the
    // ledger has its hand-offs (import, export, address printing) wherever
    // it is opened from.
    ScreenTable table;
    // Has to run before the click, because the opener dereferences what Find returns for the form.
    RegisterStaffScreens(table);
    QStringList opened;
    bool sawLedger = false;
    // The opener runs inside the mouse click below, so the locals it captures by reference are
    // still alive and are filled when the click returns.
    FunctionOpener opener([&](const QString& form, const ScreenRequest& request, QWidget* parent) {
        opened << form;
        ScreenContext context;
        context.form = form;
        context.db = w.db();
        // Full rights are the fallback when the request carries none. In the without_rights case a
        // card that forgot to pass its rights on would therefore get an editable ledger and fail
        // the CanEdit check.
        context.rights = request.Rights() ? *request.Rights() : EditRights::Full();
        context.opener = nullptr;
        context.parent = parent;
        std::unique_ptr<QDialog> screen((*table.Find(form))(context, request));
        auto* ledger = qobject_cast<EmployeeLedger*>(screen.get());
        EXPECT_NE(ledger, nullptr);
        if (!ledger)
            return int(QDialog::Rejected);
        sawLedger = true;
        EXPECT_EQ(ledger->CanEdit(), GetParam().canEdit);
        // The ledger opens already searched for the name the card shows, which leaves that one
        // employee in its list.
        EXPECT_EQ(ledger->SearchText(), u"山田　太郎"_s);
        EXPECT_EQ(ledger->RowCount(), 1);
        EXPECT_EQ(Child<QLineEdit>(*ledger, u"txtName"_s)->isReadOnly(), !GetParam().canEdit);
        // The ledger is examined without being run as a modal dialog, so nothing blocks. The
        // unique_ptr deletes it on return.
        return int(QDialog::Rejected);
    });
    EmployeeCard card(w.db(), GetParam().canEdit ? EditRights::Full() : EditRights::ReadOnly());
    card.SetHost(&host);
    card.SetOpener(&opener);
    card.SetEmployeeKey(1);
    card.show();
    // Left unsaved on purpose: the stored bank name checked at the end shows that changing over to
    // the ledger does not save the card's boxes.
    Child<QLineEdit>(card, u"Text30"_s)->setText(u"typed, never stored"_s);
    QTest::mouseClick(Child<QPushButton>(card, u"cmdUpdate"_s), Qt::LeftButton);
    EXPECT_TRUE(sawLedger);
    EXPECT_EQ(opened, QStringList{u"frmTekiyo"_s});
    // The card closes although the opener answered Rejected.
    EXPECT_FALSE(card.isVisible());
    EXPECT_EQ(w.Scalar(u"SELECT 銀行名 FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(), u"みずほ銀行"_s);
}
INSTANTIATE_TEST_SUITE_P(Table, CardOpensLedger,
                         ::testing::Values(CardRightsCase{"with_rights", true},
                                           CardRightsCase{"without_rights", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EmployeeCard, Screenshot)
{
    TempWorkplace w(true);
    EmployeeCard card(w.db(), EditRights::Full());
    card.SetEmployeeKey(1);
    card.show();
    QTest::qWait(20);
    EXPECT_TRUE(card.grab().save(u"/tmp/staff_card.png"_s));
}

// The host is declared before the screen, so it is built first and destroyed last, and the pointer
// given to SetHost stays valid for the screen's whole life.
struct Register {
    explicit Register(const TempWorkplace& w, EditRights rights = EditRights::Full())
        : screen(w.db(), rights)
    {
        screen.SetHost(&host);
    }
    ScriptedHost host;
    DutyRegister screen;
};

// The duties as "id:name" in ID order, such as "0:指定なし,1:ホール". COALESCE is needed because joining
// a NULL name in SQL would make the entire entry NULL; a duty without a name reads "1:".
QString Duties(const TempWorkplace& w)
{
    return JoinedRows(w, u"SELECT 担当ID || ':' || COALESCE(担当, '') FROM 担当 ORDER BY 担当ID"_s);
}

TEST(DutyRegister, EmptyTableStartsANewDuty)
{
    TempWorkplace w;
    w.Run(u"DELETE FROM 担当"_s);
    Register r(w);
    r.screen.show();
    EXPECT_TRUE(r.screen.IsAdding());
    // The new duty is in the table as soon as adding starts, still without a name. Cancelling or
    // closing therefore has to delete a row, not just forget it.
    EXPECT_EQ(Duties(w), u"1:"_s);
    EXPECT_TRUE(Child<QPushButton>(r.screen, u"Command2"_s)->isEnabled());
    // The first click creates duty 0 beside the one being added; the second finds it there and
    // only reports so.
    QTest::mouseClick(Child<QPushButton>(r.screen, u"Command2"_s), Qt::LeftButton);
    EXPECT_EQ(Duties(w), u"0:指定なし,1:"_s);
    QTest::mouseClick(Child<QPushButton>(r.screen, u"Command2"_s), Qt::LeftButton);
    EXPECT_EQ(r.host.Texts(), QStringList{u"既定値は登録済みです。"_s});
}

TEST(DutyRegister, AddRenameRenumberDelete)
{
    TempWorkplace w;  // holds the default duty
    Register r(w);
    r.screen.show();
    EXPECT_FALSE(Child<QPushButton>(r.screen, u"Command2"_s)->isEnabled());
    QTest::mouseClick(Child<QPushButton>(r.screen, u"cmdAdd"_s), Qt::LeftButton);
    Child<QLineEdit>(r.screen, u"txtName"_s)->setText(u"ホール"_s);
    QTest::mouseClick(Child<QPushButton>(r.screen, u"cmdUpdate"_s), Qt::LeftButton);
    EXPECT_EQ(Duties(w), u"0:指定なし,1:ホール"_s);
    QTest::mouseClick(Child<QPushButton>(r.screen, u"cmdAdd"_s), Qt::LeftButton);
    // Names the new duty through the grid instead of txtName. Rows count from 0 with the default
    // duty first, so the third duty is row 2; column 1 is the name.
    EXPECT_TRUE(r.screen.EditCell(2, 1, u"キッチン"_s));
    QTest::mouseClick(Child<QPushButton>(r.screen, u"cmdUpdate"_s), Qt::LeftButton);
    EXPECT_EQ(Duties(w), u"0:指定なし,1:ホール,2:キッチン"_s);

    // Renumbering in the grid.
    EXPECT_TRUE(r.screen.EditCell(2, 0, u"007"_s));
    // The typed 007 was read as a number, so the duty now has ID 7.
    EXPECT_EQ(Duties(w), u"0:指定なし,1:ホール,7:キッチン"_s);
    // A number that cannot be a duty's is refused with the message that
    // names the cell; the first row's number takes no edit at all.
    for (const QString& bad : {u"0"_s, u"-3"_s, u"abc"_s, u""_s}) {
        EXPECT_FALSE(r.screen.EditCell(2, 0, bad)) << bad.toStdString();
        EXPECT_EQ(r.host.Texts(), QStringList{u"担当IDに誤りがあります。1から32767までの数字で入力してください。"_s})
            << bad.toStdString();
        // Without this the next bad value would be compared with two messages instead of its own
        // one.
        r.host.messages.clear();
    }
    EXPECT_FALSE(r.screen.EditCell(0, 0, u"5"_s));
    EXPECT_FALSE(r.screen.findChild<QTableView*>(u"DataGrid1"_s)->model()->flags(
                     r.screen.findChild<QTableView*>(u"DataGrid1"_s)->model()->index(0, 0)) &
                 Qt::ItemIsEditable);
    // Row 0 refuses the edit silently, unlike the bad numbers above, which each gave a message.
    EXPECT_TRUE(r.host.messages.isEmpty());
    EXPECT_FALSE(r.screen.EditCell(2, 0, u"1"_s));  // held by ホール
    EXPECT_EQ(r.host.Texts(), QStringList{u"入力エラーが発生しました。入力した値を確認してください。"_s});
    EXPECT_EQ(Duties(w), u"0:指定なし,1:ホール,7:キッチン"_s);
    EXPECT_EQ(r.screen.Rows()[2].id, 7);

    // Deleting.
    r.host.messages.clear();
    // Row 0 is the default duty: it is refused with a message and no question, so no answer is
    // queued for it.
    r.screen.SetCurrentRow(0);
    QTest::mouseClick(Child<QPushButton>(r.screen, u"cmdDelete"_s), Qt::LeftButton);
    EXPECT_EQ(r.host.Texts(), QStringList{u"選択した勤務担当は削除できません。"_s});
    r.screen.SetCurrentRow(2);
    r.host.answers = {true};
    QTest::mouseClick(Child<QPushButton>(r.screen, u"cmdDelete"_s), Qt::LeftButton);
    // The question before deleting must not preselect Yes; the deletion goes through here because
    // the queued answer says so.
    EXPECT_FALSE(r.host.messages.last().defaultYes);
    EXPECT_EQ(Duties(w), u"0:指定なし,1:ホール"_s);
}

TEST(DutyRegister, ClosingWhileAddingDropsTheNewDuty)
{
    TempWorkplace w;
    Register r(w);
    r.screen.show();
    QTest::mouseClick(Child<QPushButton>(r.screen, u"cmdAdd"_s), Qt::LeftButton);
    Child<QLineEdit>(r.screen, u"txtName"_s)->setText(u"レジ"_s);
    // Moving to another row does not end the adding. On closing, the unfinished レジ is dropped
    // while the new name typed for duty 0 is kept.
    r.screen.SetCurrentRow(0);
    Child<QLineEdit>(r.screen, u"txtName"_s)->setText(u"共通"_s);
    r.screen.reject();
    EXPECT_EQ(Duties(w), u"0:共通"_s);
}

TEST(DutyRegister, CancelAndHelp)
{
    TempWorkplace w;
    Register r(w);
    r.screen.show();
    QTest::mouseClick(Child<QPushButton>(r.screen, u"cmdAdd"_s), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(r.screen, u"cmdCancel"_s), Qt::LeftButton);
    EXPECT_EQ(Duties(w), u"0:指定なし"_s);
    EXPECT_FALSE(r.screen.IsAdding());
    r.screen.ShowHelp();
    EXPECT_EQ(r.host.modalScreens, QStringList{u"frmTipA"_s});
    EXPECT_EQ(r.screen.CurrentRow(), 0);
}

// An empty table would make a register with rights insert a duty on opening. Here opening, both
// direct calls, which go past any disabled button, and closing must all leave the count at 0.
TEST(DutyRegister, WithoutRightsNothingIsWritten)
{
    TempWorkplace w;
    w.Run(u"DELETE FROM 担当"_s);
    Register r(w, EditRights::ReadOnly());
    r.screen.show();
    r.screen.AddDuty();
    r.screen.CreateDefault();
    r.screen.reject();
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 担当"_s).toInt(), 0);
}

TEST(DutyRegister, Screenshot)
{
    TempWorkplace w(true);
    Register r(w);
    r.screen.show();
    QTest::qWait(20);
    EXPECT_TRUE(r.screen.grab().save(u"/tmp/staff_duties.png"_s));
}

}  // namespace
}  // namespace divez
