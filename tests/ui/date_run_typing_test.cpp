// A date typed into a date box is one run until Enter, Tab, a click, the
// focus leaving or a pause, however the characters arrive: ibus with Mozc
// commits the first digit alone as soon as its composition replaces a
// selected part, and the rest as a second composition committed at Enter.
// A month and day typed alone are that day in the year the box shows.
#include "ui/date_typing.h"
#include "ui/messages.h"
#include "ui/number_typing.h"

#include "support/date_boxes.h"
#include "support/key_typing.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez::date_run_test {
namespace {

using Box = test::DateBox;
// The part selected when the typing begins: the year as Tab, the box's
// Alt key or a dialog's opening leaves it, the month or the day by a
// double click on it, or the whole text as a refused date leaves it.
enum class Part { Year, Month, Day, All };

using Screen = test::DateScreen;

using test::MakeDateScreen;
using test::MessagesKept;

// Selects a part of the focused box as the user does: the year by Tab
// into the box (done by MakeDateScreen) or by a double click on it in a grid's
// cell, the month and the day by a double click on their digits.
void SelectPart(QDateEdit* box, Part part)
{
    QLineEdit* line = box->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    if (part == Part::All) {
        box->selectAll();
        ASSERT_EQ(line->selectedText(), line->text());
        return;
    }
    const QString text = line->text();
    const int month = int(text.indexOf(u'/')) + 1;
    const int day = int(text.indexOf(u'/', month)) + 1;
    const int start = part == Part::Year ? 0 : (part == Part::Month ? month : day);
    const QString shown = part == Part::Year ? text.left(4) : text.mid(start, 2);
    if (part != Part::Year || !line->selectedText().startsWith(shown)) {
        line->setCursorPosition(start + 1);
        const QPoint at(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), line->height() / 2);
        QTest::mouseDClick(line, Qt::LeftButton, {}, at);
    }
    ASSERT_EQ(line->selectedText(), shown) << line->text().toStdString();
}

// What ibus sends for Mozc in hiragana mode: each piece composed (the
// reading underlined as it grows) and then committed with the composition
// emptied. The first piece is the lone digit ibus commits early.
void IbusTypes(const QStringList& pieces)
{
    for (const QString& piece : pieces)
        test::ComposeGrowingAndCommit(QApplication::focusObject(), piece);
}

// Mozc's whole composition committed at once (fcitx5, or a box whose part
// was not selected).
void MozcCommits(const QString& reading) { test::ComposeAndCommit(QApplication::focusWidget(), reading); }

QString Iso(const QDate& d) { return d.toString(Qt::ISODate); }

// The screen with the box of `kind` focused and `part` of it selected, as
// the user starts typing.
void OpenWithPart(Screen& s, Box kind, const QDate& date, const QDate& other, Part part)
{
    MakeDateScreen(s, kind, date, other);
    if (::testing::Test::HasFatalFailure())
        return;
    SelectPart(s.box, part);
}

// A table of typing cases, run with the programs' date and number typing
// installed as their mains install it.
template <typename Case>
class DateTypingTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        AcceptTypedDatesEverywhere(qApp);
        AcceptFullWidthNumbersEverywhere(qApp);
    }
};

// ---------------------------------------------------------------------------
// The input method's early commit: the digits after it go on the same run.

