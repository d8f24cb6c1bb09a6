#pragma once

#include "data/active_employees.h"
#include "shifts/employee_schedule_store.h"
#include "shifts/shift_screen_base.h"
#include "ui/screen_request.h"
#include "workplace/workplace_connect.h"

#include <QDate>
#include <QSet>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace divez {

class EmployeeNameBox;
class RowDutyPicker;

class ScreenOpener;

// The per-employee shift schedule ("従業員別シフト勤務予定表"): one
// employee's shifts, or the undecided ones, over a period, in the grid
// beside the bar chart. One class serves every layout of the family
// (frmShiftC1x, C1z, C2x, C2z, C3x, C3z); the LayoutProfile it is built
// with decides the axis, the scroll, the spinner and which controls exist
// (the menus or the two narrow buttons, the duty picker, the day label, the
// mail check box, Enter as Tab).
//
// The employee is chosen by typing into the employee picker: a text that
// exactly one active employee's name contains chooses that employee. Adding
// a shift needs such a choice; the undecided shifts are shown, edited and
// deleted but never added here. Every write checks the screen's EditRights.
//
// Other screens (print, mail, reassignment, the employee card, the weekday
// table, the day editor, the duty chooser, the basic shifts) are asked for
// through the ScreenOpener with typed requests; the live session gives the
// duty scope, the chooser's outcome and the shared period, which the screen
// writes back when it closes. UI thread only.
class EmployeeScheduleScreen : public ShiftScreenBase {
    Q_OBJECT
public:
    // `profile` must be one of the family's; `from`/`to` invalid take the
    // session's period (today without a session).
    EmployeeScheduleScreen(const QSqlDatabase& db, const LayoutProfile& profile, ShiftScreenSettings settings,
                           EditRights rights, QWidget* parent = nullptr, QDate from = {}, QDate to = {});
    ~EmployeeScheduleScreen() override;

    // The hand-offs go through `opener`; without one they do nothing.
    void SetOpener(ScreenOpener* opener);
    // The main window's live session (it must outlive the screen).
    void SetSession(SessionState* session);

    // ---- What the screen shows ----
    QDate PeriodFrom() const;
    QDate PeriodTo() const;
    bool ShowsUndecided() const;
    // The employee the picker has chosen, or none.
    std::optional<ActiveEmployee> ChosenEmployee() const;
    // The employees the picker lists for its text.
    const QList<ActiveEmployee>& ListedEmployees() const { return listed_; }
    QString PickerText() const;
    QString DayCaption() const;       // Label7
    bool AddWaiting() const { return addWaiting_; }

    // ---- Commands ----
    // The employee picker's text, as if typed and then left: the exact name
    // is chosen first, else the one name that holds the text.
    void TypeEmployeeText(const QString& text);
    // An opener's employee: that active employee's name goes into the
    // picker as if typed (nothing when the key names no active employee).
    void ChooseEmployeeById(int employeeId);
    void SetUndecidedShown(bool shown);        // Check2
    void SetPeriod(const QDate& from, const QDate& to);  // the user changed DTPicker1/DTPicker2
    void SetNewShiftDate(const QDate& date);   // DTPicker3, without moving a row
    void AddEmployeeShift();                   // Command8
    void DeleteEmployeeShift();                // cmdMasterCancel
    // The user picked another date in the row date picker: asks when it lies
    // outside the period, then moves the current shift there.
    void MoveCurrentShiftToDate(const QDate& date);
    void ApplyBasicShiftToCurrent(const QString& basicShiftName);  // Combo2
    void ReloadShiftScreen();                  // Command3 "(&U)"
    void ToggleDutyPicker();                   // Command5 on the wide and medium layouts
    void SetRowDuty(int dutyId);               // dbcShift
    void ChooseDutyScope();                    // lblTantou
    void OpenBasicShiftEditor();               // mnuShift / Command3 "基本シフト(&S)"
    void HandOffShiftPrint();                  // mnuPrint
    void HandOffShiftMail();                   // mnuMail (closes the screen afterwards)
    void OpenShiftReassign();                  // mnuChange / Command5 "シフトの一括変更(&C)"
    void ShowEmployeeCard();                   // mnuStaff
    void OpenEmployeeWeekdayTable();           // mnuWeek
    void OpenDayShiftEditor();                 // Label7, a bar's double click
    void OpenDayShiftEditorOn(const QDate& date);  // a double click on the row date picker
    // Each return from a dialog: reload, restore the hour scroll, refill
    // the basic shifts, relabel, and run an add that waited for a duty.
    void ActivateScreen();

