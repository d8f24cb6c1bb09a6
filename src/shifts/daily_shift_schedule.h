#pragma once

#include "shifts/day_shift_store.h"
#include "shifts/shift_screen_base.h"

#include "ui/screen_table.h"
#include "workplace/workplace_connect.h"

#include <QDate>
#include <QElapsedTimer>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace divez {

class FloatingRowPickers;
class RowDutyPicker;

// The daily shift schedule ("シフト勤務予定表"): every shift of one business
// day, of one duty or of all, in the grid beside the bar chart. Day
// navigation sweeps the day that is left; shifts are added, deleted, given
// an employee by name or from the list of staff without a shift, filled from
// a basic shift or from the day's weekday template.
//
// One class serves every layout of the daily schedule; the LayoutProfile of
// its form name decides the rest:
//   frmShiftB3x / B3z  wide: menus, duty picker, the list of staff without
//                      a shift, the file name and the day's schedule entries
//                      and reservations under the chart
//   frmShiftB1x / B1z  medium: the same without the side lists; the hour
//                      axis scrolls and its position is shared
//   frmShiftB2x / B2z  narrow: fifteen bar rows, no menus, lists or duty
//                      picker; two buttons open the basic shifts and the
//                      narrow weekday template editor (B2z: Enter acts as Tab)
// x forms draw the base-hour axis, z forms the fixed 0-24 axis.
//
// Hand-offs. Screens that live elsewhere (print, mail, the weekday table,
// the weekday template editor, the duty chooser) are asked of the screen
// opener with typed requests:
//   "DialogPrintS1": ShiftListPrintRequest on the shown day
//   "DialogPrintS5": the same, undecided only off, all shifts on
//   "frmMailAll":    ShiftMailRequest on the shown day, send shifts, all shifts
//   "frmCalendarD2": WeekdayTableRequest, the shown weekday's column
//   "frmShiftD2x" / "frmShiftD2z" (narrow layouts): WeekdayTemplateRequest
//                    on the shown day's weekday
//   "frmSplashA":    DutyChoiceRequest, the duty to show (0 shows none)
// The duty chooser (frmSplashA) writes its outcome into the session's Duty
// and NoDutyChosen; the screen reads them back through SetSession().
// Without a session the chooser's outcome cannot be read and per-duty adds
// on "all duties" add nothing.
class DailyShiftSchedule : public ShiftScreenBase {
    Q_OBJECT
public:
    // `profile` is the layout of one of the daily forms; null (or another
    // family's profile) gives the wide base-hour layout.
    DailyShiftSchedule(const QSqlDatabase& db, ShiftScreenSettings settings, EditRights rights,
                       QWidget* parent = nullptr, const QDate& day = QDate::currentDate(),
                       const LayoutProfile* profile = nullptr);

    // The opener of the screens this one hands off to; without one those
    // commands are disabled. It must outlive the screen.
    void SetOpener(ScreenOpener* opener);
    // The main window's live session, read after each hand-off (the duty
    // scope the chooser left, NoDutyChosen, per-duty mode, mail allowed).
    // It must outlive the screen. The screen writes only NoDutyChosen:
    // cleared to "no duty" when the session is given (the screen's load) and
    // before it opens the chooser, so an earlier choice never starts an add.
    void SetSession(SessionState* session);

    QDate ShownDate() const { return day_; }

    // ---- Commands ----
    void ShowPreviousDay();            // Command1
    void ShowNextDay();                // Command2
    void ShowDay(const QDate& day);    // DTPicker1
    void AddDayShift();                // Command8
    void DeleteDayShift();             // cmdMasterCancel
    // The name picker: the employee a text stands for goes on the current
    // row (undecided when the text fits no one, or several people).
    void AssignEmployeeByName(const QString& text);
    // A click on an entry of the list of staff without a shift.
    void AssignUnscheduledStaff(const QString& name);
    void ApplyBasicShiftToCurrent(const QString& basicShiftName);  // Combo2
    void CopyWeekdayShifts();                                      // Command4
    void OpenBasicShiftEditor();                                   // mnuShift
    void HandOffShiftPrint();                                      // mnuPrint
    void HandOffShiftMail();                                       // mnuMail
    void OpenWeekdayShiftTable();                                  // Command6, mnuWeek
    // The narrow layouts: the weekday template editor of the same width and
    // axis on the shown day's weekday; the day is read again afterwards.
    void OpenWeekdayShiftEditor();                                 // Command7
    void ChooseDutyScope();            // a click on the duty caption lblTantou
    void ToggleDutyPicker();           // Command5
    // The duty picker dbcShift: a chosen duty goes on the current row; an
    // emptied picker (dutyId 0) takes the row off every duty.
    void SetRowDuty(int dutyId);
    void ReloadShiftScreen();          // Command3
    // What the screen does each time it becomes active again after one of
    // its dialogs closed: reload the day in the (possibly new) duty scope,
    // refill the basic shifts, relabel, and run a waiting add.
    void ActivateScreen();

    // The duty scope the rows are shown in, and whether an add waits for
    // the screen's next activation after the duty chooser picked a duty.
    const DutyScope& ShownDuty() const { return duty_; }
    bool AddWaiting() const { return addWaiting_; }

