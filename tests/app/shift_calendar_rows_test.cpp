// The shift calendar screen opened from the main window of the linked
// program, measured as it is drawn: the heading row is 400 twips high with
// its weekday names at the left, today's cell keeps its light pink while it
// is the focused current cell, and the week view's row of 前週へ / 翌週へ is
// as high as the day rows. A busy day's cell is as tall as all its lines in
// the grid's own font, and the week view opens at its first row.
#include "app/app_driver.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

const QColor kTodayBack(255, 232, 232);

// DIVEZ_SCREENSHOT_DIR names a folder that keeps pictures of the screen.
void KeepPicture(QWidget* screen, const QString& name)
{
    const QString folder = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        screen->grab().save(folder + QLatin1Char('/') + name);
}

// The leftmost column of dark (text) pixels of a header section, or -1.
int FirstInkColumn(QHeaderView* header, int section)
{
    const QImage image = header->viewport()->grab().toImage();
    const int left = header->sectionViewportPosition(section);
    const int width = header->sectionSize(section);
    for (int x = left; x < left + width && x < image.width(); ++x) {
        for (int y = 2; y < image.height() - 2; ++y) {
            if (qGray(image.pixel(x, y)) < 96)
                return x - left;
        }
    }
    return -1;
}

// The cell (row, column) of a day of the month view (weeks from Sunday).
QPoint MonthCellOf(const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    const int n = first.dayOfWeek() % 7 + day.day() - 1;
    return {n % 7, n / 7};
}

TEST(ShiftCalendarRowsTest, HeadingTodayAndStepRowAsDrawn)
{
    test::AppDriver app;
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command15")); }, [&](QWidget* screen) {
        ASSERT_EQ(screen->objectName(), QStringLiteral("frmCalendarA"));
        auto* grid = Find<QTableWidget>(screen, QStringLiteral("MSFlexGrid1"));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, 3000));

        // Heading row: 400 twips (±1 px), the names drawn from the left.
        QHeaderView* header = grid->horizontalHeader();
        EXPECT_NEAR(header->height() * 15, 400, 15);
        const int ink = FirstInkColumn(header, 0);
        ASSERT_GE(ink, 0);
        EXPECT_LT(ink, header->sectionSize(0) / 4) << "first ink at " << ink << " of " << header->sectionSize(0);

        // Today is the chosen day at opening: the focused current cell.
        const QDate today = QDate::currentDate();
        const QPoint cell = MonthCellOf(today);
        ASSERT_EQ(grid->currentRow(), cell.y());
        ASSERT_EQ(grid->currentColumn(), cell.x());
        // A day of the last columns may reach past the viewport's edge:
        // only the cell's visible part is looked at.
        const QRect rect = grid->visualRect(grid->model()->index(cell.y(), cell.x())) & grid->viewport()->rect();
        ASSERT_GT(rect.width(), 12);
        const QImage image = grid->viewport()->grab().toImage();
        const QColor seen = image.pixelColor(rect.right() - 6, rect.top() + 6);
        EXPECT_EQ(seen.rgb(), kTodayBack.rgb()) << seen.red() << "," << seen.green() << "," << seen.blue();

        KeepPicture(screen, QStringLiteral("calendar_month.png"));

        // Week view: five rows of one height, the step row included.
        test::ClickMenuBarEntry(screen, QStringLiteral("mnuWeek2"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->columnCount() == 2; }, 3000));
        ASSERT_EQ(grid->rowCount(), 5);
        for (int r = 1; r < 5; ++r)
            EXPECT_EQ(grid->rowHeight(r), grid->rowHeight(0)) << r;
        EXPECT_NEAR(header->height() * 15, 400, 15);
        KeepPicture(screen, QStringLiteral("calendar_week.png"));
    }));
}

// Every line of the cell (row, column) fits its row: the grid's own size hint
// for the row and the cell's lines at the font's line spacing.
void ExpectWholeCell(QTableWidget* grid, int row, int column, const char* view)
{
    QTableWidgetItem* item = grid->item(row, column);
    ASSERT_NE(item, nullptr) << view;
    const int lines = int(item->text().count(QLatin1Char('\n'))) + 1;
    grid->scrollTo(grid->model()->index(row, column));
    const int spacing = QFontMetrics(grid->font()).lineSpacing();
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.widget = grid;
    option.font = grid->font();
    option.rect = grid->visualRect(grid->model()->index(row, column));
    const QSize hint = grid->itemDelegate()->sizeHint(option, grid->model()->index(row, column));
    // The grid's own line under the cell takes one pixel of the row.
    EXPECT_GE(grid->rowHeight(row) - 1, hint.height()) << view << ": " << lines << " lines";
    EXPECT_GE(grid->rowHeight(row) - 1, lines * spacing) << view << ": " << lines << " lines of " << spacing << " px";
}

TEST(ShiftCalendarRowsTest, EveryLineOfABusyDayIsShown)
{
    constexpr int kShifts = 12;
    test::AppDriver app;
    const QDate today = QDate::currentDate();
    const int id = test::FirstActiveEmployee(app.workplace(), QStringLiteral("氏名ID")).toInt();
    const QString name = test::FirstActiveEmployee(app.workplace(), QStringLiteral("氏名")).toString();
    QStringList values;
    for (int i = 0; i < kShifts; ++i)
        values << QStringLiteral("('%1', 0, %2, '%3', '%4', '22:00', '00:00')")
                      .arg(today.toString(QStringLiteral("yyyy-MM-dd")))
                      .arg(id)
                      .arg(name, QStringLiteral("%1:00").arg(8 + i, 2, 10, QLatin1Char('0')));
    app.workplace().Run(QStringLiteral("INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) "
                                       "VALUES ")
                        + values.join(QLatin1Char(',')) + QLatin1Char(';'));

    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command15")); }, [&](QWidget* screen) {
        auto* grid = Find<QTableWidget>(screen, QStringLiteral("MSFlexGrid1"));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, 3000));
        const QPoint cell = MonthCellOf(today);
        ASSERT_GE(grid->item(cell.y(), cell.x())->text().count(QLatin1Char('\n')), kShifts);
        ExpectWholeCell(grid, cell.y(), cell.x(), "month");
        KeepPicture(screen, QStringLiteral("calendar_busy_month.png"));

        test::ClickMenuBarEntry(screen, QStringLiteral("mnuWeek2"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->columnCount() == 2; }, 3000));
        // The week is seen from its first day, not scrolled to the spare cell.
        EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
        EXPECT_EQ(grid->rowAt(0), 0);
        KeepPicture(screen, QStringLiteral("calendar_busy_week.png"));
        int busy = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                if (grid->item(r, c)->text().count(QLatin1Char('\n')) >= kShifts) {
                    ++busy;
                    ExpectWholeCell(grid, r, c, "week");
                }
        EXPECT_GE(busy, 1);
    }));
}

}  // namespace
}  // namespace divez
