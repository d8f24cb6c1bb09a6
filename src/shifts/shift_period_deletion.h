#pragma once

// The period deletion (form frmShiftG, "シフト勤務予定表の削除"): lists exactly
// the dated shifts a deletion will remove — the undecided ones, one
// employee's, or everybody's, in the duty scope — and deletes them after two
// questions. A typed name that is neither "すべての従業員" nor one employee
// lists nothing and deletes nothing. Writes only with rights. UI thread only.

#include "shifts/shift_maintenance_store.h"
#include "shifts/shift_rows_model.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace divez {

class ClickLabel;
class EmployeeNameBox;
class PeriodPickers;
class ScreenOpener;
struct ScreenContext;

QString AllEmployeesText();  // "すべての従業員"

class ShiftPeriodDeletion : public QDialog {
    Q_OBJECT
public:
    explicit ShiftPeriodDeletion(const ScreenContext& context, QWidget* parent = nullptr);

    // ---- Commands ----
    void LoadDeletionList();
    void DeleteListedShifts();      // cmdMasterCancel
    void SetNameText(const QString& text);  // typed or picked in dbcName
    void SetUndecided(bool on);     // Check1
    void ChooseDutyScope();         // lblTantou
    void SetPeriod(const QDate& from, const QDate& to);

    // The scope the list and the deletion use; nothing while the name box
    // names no single employee.
    std::optional<PeriodScope> CurrentScope() const;
    const ShiftRowsModel& Listed() const { return *model_; }
    QString NameText() const;
    QString ResultText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Activate();

    QSqlDatabase db_;
    SessionState ownSession_;
    SessionState* session_;
    EditRights rights_;
    ScreenOpener* opener_;
    bool shown_ = false;

    ShiftRowsModel* model_ = nullptr;
    PeriodPickers* period_ = nullptr;
    ClickLabel* dutyCaption_ = nullptr;     // lblTantou
    EmployeeNameBox* nameBox_ = nullptr;    // dbcName
    QCheckBox* undecided_ = nullptr;        // Check1
    QPushButton* deleteButton_ = nullptr;   // cmdMasterCancel
    QLabel* notice_ = nullptr;              // Label8
    QTableView* grid_ = nullptr;            // DataGrid1
    QPushButton* closeButton_ = nullptr;    // cmdClose
};

}  // namespace divez
