#pragma once

#include "workplace/session_state.h"
#include "staff/bulk_shift_changes.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace divez {

class EmployeeNameBox;

inline const QString kAllEmployeesText = QStringLiteral("すべての従業員");

// The bulk duty change (frmSplashKubun): moves the shifts of a period that
// carry one duty to another duty, for every employee or for one, and on
// request the weekday templates under the same conditions. Each showing
// first gives the default duty 0 to every shift without a duty. Writes only
// 担当ID of シフト表, and only with editing rights. Modal, UI thread; works on
// the connection it is given.
class DutyChangeDialog : public QDialog {
    Q_OBJECT
public:
    // `period` is the main window's period, copied into the pickers once.
    DutyChangeDialog(const QSqlDatabase& db, EditRights rights, const SharedPeriod& period,
                     QWidget* parent = nullptr);
    ~DutyChangeDialog() override;

    // The showing's work: preview, blank duties filled, preview again. Runs
    // by itself when the dialog is first shown.
    void Activate();

    // The action of Command2.
    void ChangeShiftDuty();

    // What the dialog works on, for its callers and tests.
    std::optional<int> ChosenEmployee() const;  // none: every shift of the source
    std::optional<int> SourceDutyId() const;
    std::optional<int> TargetDutyId() const;
    int PreviewRowCount() const;
    DateRange Period() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildUi();
    void Load(const SharedPeriod& period);
    void OnEmployeeTextChanged();
    void OnSourceDutyChanged();
    void OnFirstDayChanged();
    void OnLastDayChanged();
    void ShowPreview();
    void HideResults();
    void FillBlankDuties();

    QSqlDatabase db_;
    EditRights rights_;
    bool activated_ = false;
    std::optional<BulkEmployeeChoice> chosen_;

    QSqlQueryModel* model_ = nullptr;
    QFrame* picture1_ = nullptr;
    QFrame* frame1_ = nullptr;
    QDateEdit* dtPicker1_ = nullptr;
    QDateEdit* dtPicker2_ = nullptr;
    EmployeeNameBox* dbcName_ = nullptr;
    QLineEdit* txtID_ = nullptr;
    QComboBox* dbcOld_ = nullptr;
    QComboBox* dbcNew_ = nullptr;
    QPushButton* command2_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label9_ = nullptr;
    QTableView* dataGrid1_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

}  // namespace divez
