// The attendance book's name box in the linked program, typed as a person
// types: key by key, or through an input method that commits each
// character. One person's name is completed after every key, and a text
// that is nobody's whole name is refused on leaving.
#include "app/app_driver.h"

#include "support/key_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace divez {
namespace {

using test::Find;

// One character as the typist's keyboard or input method hands it over.
using TypeOne = std::function<void(QWidget* to, QChar c)>;

void AsKey(QWidget* to, QChar c) { test::TypeKeys(to, QString(c)); }

// An input method that commits at once, with no preedit shown first.
void AsCommit(QWidget* to, QChar c)
{
    QInputMethodEvent commit;
    commit.setCommitString(QString(c));
    QCoreApplication::sendEvent(to, &commit);
}

// The reading shown underlined, then the character committed (Mozc).
void AsConversion(QWidget* to, QChar c) { test::ComposeKeys(to, QString(c)); }

struct CompletionCase {
    const char* name;
    TypeOne type;
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

class NameBoxCompletionAppTest : public ::testing::TestWithParam<CompletionCase> {};

// Opens the attendance book from the main window and runs `drive` on it.
void InAttendanceBook(test::AppDriver& app, const std::function<void(QWidget*, QComboBox*)>& drive)
{
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command1")); },
                                      [&](QWidget* book) {
                                          ASSERT_EQ(book->objectName(), QStringLiteral("frmInput"));
                                          auto* box = Find<QComboBox>(book, QStringLiteral("dbcName"));
                                          ASSERT_NE(box, nullptr);
                                          test::Click(box);
                                          ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }));
                                          box->lineEdit()->selectAll();
                                          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
                                          drive(book, box);
                                      });
    ASSERT_TRUE(opened);
}

TEST_P(NameBoxCompletionAppTest, EveryKeyOfOnePersonsNameKeepsItCompleted)
{
    const CompletionCase& c = GetParam();
    test::AppDriver app;
    const QString full = QStringLiteral("鈴木　一郎");  // the sample's 氏名ID 3, nobody else holds 鈴
    InAttendanceBook(app, [&](QWidget*, QComboBox* box) {
        for (int typed = 1; typed <= full.size(); ++typed) {
            c.type(QApplication::focusWidget(), full.at(typed - 1));
            EXPECT_EQ(box->currentText(), full) << "after " << typed << " characters";
            EXPECT_EQ(box->lineEdit()->selectedText(), full.mid(typed)) << "after " << typed << " characters";
        }
        // Deleting still deletes, one character a key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        EXPECT_EQ(box->currentText(), full.left(4));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        EXPECT_EQ(box->currentText(), full.left(3));
        // Typing on after a deletion completes again.
        c.type(QApplication::focusWidget(), full.at(3));
        EXPECT_EQ(box->currentText(), full);
        EXPECT_EQ(box->lineEdit()->selectedText(), full.mid(4));
    });
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_P(NameBoxCompletionAppTest, TheFirstKeyAfterACompletionCompletesAgain)
{
    const CompletionCase& c = GetParam();
    test::AppDriver app;
    InAttendanceBook(app, [&](QWidget*, QComboBox* box) {
        c.type(QApplication::focusWidget(), QChar(u'鈴'));
        ASSERT_EQ(box->currentText(), QStringLiteral("鈴木　一郎"));
        c.type(QApplication::focusWidget(), QChar(u'木'));
        EXPECT_EQ(box->currentText(), QStringLiteral("鈴木　一郎"));
        EXPECT_EQ(box->lineEdit()->selectedText(), QStringLiteral("　一郎"));
    });
}

INSTANTIATE_TEST_SUITE_P(Table, NameBoxCompletionAppTest,
                         ::testing::Values(CompletionCase{"Keys", AsKey}, CompletionCase{"Commits", AsCommit},
                                           CompletionCase{"Conversions", AsConversion}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NameBoxLeavingAppTest, AFragmentSeveralNamesHoldIsNotRegistered)
{
    test::AppDriver app;
    bool ledgerOpened = false;
    InAttendanceBook(app, [&](QWidget* book, QComboBox* box) {
        test::TypeKeys(QApplication::focusWidget(), QStringLiteral("田"));  // 山田　太郎, 田中　健太, …
        ASSERT_EQ(box->currentText(), QStringLiteral("田"));
        app.WhenModal([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); },
                      [&](QWidget* ledger) { ledgerOpened = ledger->objectName().startsWith(QStringLiteral("frmTekiyo")); });
        EXPECT_TRUE(box->currentText().isEmpty());
        EXPECT_TRUE(book->isVisible());
    });
    EXPECT_EQ(app.MessageTexts(),
              QStringList{QStringLiteral("従業員氏名が登録されていません。従業員情報を入力してください。")});
    EXPECT_TRUE(ledgerOpened);
}

}  // namespace
}  // namespace divez
