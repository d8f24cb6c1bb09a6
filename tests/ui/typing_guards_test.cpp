// The rules every box keeps: a cancelled composition leaves the box as it
// was, a read-only box takes no input-method text; and the name box's
// double-click and long names.
#include "ui/typing_guards.h"

#include "ui/date_typing.h"
#include "ui/employee_name_box.h"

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
    auto& model = *new QStandardItemModel(1, 1, window.get());
    model.setData(model.index(0, 0), u"田中"_s);
    auto* grid = new QTableView(window.get());
    grid->setModel(&model);
    layout->addWidget(grid);
    Show(grid);
    grid->edit(model.index(0, 0));
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(model.index(0, 0)));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    Compose(editor, u"やまだ"_s);
    Cancel(editor);
    EXPECT_EQ(editor->text(), u"田中"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), u"田中"_s);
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