struct SplitCase {
    const char* name;
    Box box;
    Part part;
    QDate date;    // the box's date before
    QDate other;   // a period's other end, which must stay
    QStringList pieces;
    QDate expected;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class EarlyCommitTest : public DateTypingTest<SplitCase> {};

TEST_P(EarlyCommitTest, TheRunIsReadWhole)
{
    const SplitCase& c = GetParam();
    MessagesKept messages;
    Screen s;
    OpenWithPart(s, c.box, c.date, c.other, c.part);
    if (HasFatalFailure())
        return;
    QList<QDate> heard;
    QObject::connect(s.box, &QDateEdit::dateChanged, s.box, [&heard](const QDate& d) { heard << d; });
    QList<QDate> otherMoves;
    if (s.from) {
        QDateEdit* otherEnd = s.box == s.from ? s.to : s.from;
        QObject::connect(otherEnd, &QDateEdit::dateChanged, otherEnd, [&otherMoves](const QDate& d) {
            otherMoves << d;
        });
    }

    IbusTypes(c.pieces);
    // The Enter that made Mozc commit went to the input method; the user's
    // next Enter moves on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();

    EXPECT_EQ(s.Taken(), c.expected) << Iso(s.Taken()).toStdString();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
    if (!s.grid) {
        // The screen hears of the date typed and of no date on the way.
        for (const QDate& d : std::as_const(heard))
            EXPECT_EQ(d, c.expected) << "the box told " << Iso(d).toStdString();
        EXPECT_FALSE(heard.isEmpty());
    }
    if (s.from) {
        const QDate otherNow = s.box == s.from ? s.to->date() : s.from->date();
        EXPECT_EQ(otherNow, c.other) << "the period's other end moved to " << Iso(otherNow).toStdString();
        EXPECT_TRUE(otherMoves.isEmpty()) << "the other end followed " << Iso(otherMoves.first()).toStdString();
    }
}

const QDate kToday(2026, 12, 18);

INSTANTIATE_TEST_SUITE_P(
    Ibus, EarlyCommitTest,
    ::testing::Values(
        SplitCase{"DaySelected", Box::Plain, Part::Day, kToday, {}, {u"２"_s, u"５"_s}, QDate(2026, 12, 25)},
        SplitCase{"MonthSelected", Box::Plain, Part::Month, kToday, {}, {u"１"_s, u"１"_s}, QDate(2026, 11, 18)},
        SplitCase{"YearSelected", Box::Plain, Part::Year, kToday, {}, {u"２"_s, u"０２７"_s}, QDate(2027, 12, 18)},
        SplitCase{"YearSelectedMonthAndDay", Box::Plain, Part::Year, kToday, {}, {u"１"_s, u"２・８"_s},
                  QDate(2026, 12, 8)},
        SplitCase{"DaySelectedWholeDate", Box::Plain, Part::Day, kToday, {}, {u"２"_s, u"０２６・１２・２５"_s},
                  QDate(2026, 12, 25)},
        SplitCase{"MonthSelectedWholeDate", Box::Plain, Part::Month, kToday, {}, {u"２"_s, u"０２６１２２５"_s},
                  QDate(2026, 12, 25)},
        SplitCase{"PeriodFromMonthSelected", Box::PeriodFrom, Part::Month, QDate(2026, 12, 1), QDate(2026, 12, 31),
                  {u"１"_s, u"１"_s}, QDate(2026, 11, 1)},
        SplitCase{"PeriodFromDaySelectedWholeDate", Box::PeriodFrom, Part::Day, QDate(2026, 12, 1),
                  QDate(2026, 12, 31), {u"２"_s, u"０２６・１２・２０"_s}, QDate(2026, 12, 20)},
        SplitCase{"PeriodToDaySelected", Box::PeriodTo, Part::Day, QDate(2026, 12, 31), QDate(2026, 12, 20),
                  {u"２"_s, u"５"_s}, QDate(2026, 12, 25)},
        SplitCase{"PeriodToYearSelectedWholeDate", Box::PeriodTo, Part::Year, QDate(2026, 12, 31),
                  QDate(2026, 12, 20), {u"２"_s, u"０２６１２２５"_s}, QDate(2026, 12, 25)},
        SplitCase{"GridCellDaySelected", Box::GridCell, Part::Day, kToday, {}, {u"２"_s, u"５"_s},
                  QDate(2026, 12, 25)},
        SplitCase{"GridCellMonthSelected", Box::GridCell, Part::Month, kToday, {}, {u"１"_s, u"１"_s},
                  QDate(2026, 11, 18)},
        SplitCase{"AllSelectedWholeDate", Box::Plain, Part::All, kToday, {}, {u"２"_s, u"０２６１２２５"_s},
                  QDate(2026, 12, 25)},
        SplitCase{"AllSelectedMonthAndDay", Box::Plain, Part::All, kToday, {}, {u"１"_s, u"２月８日"_s},
                  QDate(2026, 12, 8)},
        SplitCase{"MonthBoxYearSelected", Box::Month, Part::Year, kToday, {}, {u"２"_s, u"０２７・３"_s},
                  QDate(2027, 3, 18)}),
    [](const auto& info) { return std::string(info.param.name); });

// A lone digit is a finished part once the user stops: the run ends after a
// pause, told once, and the next digit begins a run of its own.
TEST(EarlyCommitPause, ALoneDigitIsTakenAfterAPause)
{
    AcceptTypedDatesEverywhere(qApp);
    AcceptFullWidthNumbersEverywhere(qApp);
    MessagesKept messages;
    Screen s;
    OpenWithPart(s, Box::Plain, kToday, {}, Part::Day);
    if (::testing::Test::HasFatalFailure())
        return;
    QSignalSpy heard(s.box, &QDateEdit::dateChanged);
    IbusTypes({u"２"_s});
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(heard.wait(6000));
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first().at(0).toDate(), QDate(2026, 12, 2));
    EXPECT_TRUE(messages.texts.isEmpty());
}

