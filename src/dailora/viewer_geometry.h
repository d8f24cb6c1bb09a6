#pragma once
// The viewer's timeline as pure functions in twips: where each shift's bar
// and name stand, where the current-time line stands, how tall the window
// and its parts are for a day of n shifts, and the texts around them. The
// window paints what these give (15 twips per pixel at 96 dpi).

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace divez {

inline constexpr int kViewerSlots = 20;       // row slots on one page
inline constexpr int kViewerRowPitch = 360;   // twips from one slot to the next
inline constexpr int kViewerListHeight = 390; // the schedule list, taken off when it is hidden

// The heights and tops that follow from the number of shifts of the day.
struct ViewerLayout {
    int frameHeight = 0;     // Frame5
    int timelineHeight = 0;  // Picture1
    int listTop = 0;         // List1
    int clockTop = 0;        // Label1
    int companyTop = 0;      // Label10
    int fileNameTop = 0;     // Label18
    int versionTop = 0;      // lblVersion
    int windowHeight = 0;    // the window's outer height
    bool scroller = false;   // UpDown1 and Label4 shown
    int scrollerTop = 0;     // UpDown1
    int rangeTop = 0;        // Label4
};

// No rows, 1 to 20 rows, or the scrolling layout from 21 rows on. A day with
// rows whose schedule list is hidden gives the list's 390 twips back.
ViewerLayout ViewerLayoutFor(int rows, bool listShown);

// One shift drawn in a slot, in the rows area's twips.
struct ViewerBar {
    int slot = 0;
    double left = 0;
    double width = 0;
    double top = 0;      // the bar and its name label share the top
    double nameLeft = 0; // 400 for a start 6 or more whole hours after the base hour, else 4680
    QString text;        // "01:30 - 06:00": the start without its after-midnight marker
    QString name;        // empty for an undecided shift
    bool undecided = false;
};

// The bar of a shift in slot `slot`; nothing when a time cannot be read (the
// shift keeps its slot and its place in the numbering, without a bar). A
// start hour before the base hour belongs to the end of the business day
// (+24), marked or not; a negative duration runs across midnight.
std::optional<ViewerBar> ViewerBarFor(int baseHour, int slot, const QString& start, const QString& end,
                                      const std::optional<QString>& name);

// The x of the current-time line in the rows area. A time between midnight
// and the base hour belongs to the end of the business day, where the
// after-midnight shifts stand, so it is drawn there (+24 hours).
double NowLineX(const QTime& now, int baseHour);

// "今日のシフト  MM/dd (曜） " and the holiday's name when the day is one.
QString ViewerCaption(const QDate& day);

// "1 - 20 /　21": the first and last row shown and the day's rows.
QString RowRangeText(int first, int last, int rows);

// "Version 1.0.6" for version 1.00.0006.
QString ViewerVersionText(int major, int minor, int revision);

// The file name after the last folder separator ("/" or "\"); the whole text
// when there is none. A workplace on a server: its short name (database@host).
QString ViewerFileName(const QString& path);

// One line of the schedule list: three blanks, the start as stored (an
// after-midnight marker included), two blanks and the content; only the
// blanks and the content without a start.
QString ViewerScheduleLine(const std::optional<QString>& start, const QString& content);

}  // namespace divez
