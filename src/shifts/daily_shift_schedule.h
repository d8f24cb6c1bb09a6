#pragma once

#include "shifts/day_shift_store.h"
#include "shifts/shift_screen_base.h"

#include "shell/core/workplace_connect.h"

#include <QDate>
#include <QVariantMap>

#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;

namespace divez {

// The daily shift schedule (form frmShiftB3x, "シフト勤務予定表"): every shift
// of one business day, of one duty or of all, in the grid beside the bar
// chart on the base-hour axis. Day navigation sweeps the day that is left;
// shifts are added, deleted, given an employee by name or from the list of
// staff without a shift, filled from a basic shift or from the day's
// weekday template. The day's schedule entries and reservations stand
// beside it.
//
// Hand-offs. Screens that live elsewhere are opened by form name through
// the opener(s) the main window gives:
//   SetPresetFormOpener(f(form, presets)) - preferred; `presets` holds the
//     values to put into the opened screen's controls after its own load,
//     keyed by the control's objectName:
//       "DialogPrintS1": DTPicker1, DTPicker2 (QDate: the shown date)
//       "DialogPrintS5": DTPicker1, DTPicker2 (QDate), Check2 false, Check3 true
//       "frmMailAll":    DTPicker1, DTPicker2 (QDate), Check4 true, Check7 true
//       "frmCalendarD2": "MSFlexGrid1.Col" (int 0-6, the shown weekday's column)
//       "frmSplashA":    "dbcShift.BoundText" (int: the duty to show, 0 shows none)
//   SetFormOpener(f(form)) - the same screens without presets (fallback).
// The duty chooser (frmSplashA) writes its outcome into the session's Duty
// and NoDutyChosen; the screen reads them back through SetSession().
// Without a session the chooser's outcome cannot be read and per-duty adds
// on "all duties" add nothing.
class DailyShiftSchedule : public ShiftScreenBase {
    Q_OBJECT
public:
    // Screens this one hands off to that live elsewhere (print, mail, the
    // weekday table, the duty chooser) are opened through `openForm` with
    // their form name; without it those commands are disabled.
    using FormOpener = std::function<void(const QString& formName)>;
    using PresetFormOpener = std::function<void(const QString& formName, const QVariantMap& presets)>;

    DailyShiftSchedule(const QSqlDatabase& db, ShiftScreenSettings settings, EditRights rights,
                       QWidget* parent = nullptr, const QDate& day = QDate::currentDate());

    void SetFormOpener(FormOpener opener);
    void SetPresetFormOpener(PresetFormOpener opener);
    // The main window's live session, read after each hand-off (the duty
    // scope the chooser left, NoDutyChosen, per-duty mode, mail allowed).
    // It must outlive the screen. The screen writes only NoDutyChosen
    // (cleared to "no duty" before it opens the chooser).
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
    ShiftRow NewRow() const override;
    CellEditOutcome EditName(int row, const QString& text) override;
    void RowsLoaded() override;

private:
    void BuildControls();
    void ShowCaptions();
    void LeaveDay(const QDate& next);
    void RefillBasicShiftPicker();
    void UpdateCommandStates();
    void OpenHandOff(const QString& formName, const QVariantMap& presets);
    bool HasOpener() const { return bool(openForm_) || bool(openFormWith_); }
    void ReadSession();
    void ShowDutyCaption();
    void ShowDutyPicker(bool visible);
    void ShowRowDutyInPicker();
    bool RunDutyChooser();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QDate day_;
    FormOpener openForm_;
    PresetFormOpener openFormWith_;
    SessionState* session_ = nullptr;
    DutyScope duty_;
    bool perDutyMode_ = false;
    bool mailAllowed_ = true;
    bool addWaiting_ = false;
    bool namePickerEdited_ = false;  // the user typed into the name picker since it last showed a row
    QList<Duty> duties_;
    QList<StaffName> staff_;

    QDateEdit* picker_ = nullptr;
    QLabel* dateCaption_ = nullptr;     // Text17
    QLabel* weekdayCaption_ = nullptr;  // Text9
    QLabel* dutyCaption_ = nullptr;     // lblTantou
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* templateButton_ = nullptr;  // Command4
    QPushButton* weekTableButton_ = nullptr; // Command6
    QComboBox* namePicker_ = nullptr;        // dbcName
    QComboBox* basicPicker_ = nullptr;       // Combo2
    QListWidget* staffList_ = nullptr;       // lstStaff
    QListWidget* scheduleList_ = nullptr;    // List3
    QListWidget* reservationList_ = nullptr; // List2
    QLabel* reservationLabel_ = nullptr;     // Label7
    QLabel* fileLabel_ = nullptr;            // Label5
    QPushButton* dutyButton_ = nullptr;      // Command5
    QComboBox* dutyPicker_ = nullptr;        // dbcShift
    QPushButton* reloadButton_ = nullptr;    // Command3
    QAction* printAction_ = nullptr;
    QAction* mailAction_ = nullptr;
    QAction* weekAction_ = nullptr;
    QAction* basicAction_ = nullptr;
};

}  // namespace divez