// ---------------------------------------------------------------------------
// A month and day alone, typed where the year is selected (Tab, the box's
// Alt key, a dialog opening on it) or after Home, by keys or through Mozc.

enum class Form { Keys, FullWidthKeys, MozcMiddleDot, MozcKanji };

struct MonthDayCase {
    const char* name;
    Box box;
    Form form;
    QDate date;
    QDate other;
    QDate expected;
};

void PrintTo(const MonthDayCase& c, std::ostream* os) { *os << c.name; }

void TypeMonthAndDay(QDateEdit* box, Form form, const QDate& date)
{
    const QString m = QString::number(date.month());
    const QString d = QString::number(date.day());
    switch (form) {
    case Form::Keys:
        QTest::keyClicks(box, m + u'/' + d);
        break;
    case Form::FullWidthKeys:
        test::TypeKeys(box, test::FullWidth(m + u'/' + d));
        break;
    case Form::MozcMiddleDot:
        MozcCommits(test::FullWidth(m) + u"・"_s + test::FullWidth(d));
        break;
    case Form::MozcKanji:
        MozcCommits(test::FullWidth(m) + u"月"_s + test::FullWidth(d) + u"日"_s);
        break;
    }
}

class MonthAndDayTest : public DateTypingTest<MonthDayCase> {};

