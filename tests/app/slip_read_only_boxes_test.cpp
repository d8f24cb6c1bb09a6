// The pay and bonus slips reached from the main window's menu in the linked
// program: digits committed by the input method into a box the screen shows
// read-only (住民税, 所得税, 支給額 …) are not taken, so the slip printed and
// stored has what the screen shows; an editable amount typed through the
// input method is stored and printed as shown.
#include "app/app_driver.h"

#include "payroll/bonus_slip_dialog.h"
#include "payroll/pay_slip_dialog.h"
#include "support/key_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

constexpr const char* kSlipLongName = "長谷川 アレクサンドラ・エリザベス・ミナミ";

// A double-click into the box, then the digits as Mozc in hiragana mode
// gives them: composed underlined, then committed.
void CommitDigitsInto(QLineEdit* box, const QString& digits)
{
    QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
    test::ComposeAndCommit(box, test::FullWidth(digits));
}

// Every question answered Yes; the long-named employee `id` paid by the
// hour with 住民税 2000 in the ledger.
void PrepareSlipOf(test::AppDriver& app, int id)
{
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    app.workplace().Run(QStringLiteral("INSERT INTO 従業員情報 (氏名ID, 氏名, 退職, 時間給, 住民税, 税表区分) VALUES"
                                       " (%1, '%2', 0, 1000, 2000, '甲欄')")
                            .arg(id)
                            .arg(QString::fromUtf8(kSlipLongName)));
}

