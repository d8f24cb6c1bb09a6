#pragma once

// The daily schedule opened from the screen table in one of its layouts,
// for today, and driven while it is shown.

#include "app/app_driver.h"

#include "shifts/daily_shift_schedule.h"
#include "ui/screen_requests.h"

#include <functional>

#include <gtest/gtest.h>

namespace divez::test {

inline void OpenDailySchedule(AppDriver& app, const QString& form,
                              const std::function<void(DailyShiftSchedule*)>& drive)
{
    const bool opened = app.WhenModal([&] { app.window().Open(form, DayScheduleRequest{}, &app.window()); },
                                      [&](QWidget* modal) {
                                          auto* s = qobject_cast<DailyShiftSchedule*>(modal);
                                          ASSERT_NE(s, nullptr);
                                          drive(s);
                                      });
    ASSERT_TRUE(opened);
}

}  // namespace divez::test
