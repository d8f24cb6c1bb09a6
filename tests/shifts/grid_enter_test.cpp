// Every shift grid ends a refused edit with Enter as safely as with Tab: the
// real refusal box opens once, is dismissed, and the row keeps its values.
#include "shift_grid_screens.h"
#include "support/fixture.h"
#include "support/grid_typing.h"

#include <QTableView>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

struct GridCase {
    const char* label;
    test::EndOfEdit end;
    // Opens the screen on the workplace with at least one row.
    test::OpenShiftGrid open;
};

const GridCase kCases[] = {
    {"DailyScheduleEnter", test::EndOfEdit::Enter, test::OpenDailyGrid},
    {"DailyScheduleTab", test::EndOfEdit::Tab, test::OpenDailyGrid},
    {"DayEditorEnter", test::EndOfEdit::Enter, test::OpenDayEditorGrid},
    {"DayEditorTab", test::EndOfEdit::Tab, test::OpenDayEditorGrid},
    {"BasicShiftsEnter", test::EndOfEdit::Enter, test::OpenBasicShiftsGrid},
    {"BasicShiftsTab", test::EndOfEdit::Tab, test::OpenBasicShiftsGrid},
};

class ShiftGridRefusalTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(ShiftGridRefusalTest, ARefusedTimeIsSaidOnceAndKeepsTheRow)
{
    test::TempWorkplace w(true);
    auto screen = GetParam().open(w);
    ASSERT_GT(screen->model()->rowCount(), 0);
    const int column = screen->model()->ColumnOf(ShiftField::End);
    ASSERT_GE(column, 0);
    const ShiftRow before = screen->model()->Row(0);
    const QStringList shown = test::TypeIntoCell(screen->grid(), screen->model()->index(0, column),
                                                 u"abc"_s, GetParam().end);
    EXPECT_EQ(shown, QStringList{u"時刻に誤りがあります。"_s});
    EXPECT_EQ(screen->model()->Row(0).end, before.end);
    // The grid goes on working after the box.
    const QStringList again = test::TypeIntoCell(screen->grid(), screen->model()->index(0, column),
                                                 u"1730"_s, GetParam().end);
    EXPECT_TRUE(again.isEmpty()) << again.join(u"|"_s).toStdString();
    EXPECT_EQ(screen->model()->Row(0).end, u"17:30"_s);
    screen->hide();
}

INSTANTIATE_TEST_SUITE_P(Screens, ShiftGridRefusalTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