    // What the screen shows, for its openers and tests.
    QStringList UnscheduledStaffNames() const;
    QStringList ScheduleLines() const;
    QStringList ReservationLines() const;

    // The duty caption: "≪　すべての勤務担当　≫　" or "≪　" + name + "　≫".
    static QString DutyCaption(const DutyScope& duty);

protected:
    ShiftRowQuery RowQuery() const override;
    QList<ShiftRow> LoadRows() const override;
    ShiftRow NewRow() const override;
    CellEditOutcome EditName(int row, const QString& text) override;
    void RowsLoaded() override;
    void RowStored(int row) override;
    void AxisScrolled() override;
    bool KeepsOwnEnter(const QWidget* control) const override;
    bool CloseCheck() override;

private:
    void BuildControls();
    void ShowCaptions();
    void LeaveDay(const QDate& next);
    void RefillBasicShiftPicker();
    void UpdateCommandStates();
    void OpenHandOff(const QString& formName, const ScreenRequest& request);
    bool HasOpener() const { return opener_ != nullptr; }
    void ReadSession();
    void ShowDutyCaption();
    bool RunDutyChooser();
    bool Narrow() const { return profile().Has(ProfileControl::NarrowButtons); }
    bool eventFilter(QObject* watched, QEvent* event) override;

    QDate day_;
    ScreenOpener* opener_ = nullptr;
    SessionState* session_ = nullptr;
    DutyScope duty_;
    bool perDutyMode_ = false;
    bool mailAllowed_ = true;
    bool addWaiting_ = false;
    QList<Duty> duties_;
    QList<StaffName> staff_;
    // What the last read of the day showed the sweep of the day left.
    mutable ShiftRowsSweepLook sweepLook_;
    // The last read failed and the rows shown are the ones read before it.
    mutable bool keptAfterFailure_ = false;
    // Whether the last read of the day gave its rows.
    bool DayRead() const;
    // The grid's notice that the day was not read (hidden once it is).
    void ShowDayNotRead();
    // Empties the staff, schedule and reservation lists beside the grid:
    // nothing there can be worked out without the day's rows.
    void ClearBesideTheGrid();
    QLabel* notReadLabel_ = nullptr;

    // ---- Waiting for a file another program holds ----
    // A read of the day never sits in the busy wait on the window's thread:
    // a day the file does not give at once because another program holds
    // it is waited for here, looked at again every tick of waitTimer_
    // until the connection's busy wait has passed, and then shown as read
    // or as not read. A new step (or reload) replaces the day waited for.
    mutable bool waiting_ = false;
    // Set while a tick reads the day again: the wait goes on, its clock
    // is not started anew.
    bool retrying_ = false;
    mutable QElapsedTimer waitClock_;
    // The look of the last read before the wait began: what a read of the
    // same day that ends in failure keeps on the screen.
    mutable ShiftRowsSweepLook lookBeforeWait_;
    mutable int waitBudgetMs_ = 0;
    QTimer* waitTimer_ = nullptr;
    QLabel* waitingLabel_ = nullptr;
    // The basic shifts are read again once the wait ends (their read would
    // wait for the file as long).
    bool refillAfterWait_ = false;
    // The day a step left, swept once the day stepped to has been read (a
    // step while waiting keeps the day left before it: the day waited for
    // showed nothing to sweep).
    struct DayLeft {
        ShiftRowQuery query;
        ShiftRowsSweepLook look;
    };
    std::optional<DayLeft> sweepAfterWait_;
    void SweepDayLeft(const std::optional<DayLeft>& left);
    void RetryWaitedDay();
    void ShowWaiting();
    void EndOfRead();

    QDateEdit* picker_ = nullptr;
    QLabel* dateCaption_ = nullptr;     // Text17
    QLabel* weekdayCaption_ = nullptr;  // Text9
    bool redCaptions_ = false;          // the two above shown in red
    QLabel* dutyCaption_ = nullptr;     // lblTantou
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* templateButton_ = nullptr;  // Command4
    QPushButton* weekTableButton_ = nullptr; // Command6
    QComboBox* namePicker_ = nullptr;        // dbcName
    QComboBox* basicPicker_ = nullptr;       // Combo2
    FloatingRowPickers* pickers_ = nullptr;  // the two above, over the current row
    QListWidget* staffList_ = nullptr;       // lstStaff
    QListWidget* scheduleList_ = nullptr;    // List3
    QListWidget* reservationList_ = nullptr; // List2
    QLabel* reservationLabel_ = nullptr;     // Label7
    QLabel* fileLabel_ = nullptr;            // Label5
    RowDutyPicker* rowDuty_ = nullptr;          // Command5, dbcShift, Command3 (wide and medium)
    QPushButton* basicButton_ = nullptr;     // Command3 "基本シフト(&S)" (narrow)
    QPushButton* editorButton_ = nullptr;    // Command7 "曜日別シフト(&S)" (narrow)
    QAction* printAction_ = nullptr;
    QAction* mailAction_ = nullptr;
    QAction* weekAction_ = nullptr;
    QAction* basicAction_ = nullptr;
};

}  // namespace divez
