#include "ui/employee_name_box.h"

#include "support/key_typing.h"
#include "support/popup_pick.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyleFactory>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The staff a screen would list: two names that share a start, a name that
// begins another one, and names with LIKE's wildcards in them.
const QList<NameBoxEmployee> kStaff{
    {3, u"山田 太郎"_s}, {4, u"山田 花子"_s}, {8, u"田中"_s}, {9, u"田中　健太"_s}, {12, u"佐藤 花子"_s}};

// A box in a window with a button after it, so Tab leaves it as a person
// would leave it.
class NameBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        box = new EmployeeNameBox(window.get());
        box->setObjectName(u"dbcName"_s);
        after = new QPushButton(u"次"_s, window.get());
        layout->addWidget(box);
        layout->addWidget(after);
        box->SetLookups(
            [this](const QString& text) {
                ++lookups;
                QList<NameBoxEmployee> found;
                for (const NameBoxEmployee& e : staff)
                    if (e.name.contains(text))
                        found.append(e);
                return Result<QList<NameBoxEmployee>>::Ok(found);
            },
            [this](const QString& text) {
                QList<NameBoxEmployee> found;
                for (const NameBoxEmployee& e : staff)
                    if (e.name == text)
                        found.append(e);
                return Result<QList<NameBoxEmployee>>::Ok(found);
            });
        QObject::connect(box, &EmployeeNameBox::left, box, [this](NameBoxOutcome o) { outcomes.append(o); });
        window->show();
        QApplication::setActiveWindow(window.get());
        box->setFocus(Qt::TabFocusReason);
        box->Relist();
    }

    void Type(const QString& text) { test::TypeKeys(box->lineEdit(), text); }
    void Leave() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
    QStringList Listed() const
    {
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    }

    QList<NameBoxEmployee> staff = kStaff;
    std::unique_ptr<QWidget> window;
    EmployeeNameBox* box = nullptr;
    QPushButton* after = nullptr;
    QList<NameBoxOutcome> outcomes;
    int lookups = 0;
};

struct TypedCase {
    const char* name;
    QString typed;
    QString textAfterLeaving;
    std::optional<int> chosen;
    NameBoxOutcome outcome;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class NameBoxTypedTest : public NameBoxTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(NameBoxTypedTest, TypedKeyByKeyThenTab)
{
    const TypedCase& c = GetParam();
    Type(c.typed);
    ASSERT_TRUE(box->hasFocus());
    Leave();
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(box->currentText(), c.textAfterLeaving);
    EXPECT_EQ(box->ChosenId(), c.chosen);
    EXPECT_EQ(outcomes, QList<NameBoxOutcome>{c.outcome});
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameBoxTypedTest,
    ::testing::Values(
        TypedCase{"SharedStartChoosesNobody", u"山田"_s, u"山田"_s, std::nullopt, NameBoxOutcome::Several},
        TypedCase{"OneMatchIsCompleted", u"山田 花"_s, u"山田 花子"_s, 4, NameBoxOutcome::Chosen},
        TypedCase{"FullNameTypedOverTheCompletion", u"山田 太郎"_s, u"山田 太郎"_s, 3, NameBoxOutcome::Chosen},
        TypedCase{"Nobody", u"鈴木"_s, u"鈴木"_s, std::nullopt, NameBoxOutcome::Unknown},
        TypedCase{"NameThatBeginsAnotherIsChosenExactly", u"田中"_s, u"田中"_s, 8, NameBoxOutcome::Chosen},
        TypedCase{"PartInTheMiddle", u"健"_s, u"田中　健太"_s, 9, NameBoxOutcome::Chosen},
        TypedCase{"Empty", QString(), QString(), std::nullopt, NameBoxOutcome::Empty}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NameBoxTest, NoInlineCompletionWhileSeveralMatch)
{
    Type(u"山"_s);
    EXPECT_EQ(box->currentText(), u"山"_s);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 1);
    EXPECT_FALSE(box->ChosenId());
    EXPECT_EQ(box->completer(), nullptr);
    Type(u"田"_s);
    EXPECT_EQ(box->currentText(), u"山田"_s);
    EXPECT_EQ(Listed(), (QStringList{u"山田 太郎"_s, u"山田 花子"_s}));
}

TEST_F(NameBoxTest, TheListNarrowsKeyByKey)
{
    EXPECT_EQ(Listed().size(), kStaff.size());
    Type(u"花"_s);
    EXPECT_EQ(Listed(), (QStringList{u"山田 花子"_s, u"佐藤 花子"_s}));
    EXPECT_EQ(box->currentText(), u"花"_s);
    Type(u"子"_s);
    EXPECT_EQ(Listed(), (QStringList{u"山田 花子"_s, u"佐藤 花子"_s}));
    EXPECT_FALSE(box->ChosenId());
}

TEST_F(NameBoxTest, CompletionKeepsTheCaretAfterWhatWasTyped)
{
    Type(u"山田 花"_s);
    EXPECT_EQ(box->currentText(), u"山田 花子"_s);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 4);
    EXPECT_EQ(box->lineEdit()->selectedText(), u"子"_s);
    EXPECT_EQ(box->ChosenId(), 4);

