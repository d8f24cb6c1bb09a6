#pragma once

// The three screens with a shift grid, each opened on a test workplace with
// at least one row in its grid: the daily schedule (a day shift added), the
// day's shift editor (one shift stored for the day) and the basic shifts.

#include "shifts/basic_shift_editor.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/day_shift_editor.h"
#include "support/fixture.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

namespace divez::test {

using OpenShiftGrid = std::function<std::unique_ptr<ShiftScreenBase>(const TempWorkplace&)>;

inline ShiftScreenSettings ShiftGridSettings()
{
    ShiftScreenSettings s;
    s.baseHour = 5;
    return s;
}

inline const QDate kShiftGridDay(2030, 1, 4);

inline std::unique_ptr<ShiftScreenBase> OpenDailyGrid(const TempWorkplace& w)
{
    auto s = std::make_unique<DailyShiftSchedule>(w.db(), ShiftGridSettings(), EditRights::Full(), nullptr,
                                                  kShiftGridDay);
    s->AddDayShift();
    return s;
}

inline std::unique_ptr<ShiftScreenBase> OpenDayEditorGrid(const TempWorkplace& w)
{
    w.Run(QStringLiteral("INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) "
                         "VALUES (900001, '2030-01-04', 1, 1, '', '09:00', '17:00', 0)"));
    return std::make_unique<DayShiftEditor>(w.db(), ShiftGridSettings(), EditRights::Full(), kShiftGridDay);
}

inline std::unique_ptr<ShiftScreenBase> OpenBasicShiftsGrid(const TempWorkplace& w)
{
    return std::make_unique<BasicShiftEditor>(w.db(), ShiftGridSettings(), EditRights::Full());
}

}  // namespace divez::test
