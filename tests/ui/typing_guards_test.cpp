// The rules every box keeps: a cancelled composition leaves the box as it
// was, a read-only box takes no input-method text; and the name box's
// double-click and long names.
#include "ui/typing_guards.h"

#include "ui/date_typing.h"
#include "ui/employee_name_box.h"
#include "ui/number_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

void Compose(QWidget* to, const QString& preedit)
{
    QInputMethodEvent compose(preedit, {});
    QApplication::sendEvent(to, &compose);
}

void Cancel(QWidget* to)
{
    QInputMethodEvent cancel;
    QApplication::sendEvent(to, &cancel);
}

void Commit(QWidget* to, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(to, &commit);
}

class TypingGuardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuardTypingEverywhere(qApp);
        window = std::make_unique<QWidget>();
        layout = new QVBoxLayout(window.get());
    }
    void Show(QWidget* focus)
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        focus->setFocus();
    }
    // A grid of `rows` rows, its first cell showing `text` and its editor
    // open with the text selected.
    QLineEdit* EditFirstCell(int rows, const QString& text)
    {
        model = new QStandardItemModel(rows, 1, window.get());
        model->setData(model->index(0, 0), text);
        grid = new QTableView(window.get());
        grid->setModel(model);
        layout->addWidget(grid);
        Show(grid);
        grid->edit(model->index(0, 0));
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(model->index(0, 0)));
        if (editor)
            editor->selectAll();
        return editor;
    }
    QStandardItemModel* model = nullptr;
    QTableView* grid = nullptr;
    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
};

TEST_F(TypingGuardsTest, ACancelledCompositionOverASelectionPutsTheTextBack)
{
    auto* box = new QLineEdit(u"2010/04/01"_s, window.get());
    layout->addWidget(box);
    Show(box);
    box->selectAll();
    Compose(box, u"２０１３"_s);
    ASSERT_EQ(box->text(), QString());  // the selection goes as the composition begins
    Cancel(box);
    EXPECT_EQ(box->text(), u"2010/04/01"_s);
    EXPECT_EQ(box->selectedText(), u"2010/04/01"_s);
}

TEST_F(TypingGuardsTest, ACommittedCompositionStandsAndTheNextCancelKeepsIt)
{
    auto* box = new QLineEdit(u"田中"_s, window.get());
    layout->addWidget(box);
    Show(box);
    box->selectAll();
    Compose(box, u"やまだ"_s);
    Commit(box, u"山田"_s);
    EXPECT_EQ(box->text(), u"山田"_s);
    Compose(box, u"た"_s);
    Cancel(box);
    EXPECT_EQ(box->text(), u"山田"_s);
}

// Some input methods hide a cancelled composition, and the platform's input
// context commits the text it still holds as the focus leaves the box.
TEST_F(TypingGuardsTest, ACancelledCompositionHandedInAsTheFocusLeavesIsNotTaken)
{
    auto* box = new QLineEdit(u"2010/04/01"_s, window.get());
    auto* next = new QLineEdit(window.get());
    layout->addWidget(box);
    layout->addWidget(next);
    Show(box);
    box->selectAll();
    Compose(box, u"２０１３０５０６"_s);
    Cancel(box);
    ASSERT_EQ(box->text(), u"2010/04/01"_s);
    QTest::keyClick(box, Qt::Key_Tab);  // a leaving key is no typing
    Commit(box, u"２０１３０５０６"_s);
    EXPECT_EQ(box->text(), u"2010/04/01"_s);
    // Only once: the same text composed again and committed is typing.
    box->setFocus();
    box->selectAll();
    Compose(box, u"２０１３０５０６"_s);
    Commit(box, u"２０１３０５０６"_s);
    EXPECT_EQ(box->text(), u"２０１３０５０６"_s);
}