    // A part in the middle: the caret stays after the typed part.
    box->lineEdit()->clear();
    Type(u"藤"_s);
    EXPECT_EQ(box->currentText(), u"佐藤 花子"_s);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 2);
    EXPECT_EQ(box->lineEdit()->selectedText(), u" 花子"_s);
    // The next key replaces the completed rest, as typed.
    Type(u" 花"_s);
    EXPECT_EQ(box->currentText(), u"佐藤 花子"_s);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 4);
    EXPECT_EQ(box->ChosenId(), 12);
}

TEST_F(NameBoxTest, DeletingIsNotCompletedAgain)
{
    Type(u"山田 花"_s);
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);  // the selected 子
    EXPECT_EQ(box->currentText(), u"山田 花"_s);
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(box->currentText(), u"山田 "_s);
    EXPECT_FALSE(box->ChosenId());
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(box->currentText().isEmpty());
    EXPECT_FALSE(box->ChosenId());
}

TEST_F(NameBoxTest, AnInputMethodsPreeditIsNotCut)
{
    // 佐 committed while 藤 is still being composed: 佐 alone matches one
    // person, but the box must not replace the text under the preedit.
    QInputMethodEvent composing(u"藤"_s, {});
    composing.setCommitString(u"佐"_s);
    QApplication::sendEvent(box, &composing);
    EXPECT_EQ(box->lineEdit()->text(), u"佐"_s);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 1);
    EXPECT_EQ(box->ChosenId(), 12);

    // The composition ends: its text lands after 佐, then the box completes.
    QInputMethodEvent commit;
    commit.setCommitString(u"藤"_s);
    QApplication::sendEvent(box, &commit);
    EXPECT_EQ(box->currentText(), u"佐藤 花子"_s);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 2);
    EXPECT_EQ(box->lineEdit()->selectedText(), u" 花子"_s);
    EXPECT_EQ(Listed(), QStringList{u"佐藤 花子"_s});
}

TEST_F(NameBoxTest, EnterChecksTheNameOnceAndLeavingAfterwardsDoesNotAgain)
{
    Type(u"鈴木"_s);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(outcomes, QList<NameBoxOutcome>{NameBoxOutcome::Unknown});
    Leave();
    EXPECT_EQ(outcomes, QList<NameBoxOutcome>{NameBoxOutcome::Unknown});
}

TEST_F(NameBoxTest, AMessageBoxOverTheWindowIsNoLeaving)
{
    Type(u"山田"_s);
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(box, &away);
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(box, &back);
    EXPECT_TRUE(outcomes.isEmpty());
    EXPECT_EQ(box->currentText(), u"山田"_s);
}

TEST_F(NameBoxTest, APickFromTheListChoosesThatRowEvenWithTwoOfOneName)
{
    staff.append({20, u"山田 花子"_s});
    Type(u"山田 花子"_s);
    EXPECT_FALSE(box->ChosenId());  // two of that name
    ASSERT_EQ(box->count(), 2);
    box->setCurrentIndex(1);
    emit box->activated(1);
    EXPECT_EQ(box->ChosenId(), 20);
    Leave();
    EXPECT_EQ(box->ChosenId(), 20);
    EXPECT_EQ(outcomes, QList<NameBoxOutcome>{NameBoxOutcome::Chosen});
}

