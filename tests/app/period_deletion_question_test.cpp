// The deletion of shifts by period asks before it deletes, in the linked
// program: the question names the period with its years (a to-box typed
// into another year widens the deletion, and the user sees it there), and
// both questions keep the shifts on Enter. Two Yes delete exactly the rows
// the list showed.
#include "app/app_driver.h"

#include "shifts/shift_period_deletion.h"

#include <QDate>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(PeriodDeletionQuestionTest, NamesThePeriodAndKeepsTheShiftsOnEnter)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const QDate from = test::ThisMonthStart();
    const QDate to = test::ThisMonthEnd().addYears(1);
    const auto countInPeriod = [&] {
        return file
            .Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 日付 >= '%1' AND 日付 <= '%2'"_s.arg(
                from.toString(Qt::ISODate), to.toString(Qt::ISODate)))
            .toInt();
    };
    const int before = countInPeriod();
    ASSERT_GT(before, 0);
    const int all = file.Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt();
    QList<MessageRequest> asked;
    // Enter: the default button of each question.
    app.answer = [&asked](const MessageRequest& r) {
        asked << r;
        return r.defaultButton;
    };
    const QString question = u" 期間中（"_s + from.toString(u"yyyy/MM/dd"_s) + u"～"_s + to.toString(u"yyyy/MM/dd"_s) +
                             u"）「すべての従業員」のシフトを削除します。よろしいですか？"_s;
    const bool opened = app.WhenModal([&] { app.window().Open(u"frmShiftG"_s); }, [&](QWidget* screen) {
        ASSERT_NE(qobject_cast<ShiftPeriodDeletion*>(screen), nullptr);
        test::TypeDate(test::Find<QDateEdit>(screen, u"DTPicker2"_s), from);
        test::TypeDate(test::Find<QDateEdit>(screen, u"DTPicker3"_s), to);
        auto* list = test::Find<QTableView>(screen, u"DataGrid1"_s);
        ASSERT_EQ(list->model()->rowCount(), before);
        auto* remove = test::Find<QPushButton>(screen, u"cmdMasterCancel"_s);
        test::Click(remove);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().text, question);
        EXPECT_EQ(asked.first().defaultButton, QMessageBox::No);
        EXPECT_EQ(countInPeriod(), before);

        // The first question answered Yes, the second by Enter: kept.
        asked.clear();
        app.answer = [&asked](const MessageRequest& r) {
            asked << r;
            return asked.size() == 1 ? QMessageBox::Yes : r.defaultButton;
        };
        test::Click(remove);
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked.at(1).text, u" よろしいですか？"_s);
        EXPECT_EQ(asked.at(1).defaultButton, QMessageBox::No);
        EXPECT_EQ(countInPeriod(), before);

        // Two Yes: exactly the listed rows go.
        app.answer = [](const MessageRequest&) { return QMessageBox::Yes; };
        test::Click(remove);
        EXPECT_EQ(countInPeriod(), 0);
        EXPECT_EQ(list->model()->rowCount(), 0);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(file.Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt(), all - before);
}

}  // namespace
}  // namespace divez
