#pragma once

#include "data/result.h"
#include "core/payroll/monthly_tax_table.h"
#include "core/payroll/pay_computation.h"
#include "core/payroll/slip_store.h"
#include "payroll/payroll_run_window.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace divez {

class EmployeeNameBox;
class ScreenOpener;

// The pay slip of one employee (DialogPrintB, "従業員別　給料明細印刷"): the
// period, the employee picker, the pay computed by the payroll's own
// computation from the attendance book, the amounts the manager may change
// (特別手当, 通勤手当, 従業員販売, the adjustment and its caption), and
// "印刷(&P)", which stores exactly the pay shown as a new history row and
// prints the slip. UI thread only; works on the connection it is given.
class EmployeePaySlipDialog : public QDialog {
    Q_OBJECT
public:
    // `session` outlives the dialog; `opener` may be null (no employee card).
    EmployeePaySlipDialog(const QSqlDatabase& db, SessionState* session, EditRights rights, ScreenOpener* opener,
                          const QString& taxTableFolder, QWidget* parent = nullptr);
    ~EmployeePaySlipDialog() override;

    void SetPrintService(PayrollRunWindow::PrintService service) { print_ = std::move(service); }

    // Puts a name into the name picker as if it had been typed and left.
    void ChooseEmployee(const QString& text);
    void SetPeriod(const QDate& from, const QDate& to);
    PayPeriod Period() const;
    bool EmployeeChosen() const { return employeeId_ != 0; }
    int EmployeeId() const { return employeeId_; }

    // The pay as the boxes show it (ID, 期間 unset).
    const PayHistoryRow& ShownPay() const { return row_; }
    qint64 TaxableGross() const { return taxableGross_; }
    qint64 TaxableAfterInsurance() const { return taxableAfter_; }
    bool AdjustmentEdited() const { return adjustmentEdited_; }
    // A notice about the last computation (no tax row), empty when none.
    QString Notice() const;

    // The commands.
    void LoadSlipEmployee();
    void ComputeSlipPay();
    void SaveAndPrintPaySlip();
    void OpenEmployeeCard();

private:
    void BuildUi();
    // Writes the pay into the boxes; `derivedOnly` leaves the editable ones.
    void ShowPay(bool derivedOnly = false);
    void AmountEdited(QLineEdit* box);
    void RecomputeTaxAndNetPay();
    void SetChosen(int employeeId);
    // The employee the name picker has chosen; a changed text also starts
    // the manual amounts over.
    void TakeChosenEmployee(bool textChanged);
    bool AmountsValid(QString* which) const;
    PayRunRules Rules() const;

    QSqlDatabase db_;
    SessionState* session_ = nullptr;
    EditRights rights_;
    ScreenOpener* opener_ = nullptr;
    MonthlyTaxTable table_;
    DbResult tableLoad_;
    PayrollRunWindow::PrintService print_;

    int employeeId_ = 0;
    PayrollEmployee employee_;
    PayHistoryRow row_;
    qint64 taxableGross_ = 0;
    qint64 taxableAfter_ = 0;
    Withholding tax_;
    bool computed_ = false;
    bool adjustmentEdited_ = false;
    bool filling_ = false;

    QDateEdit* fromEdit_ = nullptr;   // DTPicker1
    QDateEdit* toEdit_ = nullptr;     // DTPicker2
    EmployeeNameBox* nameBox_ = nullptr;  // dbcName
    QLabel* cardLink_ = nullptr;      // Label1
    QCheckBox* passCheck_ = nullptr;  // Check1
    QSpinBox* copies_ = nullptr;      // Text26
    QPushButton* printButton_ = nullptr;      // Command3
    QPushButton* recomputeButton_ = nullptr;  // Command2
    QListWidget* rateList_ = nullptr;         // List1
    QLabel* notice_ = nullptr;                // Label9
    QHash<QString, QLineEdit*> boxes_;        // by control name
    // The amount each editable box held when its last edit ended (or the
    // dialog wrote it): what a mistyped text falls back to.
    QHash<QString, qint64> settled_;
};

}  // namespace divez
