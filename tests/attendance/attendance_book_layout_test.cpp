/*
 * Checks the places computed for the attendance book from a window's width and height, on both
 * sides of the width where the delete button moves, and the calendar's top for a given row.
 */
#include "attendance/attendance_book_layout.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

struct LayoutCase {
    const char* name;
    int w, h;
    bool deleteBesideClose;
};

class AttendanceBookPlacing : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AttendanceBookPlacing, FollowsTheWindow)
{
    const LayoutCase& c = GetParam();
    const AttendanceBookPlaces p = PlaceAttendanceBook(c.w, c.h);
    EXPECT_EQ(p.entryFrameWidth, c.w - 825);
    EXPECT_EQ(p.list.width(), c.w - 765);
    EXPECT_EQ(p.list.height(), c.h - 3825);
    // The caption starts 10 units above the list's lower edge, so it follows the list as the
    // height changes.
    EXPECT_EQ(p.ruleCaption.top(), p.list.top() + p.list.height() - 10);
    EXPECT_EQ(p.closeButton.topLeft(), QPoint(c.w - 1800, c.h - 1600));
    EXPECT_EQ(p.deleteBesideClose, c.deleteBesideClose);
    // At width 13800 the frame is 12975 wide and the button stands at x 11880; in narrower windows
    // it must end left of the close button.
    if (!c.deleteBesideClose)
        EXPECT_EQ(p.deleteButton.topLeft(), QPoint(p.entryFrameWidth - 1095, 1240));
    else
        EXPECT_LT(p.deleteButton.right(), p.closeButton.left());
}

INSTANTIATE_TEST_SUITE_P(Table, AttendanceBookPlacing,
                         ::testing::Values(LayoutCase{"Narrow", 12000, 8520, true},
                                           LayoutCase{"JustNarrow", 13799, 9000, true},
                                           LayoutCase{"JustWide", 13800, 9000, false},
                                           LayoutCase{"Wide", 19200, 12000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AttendanceCalendar, StepsOneRowDown)
{
    EXPECT_EQ(AttendanceCalendarTopTwips(0), 2660);
    EXPECT_EQ(AttendanceCalendarTopTwips(3), 2660 + 3 * 360);
}

}  // namespace
}  // namespace divez
