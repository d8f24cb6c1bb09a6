#pragma once

// Today's panel of the main window: today's shifts as bars on a 24-hour
// axis that starts at the base hour, the names beside the bars, the active
// employees without a shift today, and today's schedule-book entries.
//
// The geometry is kept as pure functions in twips; the chart itself is the
// shared shift chart with the main window's layout profile ("frmAMain").
// Every drawing reads afresh, beside the window's thread (a server that does
// not answer, a file another program holds, never stop the main window). A
// read that fails is no day without shifts: the bars of the same day stay
// up, said to be the last read, or the day is said not to be read.

#include "chart/today_store.h"
#include "data/database.h"
#include "data/server_work_beside.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QScrollBar;
class QStandardItemModel;

namespace divez {

class ContentFollower;
class ShiftChart;

// ---- Geometry and texts ----------------------------------------------------

inline constexpr int kTodayRows = 20;

// The axis text: nine groups of eight characters, one every three hours from
// the base hour ("  5:00    8:00  ..."); hours past 24 start again at 1.
QString TodayAxisText(int baseHour);

// One bar of the timeline, in twips on the rows picture.
struct TodayBar {
    double left = 0;
    double width = 0;
    double top = 0;
    double nameLeft = 0;   // 400 for a start 6 hours or more after the base hour, else 4680
    double nameTop = 0;
    QString text;          // "09:00 - 17:30", the start without its "e"
    QString name;          // empty for an unassigned shift
    bool unassigned = false;
};

// The bar of row `index` (0-19) for a shift; nothing when a time cannot be
// read. `name` is empty (or absent) for an unassigned shift.
std::optional<TodayBar> TodayBarGeometry(int baseHour, int index, const QString& start,
                                         const QString& end, const std::optional<QString>& name);

// The top of the rows picture for a scroll value: 350 - 360 * value.
int TodayRowsTop(int scrollValue);

// "  07 / 04 (金） 今日のシフト状況" for the given day.
QString TodayHeading(const QDate& today);
// The rows picture's tooltip: the date and "　今日のシフト状況".
QString TodayTooltip(const QDate& today);

// One line of today's schedule list: three blanks, the start as stored
// (an after-midnight start keeps its "e"), two blanks and the content; a
// missing start leaves only the blanks and the content.
QString ScheduleLine(const std::optional<QString>& start, const QString& content);

// The active employees who have no shift among `shiftNames` (all of today's
// rows, not only the drawn ones). Each shift removes its name once; an
// unassigned shift removes nothing. Names are compared as text.
QStringList OffTodayNames(const QStringList& activeNames, const QList<std::optional<QString>>& shiftNames);

// ---- The panel -------------------------------------------------------------

// What one drawing reads from the main window.
struct TodayPanelInputs {
    QDate panelDate;                 // the main window's date picker (today's date)
    QDate today = QDate::currentDate();  // heading, tooltip and the day editor's date
    int baseHour = 0;
    int pickerDutyId = 0;            // 0 = all duties
    QStringList activeEmployeeNames;
};

struct SessionState;
// The inputs of a drawing from the main window's session: its panel date
// (today when none is set), base hour, duty choice and active employees.
TodayPanelInputs TodayPanelInputsFrom(const SessionState& session, const QDate& today = QDate::currentDate());

// The viewport of the timeline (Picture2) with its rows (Picture6, the
// chart), its row scroll bar (VScroll2), today's schedule list (List1), the
// off-today list (lstStaff) and its caption (Label7).
//
// Owned by the main window; GUI thread only. It reads the database it is
// given at each drawing and never writes.
class TodayPanel : public QWidget {
    Q_OBJECT
public:
    explicit TodayPanel(QWidget* parent = nullptr);

    // Another workplace (or none) forgets what was read of the last one:
    // its bars, lists and schedule are of another file, and a failed read
    // of the new one must not keep them up as its own last read.
    void SetDatabase(const QSqlDatabase& db);

    // Redraws the axis, heading, bars, names and the off-today list.
    void DrawTodayTimeline(const TodayPanelInputs& inputs);
    // Refills today's schedule list; hidden when the day has no entry.
    void ShowTodaysSchedule(const QDate& panelDate);
    // Both of the above from the main window's session (activation, a file
    // opened, the duty choice changed, a rebase done).
    void Redraw(const SessionState& session);
    // Empties the rows (no usable database).
    void ClearRows();
    // A look at the workplace beside the window did not reach it (a server
    // down, silent or cut off; a file held): what is shown is said to be what
    // was read last, with the cause, until a drawing reads again.
    void TellLookTrouble(const QString& cause);

    // Viewport height in twips (2415 logged in, 4215 logged out).
    void SetViewportHeight(int twips);
    // The schedule list's back colour from the stored BGR value.
    void SetScheduleListColor(int bgr);
    // Hides the off-today list (every activation of the main window).
    void HideOffTodayList();

    // What is shown, for the window and its tests.
    const QList<TodayBar>& Bars() const { return bars_; }
    // The line that says today's shifts could not be read (empty when the
    // last read gave them).
    QString ReadTrouble() const;
    QStringList OffTodayList() const;
    QStringList ScheduleLines() const;
    QString AxisText() const { return axisText_; }
    QString Heading() const;
    QScrollBar* RowScroll() const { return scroll_; }
    ShiftChart* Chart() const { return chart_; }

signals:
    // A click on a bar, a name or the rows picture: the one-day shift
    // editor should open on `today`.
    void dayEditorRequested(const QDate& today);
    // A click on the schedule list: the schedule book should open on the
    // panel's date.
    void scheduleBookRequested(const QDate& panelDate);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRowsFrom(int scrollValue);
    // Runs `work` with the panel's database, beside the window's thread.
    void Read(const std::function<void(const QSqlDatabase&)>& work);
    void ShowReadTrouble(const QString& failure, bool kept);
    // Ends a drawing, and draws what was asked for meanwhile.
    void FinishDrawing();
    QSqlDatabase db_;
    std::unique_ptr<ServerWorkBeside> beside_;
    std::optional<TodayPanelInputs> pending_;  // asked for while a read was under way
    bool drawing_ = false;
    // The day the bars were read for, and when (none: nothing read).
    std::optional<QDate> readDate_;
    int readDutyId_ = 0;
    QTime readAt_;
    QLabel* trouble_ = nullptr;     // the line under the heading
    QLabel* waiting_ = nullptr;     // shown while a read waits for the file or the server
    // While the last read failed: looks beside the window (never holding it)
    // that draw again at the first that reaches the workplace, even when
    // nobody wrote meanwhile. Gone once a read works.
    ContentFollower* retry_ = nullptr;
    TodayPanelInputs lastInputs_;
    void ReadAgainLater();
    QLabel* heading_ = nullptr;     // Label4
    ShiftChart* chart_ = nullptr;   // Picture6
    QScrollBar* scroll_ = nullptr;  // VScroll2
    QHBoxLayout* rows_ = nullptr;   // the timeline, its scroll bar and the list of people off
    QListWidget* schedule_ = nullptr;  // List1
    QLabel* offCaption_ = nullptr;     // Label7
    QListWidget* offToday_ = nullptr;  // lstStaff
    QStandardItemModel* model_ = nullptr;
    QList<TodayShift> drawn_;       // the first 20 shifts of the day
    QList<TodayBar> bars_;
    QString axisText_;
    QDate today_;
    QDate panelDate_;
    int baseHour_ = 0;
};

}  // namespace divez
