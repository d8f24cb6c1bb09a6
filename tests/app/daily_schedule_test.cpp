// The daily schedule in the fully linked program, opened with Ctrl+A: the
// floating pickers come with a click on a row, go with a day step, show a
// name typed into the grid, and the grid, chart and buttons stay where they
// are when a day without rows brings the template buttons.
#include "app/app_driver.h"

#include "chart/shift_chart.h"
#include "shifts/daily_shift_schedule.h"
#include "support/key_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

// Five rows today, between the sample's own.
void AddTodaysRows(const test::TempWorkplace& file)
{
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    QString values;
    const char* starts[] = {"05:10", "05:20", "05:30", "05:40", "05:50"};
    for (int i = 0; i < 5; ++i) {
        values += (i ? QStringLiteral(",") : QString()) + QStringLiteral("(") + QString::number(990001 + i)
                  + QStringLiteral(", '") + day + QStringLiteral("', 0, 0, NULL, '")
                  + QString::fromLatin1(starts[i]) + QStringLiteral("', '12:00')");
    }
    file.Run(QStringLiteral("INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ")
             + values);
}

QRect RowBand(DailyShiftSchedule* s, int row)
{
    QTableView* grid = s->grid();
    const QRect cell = grid->visualRect(s->model()->index(row, s->model()->ColumnOf(ShiftField::Name)));
    return QRect(grid->viewport()->mapTo(s, cell.topLeft()), QSize(cell.width(), grid->rowHeight(row)));
}

int CentreY(DailyShiftSchedule* s, QWidget* w) { return w->parentWidget()->mapTo(s, w->geometry().center()).y(); }

void ClickCell(DailyShiftSchedule* s, int row, ShiftField field)
{
    const QModelIndex cell = s->model()->index(row, s->model()->ColumnOf(field));
    s->grid()->scrollTo(cell);
    QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, s->grid()->visualRect(cell).center());
    QCoreApplication::processEvents();
}

TEST(DailyScheduleAppTest, PickersFloatOverTheClickedRowAndLeaveOnADayStep)
{
    test::AppDriver app;
    AddTodaysRows(app.workplace());
    const QString name = test::FirstActiveEmployee(app.workplace(), QStringLiteral("氏名")).toString();
    ASSERT_FALSE(name.isEmpty());
    test::OpenDailySchedule(app, [&](DailyShiftSchedule* s) {
        auto* names = test::Find<QComboBox>(s, QStringLiteral("dbcName"));
        auto* basics = test::Find<QComboBox>(s, QStringLiteral("Combo2"));
        ASSERT_TRUE(names && basics);
        EXPECT_FALSE(names->isVisible());
        EXPECT_FALSE(basics->isVisible());
        const int row = s->model()->RowOfId(990003);
        ASSERT_GE(row, 0);

        ClickCell(s, row, ShiftField::Name);
        ASSERT_TRUE(names->isVisible());
        const QRect band = RowBand(s, row);
        EXPECT_GE(CentreY(s, names), band.top());
        EXPECT_LE(CentreY(s, names), band.bottom());

        ClickCell(s, row, ShiftField::End);
        ASSERT_TRUE(basics->isVisible());
        EXPECT_FALSE(names->isVisible());
        const QRect below = RowBand(s, row + 1);
        EXPECT_GE(CentreY(s, basics), below.top());
        EXPECT_LE(CentreY(s, basics), below.bottom());

        // A name typed into the row's own cell, ended with Enter.
        test::TypeIntoDailyNameCell(s, name);
        if (::testing::Test::HasFatalFailure())
            return;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(app.workplace().Scalar(QStringLiteral("SELECT 氏名 FROM シフト表 WHERE ID = 990003")).toString(), name);
        EXPECT_TRUE(names->isVisible());
        EXPECT_EQ(names->currentText(), name);
        EXPECT_GE(CentreY(s, names), band.top());
        EXPECT_LE(CentreY(s, names), band.bottom());
        s->grab().toImage().save(app.OutputPath(QStringLiteral("daily_pickers.png")));
        s->grab().toImage().save(QStringLiteral("/tmp/app_daily_pickers.png"));

        test::Click(test::Find<QPushButton>(s, QStringLiteral("Command2")));
        EXPECT_EQ(s->ShownDate(), QDate::currentDate().addDays(1));
        EXPECT_FALSE(names->isVisible());
        EXPECT_FALSE(basics->isVisible());
    });
}

