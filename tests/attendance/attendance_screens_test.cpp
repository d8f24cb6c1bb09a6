/*
 * Checks that RegisterAttendanceScreens, run on an empty ScreenTable, makes both attendance forms
 * findable under the names frmInput and frmInputB.
 */
#include "attendance/attendance_screens.h"

#include "ui/screen_table.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

TEST(AttendanceScreens, BookAndBulkDeletionAreInTheScreenTable)
{
    ScreenTable table;
    RegisterAttendanceScreens(table);
    EXPECT_TRUE(table.Contains(QStringLiteral("frmInput")));
    EXPECT_TRUE(table.Contains(QStringLiteral("frmInputB")));
}

}  // namespace
}  // namespace divez
