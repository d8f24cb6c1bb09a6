#pragma once

#include "core/transfer/export_files.h"
#include "core/transfer/table_file.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;

namespace divez {

class ExportEmployeePicker;
class ExportGrid;
class TransferLog;

// The two one-table exports: the employee ledger (form DialogExportE,
// "従業員台帳のエクスポート ", every employee or one, retired ones on request,
// dated today) and the attendance book (form DialogExportD, "出勤簿のエクスポ
// ート ", one period from the attendance book). Each writes a tab-separated
// text file or an Excel workbook from exactly the rows its grid shows, then
// saves it where the user chooses, hands it to the data-transfer mail, or
// uploads it.
class TableExportDialog : public QDialog {
    Q_OBJECT
public:
    enum class Table { Ledger, Attendance };
    TableExportDialog(const ScreenContext& context, Table table, QWidget* parent = nullptr);

    void SetLedgerPreset(const EmployeeExportRequest& request);
    void SetPeriod(const QDate& from, const QDate& to);

    // The commands of the buttons. SaveExport gives back whether a file was written.
    bool SaveExport();
    void HandOffExportMail();
    void UploadExportByFtp();
    // `afterPause`: once a date being typed rests.
    void Requery(bool afterPause = false);
    // The screen became the active window again (first showing, or a window
    // it opened closed): the grid is read anew.
    void ActiveAgain();

    const ExportSummary& Summary() const { return summary_; }
    ExportGrid* Grid() const { return grid_; }
    ExportEmployeePicker* Picker() const { return picker_; }
    QComboBox* FormatBox() const { return format_; }
    TransferLog* Log() const { return log_; }
    // The name the file is proposed under (without folder and extension).
    QString ProposedName() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Writes the grid's rows as text or workbook (by the path's extension).
    // `cancelled`: the user stopped at the question about characters CP932
    // cannot hold; nothing was written.
    Result<> WriteTo(const QString& path, bool workbook, bool* cancelled);
    bool NoRows();
    // Asks about characters CP932 cannot hold in the rows of `sources`
    // (nullopt: cancelled, or `failed` set when they cannot be read).
    std::optional<TextEncoding> AskEncodingFor(TableLayout layout, const QList<ExportQuery>& sources,
                                               Result<>* failed);

    ScreenContext context_;
    SessionState fallbackSession_;
    SessionState* session_ = nullptr;
    Table table_;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    ExportEmployeePicker* picker_ = nullptr;
    QCheckBox* retired_ = nullptr;  // Check1 (ledger only)
    QComboBox* format_ = nullptr;   // Combo1
    ExportGrid* grid_ = nullptr;
    TransferLog* log_ = nullptr;
    ExportSummary summary_;
};

}  // namespace divez
