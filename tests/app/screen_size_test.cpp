// The daily schedule in each of its layouts and the shift calendar open at
// the main window's present size, as the per-employee schedule does; the
// calendar's column rule and its nicknames then follow the width it has. The
// employee ledger and the weekday shift table take the main window's size
// too; the table then chooses the weekday editor's layout by that width, the
// narrow one from the main window's default 800 px.
#include "app/app_driver.h"
#include "app/employee_schedule_driving.h"

#include "shifts/daily_shift_schedule.h"
#include "shifts/employee_schedule_screen.h"
#include "workplace/settings.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

struct SizeCase {
    int mainWidth;
    const char* daily;
    const char* employee;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.mainWidth << " px"; }

class ScreenSizeAppTest : public ::testing::TestWithParam<SizeCase> {
protected:
    void MakeMainWindow(int width)
    {
        app.window().showNormal();
        app.window().resize(width, 700);
        QCoreApplication::processEvents();
        ASSERT_FALSE(app.window().isMaximized());
    }

    test::AppDriver app;
};

TEST_P(ScreenSizeAppTest, TheSchedulesOpenAtTheMainWindowsSize)
{
    MakeMainWindow(GetParam().mainWidth);
    const QSize wanted = app.window().size();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const bool opened = app.WhenModal([&] { QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier); },
                                      [&](QWidget* modal) {
                                          ASSERT_NE(qobject_cast<DailyShiftSchedule*>(modal), nullptr);
                                          EXPECT_EQ(modal->objectName(), QString::fromLatin1(GetParam().daily));
                                          EXPECT_FALSE(modal->isMaximized());
                                          EXPECT_EQ(modal->size(), wanted);
                                      });
    ASSERT_TRUE(opened);
    test::OpenEmployeeSchedule(app, GetParam().mainWidth, [&](EmployeeScheduleScreen* s) {
        EXPECT_EQ(s->objectName(), QString::fromLatin1(GetParam().employee));
        EXPECT_EQ(s->size(), wanted);
    });
}

TEST_P(ScreenSizeAppTest, TheCalendarOpensAtTheMainWindowsSizeAndFollowsItsWidth)
{
    MakeMainWindow(GetParam().mainWidth);
    const QSize wanted = app.window().size();
    ASSERT_TRUE(SettingsStore().Write(keys::CalenNickName, OnOff::Off));  // full names, where they fit
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command15")); },
                                      [&](QWidget* calendar) {
        EXPECT_EQ(calendar->objectName(), QStringLiteral("frmCalendarA"));
        EXPECT_EQ(calendar->size(), wanted);
        auto* nicknames = test::Find<QAction>(calendar, QStringLiteral("mnuNickName"));
        auto* grid = test::Find<QTableWidget>(calendar, QStringLiteral("MSFlexGrid1"));
        ASSERT_TRUE(nicknames && grid);
        ASSERT_EQ(grid->columnCount(), 7);
        const int twips = calendar->width() * 15;
        // Below 19000 twips only nicknames fit; elsewhere the stored choice holds.
        EXPECT_EQ(nicknames->isChecked(), twips < 19000) << twips;
        if (twips <= 15400) {
            // The narrow rule: seven columns of 1990 twips, scrolled sideways.
            for (int c = 0; c < 7; ++c)
                EXPECT_EQ(grid->columnWidth(c), 1990 / 15) << c;
        } else {
            // The wide rule: six equal columns and a wider seventh fill the grid.
            int sum = 0;
            for (int c = 0; c < 7; ++c)
                sum += grid->columnWidth(c);
            EXPECT_NEAR(sum, grid->viewport()->width(), 7);
            EXPECT_EQ(grid->columnWidth(0), grid->columnWidth(5));
            EXPECT_GT(grid->columnWidth(6), grid->columnWidth(0));
            EXPECT_GT(grid->columnWidth(0), 1990 / 15);
        }
    });
    ASSERT_TRUE(opened);
}

TEST_P(ScreenSizeAppTest, TheLedgerAndTheWeekdayTableOpenAtTheMainWindowsSize)
{
    MakeMainWindow(GetParam().mainWidth);
    const QSize wanted = app.window().size();
    for (const char* form : {"frmTekiyo", "frmCalendarD2"}) {
        SCOPED_TRACE(form);
        const bool opened = app.WhenModal(
            [&] { app.window().Open(QString::fromLatin1(form), {}, &app.window()); },
            [&](QWidget* screen) {
                EXPECT_EQ(screen->objectName(), QString::fromLatin1(form));
                EXPECT_EQ(screen->size(), wanted);
                // Nothing in it holds the window wider than the main window.
                EXPECT_LE(screen->minimumSizeHint().width(), wanted.width());
                if (QString::fromLatin1(form) != QStringLiteral("frmCalendarD2"))
                    return;
                // A click on a weekday opens the editor in the layout of
                // that width, as the daily schedule chooses its own.
                auto* table = test::Find<QTableWidget>(screen, QStringLiteral("MSFlexGrid1"));
                ASSERT_NE(table, nullptr);
                const QString daily = QString::fromLatin1(GetParam().daily);
                const bool editor = app.WhenModal(
                    [&] {
                        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                          table->visualRect(table->model()->index(0, 2)).center());
                    },
                    [&](QWidget* modal) {
                        EXPECT_TRUE(modal->objectName().startsWith(QStringLiteral("frmShiftD") + daily.at(9)))
                            << modal->objectName().toStdString();
                    });
                EXPECT_TRUE(editor);
            });
        ASSERT_TRUE(opened);
    }
}

INSTANTIATE_TEST_SUITE_P(MainWidths, ScreenSizeAppTest,
                         ::testing::Values(SizeCase{800, "frmShiftB2z", "frmShiftC2z"},
                                           SizeCase{1100, "frmShiftB1z", "frmShiftC1z"},
                                           SizeCase{1300, "frmShiftB3z", "frmShiftC3z"}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return std::to_string(info.param.mainWidth);
                         });

}  // namespace
}  // namespace divez