    // The date forms of the screen: "5 / 7 (水)" and "05/07 (水)".
    static QString ShortDayText(const QDate& date);
    static QString PaddedDayText(const QDate& date);

protected:
    ShiftRowQuery RowQuery() const override;
    QList<ShiftRow> LoadRows() const override;
    ShiftRow NewRow() const override;
    bool CloseCheck() override;
    void RowsLoaded() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ReadSession();
    void ListEmployees(const QString& text);
    void TakeListedEmployees();
    // What follows the picker's choice; `leaving`: the box was just left.
    void FollowNamePicker(bool leaving);
    void ShowDutyCaption();
    void UpdateCommandStates();
    void ShowDayCaption(const QDate& date);
    void PlaceRowPickers();
    bool RunDutyChooser();
    void Open(const QString& form, const ScreenRequest& request);
    std::optional<EmployeeScheduleQuery> Query() const;
    bool Narrow() const { return profile().Has(ProfileControl::NarrowButtons); }
    bool FixedDayAxis() const { return profile().axis.kind == AxisKind::FixedDay; }

    ScreenOpener* opener_ = nullptr;
    SessionState* session_ = nullptr;
    DutyScope duty_;
    bool perDutyMode_ = false;
    bool mailAllowed_ = true;
    bool addWaiting_ = false;
    bool closing_ = false;
    QList<ActiveEmployee> listed_;
    std::optional<int> followed_;  // the employee the shown rows follow
    QList<Duty> duties_;
    // The shifts added here: the closing sweep goes over them with the shown
    // rows, also when one was moved out of the period or is no longer shown.
    QSet<qint64> addedIds_;

    QDateEdit* fromPicker_ = nullptr;    // DTPicker1
    QDateEdit* toPicker_ = nullptr;      // DTPicker2
    QDateEdit* rowDatePicker_ = nullptr; // DTPicker3
    EmployeeNameBox* namePicker_ = nullptr;  // dbcName
    QComboBox* basicPicker_ = nullptr;   // Combo2
    QCheckBox* undecidedCheck_ = nullptr;  // Check2
    QCheckBox* mailCheck_ = nullptr;     // Check1 (hidden)
    QLabel* dutyCaption_ = nullptr;      // lblTantou
    QLabel* dayCaption_ = nullptr;       // Label7
    QLabel* fileLabel_ = nullptr;        // Label2
    QPushButton* addButton_ = nullptr;   // Command8
    QPushButton* deleteButton_ = nullptr;  // cmdMasterCancel
    RowDutyPicker* rowDuty_ = nullptr;  // Command5, dbcShift, Command3 (wide and medium)
    QPushButton* basicButton_ = nullptr;   // Command3 "基本シフト(&S)" (narrow)
    QPushButton* reassignButton_ = nullptr;  // Command5 "シフトの一括変更(&C)" (narrow)
    QAction* printAction_ = nullptr;
    QAction* mailAction_ = nullptr;
    QAction* weekAction_ = nullptr;
    QAction* basicAction_ = nullptr;
    QAction* changeAction_ = nullptr;
    QAction* staffAction_ = nullptr;
};

// The family's forms, for the screen table.
QStringList EmployeeScheduleForms();

}  // namespace divez
