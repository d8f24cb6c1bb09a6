#pragma once
// Reaching the per-employee schedule as a person does: the main window at a
// width, its button "シフト表　（ 従業員別 ）", and the base hour chosen in
// 給料計算基準の設定.

#include "app/app_driver.h"

#include <functional>

namespace divez {

class EmployeeScheduleScreen;

namespace test {

// Makes the main window `mainWidth` pixels wide (normal state), opens the
// schedule with its button and runs `drive` on it; fails the test when no
// schedule opened.
void OpenEmployeeSchedule(AppDriver& app, int mainWidth, const std::function<void(EmployeeScheduleScreen*)>& drive);

// 給料計算基準の設定: the base hour 午前８時 (the stored times are rewritten).
void ChooseBaseHourEight(AppDriver& app);

// This month as the period and the employee a typed part of a name picks.
void ShowThisMonthOf(EmployeeScheduleScreen* screen, const QString& typedName);

}  // namespace test
}  // namespace divez