TEST_F(TypingGuardsTest, TextCommittedAfterAKeyTypedSinceTheCancelIsTaken)
{
    auto* box = new QLineEdit(u"1234"_s, window.get());
    layout->addWidget(box);
    Show(box);
    box->end(false);
    Compose(box, u"９"_s);
    Cancel(box);
    ASSERT_EQ(box->text(), u"1234"_s);
    QTest::keyClicks(box, u"5"_s);
    Commit(box, u"９"_s);
    EXPECT_EQ(box->text(), u"12345９"_s);
}

TEST_F(TypingGuardsTest, ACancelledCompositionInAnEditableComboPutsTheNameBack)
{
    auto* box = new QComboBox(window.get());
    box->setEditable(true);
    box->setEditText(u"田中　健太"_s);
    layout->addWidget(box);
    Show(box);
    box->lineEdit()->selectAll();
    Compose(box, u"やまだ"_s);
    Cancel(box);
    EXPECT_EQ(box->currentText(), u"田中　健太"_s);
}

TEST_F(TypingGuardsTest, ACancelledCompositionInAGridCellKeepsTheCell)
{
    QLineEdit* editor = EditFirstCell(1, u"田中"_s);
    ASSERT_NE(editor, nullptr);
    Compose(editor, u"やまだ"_s);
    Cancel(editor);
    EXPECT_EQ(editor->text(), u"田中"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), u"田中"_s);
}

// A composition left open: the box clicked next, the box typed into.
class OpenCompositionGuardTest : public TypingGuardsTest {
protected:
    void SetUp() override
    {
        TypingGuardsTest::SetUp();
        typed = new QLineEdit(u"サトウ"_s, window.get());
        next = new QLineEdit(u"花子"_s, window.get());
        layout->addWidget(typed);
        layout->addWidget(next);
        Show(typed);
        typed->end(false);
        Compose(typed, u"かな"_s);
    }
    QLineEdit* typed = nullptr;
    QLineEdit* next = nullptr;
};

TEST_F(OpenCompositionGuardTest, AClickElsewhereTypesItIntoItsBoxAndTheRepeatLandsNowhere)
{
    QString seenAsTyped;
    QObject::connect(typed, &QLineEdit::textEdited, typed, [&](const QString& text) { seenAsTyped = text; });
    // The click ends it before anything of the click acts.
    QTest::mousePress(next, Qt::LeftButton);
    EXPECT_EQ(typed->text(), u"サトウかな"_s);
    EXPECT_EQ(seenAsTyped, u"サトウかな"_s);
    next->setFocus(Qt::MouseFocusReason);
    QTest::mouseRelease(next, Qt::LeftButton);
    // Qt's commit as the focus moved, then the input method's own, to the
    // box that has the focus now.
    Commit(typed, u"かな"_s);
    Commit(next, u"かな"_s);
    EXPECT_EQ(typed->text(), u"サトウかな"_s);
    EXPECT_EQ(next->text(), u"花子"_s);
    // Typed again: what the input method commits is the user's.
    QTest::keyClick(next, Qt::Key_End);
    QTest::keyClicks(next, u"x"_s);
    Commit(next, u"かな"_s);
    EXPECT_EQ(next->text(), u"花子xかな"_s);
}

// Number boxes make an input method's full-width digits plain before the
// box sees them, so the repeat of digits composed in one can reach the next
// in either width: it is the same composition, taken by nobody.
struct NumberRepeatCase {
    const char* name;
    Qt::InputMethodHints typedHints;
    Qt::InputMethodHints nextHints;
};

class NumberBoxRepeatTest : public ::testing::TestWithParam<NumberRepeatCase> {};

