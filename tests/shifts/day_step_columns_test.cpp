// Each read of a day gives the grid's columns the layout's widths: a column
// the user widened is back at its width after a step, and a step that
// finds the widths as they were given leaves them so, hidden columns hidden.
#include "shifts/daily_shift_schedule.h"
#include "chart/layout_profile.h"
#include "shift_screen_support.h"
#include "support/fixture.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QDate kColumnsMonday(2024, 5, 13);

struct ColumnsSeen {
    QList<int> widths;
    QList<bool> hidden;
    bool operator==(const ColumnsSeen&) const = default;
};

ColumnsSeen StepColumns(const QTableView& grid)
{
    ColumnsSeen seen;
    for (int c = 0; c < grid.horizontalHeader()->count(); ++c) {
        seen.widths << grid.columnWidth(c);
        seen.hidden << grid.isColumnHidden(c);
    }
    return seen;
}

class DayStepColumns : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田', 0);"
               "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               "(1, '2024-05-13', 0, 1, '山田', '09:00', '17:00'),"
               "(2, '2024-05-15', 0, 1, '山田', '10:00', '18:00')"_s);
    }
    test::TempWorkplace wp;
    test::ScriptedMessages messages;
};

TEST_P(DayStepColumns, EveryStepShowsTheLayoutsWidths)
{
    ShiftScreenSettings settings;
    DailyShiftSchedule screen(wp.db(), settings, EditRights::Full(), nullptr, kColumnsMonday,
                              ProfileFor(QString::fromUtf8(GetParam())));
    screen.show();
    auto* grid = screen.findChild<QTableView*>(u"DataGrid1"_s);
    auto* next = screen.findChild<QPushButton*>(u"Command2"_s);
    ASSERT_TRUE(grid && next);
    const ColumnsSeen opened = StepColumns(*grid);
    ASSERT_FALSE(opened.widths.isEmpty());

    // A step onto a day without rows and on to one with rows.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(StepColumns(*grid), opened);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(StepColumns(*grid), opened);

    // The user widens the first shown column; the next step gives it back
    // its width.
    int shown = 0;
    while (shown < opened.hidden.size() && opened.hidden.at(shown))
        ++shown;
    ASSERT_LT(shown, opened.hidden.size());
    grid->horizontalHeader()->resizeSection(shown, opened.widths.at(shown) + 40);
    ASSERT_NE(StepColumns(*grid), opened);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(StepColumns(*grid), opened);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DayStepColumns,
                         ::testing::Values("frmShiftB1x", "frmShiftB2z", "frmShiftB3x"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace divez
