// The weekday templates in the fully linked program: from the menu to the
// weekday table, on to the template editor, one weekday on with ">", a
// shift added and named with the keyboard, and the focus moved on with the
// mouse. The row stays in the grid and in the workplace file, takes its
// times and is still there once the screens are closed.
#include "app/app_driver.h"

#include "data/stored_date.h"
#include "shifts/weekday_template_screen.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

void ClickCell(WeekdayTemplateScreen* s, int row, ShiftField field)
{
    const QModelIndex cell = s->model()->index(row, s->model()->ColumnOf(field));
    ASSERT_TRUE(cell.isValid());
    s->grid()->scrollTo(cell);
    QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, s->grid()->visualRect(cell).center());
}

// A time typed into the current cell and ended with Enter.
void TypeTime(WeekdayTemplateScreen* s, const QString& time)
{
    QTest::keyClick(s->grid(), time.at(0).toLatin1());  // the first key opens the editor
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, time.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // Enter commits through the event queue
}

TEST(WeekdayTemplateAppTest, ShiftAddedAfterTheNextWeekdayStays)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const QString name = test::FirstActiveEmployee(file, QStringLiteral("氏名")).toString();
    ASSERT_FALSE(name.isEmpty());
    auto* menu = app.window().findChild<QAction*>(QStringLiteral("mnuCalenD2"));
    ASSERT_NE(menu, nullptr);

    qint64 id = 0;
    QDate shown;
    const bool tableOpened = app.WhenModal([&] { menu->trigger(); }, [&](QWidget* table) {
        // A click on a weekday of the table opens the editor on that weekday:
        // the fourth column, a weekday on from which ">" shows no Monday.
        auto* weekdays = test::Find<QTableWidget>(table, QStringLiteral("MSFlexGrid1"));
        ASSERT_NE(weekdays, nullptr);
        const bool editorOpened = app.WhenModal(
            [&] {
                QTest::mouseClick(weekdays->viewport(), Qt::LeftButton, {},
                                  weekdays->visualItemRect(weekdays->item(0, 3)).center());
            },
            [&](QWidget* modal) {
                auto* s = qobject_cast<WeekdayTemplateScreen*>(modal);
                ASSERT_NE(s, nullptr);
                shown = WeekdayKeyDate(WeekdayOfKeyDate(s->ShownKeyDate()) % 7 + 1);
                ASSERT_NE(shown, WeekdayKeyDate(1));
                test::Click(test::Find<QPushButton>(s, QStringLiteral("Command2")));
                ASSERT_EQ(s->ShownKeyDate(), shown);
                const int before = s->model()->rowCount();

                test::Click(test::Find<QPushButton>(s, QStringLiteral("Command8")));
                ASSERT_EQ(s->model()->rowCount(), before + 1);
                const int row = s->model()->rowCount() - 1;
                id = s->model()->Row(row).id;
                auto* namePicker = test::Find<QComboBox>(s, QStringLiteral("dbcName"));
                ASSERT_TRUE(namePicker->hasFocus());
                QInputMethodEvent commit;  // typed through the input method
                commit.setCommitString(name);
                QApplication::sendEvent(namePicker, &commit);
                QTest::keyClick(namePicker, Qt::Key_Return);
                ClickCell(s, row, ShiftField::Start);
                auto* chooser = test::Find<QComboBox>(s, QStringLiteral("Combo2"));
                test::Click(chooser);
                if (chooser->view()->isVisible())
                    QTest::keyClick(chooser->view(), Qt::Key_Escape);
                ClickCell(s, row, ShiftField::Start);

                ASSERT_EQ(s->ShownKeyDate(), shown);
                ASSERT_EQ(s->model()->rowCount(), before + 1);
                EXPECT_EQ(s->model()->Row(row).id, id);
                const QString where = QStringLiteral(" FROM シフト表 WHERE ID = ") + QString::number(id);
                EXPECT_EQ(file.Scalar(QStringLiteral("SELECT COUNT(*)") + where).toInt(), 1);
                EXPECT_EQ(file.Scalar(QStringLiteral("SELECT 氏名") + where).toString(), name);
                EXPECT_EQ(file.Scalar(QStringLiteral("SELECT 日付") + where).toString(),
                          shown.toString(Qt::ISODate));

                TypeTime(s, QStringLiteral("10:00"));
                ClickCell(s, row, ShiftField::End);
                TypeTime(s, QStringLiteral("15:00"));
                EXPECT_EQ(file.Scalar(QStringLiteral("SELECT 出勤時刻") + where).toString(), QStringLiteral("10:00"));
                EXPECT_EQ(file.Scalar(QStringLiteral("SELECT 退勤時刻") + where).toString(), QStringLiteral("15:00"));
            });
        EXPECT_TRUE(editorOpened);
    });
    ASSERT_TRUE(tableOpened);
    ASSERT_NE(id, 0);
    // Closing swept the blank rows only: the named row with its times stays.
    const QString where = QStringLiteral(" FROM シフト表 WHERE ID = ") + QString::number(id);
    EXPECT_EQ(file.Scalar(QStringLiteral("SELECT COUNT(*)") + where).toInt(), 1);
    EXPECT_EQ(file.Scalar(QStringLiteral("SELECT 日付") + where).toString(), shown.toString(Qt::ISODate));
    EXPECT_EQ(file.Scalar(QStringLiteral("SELECT 氏名") + where).toString(), name);
}

}  // namespace
}  // namespace divez
