// Digits typed through the input method in hiragana mode, in the linked
// program: the attendance book's period and entry boxes take the full-width
// text Mozc commits as the half-width one.
#include "app/app_driver.h"

#include "support/key_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace divez {
namespace {

using test::Find;

// As Mozc: the reading shown underlined, then committed; then Tab.
void CommitAndTab(QWidget* box, const QString& text)
{
    box->setFocus(Qt::MouseFocusReason);
    // A date edit is a spin box and not a line edit, so one of the two casts gives null and is
    // skipped. Selecting the old value makes the commit replace it; otherwise the digits would
    // land among those already there.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        spin->selectAll();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->selectAll();
    // The text goes to whichever widget holds the focus, as real input would. The Tab after it
    // takes the focus away, so callers see the value as it stands once the box has been left.
    test::ComposeAndCommit(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

struct BookBoxCase {
    const char* name;
    const char* box;
    QString typed;     // half-width; committed full-width
    // Reads the box back as text, so date boxes and plain line edits can share one table and one
    // comparison.
    std::function<QString(QWidget*)> read;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its output, instead of
// dumping the bytes of the struct.
void PrintTo(const BookBoxCase& c, std::ostream* os) { *os << c.name; }

class AttendanceBookFullWidthAppTest : public ::testing::TestWithParam<BookBoxCase> {};

// The ISO form keeps the expected value independent of the box's display format: 20301231 typed is
// compared as 2030-12-31.
QString DateOf(QWidget* w) { return qobject_cast<QDateEdit*>(w)->date().toString(Qt::ISODate); }
QString TextOf(QWidget* w) { return qobject_cast<QLineEdit*>(w)->text(); }

TEST_P(AttendanceBookFullWidthAppTest, TheBoxTakesTheFullWidthDigits)
{
    const BookBoxCase& c = GetParam();
    test::AppDriver app;
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command1")); }, [&](QWidget* book) {
        // A failed ASSERT in this lambda returns from the lambda only; the test body still goes on
        // to its own checks after it.
        ASSERT_EQ(book->objectName(), QStringLiteral("frmInput"));
        QWidget* box = Find<QWidget>(book, QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        CommitAndTab(box, test::FullWidth(c.typed));
        EXPECT_EQ(c.read(box), c.expected);
    });
    // The checks on the box sit in the lambda, so a book that never opened would otherwise pass
    // with nothing compared.
    ASSERT_TRUE(opened);
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttendanceBookFullWidthAppTest,
    ::testing::Values(BookBoxCase{"PeriodEnd", "DTPicker3", QStringLiteral("20301231"), DateOf,
                                  QStringLiteral("2030-12-31")},
                      BookBoxCase{"EntryDate", "DTPicker1", QStringLiteral("2030/01/05"), DateOf,
                                  QStringLiteral("2030-01-05")},
                      BookBoxCase{"BreakMinutes", "Text15", QStringLiteral("60"), TextOf, QStringLiteral("60")},
                      BookBoxCase{"StartHour", "Text1", QStringLiteral("9"), TextOf, QStringLiteral("9")}),
    [](const auto& info) { return std::string(info.param.name); });

// A date no calendar has is refused aloud and the period stays.
TEST(AttendanceBookDateRefusalAppTest, ADateThatCannotBeReadIsRefusedAloud)
{
    test::AppDriver app;
    QDate before;
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command1")); }, [&](QWidget* book) {
        auto* end = Find<QDateEdit>(book, QStringLiteral("DTPicker3"));
        ASSERT_NE(end, nullptr);
        // Taken before typing, because the refusal is judged by the date being unchanged and not
        // by a fixed value.
        before = end->date();
        // Month 13, day 40: eight digits like the accepted 20301231, but no date.
        CommitAndTab(end, test::FullWidth(QStringLiteral("20261340")));
        EXPECT_EQ(end->date(), before);
    });
    ASSERT_TRUE(opened);
    // Comparing the whole list also fails on a second message, so the refusal must be said exactly
    // once.
    EXPECT_EQ(app.MessageTexts(), QStringList{QStringLiteral("日付に誤りがあります。年月日を数字で入力してください。")});
}

// The employee ledger's postal code and telephone boxes: Mozc gives the
// hyphen as the long vowel mark ー in hiragana mode.
TEST(EmployeeLedgerFullWidthAppTest, PostalCodeAndTelephoneAreReadHalfWidth)
{
    test::AppDriver app;
    // Already the character the input method commits, so it is joined in as it is and not passed
    // through FullWidth.
    const QString hyphen = QStringLiteral("ー");
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command17")); }, [&](QWidget* ledger) {
        // Only the start of the name is required; the full name is printed if it differs.
        ASSERT_TRUE(ledger->objectName().startsWith(QStringLiteral("frmTekiyo"))) << ledger->objectName().toStdString();
        auto* postal = Find<QLineEdit>(ledger, QStringLiteral("Text10"));
        auto* phone = Find<QLineEdit>(ledger, QStringLiteral("Text14"));
        ASSERT_NE(postal, nullptr);
        ASSERT_NE(phone, nullptr);
        CommitAndTab(postal, test::FullWidth(QStringLiteral("157")) + hyphen + test::FullWidth(QStringLiteral("0062")));
        EXPECT_EQ(postal->text(), QStringLiteral("157-0062"));
        // Two marks in one number: 090ー1234ー5678 has to come out with both turned into hyphens,
        // not just the first.
        CommitAndTab(phone, test::FullWidth(QStringLiteral("090")) + hyphen + test::FullWidth(QStringLiteral("1234")) +
                                hyphen + test::FullWidth(QStringLiteral("5678")));
        EXPECT_EQ(phone->text(), QStringLiteral("090-1234-5678"));
    });
    ASSERT_TRUE(opened);
}

}  // namespace
}  // namespace divez
