#pragma once

#include "core/attendance/attendance_row.h"
#include "core/attendance/attendance_store.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

#include <optional>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace divez {

class AttendanceRowsModel;
class EmployeeNameBox;

// The attendance bulk deletion (frmInputB, "出勤簿の削除"): lists every
// attendance row of a period, of one employee or of all, and deletes what
// it lists after two questions. Takes its period from the shared period
// when it opens and writes nothing back. Deletes only with editing rights.
// Modal, UI thread; nothing is kept between two openings.
class AttendanceBulkDelete final : public QDialog {
    Q_OBJECT
public:
    AttendanceBulkDelete(const QSqlDatabase& db, const SharedPeriod& period, EditRights rights,
                         QWidget* parent = nullptr);
    ~AttendanceBulkDelete() override;

    // Rebuilds the listing from the period and the employee filter.
    void ListAttendanceToDelete();
    // The command "出勤簿の削除(&K)".
    void DeleteShownAttendance();
    // The employee the listing is restricted to; nothing for all employees.
    std::optional<int> EmployeeFilter() const { return employeeFilter_; }
    QList<AttendanceRow> Listed() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FilterDeletionEmployees();
    void PeriodChanged(bool fromChanged);

    AttendanceStore store_;
    EditRights rights_;
    std::optional<int> employeeFilter_;
    bool shown_ = false;

    QLabel* picture1_ = nullptr;
    QDateEdit* fromPicker_ = nullptr;  // DTPicker2
    QDateEdit* toPicker_ = nullptr;    // DTPicker3
    EmployeeNameBox* nameBox_ = nullptr;  // dbcName
    QTableView* grid_ = nullptr;       // DataGrid1
    AttendanceRowsModel* model_ = nullptr;
    QPushButton* deleteButton_ = nullptr;  // cmdMasterCancel
    QPushButton* closeButton_ = nullptr;   // cmdClose
};

// The text of the name box that stands for every employee.
QString AttendanceAllEmployeesText();  // "すべての従業員"

}  // namespace divez