TEST(DailyScheduleAppTest, ADayWithoutRowsMovesNothing)
{
    test::AppDriver app;
    AddTodaysRows(app.workplace());
    test::OpenDailySchedule(app, [&](DailyShiftSchedule* s) {
        QList<QWidget*> controls{s->grid(), s->chart()};
        for (const char* name : {"Command1", "Command2", "Command8", "cmdMasterCancel"})
            controls << test::Find<QPushButton>(s, QString::fromLatin1(name));
        const auto places = [&] {
            QList<QRect> r;
            for (QWidget* w : controls)
                r << (w ? QRect(w->parentWidget()->mapTo(s, w->geometry().topLeft()), w->size()) : QRect());
            return r;
        };
        auto* templates = test::Find<QPushButton>(s, QStringLiteral("Command4"));
        ASSERT_NE(templates, nullptr);
        ASSERT_FALSE(templates->isVisible());
        const QList<QRect> withRows = places();
        // On day by day to the first day without rows (the sample's shifts
        // lie in this month).
        auto* next = test::Find<QPushButton>(s, QStringLiteral("Command2"));
        ASSERT_NE(next, nullptr);
        for (int i = 0; i < 62 && s->model()->rowCount() > 0; ++i)
            test::Click(next);
        QCoreApplication::processEvents();
        ASSERT_EQ(s->model()->rowCount(), 0);
        EXPECT_TRUE(templates->isVisible());
        EXPECT_EQ(places(), withRows);
        s->grab().toImage().save(QStringLiteral("/tmp/app_daily_empty.png"));
    });
}

// The name echo box, in a main window wide enough for the wide layout,
// follows the rows moved to with keys and the mouse and shows the name being
// replaced while a new one is typed into the grid.
TEST(DailyScheduleAppTest, NameEchoFollowsTheRowsAndShowsTheNameBeingReplaced)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const QString first = test::FirstActiveEmployee(file, QStringLiteral("氏名")).toString();
    const int firstId = test::FirstActiveEmployee(file, QStringLiteral("氏名ID")).toInt();
    ASSERT_FALSE(first.isEmpty());
    // Today's rows, one named and one not, before the sample's own (05:00).
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    file.Run(QStringLiteral("INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
                            "(990101, '%1', 0, %2, '%3', '05:01', '12:00'), (990102, '%1', 0, 0, NULL, '05:02', '12:00')")
                 .arg(day)
                 .arg(firstId)
                 .arg(first));

    MainWindow& window = app.window();
    window.showNormal();
    window.resize(1300, 800);  // 19500 twips: the wide layout of either axis
    QCoreApplication::processEvents();
    test::OpenDailySchedule(app, [&](DailyShiftSchedule* s) {
        ASSERT_TRUE(s->objectName().startsWith(QStringLiteral("frmShiftB3")));
        ASSERT_TRUE(s->profile().Has(ProfileControl::NameHint));
        auto* echo = test::Find<QLineEdit>(s, QStringLiteral("Text21"));
        ASSERT_NE(echo, nullptr);
        const int named = s->model()->RowOfId(990101);
        const int unnamed = s->model()->RowOfId(990102);
        ASSERT_GE(named, 0);
        ASSERT_EQ(unnamed, named + 1);

        // The mouse on the named row, the keys down to the unnamed one.
        ClickCell(s, named, ShiftField::End);
        EXPECT_EQ(echo->text(), first);
        EXPECT_FALSE(echo->isVisible());
        s->grid()->setFocus();
        QTest::keyClick(s->grid(), Qt::Key_Down);
        ASSERT_EQ(s->CurrentRow(), unnamed);
        EXPECT_EQ(echo->text(), QString());
        EXPECT_FALSE(echo->isVisible());
        QTest::keyClick(s->grid(), Qt::Key_Up);
        ASSERT_EQ(s->CurrentRow(), named);
        EXPECT_EQ(echo->text(), first);

        // A name typed key by key into the named row's cell: the box shows
        // the name it replaces, and the typing stays in the cell.
        QTest::keyClick(s->grid(), Qt::Key_Left);
        QTest::keyClick(s->grid(), Qt::Key_Left);
        ASSERT_EQ(s->grid()->currentIndex().column(), s->model()->ColumnOf(ShiftField::Name));
        for (const QChar c : first.left(1))
            test::TypeKeys(QApplication::focusWidget(), QString(c));
        QCoreApplication::processEvents();
        EXPECT_TRUE(echo->isVisible());
        EXPECT_EQ(echo->text(), first);
        EXPECT_NE(QApplication::focusWidget(), echo);
        EXPECT_TRUE(s->grid()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();

        // Leaving the row takes it away.
        s->grid()->setFocus();
        QTest::keyClick(s->grid(), Qt::Key_Down);
        EXPECT_FALSE(echo->isVisible());
        EXPECT_EQ(echo->text(), QString());
    });
}

}  // namespace
}  // namespace divez
