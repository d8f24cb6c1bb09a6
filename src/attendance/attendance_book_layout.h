#pragma once

#include <QRect>

namespace divez {

// Where the resizing of the attendance book puts its parts, in twips, for a
// window W twips wide and H twips high.
struct AttendanceBookPlaces {
    int bandWidth = 0;        // the upper band and the end of its separator lines
    int entryFrameWidth = 0;
    QRect list;               // the list grid
    QRect ruleCaption;        // the band under the list with the rounding rule
    QRect closeButton;
    QRect deleteButton;       // beside the close button, or in the entry frame's row
    bool deleteBesideClose = false;
};

// The entry frame is W − 825 wide; narrower than 12975 twips, the delete
// button moves down beside the close button.
AttendanceBookPlaces PlaceAttendanceBook(int widthTwips, int heightTwips);

inline constexpr int kAttendanceListTop = 2300;       // the list grid's top edge
inline constexpr int kAttendanceListRowTop = 2660;    // its first row, under the headings
inline constexpr int kAttendanceRowPitch = 360;       // one grid row, as the calendar steps
inline constexpr int kAttendanceButtonWidth = 1000;
inline constexpr int kAttendanceButtonHeight = 375;

// The top edge of the calendar laid over the list for a row `visibleRow`
// rows below the first visible one.
inline int AttendanceCalendarTopTwips(int visibleRow) { return kAttendanceListRowTop + kAttendanceRowPitch * visibleRow; }

}  // namespace divez