// Picked with the mouse from the drop-down list: the name is part of
// another, and the list narrows as the picked text arrives.
TEST_F(NameBoxTest, AMousePickOfANameThatStartsAnotherChoosesThatRow)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Type(u"田"_s);
    ASSERT_TRUE(test::OpenPopupOf(box));
    // Opening the list is no leaving: nothing is checked yet.
    EXPECT_TRUE(outcomes.isEmpty());
    ASSERT_TRUE(test::PickFromPopup(box, u"田中"_s));
    EXPECT_EQ(box->currentText(), u"田中"_s);
    EXPECT_EQ(box->ChosenId(), 8);
    EXPECT_TRUE(outcomes.isEmpty());
    Leave();
    EXPECT_EQ(box->ChosenId(), 8);
    EXPECT_EQ(outcomes, QList<NameBoxOutcome>{NameBoxOutcome::Chosen});
}

TEST_F(NameBoxTest, ChoicesShownByTheProgramAreNotLookedUpAgain)
{
    const int before = lookups;
    box->ShowChoices({{8, u"田中"_s}}, u"田中"_s);
    EXPECT_EQ(lookups, before);
    EXPECT_EQ(box->ChosenId(), 8);
    EXPECT_EQ(box->currentText(), u"田中"_s);
    Leave();
    EXPECT_EQ(box->ChosenId(), 8);
    box->Reset();
    EXPECT_TRUE(box->currentText().isEmpty());
    EXPECT_FALSE(box->ChosenId());
    EXPECT_EQ(Listed().size(), kStaff.size());
}


// The sizes a box gives through a life: filled before its window shows,
// filled again, shown, filled once more, its font made larger, its style
// changed. A box of the same names measured before gives its size without
// measuring; either way every size is the plain combo's.
struct SizeCase {
    const char* what;
    QStringList first;
    QStringList again;  // before the first show
    QStringList later;  // after it
};

class NameBoxSizeTest : public ::testing::TestWithParam<SizeCase> {
protected:
    // The sizes of `box` along the life above, in a window of its own; a
    // plain combo is set up as the name box sets itself up and filled as
    // the name box fills its list, the name box lists what its lookup finds.
    static QList<QSize> Life(QComboBox* box, const SizeCase& c)
    {
        auto* nameBox = qobject_cast<EmployeeNameBox*>(box);
        QStringList listed;
        if (nameBox)
            nameBox->SetLookup([&listed](const QString&) {
                QList<NameBoxEmployee> found;
                for (const QString& name : listed)
                    found.append({int(found.size()) + 1, name});
                return Result<QList<NameBoxEmployee>>::Ok(found);
            });
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        box->setParent(&window);
        if (!nameBox) {
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setCompleter(nullptr);
        }
        layout->addWidget(box);
        QList<QSize> sizes;
        const auto fill = [box, nameBox, &listed](const QStringList& names) {
            if (nameBox) {
                listed = names;
                nameBox->Relist();
                return;
            }
            box->clear();
            for (const QString& name : names)
                box->addItem(name);
            box->setCurrentIndex(-1);
        };
        fill(c.first);
        sizes << box->sizeHint();
        fill(c.again);
        sizes << box->sizeHint();
        window.show();
        QCoreApplication::processEvents();
        sizes << box->sizeHint();
        fill(c.later);
        sizes << box->sizeHint() << box->minimumSizeHint();
        QFont larger = box->font();
        larger.setPointSizeF(larger.pointSizeF() + 5);
        box->setFont(larger);
        sizes << box->sizeHint();
        fill(c.first);
        sizes << box->sizeHint();
        std::unique_ptr<QStyle> style(QStyleFactory::create(u"Windows"_s));
        box->setStyle(style.get());
        sizes << box->sizeHint();
        box->setStyle(nullptr);
        sizes << box->sizeHint();
        EXPECT_EQ(box->count(), c.first.size());
        box->setParent(nullptr);
        return sizes;
    }
};