TEST_P(NumberBoxRepeatTest, DigitsComposedAndLeftByAClickLandOnlyInTheirBox)
{
    AcceptFullWidthNumbersEverywhere(qApp);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* typed = new QLineEdit(u"3.063"_s, &window);
    auto* next = new QLineEdit(u"587"_s, &window);
    typed->setInputMethodHints(GetParam().typedHints);
    next->setInputMethodHints(GetParam().nextHints);
    layout->addWidget(typed);
    layout->addWidget(next);
    window.show();
    QApplication::setActiveWindow(&window);
    typed->setFocus();
    typed->selectAll();
    Compose(typed, u"１２３０"_s);
    QTest::mousePress(next, Qt::LeftButton);
    next->setFocus(Qt::MouseFocusReason);
    QTest::mouseRelease(next, Qt::LeftButton);
    Commit(typed, u"１２３０"_s);
    Commit(next, u"１２３０"_s);
    // A number box keeps the plain digits; a text box the composition as it came.
    EXPECT_EQ(typed->text(), GetParam().typedHints == Qt::ImhNone ? u"１２３０"_s : u"1230"_s);
    EXPECT_EQ(next->text(), u"587"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, NumberBoxRepeatTest,
    ::testing::Values(NumberRepeatCase{"NumberToNumber", Qt::ImhPreferNumbers, Qt::ImhPreferNumbers},
                      NumberRepeatCase{"NumberToDigits", Qt::ImhPreferNumbers, Qt::ImhDigitsOnly},
                      NumberRepeatCase{"TextToNumber", Qt::ImhNone, Qt::ImhPreferNumbers},
                      NumberRepeatCase{"NumberToText", Qt::ImhPreferNumbers | Qt::ImhPreferLatin, Qt::ImhNone}),
    [](const ::testing::TestParamInfo<NumberRepeatCase>& info) { return std::string(info.param.name); });

TEST_F(OpenCompositionGuardTest, AClickIntoItsOwnBoxLeavesItComposing)
{
    QTest::mouseClick(typed, Qt::LeftButton, {}, QPoint(2, typed->height() / 2));
    EXPECT_EQ(typed->text(), u"サトウ"_s);
    Commit(typed, u"カナ"_s);  // converted, then confirmed
    EXPECT_TRUE(typed->text().contains(u"カナ"_s)) << typed->text().toStdString();
    EXPECT_FALSE(typed->text().contains(u"かな"_s)) << typed->text().toStdString();
}

TEST_F(OpenCompositionGuardTest, TheFocusMovingOnTypesItIntoItsBoxFirst)
{
    QString atLeaving;
    QObject::connect(typed, &QLineEdit::editingFinished, typed, [&] { atLeaving = typed->text(); });
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(atLeaving, u"サトウかな"_s);
    Commit(next, u"かな"_s);
    EXPECT_EQ(next->text(), u"花子"_s);
}

TEST_F(OpenCompositionGuardTest, EndedByItsOwnerWhereverTheFocusIs)
{
    EndComposition(typed);
    EXPECT_EQ(typed->text(), u"サトウかな"_s);
    // The repeat, even into its own box once that was ended.
    Commit(typed, u"かな"_s);
    EXPECT_EQ(typed->text(), u"サトウかな"_s);
    // Nothing is left to end.
    EndComposition(typed);
    EXPECT_EQ(typed->text(), u"サトウかな"_s);
}

// Ended by a command key, the focus still in its box: the input method can
// show the composition there again, whole, and then hand it in once more
// (its reset reached it after a key it still held).
TEST_F(OpenCompositionGuardTest, ShownAgainInItsBoxAfterItsEndItIsStillTheRepeat)
{
    EndComposition(typed);
    ASSERT_EQ(typed->text(), u"サトウかな"_s);
    Compose(typed, u"かな"_s);
    EXPECT_EQ(typed->text(), u"サトウかな"_s);
    Commit(typed, u"かな"_s);
    EXPECT_EQ(typed->text(), u"サトウかな"_s);
    EXPECT_EQ(next->text(), u"花子"_s);
}

// The user composing the same text again at once, in the box or the next:
// it grows from its first character (or comes whole into another box) and
// is the user's.
TEST_F(OpenCompositionGuardTest, TheSameTextComposedAgainAtOnceIsTaken)
{
    EndComposition(typed);
    typed->end(false);
    Compose(typed, u"か"_s);
    Compose(typed, u"かな"_s);
    Commit(typed, u"かな"_s);
    EXPECT_EQ(typed->text(), u"サトウかなかな"_s);
    next->setFocus(Qt::MouseFocusReason);
    next->end(false);
    Compose(next, u"かな"_s);
    Commit(next, u"かな"_s);
    EXPECT_EQ(next->text(), u"花子かな"_s);
}

TEST_F(OpenCompositionGuardTest, AConfirmedCompositionIsTypingAndTheNextBoxTakesItsOwnCommit)
{
    Commit(typed, u"かな"_s);  // Enter in the input method
    EXPECT_EQ(typed->text(), u"サトウかな"_s);
    next->setFocus(Qt::MouseFocusReason);
    Compose(next, u"かな"_s);
    Commit(next, u"かな"_s);
    EXPECT_EQ(next->text(), u"花子かな"_s);
}

TEST_F(TypingGuardsTest, AGridCellReadWhileComposingTakesTheComposition)
{
    QLineEdit* editor = EditFirstCell(2, u"07:00"_s);
    ASSERT_NE(editor, nullptr);
    Compose(editor, u"１０００"_s);
    // A click on another cell: the grid reads and closes the editor.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(1, 0)).center());
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), u"１０００"_s);
    Commit(grid, u"１０００"_s);  // the input method's repeat, to the grid
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), QString());
}

