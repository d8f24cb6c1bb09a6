#pragma once

#include "core/payroll/payroll_list_print.h"
#include "core/payroll/slip_store.h"
#include "payroll/payroll_run_window.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QStandardItemModel;
class QTableView;

namespace divez {

class EmployeeNameBox;

// The pay history browser (frmRireki1, "給料、賞与明細履歴"): the stored pay
// and bonus rows whose period ends in the chosen period, of one employee or
// of all, with the deletes, the workbook export and the history list print.
// Every command acts on exactly the rows the last query showed. Deletes need
// editing rights. UI thread only; works on the connection it is given.
class PayHistoryBrowser : public QDialog {
    Q_OBJECT
public:
    PayHistoryBrowser(const QSqlDatabase& db, SessionState* session, EditRights rights, QWidget* parent = nullptr);
    ~PayHistoryBrowser() override;

    void SetPrintService(PayrollRunWindow::PrintService service) { print_ = std::move(service); }
    // How a written workbook is opened (default: the desktop's application).
    void SetFileOpener(std::function<void(const QString& path)> opener) { fileOpener_ = std::move(opener); }

    void SetPeriod(const QDate& from, const QDate& to);
    // Puts a text into the picker as if it had been typed and left.
    void FilterEmployeePick(const QString& text);
    void QueryHistory();

    const QList<HistoryRecord>& ShownRows() const { return shown_; }
    const HistoryScope& ShownScope() const { return shownScope_; }
    void SetCurrentRow(int row);

    // The toolbar commands.
    void ExportHistoryToExcel();
    void DeleteHistoryRow();
    void DeleteShownHistory();
    void PrintHistoryList();

private:
    void BuildUi();
    void ShowRows(const QList<HistoryRecord>& rows);
    std::optional<HistoryScope> PickedScope() const;
    bool AskToGoOnWhenEmpty();

    QSqlDatabase db_;
    SessionState* session_ = nullptr;
    EditRights rights_;
    PayrollRunWindow::PrintService print_;
    std::function<void(const QString&)> fileOpener_;

    QList<HistoryRecord> shown_;
    HistoryScope shownScope_;

    QDateEdit* fromEdit_ = nullptr;  // DTPicker1
    QDateEdit* toEdit_ = nullptr;    // DTPicker2
    EmployeeNameBox* nameBox_ = nullptr;  // dbcName
    QTableView* grid_ = nullptr;     // DataGrid1
    QStandardItemModel* model_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* deleteAllAction_ = nullptr;
};

// The list rows of the pay history print from stored history rows.
QList<PayrollListRow> HistoryListRows(const QList<HistoryRecord>& rows);

}  // namespace divez
