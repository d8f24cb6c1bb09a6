#pragma once

#include "data/result.h"
#include "core/payroll/bonus_slip_print.h"
#include "core/payroll/bonus_tax.h"
#include "core/payroll/monthly_tax_table.h"
#include "core/payroll/pay_computation.h"
#include "core/payroll/slip_store.h"
#include "payroll/payroll_run_window.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace divez {

class PrintCanvas;
class EmployeeNameBox;
class ScreenOpener;

// The bonus slip of one employee (DialogPrintC, "従業員別　賞与明細"): the
// bonus date, the employee, the bonus and its two social-insurance
// deductions, the tax by the bonus rate tables keyed by the previous
// month's pay (or by the monthly table where the law says so, shown on the
// dialog), the adjustment and the net bonus. "印刷(&P)" recomputes, stores
// the bonus as a history row and prints the slip; "賞与袋の印刷(&F)" hands
// the date to the envelope dialog and closes this one when it returns. UI
// thread only.
class BonusSlipDialog : public QDialog {
    Q_OBJECT
public:
    BonusSlipDialog(const QSqlDatabase& db, SessionState* session, EditRights rights, ScreenOpener* opener,
                    const QString& tableFolder, QWidget* parent = nullptr);
    ~BonusSlipDialog() override;

    void SetPrintService(PayrollRunWindow::PrintService service) { print_ = std::move(service); }

    void SetBonusDate(const QDate& date);
    QDate BonusDate() const;
    // Puts a name into the name picker as if it had been typed and left.
    void ChooseEmployee(const QString& text);
    bool EmployeeChosen() const { return employeeId_ != 0; }
    int EmployeeId() const { return employeeId_; }
    const BonusTax& Tax() const { return tax_; }

    // The commands.
    bool Recompute();
    void SaveAndPrintBonusSlip();
    void PrintBonusEnvelopes();

private:
    void BuildUi();
    // The employee the name picker has chosen; a changed text also starts
    // the manual amounts over.
    void TakeChosenEmployee(bool textChanged);
    void LoadBonusEmployee();
    void ShowTax();

    QSqlDatabase db_;
    SessionState* session_ = nullptr;
    EditRights rights_;
    ScreenOpener* opener_ = nullptr;
    BonusRateTable rates_;
    MonthlyTaxTable monthly_;
    DbResult tablesLoad_;
    PayrollRunWindow::PrintService print_;

    int employeeId_ = 0;
    PayrollEmployee employee_;
    BonusTax tax_;
    bool computed_ = false;

    QDateEdit* dateEdit_ = nullptr;  // DTPicker1
    EmployeeNameBox* nameBox_ = nullptr;  // dbcName
    QSpinBox* copies_ = nullptr;     // Text26
    QPushButton* printButton_ = nullptr;     // Command3
    QPushButton* recomputeButton_ = nullptr; // Command2
    QPushButton* envelopeButton_ = nullptr;  // Command1
    QLabel* method_ = nullptr;               // Label9
    QHash<QString, QLineEdit*> boxes_;
};

}  // namespace divez
