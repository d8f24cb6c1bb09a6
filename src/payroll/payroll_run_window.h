#pragma once

#include "data/result.h"
#include "core/payroll/monthly_tax_table.h"
#include "core/payroll/pay_history_store.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QRect>
#include <QSqlDatabase>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace divez {

class PayRowsModel;
class PrintCanvas;
class ScreenOpener;

// Where the payroll window's parts stand for a client size (twips): the
// history grid widens with the window, the adjustment grid keeps its width
// and moves right, all three grids take the height.
struct PayrollWindowLayout {
    QRect topBar, headingStrip, nameGrid, historyGrid, adjustmentGrid;
};
PayrollWindowLayout PayrollWindowLayoutFor(int widthTwips, int heightTwips);

// The payroll run window (DialogPrintAA, "給料明細"): the period, the payroll
// run, the period's stored pay rows in three coupled grids (names, history,
// adjustments), the recomputation after each edited adjustment, the detail
// view and the hand-offs of the menu. Opened modally from the main window;
// it reads the session's period and rules and writes the period back when
// it closes. Without editing rights it only shows. UI thread only; works on
// the connection it is given.
class PayrollRunWindow : public QDialog {
    Q_OBJECT
public:
    // `session` outlives the window; `opener` may be null (no hand-offs).
    // The tax table is read from `taxTableFolder` when the window opens.
    PayrollRunWindow(const QSqlDatabase& db, SessionState* session, EditRights rights, ScreenOpener* opener,
                     const QString& taxTableFolder, QWidget* parent = nullptr);
    ~PayrollRunWindow() override;

    // How the window prints: the print dialog (true when the user chose to
    // print) and a print job on the chosen printer (null, with the reason in
    // `error`, when none can be opened). Without it the print commands say
    // that printing is not available.
    struct PrintService {
        std::function<bool(QWidget& parent)> confirm;
        std::function<std::unique_ptr<PrintCanvas>(const QString& documentName, QString* error)> open;
        // The PDF file the chosen printer writes to; empty (or no function)
        // when the job goes to a paper printer.
        std::function<QString()> pdfFile;

        // True when printing is available and the user chose to print; tells
        // the user when this screen cannot print.
        bool Confirm(QWidget& parent) const;
        // Prints `copies` copies drawn by `print` as one job named
        // `documentName`, under the wait cursor; stops at the first copy
        // that fails. `pages`: the pages the job put out.
        Result<> PrintCopies(const QString& documentName, int copies,
                             const std::function<Result<>(PrintCanvas& canvas)>& print, int& pages) const;
        // Tells the user how a job that was written whole went out, from
        // its pages: where the PDF file is, or that nothing was printed
        // (TellPrintDone). Call it once, never after a failed job.
        void TellWritten(QWidget& parent, int pagesPrinted) const;
    };
    void SetPrintService(PrintService service) { print_ = std::move(service); }

    // How a written workbook is opened (default: the desktop's application).
    void SetFileOpener(std::function<void(const QString& path)> opener) { fileOpener_ = std::move(opener); }

    PayPeriod Period() const;
    void SetPeriod(const QDate& from, const QDate& to);
    bool PayCommuterPass() const;
    const QList<PayHistoryRow>& ShownRows() const;
    // The current row of the history (nothing when no row is shown).
    const PayHistoryRow* CurrentRow() const;
    int CurrentRowIndex() const;
    void SetCurrentRowIndex(int row);
    const MonthlyTaxTable& TaxTable() const { return table_; }
    QString OrphanText() const;
    bool OrphanNoticeShown() const;

    // The commands (buttons and menu entries run these).
    void RunPayroll();
    void ShowPeriodHistory();
    void ShowOverlappingHistory();
    // Recomputes the shown period's rows; false (after saying why) on failure.
    bool RecomputeStoredPay();
    bool RecomputeNetPay();
    void PrintPeriodPaySlips();
    void PrintSelectedPaySlip();
    void PrintPayrollList();
    void OpenPayDetailView();
    void HandOffPayEnvelopes();
    void ExportPayToExcel();
    void ListOrphanAttendance();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Shrinks the menu bar's text until every command shows on it.
    void FitMenuToWidth();
    void done(int result) override;

private:
    void BuildUi();
    void ApplyLayout();
    void ShowHistory(PeriodMatch match);
    void ReloadWhenEmpty();
    void StoreAdjustment(qint64 rowId, PayAdjustmentField field, const QVariant& value);
    bool EnsureTaxTable();
    void SyncRows(QTableView* from);
    PayRunRules RunRules() const;
    // One employee's slip of the period on an open job (none when nothing
    // is stored for exactly this period).
    bool PrintSlipOf(PrintCanvas& canvas, int employeeId, QString* error);
    // The slips of these employees as one print job; `pages` tells how
    // many pages it put out (none when no employee had a slip).
    bool PrintSlipsOf(const QList<int>& employeeIds, QString* error, int& pages);
    qint64 SecondaryRateMicros() const;

    QSqlDatabase db_;
    SessionState* session_ = nullptr;
    EditRights rights_;
    ScreenOpener* opener_ = nullptr;
    QString taxTableFolder_;
    MonthlyTaxTable table_;
    DbResult tableLoad_;
    bool syncing_ = false;

    QWidget* client_ = nullptr;
    QMenuBar* menu_ = nullptr;
    QFrame* topBar_ = nullptr;
    QFrame* headingStrip_ = nullptr;
    QDateEdit* fromEdit_ = nullptr;   // DTPicker1
    QDateEdit* toEdit_ = nullptr;     // DTPicker2
    QPushButton* runButton_ = nullptr;  // Command8
    QCheckBox* passCheck_ = nullptr;    // Check1
    QTableView* nameGrid_ = nullptr;      // DataGrid3
    QTableView* historyGrid_ = nullptr;   // DataGrid1
    QTableView* adjustmentGrid_ = nullptr;  // DataGrid2
    PayRowsModel* historyModel_ = nullptr;
    PayRowsModel* adjustmentModel_ = nullptr;
    QFrame* orphanFrame_ = nullptr;       // Frame2
    QPlainTextEdit* orphanText_ = nullptr;  // Text35
    PrintService print_;
    std::function<void(const QString&)> fileOpener_;
};

}  // namespace divez
