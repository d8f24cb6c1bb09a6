// What the ledger stores when it is left with a text still in a box: the
// whole typed value when it reads, else nothing, with the box's message and
// the box back at the value it had; a cancelled composition leaves the box
// as it was, and a read-only box takes nothing from an input method.
#include "staff/employee_card.h"
#include "staff/employee_ledger.h"

#include "shown_ledger.h"
#include "support/fixture.h"
#include "ui/number_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::ScriptedHost;
using test::TempWorkplace;

using Ledger = test::ShownLedger;

// Clicks into a box, selects its text and types over it key by key.
void TypeOver(QLineEdit* box, const QString& text)
{
    // A mouse focus does not select the text by itself, so Ctrl+A follows and the first key
    // replaces the old value. No Enter or Tab is sent at the end: the text is still pending when
    // the caller goes on.
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// A composition over the selected text, then cancelled by the input method.
void ComposeAndCancel(QLineEdit* box, const QString& reading)
{
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    // A preedit without a commit string is an open composition. The empty event after it ends the
    // composition with nothing committed.
    QInputMethodEvent compose(reading, {});
    QApplication::sendEvent(box, &compose);
    QInputMethodEvent cancel;
    QApplication::sendEvent(box, &cancel);
}

// Reads what the database holds, past the screen. A column name cannot be a bound parameter, so it
// is joined into the statement; a NULL comes back as an empty string.
QString Column(const TempWorkplace& w, const QString& column, int key)
{
    return w.Scalar(u"SELECT "_s + column + u" FROM 従業員情報 WHERE 氏名ID = "_s + QString::number(key)).toString();
}

// One way out of the ledger, run on the open screen while a box still holds its text. The label
// becomes part of the test's name.
struct Leaving {
    const char* name;
    std::function<void(EmployeeLedger&)> leave;
};
// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as the
// struct.
void PrintTo(const Leaving& c, std::ostream* os) { *os << c.name; }

// A text whose beginning would read but whose whole does not: "28000o" starts with 28000, and
// "1978/04/012" starts with the valid date 1978/04/01. The box and the column name the same value
// on the screen and in the table.
struct MistypedCase {
    const char* name;
    QString box;
    QString column;
    QString typed;
    QString message;
};
void PrintTo(const MistypedCase& c, std::ostream* os) { *os << c.name; }

// Combine pairs the three texts with the three ways out, which makes nine tests.
class LedgerLeavingTest : public ::testing::TestWithParam<std::tuple<MistypedCase, Leaving>> {};

TEST_P(LedgerLeavingTest, AMistypedValueIsRefusedBeforeAnythingIsStored)
{
    const auto& [mistyped, leaving] = GetParam();
    TempWorkplace w(true);
    Ledger l(w);
    const int key = l.screen.ShownKey().value_or(0);
    ASSERT_GT(key, 0);
    const QString before = Column(w, mistyped.column, key);
    QLineEdit* box = l.Box(mistyped.box);
    ASSERT_NE(box, nullptr);
    // The box has to show the stored text exactly, because before serves below as the expected
    // value of both the column and the box.
    ASSERT_EQ(box->text(), before);
    TypeOver(box, mistyped.typed);
    // Makes sure the box let all the keys through. Had it dropped the last one, the test would go
    // on with a different text.
    ASSERT_EQ(box->text(), mistyped.typed);
    leaving.leave(l.screen);
    // Comparing the whole list also proves that the refusal is told once, not again by a second
    // attempt to store during the same leaving.
    EXPECT_EQ(l.host.Texts(), QStringList{mistyped.message});
    EXPECT_EQ(Column(w, mistyped.column, key), before);
    EXPECT_EQ(box->text(), before);  // not the prefix that read
    // The ledger stayed open on the refusal; closed now, it stores the
    // value the box shows again, which is the one it had.
    EXPECT_TRUE(l.screen.isVisible());
    // The box holds a readable value again, so this second attempt to leave has nothing to refuse
    // and must close the ledger.
    l.screen.reject();
    EXPECT_FALSE(l.screen.isVisible());
    EXPECT_EQ(Column(w, mistyped.column, key), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LedgerLeavingTest,
    ::testing::Combine(
        ::testing::Values(MistypedCase{"birth_extra_digit", u"Text15"_s, u"生年月日"_s, u"1978/04/012"_s,
                                       u"生年月日に誤りがあります。年月日を数字で入力してください。"_s},
                          MistypedCase{"birth_half_typed", u"Text15"_s, u"生年月日"_s, u"1978/04"_s,
                                       u"生年月日に誤りがあります。年月日を数字で入力してください。"_s},
                          MistypedCase{"salary_letter_o", u"Text3"_s, u"給料"_s, u"28000o"_s,
                                       u"給料（月給）に誤りがあります。数字で入力してください。"_s}),
        ::testing::Values(Leaving{"escape", [](EmployeeLedger& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
                          Leaving{"close_button", [](EmployeeLedger& s) { s.close(); }},
                          Leaving{"update", [](EmployeeLedger& s) {
                                      QTest::mouseClick(s.findChild<QPushButton*>(u"cmdUpdate"_s), Qt::LeftButton);
                                  }})),
    [](const auto& info) {
        // Joins both labels, as in birth_extra_digit_escape. Test names must be unique and take
        // only letters, digits and underscores.
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST(LedgerLeaving, ARefusedNumberShowsTheOldValueAndTheNextUpdateStoresNothing)
{
    TempWorkplace w(true);
    Ledger l(w);
    const int key = l.screen.ShownKey().value_or(0);
    QLineEdit* hourly = l.Box(u"Text1"_s);
    const QString before = Column(w, u"時間給"_s, key);
    TypeOver(hourly, u"1250o"_s);
    QTest::mouseClick(l.screen.findChild<QPushButton*>(u"cmdUpdate"_s), Qt::LeftButton);
    EXPECT_EQ(hourly->text(), before);
    // Emptied so that a message found after the second click can only come from that click, not
    // from the refusal of "1250o".
    l.host.messages.clear();
    QTest::mouseClick(l.screen.findChild<QPushButton*>(u"cmdUpdate"_s), Qt::LeftButton);
    EXPECT_TRUE(l.host.messages.isEmpty());
    EXPECT_EQ(Column(w, u"時間給"_s, key), before);
}

TEST(LedgerLeaving, AValidValueIsStoredWholeOnClosing)
{
    TempWorkplace w(true);
    Ledger l(w);
    const int key = l.screen.ShownKey().value_or(0);
    // Two boxes are changed before one closing, so both values must arrive. A salary that lost its
    // last key would be stored as 28000.
    TypeOver(l.Box(u"Text3"_s), u"280001"_s);
    TypeOver(l.Box(u"Text15"_s), u"1978/04/02"_s);
    l.screen.close();
    EXPECT_FALSE(l.screen.isVisible());
    // Looks only for texts that report an error, so another message on closing would not fail this
    // test.
    EXPECT_TRUE(l.host.Texts().filter(u"誤り"_s).isEmpty()) << l.host.Texts().join(u'\n').toStdString();
    EXPECT_EQ(Column(w, u"給料"_s, key), u"280001"_s);
    EXPECT_EQ(Column(w, u"生年月日"_s, key), u"1978/04/02"_s);
}

TEST(LedgerLeaving, ACancelledCompositionOverADateKeepsTheDate)
{
    TempWorkplace w(true);
    Ledger l(w);
    const int key = l.screen.ShownKey().value_or(0);
    QLineEdit* joined = l.Box(u"Text22"_s);
    joined->setText(u"2010/04/01"_s);
    // setText does not emit editingFinished, so it is emitted by hand. The update then puts a
    // known date into the table before the composition starts.
    emit joined->editingFinished();
    QTest::mouseClick(l.screen.findChild<QPushButton*>(u"cmdUpdate"_s), Qt::LeftButton);
    ASSERT_EQ(Column(w, u"入社年月日"_s, key), u"2010/04/01"_s);
    ComposeAndCancel(joined, u"２０１３"_s);
    EXPECT_EQ(joined->text(), u"2010/04/01"_s);
    // Closing stores what the box shows, so a date lost from the box by the composition would be
    // lost from the column too.
    QTest::keyClick(&l.screen, Qt::Key_Escape);
    EXPECT_FALSE(l.screen.isVisible());
    EXPECT_EQ(Column(w, u"入社年月日"_s, key), u"2010/04/01"_s);
}

TEST(LedgerLeaving, ANumberTypedForOneRowIsStoredInThatRow)
{
    TempWorkplace w(true);
    Ledger l(w);
    ASSERT_GE(l.screen.RowCount(), 2);
    const int first = l.screen.ShownKey().value_or(0);
    // Visits the second row just to learn its key, then goes back, so that the typing below
    // happens on the first row.
    l.screen.ShowRowAt(1);
    const int second = l.screen.ShownKey().value_or(0);
    l.screen.ShowRowAt(0);
    const QString secondBefore = Column(w, u"住民税"_s, second);
    TypeOver(l.Box(u"Text23"_s), u"1234"_s);
    // Another row chosen while the box still holds the text.
    l.screen.ShowRowAt(1);
    // The number belongs to the row that was shown while it was typed, although the move to the
    // other row has already refilled the box.
    EXPECT_EQ(Column(w, u"住民税"_s, first), u"1234"_s);
    EXPECT_EQ(Column(w, u"住民税"_s, second), secondBefore);
    EXPECT_EQ(l.Box(u"Text23"_s)->text(), secondBefore);
}

TEST(LedgerLeaving, TheQuestionsOfDeletingEveryEmployeeDefaultToNo)
{
    TempWorkplace w(true);
    Ledger l(w);
    // Yes to the first question and no to the second. The refusal has to keep all eight sample
    // employees.
    l.host.answers = {true, false};
    QTest::mouseClick(l.screen.findChild<QPushButton*>(u"Command1"_s), Qt::LeftButton);
    ASSERT_EQ(l.host.messages.size(), 2);
    EXPECT_FALSE(l.host.messages[0].defaultYes);
    EXPECT_FALSE(l.host.messages[1].defaultYes);
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s).toInt(), 8);
}

TEST(LedgerLeaving, AReadOnlyBoxTakesNothingFromAnInputMethod)
{
    TempWorkplace w(true);
    Ledger l(w);
    QLineEdit* id = l.Box(u"txtID"_s);
    ASSERT_TRUE(id->isReadOnly());
    const QString before = id->text();
    id->setFocus();
    // Text can be committed without a composition before it. The event goes straight to the box,
    // so the box itself must turn it down.
    QInputMethodEvent commit;
    commit.setCommitString(u"１５００"_s);
    QApplication::sendEvent(id, &commit);
    EXPECT_EQ(id->text(), before);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

TEST(LedgerDetails, TheSearchBoxShowsALongNameFromItsStart)
{
    test::TempWorkplace w(true);
    const QString name = u"長谷川　アレクサンドラ・エリザベス・ミナミ・カタリーナ"_s;
    // The first employee gets the searched name, so the search set below has somebody to find.
    w.Run(u"UPDATE 従業員情報 SET 氏名 = '"_s + name + u"' WHERE 氏名ID = 1"_s);
    test::ScriptedHost host;
    EmployeeLedger screen(w.db(), EditRights::Full());
    screen.SetHost(&host);
    screen.SetSearchText(name);
    screen.show();
    // Focus moves between the boxes of an active window only, and the steps further down depend on
    // such a move.
    QApplication::setActiveWindow(&screen);
    QCoreApplication::processEvents();
    auto* search = screen.findChild<QComboBox*>(u"dbcName"_s);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->currentText(), name);
    // A line edit scrolls to keep its cursor in sight, so a cursor at 0 means that the start of a
    // long name is visible.
    EXPECT_EQ(search->lineEdit()->cursorPosition(), 0);
    // Left for another box, it shows the start again.
    auto* other = screen.findChild<QLineEdit*>(u"Text23"_s);
    search->setFocus();
    // Moves the cursor to the end without selecting, so the 0 found afterwards must come from
    // leaving the box and not from before.
    search->lineEdit()->end(false);
    other->setFocus();
    EXPECT_EQ(search->lineEdit()->cursorPosition(), 0);
    screen.hide();
}

TEST(LedgerDetails, TheCardsNameBoxHasTheWholeNameAsItsTooltip)
{
    test::TempWorkplace w(true);
    const QString name = u"長谷川　アレクサンドラ・エリザベス・ミナミ・カタリーナ"_s;
    w.Run(u"UPDATE 従業員情報 SET 氏名 = '"_s + name + u"' WHERE 氏名ID = 1"_s);
    EmployeeCard card(w.db(), EditRights::Full());
    // The card is never shown in this test, so the text, tooltip and cursor must be set by loading
    // the employee.
    card.SetEmployeeKey(1);
    auto* box = card.findChild<QLineEdit*>(u"txtName"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), name);
    EXPECT_EQ(box->toolTip(), name);
    EXPECT_EQ(box->cursorPosition(), 0);
}

TEST(LedgerDetails, TheCardsBoxesCutAtTheirEdgeShowTheWholeTextOnHovering)
{
    test::TempWorkplace w(true);
    const QString reading = u"ハセガワ　アレクサンドラ・エリザベス・ミナミ・カタリーナ"_s;
    // One row gets a reading too long for its box and a salary that fits, so a single card shows
    // both sides of the rule.
    w.Run(u"UPDATE 従業員情報 SET フリガナ = '"_s + reading + u"', 給料 = 250000 WHERE 氏名ID = 1"_s);
    EmployeeCard card(w.db(), EditRights::Full());
    card.SetEmployeeKey(1);
    auto* readingBox = card.findChild<QLineEdit*>(u"Text17"_s);
    auto* salaryBox = card.findChild<QLineEdit*>(u"Text3"_s);
    ASSERT_NE(readingBox, nullptr);
    ASSERT_NE(salaryBox, nullptr);
    EXPECT_EQ(readingBox->text(), reading);
    EXPECT_EQ(readingBox->toolTip(), reading);
    // A value that fits its box needs no tip.
    EXPECT_EQ(salaryBox->toolTip(), QString());
}

}  // namespace
}  // namespace divez
