// The schedule book's entry dialog in the linked program: a new entry's
// date typed past the period's end and Enter widen the period, and the start
// time typed next lands in that entry's 開始時刻.
#include "app/app_driver.h"

#include "support/key_typing.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace divez {
namespace {

using test::Find;

// How the date reaches the date editor.
using TypeDateInto = std::function<void(QDateEdit* editor, const QDate& date)>;

void DateAsKeys(QDateEdit* editor, const QDate& date)
{
    editor->setCurrentSectionIndex(0);
    editor->selectAll();
    QTest::keyClicks(editor, date.toString(editor->displayFormat()));
}

// In hiragana mode: the digits shown full-width, committed at once.
void DateAsFullWidthCommit(QDateEdit* editor, const QDate& date)
{
    editor->selectAll();
    test::ComposeAndCommit(editor, test::FullWidth(date.toString(QStringLiteral("yyyyMMdd"))));
}

struct EnterCase {
    const char* name;
    TypeDateInto type;
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class ScheduleEntryEnterAppTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(ScheduleEntryEnterAppTest, TheStartTimeTypedAfterADateBeyondThePeriodIsStored)
{
    const EnterCase& c = GetParam();
    test::AppDriver app;
    QDate typedDate;
    QAction* book = app.window().Command(QStringLiteral("mnuYotei"));
    ASSERT_NE(book, nullptr);
    const bool opened = app.WhenModal([&] { book->trigger(); }, [&](QWidget* calendar) {
        const bool entriesOpened = app.WhenModal(
            [&] { test::Click(Find<QPushButton>(calendar, QStringLiteral("Command10"))); },
            [&](QWidget* entries) {
                ASSERT_EQ(entries->objectName(), QStringLiteral("DialogCalender1"));
                auto* to = Find<QDateEdit>(entries, QStringLiteral("DTPicker2"));
                ASSERT_NE(to, nullptr);
                typedDate = to->date().addDays(3);
                test::Click(Find<QPushButton>(entries, QStringLiteral("cmdAdd")));
                QDateEdit* editor = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return (editor = entries->findChild<QDateEdit*>(QStringLiteral("DTPicker5"))) != nullptr;
                }));
                editor->setFocus(Qt::OtherFocusReason);
                c.type(editor, typedDate);
                QTest::keyClick(editor, Qt::Key_Return);
                // What the event loop does before the next key arrives.
                QCoreApplication::processEvents();
                auto* grid = Find<QTableWidget>(entries, QStringLiteral("DataGrid1"));
                EXPECT_TRUE(QTest::qWaitFor([&] { return to->date() == typedDate; }));
                EXPECT_TRUE(QTest::qWaitFor([&] { return grid->currentColumn() == 2 && grid->currentRow() >= 0; }));
                EXPECT_EQ(QApplication::focusWidget(), grid);
                // Key by key to whatever has the focus: the first key opens the cell's editor.
                for (const char key : {'0', '9', '3', '0'})
                    QTest::keyClick(QApplication::focusWidget(), key);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCoreApplication::processEvents();
                // Read before the dialog closes: closing sweeps entries without 内容.
                QSqlQuery q(app.workplace().db());
                ASSERT_TRUE(q.prepare(QStringLiteral("SELECT 開始時刻 FROM 予定表 WHERE 日付 = ?")));
                q.addBindValue(typedDate.toString(Qt::ISODate));
                ASSERT_TRUE(q.exec());
                ASSERT_TRUE(q.next()) << "no entry on " << typedDate.toString(Qt::ISODate).toStdString() << "; "
                                      << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(q.value(0).toString(), QStringLiteral("09:30"));
            });
        EXPECT_TRUE(entriesOpened);
    });
    ASSERT_TRUE(opened);
}

INSTANTIATE_TEST_SUITE_P(Table, ScheduleEntryEnterAppTest,
                         ::testing::Values(EnterCase{"Keys", DateAsKeys},
                                           EnterCase{"FullWidthCommit", DateAsFullWidthCommit}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