TEST(SlipReadOnlyBoxesAppTest, PaySlipPrintsAndStoresWhatItShows)
{
    test::AppDriver app;
    PrepareSlipOf(app, 905);
    const QString pdf = app.OutputPath(QStringLiteral("slip.pdf"));
    QAction* entry = app.window().Command(QStringLiteral("mnuPrintB"));
    ASSERT_NE(entry, nullptr);
    QString shownNet;
    const bool opened = app.WhenModal([&] { entry->trigger(); }, [&](QWidget* modal) {
        auto* slip = qobject_cast<EmployeePaySlipDialog*>(modal);
        ASSERT_NE(slip, nullptr) << modal->objectName().toStdString();
        auto* name = Find<QComboBox>(modal, QStringLiteral("dbcName"));
        test::TypeInto(name, QStringLiteral("アレクサンドラ"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(slip->EmployeeId(), 905);
        auto* resident = Find<QLineEdit>(modal, QStringLiteral("Text34"));
        auto* tax = Find<QLineEdit>(modal, QStringLiteral("Text10"));
        auto* net = Find<QLineEdit>(modal, QStringLiteral("Text11"));
        ASSERT_EQ(resident->text(), QStringLiteral("2000"));
        const QString taxBefore = tax->text();
        CommitDigitsInto(resident, QStringLiteral("1500"));
        CommitDigitsInto(tax, QStringLiteral("9"));
        CommitDigitsInto(net, QStringLiteral("7"));
        EXPECT_EQ(resident->text(), QStringLiteral("2000"));
        EXPECT_EQ(tax->text(), taxBefore);
        // An editable amount typed the same way counts, shown as it is read.
        auto* purchases = Find<QLineEdit>(modal, QStringLiteral("Text9"));
        test::Click(purchases);
        test::ComposeAndCommit(purchases, test::FullWidth(QStringLiteral("1,200")));
        QTest::keyClick(purchases, Qt::Key_Tab);
        EXPECT_EQ(purchases->text(), QStringLiteral("1200"));
        shownNet = net->text();
        app.PrintThroughDialog([&] { test::Click(Find<QPushButton>(modal, QStringLiteral("Command3"))); }, pdf);
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(app.workplace()
                  .Scalar(QStringLiteral("SELECT 住民税 || '|' || 従業員販売 || '|' || 支給額 FROM 給料明細履歴 "
                                         "WHERE 氏名ID = 905"))
                  .toString(),
              QStringLiteral("2000|1200|") + shownNet);
    const QString text = test::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("2,000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1,200")));
    EXPECT_FALSE(text.contains(QStringLiteral("1,500")));
}

// Enter in a box the slip shows read-only runs nothing: the default 印刷 is
// run by its button, never by a key pressed where nothing can be typed.
// The control: the same Enter in an editable box reaches the default.
TEST(SlipReadOnlyBoxesAppTest, EnterInAReadOnlyBoxOpensNoPrintDialog)
{
    test::AppDriver app;
    PrepareSlipOf(app, 907);
    QAction* entry = app.window().Command(QStringLiteral("mnuPrintB"));
    ASSERT_NE(entry, nullptr);
    const bool opened = app.WhenModal([&] { entry->trigger(); }, [&](QWidget* modal) {
        auto* slip = qobject_cast<EmployeePaySlipDialog*>(modal);
        ASSERT_NE(slip, nullptr) << modal->objectName().toStdString();
        test::TypeInto(Find<QComboBox>(modal, QStringLiteral("dbcName")), QStringLiteral("アレクサンドラ"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(slip->EmployeeId(), 907);
        for (const char* name : {"Text34", "Text10", "Text11"}) {
            auto* box = Find<QLineEdit>(modal, QString::fromLatin1(name));
            ASSERT_TRUE(box->isReadOnly()) << name;
            test::Click(box);
            ASSERT_TRUE(box->hasFocus()) << name;
            const bool printAsked = app.WhenModal([&] { QTest::keyClick(box, Qt::Key_Return); },
                                                  [](QWidget*) {}, 300);
            EXPECT_FALSE(printAsked) << "Enter in " << name << " opened a dialog";
            EXPECT_TRUE(modal->isVisible());
        }
        auto* purchases = Find<QLineEdit>(modal, QStringLiteral("Text9"));
        ASSERT_FALSE(purchases->isReadOnly());
        test::Click(purchases);
        QString asked;
        EXPECT_TRUE(app.WhenModal([&] { QTest::keyClick(purchases, Qt::Key_Return); },
                                  [&](QWidget* print) { asked = print->windowTitle(); }));
        EXPECT_EQ(asked, QStringLiteral("印刷"));
    });
    ASSERT_TRUE(opened);
}

TEST(SlipReadOnlyBoxesAppTest, BonusSlipPrintsAndStoresWhatItShows)
{
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    app.workplace().Run(QStringLiteral("INSERT INTO 従業員情報 (氏名ID, 氏名, 退職, 時間給, 税表区分, 扶養親族) VALUES"
                                       " (906, '%1', 0, 1000, '甲欄', 1)")
                            .arg(QString::fromUtf8(kSlipLongName)));
    const QString pdf = app.OutputPath(QStringLiteral("bonus.pdf"));
    QAction* entry = app.window().Command(QStringLiteral("mnuSyouyo"));
    ASSERT_NE(entry, nullptr);
    QString shownTax;
    QString shownNet;
    const bool opened = app.WhenModal([&] { entry->trigger(); }, [&](QWidget* modal) {
        auto* bonus = qobject_cast<BonusSlipDialog*>(modal);
        ASSERT_NE(bonus, nullptr) << modal->objectName().toStdString();
        auto* name = Find<QComboBox>(modal, QStringLiteral("dbcName"));
        test::TypeInto(name, QStringLiteral("アレクサンドラ"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(bonus->EmployeeChosen());
        // The bonus box shows 0 until typed into: the typed amount replaces it.
        auto* amount = Find<QLineEdit>(modal, QStringLiteral("Text1"));
        test::Click(amount);
        test::ComposeAndCommit(amount, test::FullWidth(QStringLiteral("500000")));
        EXPECT_EQ(amount->text(), QStringLiteral("500000"));
        QTest::keyClick(amount, Qt::Key_Tab);
        auto* tax = Find<QLineEdit>(modal, QStringLiteral("Text10"));
        auto* net = Find<QLineEdit>(modal, QStringLiteral("Text11"));
        auto* dependants = Find<QLineEdit>(modal, QStringLiteral("Text24"));
        shownTax = tax->text();
        shownNet = net->text();
        CommitDigitsInto(tax, QStringLiteral("1500"));
        CommitDigitsInto(net, QStringLiteral("9"));
        CommitDigitsInto(dependants, QStringLiteral("7"));
        EXPECT_EQ(tax->text(), shownTax);
        EXPECT_EQ(net->text(), shownNet);
        EXPECT_EQ(dependants->text(), QStringLiteral("1"));
        app.PrintThroughDialog([&] { test::Click(Find<QPushButton>(modal, QStringLiteral("Command3"))); }, pdf);
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(app.workplace()
                  .Scalar(QStringLiteral("SELECT 基本給 || '|' || 所得税 || '|' || 支給額 FROM 給料明細履歴 "
                                         "WHERE 氏名ID = 906"))
                  .toString(),
              QStringLiteral("500000|") + shownTax + QLatin1Char('|') + shownNet);
}

}  // namespace
}  // namespace divez
