#pragma once

#include "shifts/day_shift_store.h"
#include "shifts/shift_screen_base.h"

#include <QDate>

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
class DailyShiftSchedule : public ShiftScreenBase {
    Q_OBJECT
public:
    // Screens this one hands off to that live elsewhere (print, mail, the
    // weekday table, the duty chooser) are opened through `openForm` with
    // their form name; without it those commands are disabled.
    using FormOpener = std::function<void(const QString& formName)>;

    DailyShiftSchedule(const QSqlDatabase& db, ShiftScreenSettings settings, EditRights rights,
                       QWidget* parent = nullptr, const QDate& day = QDate::currentDate());

    void SetFormOpener(FormOpener opener);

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

    QDate day_;
    FormOpener openForm_;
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
    QAction* printAction_ = nullptr;
    QAction* mailAction_ = nullptr;
    QAction* weekAction_ = nullptr;
    QAction* basicAction_ = nullptr;
};

}  // namespace divez
