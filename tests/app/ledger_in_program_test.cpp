// The employee ledger in the linked program, opened from the main window as
// a user opens it. While another program holds the workplace file it says
// it could not read, shows nobody, and leaves the employees as they were
// (no blank employee added, none swept on closing). With the file free, a
// new name composed over the whole selected 従業員氏名 is taken as the
// input method commits it, with its reading, and stored on closing.
#include "app/app_driver.h"

#include "data/database.h"
#include "staff/employee_ledger.h"
#include "support/other_program_lock.h"
#include "support/stored_rows.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

class LedgerInProgramTest : public ::testing::Test {
protected:
    void TearDown() override { SetBusyBudgetMs(0); }
};

TEST_F(LedgerInProgramTest, AHeldFileIsToldAndNoEmployeeIsAddedOrSwept)
{
    if (test::DefaultWorkplaceKind() == test::WorkplaceKind::Server)
        GTEST_SKIP() << "the file is held by another program's connection";
    SetBusyBudgetMs(100);
    test::AppDriver app;
    const QStringList before = test::StoredEmployeeRows(app.workplace());
    {
        test::OtherProgramsLock lock(app.workplace().path());
        ASSERT_TRUE(lock.Held());
        const bool opened = app.WhenModal([&] { app.window().Open(u"frmTekiyo"_s, {}, &app.window()); },
                                          [&](QWidget* modal) {
                                              auto* ledger = qobject_cast<EmployeeLedger*>(modal);
                                              ASSERT_NE(ledger, nullptr);
                                              QCoreApplication::processEvents();
                                              EXPECT_EQ(ledger->RowCount(), 0);
                                              EXPECT_EQ(ledger->EditMode(), LedgerEditMode::Browse);
                                              ledger->close();  // Alt+F4
                                              EXPECT_FALSE(ledger->isVisible());
                                          });
        ASSERT_TRUE(opened);
    }
    const QStringList said = app.MessageTexts();
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.first().startsWith(u"従業員台帳を読み込めませんでした。"_s)) << said.join(u'\n').toStdString();
    for (const QString& text : said)
        EXPECT_FALSE(text.contains(u"追加できませんでした"_s)) << text.toStdString();
    SetBusyBudgetMs(0);
    EXPECT_EQ(test::StoredEmployeeRows(app.workplace()), before);
}

TEST_F(LedgerInProgramTest, ANameComposedOverTheWholeSelectedNameIsStoredWithItsReading)
{
    test::AppDriver app;
    int key = 0;
    const bool opened = app.WhenModal([&] { app.window().Open(u"frmTekiyo"_s, {}, &app.window()); },
                                      [&](QWidget* modal) {
        auto* ledger = qobject_cast<EmployeeLedger*>(modal);
        ASSERT_NE(ledger, nullptr);
        key = ledger->ShownKey().value_or(0);
        ASSERT_GT(key, 0);
        auto* name = ledger->findChild<QLineEdit*>(u"txtName"_s);
        test::Click(name);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(name->selectedText(), name->text());
        QStringList shownWhileComposing;
        const auto watch = QObject::connect(name, &QLineEdit::textChanged,
                                            [&](const QString& t) { shownWhileComposing << t; });
        // Mozc's preedits for y, a, m, a, d, a, then Space (converted).
        for (const QString& shown : {u"ｙ"_s, u"や"_s, u"やｍ"_s, u"やま"_s, u"やまｄ"_s, u"やまだ"_s, u"山田"_s}) {
            QInputMethodEvent compose(
                shown, {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, int(shown.size()), QVariant())});
            QApplication::sendEvent(name, &compose);
        }
        QObject::disconnect(watch);
        // The box lost its selection to the first key and nothing else:
        // the old name was never written back into it while composing.
        EXPECT_EQ(shownWhileComposing, QStringList{QString()});
        QInputMethodEvent commit;
        commit.setCommitString(u"山田"_s);
        QApplication::sendEvent(name, &commit);
        EXPECT_EQ(name->text(), u"山田"_s);
        EXPECT_EQ(ledger->findChild<QLineEdit*>(u"Text17"_s)->text(), u"ﾔﾏﾀﾞ"_s);
        QTest::keyClick(name, Qt::Key_Escape);  // closes the ledger, which stores the row
        EXPECT_FALSE(ledger->isVisible());
    });
    ASSERT_TRUE(opened);
    const auto stored = [&](const QString& column) {
        return app.workplace().Scalar(u"SELECT "_s + column + u" FROM 従業員情報 WHERE 氏名ID = %1"_s.arg(key)).toString();
    };
    EXPECT_EQ(stored(u"氏名"_s), u"山田"_s);
    EXPECT_EQ(stored(u"フリガナ"_s), u"ﾔﾏﾀﾞ"_s);
}

}  // namespace
}  // namespace divez
