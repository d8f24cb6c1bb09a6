// The per-employee pay slip reached from the main window's menu in the
// linked program: a name typed through the input method, key by key, then
// Tab; the slip printed is that person's.
#include "app/app_driver.h"

#include "payroll/pay_slip_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace divez {
namespace {

using test::Find;

// One typed name and what must come of it: the text the box shows once left, and the employee the
// slip is for.
struct SlipNameCase {
    const char* name;
    QString typed;
    QString shownAfterLeaving;
    // Empty when the typed text settles on nobody: the test then expects an employee id of 0, a
    // disabled print button and no PDF.
    std::optional<int> chosen;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SlipNameCase; a failing case is then reported by its name.
void PrintTo(const SlipNameCase& c, std::ostream* os) { *os << c.name; }

class SlipNameBoxAppTest : public ::testing::TestWithParam<SlipNameCase> {};

TEST_P(SlipNameBoxAppTest, TheSlipIsForTheTypedPerson)
{
    const SlipNameCase& c = GetParam();
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    // Two names with a shared start, and one that starts both.
    app.workplace().Run(QStringLiteral(
        "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職, 時間給, 税表区分) VALUES"
        " (901, '宮本　一郎', 0, 1000, '甲欄'), (902, '宮本　一美', 0, 1100, '甲欄'), (903, '宮本', 0, 1200, '甲欄')"));
    const QString pdf = app.OutputPath(QStringLiteral("slip.pdf"));
    QAction* entry = app.window().Command(QStringLiteral("mnuPrintB"));
    ASSERT_NE(entry, nullptr);
    // A failed ASSERT in the second lambda leaves only that lambda, so the checks after this call
    // still run.
    const bool opened = app.WhenModal([&] { entry->trigger(); }, [&](QWidget* modal) {
        auto* slip = qobject_cast<EmployeePaySlipDialog*>(modal);
        ASSERT_NE(slip, nullptr) << modal->objectName().toStdString();
        auto* box = Find<QComboBox>(modal, QStringLiteral("dbcName"));
        ASSERT_NE(box, nullptr);
        test::TypeInto(box, c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus());
        EXPECT_EQ(box->currentText(), c.shownAfterLeaving);
        EXPECT_EQ(slip->EmployeeId(), c.chosen.value_or(0));
        auto* print = Find<QPushButton>(modal, QStringLiteral("Command3"));
        EXPECT_EQ(print->isEnabled(), c.chosen.has_value());
        if (c.chosen)
            app.PrintThroughDialog([&] { test::Click(print); }, pdf);
    });
    ASSERT_TRUE(opened);
    if (!c.chosen) {
        EXPECT_FALSE(QFileInfo::exists(pdf));
        return;
    }
    ASSERT_TRUE(QFileInfo::exists(pdf)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    const QString text = test::PdfText(pdf);
    for (const QString& part : c.shownAfterLeaving.split(QChar(0x3000), Qt::SkipEmptyParts))
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
    // 宮本 alone: neither 一郎's nor 一美's slip.
    if (*c.chosen == 903) {
        // All three names contain 宮本, so finding it above does not tell whose slip this is; the
        // missing given names do.
        EXPECT_FALSE(text.contains(QStringLiteral("一郎")));
        EXPECT_FALSE(text.contains(QStringLiteral("一美")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SlipNameBoxAppTest,
    ::testing::Values(
        SlipNameCase{"SharedStartChoosesNobody", QStringLiteral("宮本　一"), QStringLiteral("宮本　一"), std::nullopt},
        SlipNameCase{"OneMatchIsCompleted", QStringLiteral("一美"), QStringLiteral("宮本　一美"), 902},
        SlipNameCase{"FullName", QStringLiteral("宮本　一郎"), QStringLiteral("宮本　一郎"), 901},
        SlipNameCase{"NobodyChoosesNobody", QStringLiteral("存在しない人"), QStringLiteral("存在しない人"), std::nullopt},
        SlipNameCase{"ANameThatStartsOthersIsChosen", QStringLiteral("宮本"), QStringLiteral("宮本"), 903}),
    [](const ::testing::TestParamInfo<SlipNameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
