// Every shift grid ends a refused edit with Enter as safely as with Tab: the
// real refusal box opens once, is dismissed, and the row keeps its values.
#include "shifts/basic_shift_editor.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/day_shift_editor.h"
#include "support/fixture.h"
#include "support/grid_typing.h"

#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

struct GridCase {
    const char* label;
    test::EndOfEdit end;
    // Opens the screen on the workplace with at least one row.
    std::function<std::unique_ptr<ShiftScreenBase>(const test::TempWorkplace&)> open;
};

ShiftScreenSettings Settings()
{
    ShiftScreenSettings s;
    s.baseHour = 5;
    return s;
}

const QDate kDay(2030, 1, 4);

std::unique_ptr<ShiftScreenBase> OpenDaily(const test::TempWorkplace& w)
{
    auto s = std::make_unique<DailyShiftSchedule>(w.db(), Settings(), EditRights::Full(), nullptr, kDay);
    s->AddDayShift();
    return s;
}

std::unique_ptr<ShiftScreenBase> OpenDayEditor(const test::TempWorkplace& w)
{
    w.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) "
          "VALUES (900001, '2030-01-04', 1, 1, '', '09:00', '17:00', 0)"_s);
    auto s = std::make_unique<DayShiftEditor>(w.db(), Settings(), EditRights::Full(), kDay);
    return s;
}

std::unique_ptr<ShiftScreenBase> OpenBasicShifts(const test::TempWorkplace& w)
{
    auto s = std::make_unique<BasicShiftEditor>(w.db(), Settings(), EditRights::Full());
    return s;
}

const GridCase kCases[] = {
    {"DailyScheduleEnter", test::EndOfEdit::Enter, OpenDaily},
    {"DailyScheduleTab", test::EndOfEdit::Tab, OpenDaily},
    {"DayEditorEnter", test::EndOfEdit::Enter, OpenDayEditor},
    {"DayEditorTab", test::EndOfEdit::Tab, OpenDayEditor},
    {"BasicShiftsEnter", test::EndOfEdit::Enter, OpenBasicShifts},
    {"BasicShiftsTab", test::EndOfEdit::Tab, OpenBasicShifts},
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
