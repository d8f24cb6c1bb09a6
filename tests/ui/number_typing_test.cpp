// Digits typed through a Japanese input method in hiragana mode: Mozc shows
// the reading (preedit) and then commits full-width text; every kind of box
// that takes digits reads it as the half-width text, and a date box that
// cannot read it says so.
#include "ui/number_typing.h"

#include "support/key_typing.h"
#include "ui/date_typing.h"
#include "ui/messages.h"

#include <QApplication>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::ComposeAndCommit;
QString Wide(const QString& text) { return test::FullWidth(text); }

// The box is given as a function, so that every test builds its own inside its own window.
struct BoxCase {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;
    QString committed;
    QString shown;            // the box's text afterwards
    QString message;          // empty: none
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// The hints are what tells a digit box from a name box: with ImhPreferNumbers a full-width １２０００
// is read as 12000, while with ImhNone ユーキ１ stays as typed.
QLineEdit* LineWith(QWidget* parent, Qt::InputMethodHints hints)
{
    auto* e = new QLineEdit(parent);
    e->setInputMethodHints(hints);
    return e;
}

// The refusal cases rest on these two dates. A refused text leaves the box at 2026/12/17, and
// 19991231, though a real date, lies before the minimum.
QDateEdit* DateBox(QWidget* parent, const QString& format)
{
    auto* d = new QDateEdit(QDate(2026, 12, 17), parent);
    d->setDisplayFormat(format);
    d->setMinimumDate(QDate(2001, 1, 1));
    return d;
}

// QSpinBox and QDateEdit both derive from QAbstractSpinBox, so the second branch reads either.
// Other widgets give an empty text.
QString TextOf(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        return spin->text();
    return {};
}

class NumberTypingTest : public ::testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override
    {
        // As the programs' mains install them: date boxes type their dates themselves.
        AcceptTypedDatesEverywhere(qApp);
        AcceptFullWidthNumbersEverywhere(qApp);
        // Collects the messages instead of showing them, as a real message box would wait for a
        // click. The handler captures the fixture, so TearDown must put the previous one back
        // before the fixture is destroyed.
        previous = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages << r.text;
            return QMessageBox::Ok;
        });
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
    }
    void TearDown() override { SetMessageHandler(previous); }

    // Owns the boxes put into it, as their parent, so they go when the fixture does.
    std::unique_ptr<QWidget> window;
    QStringList messages;
    MessageHandler previous;
};

TEST_P(NumberTypingTest, FullWidthCommitIsReadAsHalfWidth)
{
    const BoxCase& c = GetParam();
    QWidget* box = c.make(window.get());
    window->layout()->addWidget(box);
    window->layout()->addWidget(new QPushButton(u"次"_s, window.get()));
    window->show();
    // A widget gets the keyboard focus only inside the active window, so this comes before
    // setFocus.
    QApplication::setActiveWindow(window.get());
    box->setFocus(Qt::MouseFocusReason);
    // With everything selected the commit replaces the present text; otherwise it would be
    // inserted into the 2026/12/17 a date box starts with.
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->selectAll();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        spin->selectAll();
    ComposeAndCommit(box, c.committed);
    // A refusal is told once the input method's event has returned.
    QCoreApplication::processEvents();
    EXPECT_EQ(TextOf(box), c.shown);
    // The whole list is compared, so a message nobody expected fails the case just as a missing or
    // repeated one does.
    EXPECT_EQ(messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
}

// The input method commits its composition again when the message takes the
// focus: the box refuses that quietly, and the user is told once, not in a
// message per commit without end.
TEST_F(NumberTypingTest, AnUnreadableDateCommittedAgainWhileTheMessageShowsIsToldOnce)
{
    QDateEdit* box = DateBox(window.get(), u"yyyy/MM/dd"_s);
    window->layout()->addWidget(box);
    window->show();
    QApplication::setActiveWindow(window.get());
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    // Month 13 and day 40: eight digits in the right form, but no such date.
    const QString bad = Wide(u"20261340"_s);
    int resent = 0;
    // Replaces the handler set in SetUp. TearDown still restores the one from before both, since
    // previous is not touched here.
    SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        messages << r.text;
        // The limit keeps a failure finite: if every repeated commit brought its own message, the
        // list would end at four entries instead of going on without end.
        if (resent++ < 3)
            ComposeAndCommit(box, bad);  // as the input method does on the focus change
        return QMessageBox::Ok;
    });
    ComposeAndCommit(box, bad);
    // Leaves the event loop time to deliver messages that were posted late, so that a second one
    // would be counted.
    QTest::qWait(50);
    EXPECT_EQ(messages, QStringList{u"日付に誤りがあります。年月日を数字で入力してください。"_s});
    // Neither the first commit nor the repeated ones may move the date.
    EXPECT_EQ(box->date(), QDate(2026, 12, 17));
}