TEST_P(MonthAndDayTest, IsThatDayInTheShownYear)
{
    const MonthDayCase& c = GetParam();
    MessagesKept messages;
    Screen s;
    OpenWithPart(s, c.box, c.date, c.other, Part::Year);
    if (HasFatalFailure())
        return;
    QList<QDate> heard;
    QObject::connect(s.box, &QDateEdit::dateChanged, s.box, [&heard](const QDate& d) { heard << d; });
    TypeMonthAndDay(s.box, c.form, c.expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();

    EXPECT_EQ(s.Taken(), c.expected) << Iso(s.Taken()).toStdString();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
    for (const QDate& d : std::as_const(heard))
        EXPECT_EQ(d, c.expected) << "the box told " << Iso(d).toStdString();
    if (s.from) {
        const QDate otherNow = s.box == s.from ? s.to->date() : s.from->date();
        EXPECT_EQ(otherNow, c.other) << Iso(otherNow).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    YearSelected, MonthAndDayTest,
    ::testing::Values(
        MonthDayCase{"PlainKeys", Box::Plain, Form::Keys, kToday, {}, QDate(2026, 12, 8)},
        MonthDayCase{"PlainFullWidthKeys", Box::Plain, Form::FullWidthKeys, kToday, {}, QDate(2026, 12, 8)},
        MonthDayCase{"PlainMozcMiddleDot", Box::Plain, Form::MozcMiddleDot, kToday, {}, QDate(2026, 12, 8)},
        MonthDayCase{"PlainMozcKanji", Box::Plain, Form::MozcKanji, kToday, {}, QDate(2026, 12, 8)},
        MonthDayCase{"AnotherYearShown", Box::Plain, Form::Keys, QDate(2025, 3, 31), {}, QDate(2025, 1, 20)},
        MonthDayCase{"PeriodFromKeys", Box::PeriodFrom, Form::Keys, QDate(2026, 12, 18), QDate(2026, 12, 31),
                     QDate(2026, 12, 1)},
        MonthDayCase{"PeriodFromMozc", Box::PeriodFrom, Form::MozcMiddleDot, QDate(2026, 12, 18),
                     QDate(2026, 12, 31), QDate(2026, 12, 1)},
        MonthDayCase{"PeriodToKeys", Box::PeriodTo, Form::Keys, QDate(2026, 12, 18), QDate(2026, 12, 1),
                     QDate(2026, 12, 5)},
        MonthDayCase{"PeriodToMozcKanji", Box::PeriodTo, Form::MozcKanji, QDate(2026, 12, 18), QDate(2026, 12, 1),
                     QDate(2026, 12, 5)},
        MonthDayCase{"GridCellKeys", Box::GridCell, Form::Keys, kToday, {}, QDate(2026, 12, 8)},
        MonthDayCase{"GridCellMozc", Box::GridCell, Form::MozcMiddleDot, kToday, {}, QDate(2026, 12, 8)}),
    [](const auto& info) { return std::string(info.param.name); });

// The year changes only where its four digits were typed: what would give
// a year nobody typed is refused aloud and the box keeps its date; a box of
// months still takes its year and month as six digits.
struct YearCase {
    const char* name;
    Box box;
    bool mozc;
    QString typed;  // half-width; through Mozc full-width
    QDate expected;
    bool refused;
};

void PrintTo(const YearCase& c, std::ostream* os) { *os << c.name; }

class TypedYearTest : public DateTypingTest<YearCase> {};

TEST_P(TypedYearTest, FourDigitsOrNone)
{
    const YearCase& c = GetParam();
    MessagesKept messages;
    Screen s;
    OpenWithPart(s, c.box, kToday, {}, Part::Year);
    if (HasFatalFailure())
        return;
    if (c.mozc)
        MozcCommits(test::FullWidth(c.typed));
    else
        QTest::keyClicks(s.box, c.typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.Taken(), c.expected) << Iso(s.Taken()).toStdString();
    EXPECT_EQ(messages.texts, c.refused ? QStringList{BadTypedDateMessage()} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    YearSelected, TypedYearTest,
    ::testing::Values(YearCase{"SixDigitsKeys", Box::Plain, false, u"261210"_s, kToday, true},
                      YearCase{"SixDigitsMozc", Box::Plain, true, u"261210"_s, kToday, true},
                      YearCase{"SixDigitsInAGridCell", Box::GridCell, false, u"261210"_s, kToday, true},
                      YearCase{"SixDigitsInAPeriod", Box::PeriodFrom, true, u"261210"_s, kToday, true},
                      YearCase{"TwoDigitYearWithMonthAndDay", Box::Plain, false, u"26/12/10"_s, kToday, true},
                      YearCase{"TwoDigitsAlone", Box::Plain, false, u"12"_s, kToday, true},
                      YearCase{"AYearAlone", Box::Plain, false, u"2027"_s, QDate(2027, 12, 18), false},
                      YearCase{"AWholeDate", Box::Plain, true, u"20261210"_s, QDate(2026, 12, 10), false},
                      YearCase{"MonthBoxSixDigits", Box::Month, false, u"202611"_s, QDate(2026, 11, 18), false},
                      YearCase{"MonthBoxSixDigitsMozc", Box::Month, true, u"202611"_s, QDate(2026, 11, 18), false},
                      YearCase{"MonthBoxTwoDigitYear", Box::Month, false, u"26/11"_s, kToday, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The one reading for a date typed whole elsewhere (a box that reads its
// text itself): the same rules, told when refused.
TEST(TakeTypedDate, ReadsAsTheBoxReadsARun)
{
    MessagesKept messages;
    QDateEdit box(kToday);
    box.setDisplayFormat(test::kDateBoxDayFormat);
    box.setMinimumDate(QDate(2001, 1, 1));
    EXPECT_TRUE(TakeTypedDate(&box, u"１２・８"_s));
    EXPECT_EQ(box.date(), QDate(2026, 12, 8));
    EXPECT_TRUE(TakeTypedDate(&box, u"２０１１・０５・０２"_s));
    EXPECT_EQ(box.date(), QDate(2011, 5, 2));
    EXPECT_TRUE(TakeTypedDate(&box, u"20120603"_s));
    EXPECT_EQ(box.date(), QDate(2012, 6, 3));
    EXPECT_FALSE(TakeTypedDate(&box, u"261210"_s));
    EXPECT_EQ(box.date(), QDate(2012, 6, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.texts, QStringList{BadTypedDateMessage()});
}

}  // namespace
}  // namespace divez::date_run_test