TEST_P(NameBoxSizeTest, SizesAreThePlainCombosWhetherMeasuredOrKept)
{
    const SizeCase& c = GetParam();
    auto plain = std::make_unique<QComboBox>();
    const QList<QSize> expected = Life(plain.get(), c);
    auto measured = std::make_unique<EmployeeNameBox>();
    EXPECT_EQ(Life(measured.get(), c), expected) << c.what;
    // The same names again: sizes kept from the first box where it measured.
    auto kept = std::make_unique<EmployeeNameBox>();
    EXPECT_EQ(Life(kept.get(), c), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    NameLists, NameBoxSizeTest,
    ::testing::Values(
        SizeCase{"the widest last", {u"田中"_s, u"山田 花子"_s, u"佐藤　健太郎左衛門"_s}, {u"田中"_s}, {u"木村"_s}},
        SizeCase{"the widest first, narrower ones after show",
                 {u"長谷川　由紀子（パート）"_s, u"林"_s},
                 {u"長谷川　由紀子（パート）"_s, u"林"_s, u"森"_s},
                 {u"林"_s}},
        SizeCase{"latin and kana mixed", {u"WWWWWW"_s, u"iiiiiiiiiiii"_s, u"ｶﾀｶﾅ ﾊﾝｶｸ"_s}, {u"ＷＷＷ"_s}, {}},
        SizeCase{"same width, other texts", {u"山田一郎"_s, u"田中二郎"_s}, {u"佐藤三郎"_s, u"鈴木四郎"_s},
                 {u"高橋五郎"_s}},
        SizeCase{"an empty list", {}, {}, {u"すべての従業員"_s}},
        SizeCase{"a longer name only after show", {u"林"_s}, {u"林"_s}, {u"林"_s, u"とても長い名前の従業員さん"_s}}));

// A screen opens on the same names time after time: the names are
// measured for the first box only, and once for it.
TEST(NameBoxSize, OneMeasureForTheFirstBoxAndNoneForTheNext)
{
    // Names no box of this run has listed yet.
    static int run = 0;
    const QString mark = QString::number(++run);
    const QStringList names{u"一度だけ測る 太郎"_s + mark, u"一度だけ測る 花子"_s + mark};
    for (int round = 0; round < 2; ++round) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new EmployeeNameBox(&window);
        layout->addWidget(box);
        box->SetLookup([&names](const QString&) {
            return Result<QList<NameBoxEmployee>>::Ok({{1, names.at(0)}, {2, names.at(1)}});
        });
        box->Relist();
        window.show();
        QCoreApplication::processEvents();
        // The first box may measure its empty list as it is made, then the
        // names once (not again at its first show); the next, nothing.
        if (round == 0) {
            EXPECT_GE(box->NameMeasures(), 1);
            EXPECT_LE(box->NameMeasures(), 2);
        } else {
            EXPECT_EQ(box->NameMeasures(), 0);
        }
    }
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A long name in a narrow box, reached by Tab or Shift+Tab as a person
// goes through a form: the box shows the name's start, the whole name is
// taken, and typing replaces it.
class NameBoxReachedTest : public ::testing::TestWithParam<Qt::Key> {};

TEST_P(NameBoxReachedTest, ALongNameShowsFromItsStartAndTypingReplacesIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QPushButton(u"前"_s, &window);
    auto* box = new EmployeeNameBox(&window);
    auto* after = new QPushButton(u"次"_s, &window);
    layout->addWidget(before);
    layout->addWidget(box);
    layout->addWidget(after);
    box->setFixedWidth(90);
    const QString name = u"長谷川 左右衛門之助太郎"_s;
    box->SetLookups([](const QString&) { return Result<QList<NameBoxEmployee>>::Ok({}); },
                    [](const QString&) { return Result<QList<NameBoxEmployee>>::Ok({}); });
    box->ShowChoices({{5, name}}, name);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* from = GetParam() == Qt::Key_Tab ? before : after;
    from->setFocus();
    QTest::keyClick(from, Qt::Key_Tab, GetParam() == Qt::Key_Tab ? Qt::NoModifier : Qt::ShiftModifier);
    ASSERT_TRUE(box->lineEdit()->hasFocus() || box->hasFocus());
    EXPECT_EQ(box->lineEdit()->selectedText(), name);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 0);
    // What is drawn: the line edit's first character is the name's first.
    const QRect caret = box->lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_LT(caret.left(), box->lineEdit()->fontMetrics().horizontalAdvance(u"長"_s) + 8);
    test::TypeKeys(box->lineEdit(), u"林"_s);
    EXPECT_EQ(box->lineEdit()->text(), u"林"_s);
}

INSTANTIATE_TEST_SUITE_P(Keys, NameBoxReachedTest, ::testing::Values(Qt::Key_Tab, Qt::Key_Backtab),
                         [](const auto& info) { return info.param == Qt::Key_Tab ? "Tab" : "ShiftTab"; });

}  // namespace
}  // namespace divez
