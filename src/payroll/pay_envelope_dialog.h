#pragma once

#include "core/payroll/envelope_print.h"
#include "core/payroll/slip_store.h"
#include "payroll/payroll_run_window.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace divez {

class EmployeeNameBox;
struct PayEnvelopeRequest;

// The pay and bonus envelopes (DialogPrintD): the mode (給料袋 or 賞与袋), the
// period, one employee or everybody of the picker ("すべての従業員分"), the
// print font (fixed pitch only), and the prints. A pay envelope is printed
// only for an employee with pay in the period (the single print asks). The
// envelope text is composed in the dialog's text box and printed line by
// line. It writes nothing to the workplace file. UI thread only.
class PayEnvelopeDialog : public QDialog {
    Q_OBJECT
public:
    PayEnvelopeDialog(const QSqlDatabase& db, SessionState* session, QWidget* parent = nullptr);
    ~PayEnvelopeDialog() override;

    static const QString& AllText();  // "すべての従業員分"

    void SetPrintService(PayrollRunWindow::PrintService service) { print_ = std::move(service); }
    // How a font is chosen (default: the font dialog with fixed-pitch fonts);
    // nothing when cancelled.
    using FontChooser = std::function<std::optional<QString>(QWidget& parent, const QString& current)>;
    void SetFontChooser(FontChooser chooser) { chooseFont_ = std::move(chooser); }

    // The opener's presets.
    void Apply(const PayEnvelopeRequest& request);
    bool PayMode() const;
    PayPeriod Period() const;

    // Puts a text into the name picker as if it had been typed and left.
    void FilterEmployees(const QString& text);
    // The employees the picker lists (those of the print for all) and the
    // one it has chosen (the single print), -1 for nobody.
    const QList<EmployeePick>& Listed() const { return listed_; }
    int CurrentIndex() const;

    // The commands.
    void ChooseFont();
    void PrintForOne();
    void PrintForAll();

    // The text box's content after the last composed envelope.
    QString ComposedText() const;

private:
    void BuildUi();
    void UpdateCaption();
    void TakeListedEmployees();
    void Compose(const QList<EnvelopeLine>& lines);
    QList<EnvelopeLine> LinesFor(const EmployeePick& employee) const;
    // The envelope pay of an employee, nothing when the employee cannot be read.
    std::optional<qint64> EnvelopePayOf(int employeeId, QString* error) const;
    std::unique_ptr<PrintCanvas> OpenEnvelopeJob(QString* error) const;
    // One envelope as a document of the open job; a failed one is dropped.
    bool PrintOne(PrintCanvas& canvas, const EmployeePick& employee, QString* error);

    QSqlDatabase db_;
    SessionState* session_ = nullptr;
    PayrollRunWindow::PrintService print_;
    FontChooser chooseFont_;
    QList<EmployeePick> listed_;

    QCheckBox* modeCheck_ = nullptr;  // Check1
    QDateEdit* fromEdit_ = nullptr;   // DTPicker1
    QDateEdit* toEdit_ = nullptr;     // DTPicker2
    EmployeeNameBox* nameBox_ = nullptr;  // dbcName
    QLineEdit* fontName_ = nullptr;   // txtFontName
    QTextEdit* composer_ = nullptr;   // RichTextBox1
};

}  // namespace divez
