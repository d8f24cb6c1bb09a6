// Dates typed as a whole into the linked program's date boxes, one box of
// each kind: the attendance book's entry date (a plain box), the schedule
// book's period (from and to) and its grid's date cell, and the schedule
// book's month. Wherever the click left the caret, and whether typed as
// keys, full-width keys or through Mozc, the box takes the date typed and
// the screen hears of no other.
#include "app/app_driver.h"

#include "support/whole_date_keys.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace divez {
namespace {

using test::DateForm;
using test::DateStart;
using test::Find;

enum class AppBox { AttendanceEntryDate, PeriodFrom, PeriodTo, GridDateCell, BookMonth };

const char* NameOf(AppBox b)
{
    static const char* const names[] = {"AttendanceEntryDate", "PeriodFrom", "PeriodTo", "GridDateCell",
                                        "BookMonth"};
    return names[int(b)];
}

// One typing of the table: the box focused, clicked into (or its month
// selected), the date typed and Return.
void TypeOnce(QDateEdit* box, DateStart start, DateForm form, const QDate& date, bool months)
{
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
    if (start == DateStart::AtStart)
        QTest::keyClick(box, Qt::Key_Home);
    else
        test::ClickIntoDate(box, start);
    if (::testing::Test::HasFatalFailure())
        return;
    test::TypeWholeDate(box, form, date, months);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Every start with every form, each typing a date of its own.
template <typename Each>
void ForEveryTyping(Each each)
{
    int i = 0;
    for (const DateStart start : test::kDateStarts)
        for (const DateForm form : test::kDateForms) {
            SCOPED_TRACE(std::string(test::NameOf(start)) + " " + test::NameOf(form));
            each(start, form, i++);
            if (::testing::Test::HasFatalFailure())
                return;
        }
}

class TypedDatesAppTest : public ::testing::TestWithParam<AppBox> {
protected:
    // The schedule book's entry dialog, handed to `drive` while it runs.
    void WithScheduleEntries(test::AppDriver& app, const std::function<void(QWidget*)>& drive)
    {
        QAction* book = app.window().Command(QStringLiteral("mnuYotei"));
        ASSERT_NE(book, nullptr);
        const bool opened = app.WhenModal([&] { book->trigger(); }, [&](QWidget* calendar) {
            const bool entries = app.WhenModal(
                [&] { test::Click(Find<QPushButton>(calendar, QStringLiteral("Command10"))); }, drive);
            EXPECT_TRUE(entries);
        });
        ASSERT_TRUE(opened);
    }
};

TEST_P(TypedDatesAppTest, TheBoxTakesTheDateTyped)
{
    const AppBox kind = GetParam();
    test::AppDriver app;
    switch (kind) {
    case AppBox::AttendanceEntryDate: {
        const bool opened =
            app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command1")); }, [&](QWidget* book) {
                auto* box = Find<QDateEdit>(book, QStringLiteral("DTPicker1"));
                ASSERT_NE(box, nullptr);
                const QDate first = test::ThisMonthStart();
                ForEveryTyping([&](DateStart start, DateForm form, int i) {
                    const QDate date = first.addDays(i);
                    TypeOnce(box, start, form, date, false);
                    EXPECT_EQ(box->date(), date) << box->date().toString(Qt::ISODate).toStdString();
                });
            });
        ASSERT_TRUE(opened);
        break;
    }
    case AppBox::PeriodFrom:
    case AppBox::PeriodTo:
        WithScheduleEntries(app, [&](QWidget* entries) {
            auto* from = Find<QDateEdit>(entries, QStringLiteral("DTPicker1"));
            auto* to = Find<QDateEdit>(entries, QStringLiteral("DTPicker2"));
            ASSERT_TRUE(from && to);
            const bool typingFrom = kind == AppBox::PeriodFrom;
            ForEveryTyping([&](DateStart start, DateForm form, int i) {
                // The other end a month away, so no typed date turns the period round.
                const QDate other = typingFrom ? QDate(2027, 2, 28) : QDate(2026, 10, 1);
                (typingFrom ? to : from)->setDate(other);
                const QDate date = QDate(2026, 11, 1).addDays(i);
                QDateEdit* box = typingFrom ? from : to;
                TypeOnce(box, start, form, date, false);
                EXPECT_EQ(box->date(), date) << box->date().toString(Qt::ISODate).toStdString();
                EXPECT_EQ((typingFrom ? to : from)->date(), other) << "the period's other end moved";
            });
        });
        break;
    case AppBox::GridDateCell:
        WithScheduleEntries(app, [&](QWidget* entries) {
            auto* to = Find<QDateEdit>(entries, QStringLiteral("DTPicker2"));
            ASSERT_NE(to, nullptr);
            const QDate end = to->date();
            ForEveryTyping([&](DateStart start, DateForm form, int i) {
                // A new entry, its date cell open for the date.
                test::Click(Find<QPushButton>(entries, QStringLiteral("cmdAdd")));
                QDateEdit* editor = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return (editor = entries->findChild<QDateEdit*>(QStringLiteral("DTPicker5"))) != nullptr &&
                           editor->isVisible();
                }));
                const QDate date = end.addDays(i + 1);
                TypeOnce(editor, start, form, date, false);
                EXPECT_EQ(app.workplace()
                              .Scalar(QStringLiteral("SELECT 日付 FROM 予定表 ORDER BY ID DESC LIMIT 1"))
                              .toString(),
                          date.toString(Qt::ISODate));
            });
        });
        break;
    case AppBox::BookMonth: {
        QAction* book = app.window().Command(QStringLiteral("mnuYotei"));
        ASSERT_NE(book, nullptr);
        const bool opened = app.WhenModal([&] { book->trigger(); }, [&](QWidget* calendar) {
            auto* month = Find<QDateEdit>(calendar, QStringLiteral("DTPicker1"));
            ASSERT_NE(month, nullptr);
            ForEveryTyping([&](DateStart start, DateForm form, int i) {
                const QDate date = QDate(2027, 1, 1).addMonths(i);
                TypeOnce(month, start, form, date, true);
                EXPECT_EQ(month->date().toString(QStringLiteral("yyyy-MM")), date.toString(QStringLiteral("yyyy-MM")));
            });
        });
        ASSERT_TRUE(opened);
        break;
    }
    }
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, TypedDatesAppTest,
                         ::testing::Values(AppBox::AttendanceEntryDate, AppBox::PeriodFrom, AppBox::PeriodTo,
                                           AppBox::GridDateCell, AppBox::BookMonth),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

}  // namespace
}  // namespace divez
