#pragma once

// The holiday requests (form frmShiftH, "シフト勤務予定表　休日希望日を削除"):
// the staff's requested days off of a period beside the period's shifts,
// added and edited in place, deleted one by one or all at once, and
// applied to the schedule (the requesting employee's shifts of the day
// become undecided). Deleting needs the opener's rights; adding and applying
// stay open after a logout (see the constructor); the day editor opened from
// here is read-only unless requests may be deleted. UI thread only.

#include "shifts/shift_maintenance_store.h"
#include "shifts/shift_rows_model.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace divez {

class ClickLabel;
class PeriodPickers;
class ScreenOpener;
struct ScreenContext;

class EmployeeNameBox;
enum class NameBoxOutcome;
class HolidayRequestEditor : public QDialog {
    Q_OBJECT
public:
    enum class ActivationState { ReloadLists, KeepLists, UnassignRunning };

    explicit HolidayRequestEditor(const ScreenContext& context, QWidget* parent = nullptr);

    // ---- Commands ----
    void AddRequest();                     // Command1
    void DeleteRequest();                  // cmdMasterCancel
    void DeleteAllRequests();              // Command3, Label7
    void UnassignHolidayShifts();          // Command2
    void OpenDayShiftEditor();             // Label6
    void ShowDayStatus();                  // a double click on the date editor
    void ChooseRequestRow(int row);        // the request grid's current row
    void EditRequestCell(int row, int column);  // a click on a request cell
    void PickRequestDate(const QDate& date);    // the date editor, changed by the user
    void TypeRequestName(const QString& text);  // the name box, as if typed
    void SetPeriod(const QDate& from, const QDate& to);
    void Reload();

    const QList<HolidayRequest>& Requests() const { return requests_; }
    const ShiftRowsModel& Shifts() const { return *shiftModel_; }
    int CurrentRequestRow() const;
    int CurrentShiftRow() const;
    QString DayText() const;               // Label4
    bool NoShiftNoticeShown() const;       // Label5
    QString ResultText() const;
    ActivationState State() const { return state_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Activate();
    void LoadPeriodRequests();
    void LoadPeriodShifts();
    void FillRequestGrid();
    void FollowRequestInShiftList(const HolidayRequest& request);
    // The row of the request with `id` in the list, -1 when it is not listed.
    int RowOfRequest(qint64 id) const;
    // While a name is typed: the request the box was opened for shows the
    // one employee the text stands for, or nobody while it stands for none.
    // Nothing reaches the file before the box is left with a name it takes.
    void ShowTypedName();
    // The name box left (Enter, Tab, a click elsewhere, another row): a
    // name that stands for one employee or an empty box is stored on the
    // request the box was opened for; any other text is refused at once with
    // a message, and the request and the box get back the name they had.
    // False when refused.
    bool LeaveRequestName(NameBoxOutcome outcome);
    // Writes the request's person to the file and shows it; a refused write
    // is told and the request shows the person the file still holds.
    void StoreRequestEmployee(int row, int employeeId, const std::optional<QString>& name);
    // The request's person on the screen only (its row and the shift list).
    void ShowRequestEmployee(int row, int employeeId, const std::optional<QString>& name);
    // The date editor's date for the request it was opened for.
    void PickDateFor(qint64 requestId, const QDate& date);
    // Requests without a person, of every date (-1 when they cannot be read).
    int UnnamedRequestCount() const;
    void ShowFirstUnnamedRequest();
    void PlaceEditor(QWidget* editor, int row, int column);
    // Ends an edit still open on its own request and hides both editors;
    // false when a typed name was refused.
    bool HideEditors();
    void SelectShiftRow(int row);
    bool CanDelete() const { return rights_.CanEdit(); }
    bool CanAdd() const { return canAdd_; }
    bool CanApply() const { return canApply_; }

    QSqlDatabase db_;
    SessionState ownSession_;
    SessionState* session_;
    EditRights rights_;
    bool canAdd_ = false;    // add requests and name them
    bool canApply_ = false;  // free the requested days in the schedule
    ScreenOpener* opener_;
    bool shown_ = false;
    ActivationState state_ = ActivationState::ReloadLists;
    qint64 followed_ = 0;  // Text17
    bool movingRows_ = false;
    // The request each in-place editor was opened for: an edit ends on that
    // request, whatever row is current by the time it ends (Tab and a click
    // on another row make that row current before the editor is left).
    qint64 nameRequestId_ = 0;
    int nameBeforeId_ = 0;                  // its person in the file (when the box opened, or last taken)
    std::optional<QString> nameBefore_;
    qint64 dateRequestId_ = 0;
    bool nameTyped_ = false;                // typed into since it opened or was last left
    bool nameTypedBefore_ = false;          // as a composition found it
    int composedOverId_ = 0;                // the request's person then
    std::optional<QString> composedOver_;

    QList<HolidayRequest> requests_;
    QStandardItemModel* requestModel_ = nullptr;
    ShiftRowsModel* shiftModel_ = nullptr;
    PeriodPickers* period_ = nullptr;
    ClickLabel* dayEditorLink_ = nullptr;   // Label6
    ClickLabel* dutyCaption_ = nullptr;     // lblTantou
    QPushButton* addButton_ = nullptr;      // Command1
    QPushButton* deleteButton_ = nullptr;   // cmdMasterCancel
    QPushButton* deleteAllButton_ = nullptr;  // Command3
    ClickLabel* deleteAllLink_ = nullptr;   // Label7
    QPushButton* applyButton_ = nullptr;    // Command2
    QLabel* dayLabel_ = nullptr;            // Label4
    QLabel* noShiftLabel_ = nullptr;        // Label5
    QLabel* resultLabel_ = nullptr;         // Label8
    QTableView* requestGrid_ = nullptr;     // DataGrid1
    QTableView* shiftGrid_ = nullptr;       // DataGrid2
    QDateEdit* dateEditor_ = nullptr;       // DTPicker3
    EmployeeNameBox* nameBox_ = nullptr;    // dbcName
    QPushButton* closeButton_ = nullptr;    // cmdClose
};

}  // namespace divez