TEST_F(TypingGuardsTest, AReadOnlyBoxTakesNoInputMethodText)
{
    auto* box = new QLineEdit(u"0"_s, window.get());
    box->setReadOnly(true);
    box->setInputMethodHints(Qt::ImhPreferNumbers);
    layout->addWidget(box);
    Show(box);
    Compose(box, u"１５００"_s);
    Commit(box, u"１５００"_s);
    EXPECT_EQ(box->text(), u"0"_s);
}

class NameBoxDetailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        box = new EmployeeNameBox(window.get());
        box->setFixedWidth(80);
        other = new QLineEdit(window.get());
        layout->addWidget(box);
        layout->addWidget(other);
        box->SetLookup([](const QString& text) {
            QList<NameBoxEmployee> found;
            for (const NameBoxEmployee& e : {NameBoxEmployee{1, kLong}, NameBoxEmployee{2, u"田中　健太"_s}})
                if (e.name.contains(text))
                    found.append(e);
            return Result<QList<NameBoxEmployee>>::Ok(found);
        });
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    inline static const QString kLong = u"長谷川　アレクサンドラ・エリザベス・ミナミ"_s;
    std::unique_ptr<QWidget> window;
    EmployeeNameBox* box = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(NameBoxDetailsTest, ADoubleClickSelectsTheWholeName)
{
    box->setEditText(u"田中　健太"_s);
    box->setFocus();
    QLineEdit* edit = box->lineEdit();
    QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    EXPECT_EQ(edit->selectedText(), u"田中　健太"_s);
}

TEST_F(NameBoxDetailsTest, ALongNameSetByTheProgramIsShownFromItsStart)
{
    other->setFocus();
    box->setEditText(kLong);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 0);
    box->setFocus();
    box->lineEdit()->end(false);
    other->setFocus();  // left: the start again
    EXPECT_EQ(box->currentText(), kLong);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 0);
}

}  // namespace
}  // namespace divez





namespace divez {
namespace {

TEST(ReadOnlyDateBox, TakesNoTypedDate)
{
    AcceptTypedDatesEverywhere(qApp);
    GuardTypingEverywhere(qApp);
    QDateEdit box;
    box.setDisplayFormat(u"yyyy/MM/dd"_s);
    box.setDate(QDate(2025, 3, 31));
    box.setReadOnly(true);
    box.show();
    box.setFocus();
    QTest::keyClicks(&box, u"20261201"_s);
    QTest::keyClick(&box, Qt::Key_Enter);
    Commit(&box, u"２０２６１２０１"_s);
    QTest::keyClick(&box, Qt::Key_Enter);
    EXPECT_EQ(box.date(), QDate(2025, 3, 31));
}

}  // namespace
}  // namespace divez