// Compared with the shown message character by character, so a change to the program's wording has
// to be made here too.
const QString kBadDate = u"日付に誤りがあります。年月日を数字で入力してください。"_s;

// How a mark is read depends on the box: ー becomes a hyphen in a telephone number, but separates
// the parts of a date. In a time box 時 stands for the colon and 分 is dropped, so 18時30分 gives
// 18:30, and 9時 alone is filled up to 9:00. A date box takes eight digits or separated parts, with
// single digits padded by its format, as in 2026/12/01. A month box takes six digits, so 202703
// shows as 2027年 3月.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberTypingTest,
    ::testing::Values(
        BoxCase{"YenAmount", [](QWidget* p) { return LineWith(p, Qt::ImhPreferNumbers); }, Wide(u"12000"_s),
                u"12000"_s, {}},
        BoxCase{"AmountWithTheInputMethodsComma", [](QWidget* p) { return LineWith(p, Qt::ImhPreferNumbers); },
                Wide(u"1"_s) + u"、"_s + Wide(u"000"_s), u"1,000"_s, {}},
        BoxCase{"EmployeeNumber",
                [](QWidget* p) { return LineWith(p, Qt::ImhPreferNumbers | Qt::ImhPreferLatin); }, Wide(u"3"_s),
                u"3"_s, {}},
        BoxCase{"PostalCode", [](QWidget* p) { return LineWith(p, Qt::ImhDialableCharactersOnly); },
                Wide(u"157-0062"_s), u"157-0062"_s, {}},
        BoxCase{"TelephoneWithTheLongVowelMark", [](QWidget* p) { return LineWith(p, Qt::ImhDigitsOnly); },
                Wide(u"03"_s) + u"ー"_s + Wide(u"1234"_s) + u"ー"_s + Wide(u"5678"_s), u"03-1234-5678"_s, {}},
        BoxCase{"TimeWithColon", [](QWidget* p) { return LineWith(p, Qt::ImhPreferNumbers); }, Wide(u"18:30"_s),
                u"18:30"_s, {}},
        BoxCase{"Count",
                [](QWidget* p) {
                    // The range lifts the starting value from 0 to 1. The typed 3 must replace
                    // that 1: 13 and 31 would lie within the range as well, so the box itself
                    // would not turn them down.
                    auto* s = new QSpinBox(p);
                    s->setRange(1, 99);
                    return s;
                },
                Wide(u"3"_s), u"3"_s, {}},
        BoxCase{"DateAsEightDigits", [](QWidget* p) { return DateBox(p, u"yyyy/MM/dd"_s); }, Wide(u"20261218"_s),
                u"2026/12/18"_s, {}},
        BoxCase{"DateWithSlashes", [](QWidget* p) { return DateBox(p, u"yyyy/MM/dd (ddd)"_s); },
                Wide(u"2027/01/05"_s), QDate(2027, 1, 5).toString(u"yyyy/MM/dd (ddd)"_s), {}},
        BoxCase{"DateConvertedToKanji", [](QWidget* p) { return DateBox(p, u"yyyy/MM/dd"_s); },
                Wide(u"2026"_s) + u"年"_s + Wide(u"12"_s) + u"月"_s + Wide(u"1"_s) + u"日"_s, u"2026/12/01"_s, {}},
        BoxCase{"MonthBox", [](QWidget* p) { return DateBox(p, u"yyyy年 M月"_s); }, Wide(u"202703"_s),
                u"2027年 3月"_s, {}},
        // Mozc in hiragana mode turns '/' into the middle dot.
        BoxCase{"DateWithMozcsMiddleDots", [](QWidget* p) { return DateBox(p, u"yyyy/MM/dd"_s); },
                Wide(u"2026/12/11"_s).replace(u'／', u'・'), u"2026/12/11"_s, {}},
        BoxCase{"DateWithHalfWidthMiddleDots", [](QWidget* p) { return DateBox(p, u"yyyy/MM/dd (ddd)"_s); },
                u"2027･1･5"_s, QDate(2027, 1, 5).toString(u"yyyy/MM/dd (ddd)"_s), {}},
        BoxCase{"DateWithMinusSigns", [](QWidget* p) { return DateBox(p, u"yyyy/MM/dd"_s); },
                Wide(u"2026"_s) + u"−"_s + Wide(u"12"_s) + u"ー"_s + Wide(u"03"_s), u"2026/12/03"_s, {}},
        BoxCase{"MonthBoxWithMiddleDot", [](QWidget* p) { return DateBox(p, u"yyyy年 M月"_s); },
                Wide(u"2027"_s) + u"・"_s + Wide(u"3"_s), u"2027年 3月"_s, {}},
        BoxCase{"TimeWithKanji", [](QWidget* p) { return LineWith(p, Qt::ImhTime); },
                Wide(u"18"_s) + u"時"_s + Wide(u"30"_s) + u"分"_s, u"18:30"_s, {}},
        BoxCase{"TimeWithTheHourOnly", [](QWidget* p) { return LineWith(p, Qt::ImhTime); }, Wide(u"9"_s) + u"時"_s,
                u"9:00"_s, {}},
        BoxCase{"TimeWithFullWidthColon", [](QWidget* p) { return LineWith(p, Qt::ImhTime | Qt::ImhPreferNumbers); },
                Wide(u"07:05"_s), u"07:05"_s, {}},
        BoxCase{"NoSuchDateIsRefusedAloud", [](QWidget* p) { return DateBox(p, u"yyyy/MM/dd"_s); },
                Wide(u"20261340"_s), u"2026/12/17"_s, kBadDate},
        BoxCase{"LettersInADateAreRefusedAloud", [](QWidget* p) { return DateBox(p, u"yyyy/MM/dd"_s); },
                u"あした"_s, u"2026/12/17"_s, kBadDate},
        BoxCase{"DateBeforeTheBoxsFirstIsRefusedAloud", [](QWidget* p) { return DateBox(p, u"yyyy/MM/dd"_s); },
                Wide(u"19991231"_s), u"2026/12/17"_s, kBadDate},
        // A name box asks for no digits: its text is left as typed.
        BoxCase{"NameBoxKeepsItsText", [](QWidget* p) { return LineWith(p, Qt::ImhNone); }, u"ユーキ１"_s,
                u"ユーキ１"_s, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys that carry a full-width character reach a digit box as half-width keys.
TEST(NumberTypingKeys, FullWidthKeysAreTypedHalfWidth)
{
    // This test has no fixture to install the conversion, and it may be run alone.
    AcceptFullWidthNumbersEverywhere(qApp);
    QWidget window;
    auto* box = LineWith(&window, Qt::ImhPreferNumbers);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    // The key code is unknown, so the character is all the box has to go by. The digits arrive one
    // key at a time, not as one committed text.
    for (const QChar c : Wide(u"0930"_s))
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // The leading zero must survive: the box holds text, not a number.
    EXPECT_EQ(box->text(), u"0930"_s);
}

}  // namespace
}  // namespace divez
