// A new name composed with an input method over the whole selected
// 従業員氏名 is taken as in any other box: the composition stays open while
// it is typed, its commit becomes the name and its reading the フリガナ, and
// the ledger stores both; a cancelled one leaves the name and its reading.
// The input method here behaves as ibus does: when the program rewrites the
// box it is composing into, Qt resets the input context, and the input
// method then takes its composition away (an empty preedit) and commits
// nothing.
#include "staff/employee_ledger.h"

#include "shown_ledger.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::ShownLedger;
using test::TempWorkplace;

// An input method composing into one box, key by key.
class ComposingInputMethod {
public:
    explicit ComposingInputMethod(QLineEdit* box) : box_(box) {}

    // The preedit after one more key. The first one of a composition
    // replaces the box's selection; whatever else changes the box's text
    // while a composition is open is the program's rewrite, answered as
    // ibus answers the reset that comes with it.
    void Preedit(const QString& shown)
    {
        if (!open_) {
            open_ = true;
            outside_ = box_->text();
            if (box_->hasSelectedText())
                outside_.remove(box_->selectionStart(), box_->selectedText().size());
        }
        bool rewritten = false;
        const QMetaObject::Connection watch =
            QObject::connect(box_, &QLineEdit::textChanged, [&](const QString& t) { rewritten |= t != outside_; });
        QInputMethodEvent compose(
            shown, {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, int(shown.size()), QVariant())});
        QApplication::sendEvent(box_, &compose);
        QObject::disconnect(watch);
        if (rewritten) {
            ++resets_;
            TakeAway();
        }
    }
    // The converted text committed (nothing, when the composition was taken away).
    void Commit(const QString& text)
    {
        if (!open_)
            return;
        open_ = false;
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box_, &commit);
    }
    // The input method's Escape: the composition goes, nothing is committed.
    void Cancel() { TakeAway(); }
    int Resets() const { return resets_; }

private:
    void TakeAway()
    {
        open_ = false;
        QInputMethodEvent gone;
        QApplication::sendEvent(box_, &gone);
    }

    QLineEdit* box_;
    QString outside_;  // the box's text beside the composition
    bool open_ = false;
    int resets_ = 0;
};

// `romaji` typed with the input method on, as Mozc shows it: each letter
// that completes a kana turns into it (y → ｙ, ya → や).
void TypeKana(ComposingInputMethod& im, const QStringList& preedits)
{
    for (const QString& shown : preedits)
        im.Preedit(shown);
}

const QStringList kYamadaKeys = {u"ｙ"_s, u"や"_s, u"やｍ"_s, u"やま"_s, u"やまｄ"_s, u"やまだ"_s};


QString StoredOf(const TempWorkplace& w, const QString& column, int key)
{
    return w.Scalar(u"SELECT COALESCE("_s + column + u", '') FROM 従業員情報 WHERE 氏名ID = "_s + QString::number(key))
        .toString();
}

// Clicks into the box and selects its whole text (Ctrl+A).
void SelectWhole(QLineEdit* box)
{
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    ASSERT_FALSE(box->text().isEmpty());
    ASSERT_EQ(box->selectedText(), box->text());
}

struct ComposedBox {
    const char* name;
    QString box;
    QString column;
};
void PrintTo(const ComposedBox& c, std::ostream* os) { *os << c.name; }

class LedgerComposedOverSelectionTest : public ::testing::TestWithParam<ComposedBox> {};

TEST_P(LedgerComposedOverSelectionTest, TheCommittedTextReplacesTheSelectionAndIsStored)
{
    const ComposedBox c = GetParam();
    TempWorkplace w(true);
    ShownLedger l(w);
    const int key = l.screen.ShownKey().value_or(0);
    ASSERT_GT(key, 0);
    QLineEdit* box = l.Box(c.box);
    ASSERT_NE(box, nullptr);
    SelectWhole(box);
    ComposingInputMethod im(box);
    TypeKana(im, kYamadaKeys);
    im.Preedit(u"山田"_s);  // Space: converted, not yet committed
    EXPECT_EQ(im.Resets(), 0) << "the box was rewritten while it was being composed";
    EXPECT_EQ(box->text(), QString());  // the selection went with the first key
    im.Commit(u"山田"_s);
    EXPECT_EQ(box->text(), u"山田"_s);
    l.screen.close();  // Alt+F4
    EXPECT_FALSE(l.screen.isVisible());
    EXPECT_EQ(StoredOf(w, c.column, key), u"山田"_s);
    EXPECT_TRUE(l.host.Texts().isEmpty()) << l.host.Texts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Boxes, LedgerComposedOverSelectionTest,
                         ::testing::Values(ComposedBox{"name", u"txtName"_s, u"氏名"_s},
                                           ComposedBox{"nickname", u"Text24"_s, u"愛称"_s},
                                           ComposedBox{"reading", u"Text17"_s, u"フリガナ"_s}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LedgerNameComposition, TheNewNamesReadingIsTakenFromItsComposition)
{
    TempWorkplace w(true);
    ShownLedger l(w);
    const int key = l.screen.ShownKey().value_or(0);
    ASSERT_GT(key, 0);
    QLineEdit* name = l.Box(u"txtName"_s);
    QLineEdit* reading = l.Box(u"Text17"_s);
    ASSERT_TRUE(name && reading);
    SelectWhole(name);
    ComposingInputMethod im(name);
    TypeKana(im, kYamadaKeys);
    im.Preedit(u"山田"_s);
    im.Commit(u"山田"_s);
    EXPECT_EQ(im.Resets(), 0);
    EXPECT_EQ(name->text(), u"山田"_s);
    EXPECT_EQ(reading->text(), u"ﾔﾏﾀﾞ"_s);
    QTest::mouseClick(l.screen.findChild<QPushButton*>(u"cmdUpdate"_s), Qt::LeftButton);
    EXPECT_EQ(StoredOf(w, u"氏名"_s, key), u"山田"_s);
    EXPECT_EQ(StoredOf(w, u"フリガナ"_s, key), u"ﾔﾏﾀﾞ"_s);
    EXPECT_TRUE(l.host.Texts().isEmpty()) << l.host.Texts().join(u'\n').toStdString();
}

TEST(LedgerNameComposition, ACancelledCompositionKeepsTheNameAndItsReading)
{
    TempWorkplace w(true);
    ShownLedger l(w);
    const int key = l.screen.ShownKey().value_or(0);
    ASSERT_GT(key, 0);
    const QString storedName = StoredOf(w, u"氏名"_s, key);
    const QString storedReading = StoredOf(w, u"フリガナ"_s, key);
    QLineEdit* name = l.Box(u"txtName"_s);
    QLineEdit* reading = l.Box(u"Text17"_s);
    SelectWhole(name);
    ComposingInputMethod im(name);
    TypeKana(im, kYamadaKeys);
    EXPECT_EQ(im.Resets(), 0);
    im.Cancel();
    EXPECT_EQ(name->text(), storedName);
    EXPECT_EQ(name->selectedText(), storedName);
    EXPECT_EQ(reading->text(), storedReading);
    // Escape, no composition left: the ledger closes and stores what it shows.
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_FALSE(l.screen.isVisible());
    EXPECT_EQ(StoredOf(w, u"氏名"_s, key), storedName);
    EXPECT_EQ(StoredOf(w, u"フリガナ"_s, key), storedReading);
    EXPECT_TRUE(l.host.Texts().isEmpty()) << l.host.Texts().join(u'\n').toStdString();
}

}  // namespace
}  // namespace divez
