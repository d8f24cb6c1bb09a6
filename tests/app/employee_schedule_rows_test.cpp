// The per-employee schedule in the fully linked program, in every layout the
// main window's width and time axis choose: bar i stands beside the row at
// visible grid position i after an add, a delete, a scroll and a resize.
#include "app/app_driver.h"
#include "app/employee_schedule_driving.h"

#include "chart/shift_chart.h"
#include "shifts/employee_schedule_screen.h"
#include "support/scroll_bar_parts.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace divez {
namespace {

int Px(int twips) { return twips / 15; }

// Each shown bar stands in the band of its grid row, and the first bar is
// the grid's top row, shown whole.
void ExpectBarsBesideTheirRows(EmployeeScheduleScreen* s, const std::string& when)
{
    QCoreApplication::processEvents();
    QTableView* grid = s->grid();
    const RowLayout& rows = s->profile().rows;
    const QList<BarItem> bars = s->chart()->bars();
    ASSERT_FALSE(bars.isEmpty()) << when;
    const int top = grid->rowAt(0);
    EXPECT_EQ(grid->rowViewportPosition(top), 0) << when << ": the top row is cut";
    EXPECT_EQ(bars.first().row, top) << when;
    const int chartTop = s->chart()->mapTo(s, QPoint(0, 0)).y();
    for (const BarItem& b : bars) {
        const int rowTop = grid->viewport()->mapTo(s, QPoint(0, grid->rowViewportPosition(b.row))).y();
        const int bandTop = chartTop + Px(rows.bandTop + b.slot * rows.pitch);
        if (std::abs(rowTop - bandTop) > 1) {
            ADD_FAILURE() << when << ": bar " << b.slot << " at y " << bandTop << ", its row " << b.row
                          << " at y " << rowTop;
            return;
        }
    }
}

// A click on the grid's scroll arrow, up or down.
void ClickScrollArrow(QTableView* grid, bool up)
{
    QScrollBar* bar = grid->verticalScrollBar();
    const QRect arrow =
        test::ScrollBarPart(bar, up ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine);
    QTest::mouseClick(bar, Qt::LeftButton, {}, arrow.center());
}

// The sample gives 鈴木 the shifts of his weekdays in this month: in some
// months, counted by a base hour, no more than the grid's twenty rows. Four
// more mid-month make the month always longer than the grid.
void GiveSuzukiAMonthLongerThanTheGrid(test::AppDriver& app)
{
    const QString id =
        app.workplace().Scalar(QStringLiteral("SELECT 氏名ID FROM 従業員情報 WHERE 氏名 LIKE '鈴木%'")).toString();
    const QString name =
        app.workplace().Scalar(QStringLiteral("SELECT 氏名 FROM 従業員情報 WHERE 氏名 LIKE '鈴木%'")).toString();
    ASSERT_FALSE(id.isEmpty());
    QStringList values;
    for (int day = 14; day < 18; ++day)
        values << QStringLiteral("('%1', 0, %2, '%3', '12:00', '13:00', '00:00')")
                      .arg(test::ThisMonthStart().addDays(day).toString(QStringLiteral("yyyy-MM-dd")), id, name);
    app.workplace().Run(QStringLiteral("INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) "
                                       "VALUES ") +
                        values.join(QLatin1Char(',')) + QLatin1Char(';'));
}

// Chooses 鈴木 (more than twenty shifts this month) over the whole month,
// adds a shift, deletes it again, scrolls and resizes, checking the bars
// after each step.
void AddDeleteScrollAndResize(test::AppDriver& app, int mainWidth, const QString& form)
{
    test::OpenEmployeeSchedule(app, mainWidth, [&](EmployeeScheduleScreen* s) {
        ASSERT_EQ(s->objectName(), form);
        const std::string layout = form.toStdString();
        test::ShowThisMonthOf(s, QStringLiteral("鈴"));
        const int before = s->model()->rowCount();
        ASSERT_GT(before, s->profile().rows.slotCount) << layout;

        test::Click(test::Find<QPushButton>(s, QStringLiteral("Command8")));
        ASSERT_EQ(s->model()->rowCount(), before + 1) << layout;
        ExpectBarsBesideTheirRows(s, layout + " after the add");

        ClickScrollArrow(s->grid(), true);
        ExpectBarsBesideTheirRows(s, layout + " one row up");
        ClickScrollArrow(s->grid(), false);
        ExpectBarsBesideTheirRows(s, layout + " back down");

        s->resize(s->width(), s->height() - 37);
        ExpectBarsBesideTheirRows(s, layout + " made lower");
        s->resize(s->width(), s->height() + 53);
        ExpectBarsBesideTheirRows(s, layout + " made taller");

        app.answer = [](const MessageRequest&) { return QMessageBox::Yes; };
        test::Click(test::Find<QPushButton>(s, QStringLiteral("cmdMasterCancel")));
        app.answer = nullptr;
        ASSERT_EQ(s->model()->rowCount(), before) << layout;
        ExpectBarsBesideTheirRows(s, layout + " after the delete");

        QTest::keyClick(s->grid(), Qt::Key_Home, Qt::ControlModifier);
        ExpectBarsBesideTheirRows(s, layout + " at the top");
        QTest::keyClick(s->grid(), Qt::Key_End, Qt::ControlModifier);
        ExpectBarsBesideTheirRows(s, layout + " at the end");
    });
}

TEST(EmployeeScheduleRowsAppTest, BarsStayBesideTheirRowsOnTheDayAxisLayouts)
{
    test::AppDriver app;
    GiveSuzukiAMonthLongerThanTheGrid(app);
    AddDeleteScrollAndResize(app, 800, QStringLiteral("frmShiftC2z"));
    AddDeleteScrollAndResize(app, 1000, QStringLiteral("frmShiftC1z"));
    AddDeleteScrollAndResize(app, 1300, QStringLiteral("frmShiftC3z"));
}

TEST(EmployeeScheduleRowsAppTest, BarsStayBesideTheirRowsOnTheBaseHourLayouts)
{
    test::AppDriver app;
    GiveSuzukiAMonthLongerThanTheGrid(app);
    test::ChooseBaseHourEight(app);
    AddDeleteScrollAndResize(app, 800, QStringLiteral("frmShiftC2x"));
    AddDeleteScrollAndResize(app, 1000, QStringLiteral("frmShiftC1x"));
    AddDeleteScrollAndResize(app, 1250, QStringLiteral("frmShiftC3x"));
}

}  // namespace
}  // namespace divez
