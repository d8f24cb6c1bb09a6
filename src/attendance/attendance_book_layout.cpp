/*
 * Computes the attendance book's placement from the window size alone, as plain rectangles in
 * twips, so no widget is touched here.
 */
#include "attendance/attendance_book_layout.h"

namespace divez {

AttendanceBookPlaces PlaceAttendanceBook(int w, int h)
{
    AttendanceBookPlaces p;
    p.bandWidth = w;
    p.entryFrameWidth = w - 825;
    p.list = QRect(120, kAttendanceListTop, w - 765, h - 3825);
    p.ruleCaption = QRect(120, p.list.y() + p.list.height() - 10, w - 765, 400);
    p.closeButton = QRect(w - 1800, h - 1600, kAttendanceButtonWidth, kAttendanceButtonHeight);
    // At w = 13800 the frame is exactly 12975 wide and the button stays in its row at x = 11880;
    // at 13799 it moves down to x = 10879.
    p.deleteBesideClose = p.entryFrameWidth < 12975;
    p.deleteButton = p.deleteBesideClose
                         ? QRect(w - 1800 - kAttendanceButtonWidth - 120, h - 1600, kAttendanceButtonWidth,
                                 kAttendanceButtonHeight)
                         : QRect(p.entryFrameWidth - 1095, 1240, kAttendanceButtonWidth, kAttendanceButtonHeight);
    return p;
}

}  // namespace divez
