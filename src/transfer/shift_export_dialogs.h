#pragma once

#include "core/transfer/export_files.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace divez {

class ClickLabel;
class ExportEmployeePicker;
class ExportGrid;
class TransferLog;

// What the calendar and shift exports share: the period from the session
// (given back when the dialog closes), the employee choice of active
// employees, the duty label and the preview of the shifts the file holds.
class ShiftPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ShiftPreviewDialog(const ScreenContext& context, QWidget* parent);

    ExportEmployeePicker* Picker() const { return picker_; }
    ExportGrid* Preview() const { return grid_; }
    void SetPeriod(const QDate& from, const QDate& to);
    // Shows the chosen shifts; `afterPause`: once a date being typed rests.
    void BuildShiftExportQuery(bool afterPause = false);
    void ChooseDutyScope();
    // The screen became the active window again (first showing, or a window
    // it opened closed): the duty label, the screen's own step and the
    // preview, in this order.
    void ActiveAgain();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // The activation step of each dialog (after the duty label is set).
    virtual void Activate() {}
    int DutyId() const { return session_->PerDutyMode ? session_->Duty.DutyId : 0; }
    // The employee part of the file names on a single choice.
    QString NamePart() const;
    // Sets the box to "すべての従業員" when the export covers everyone.
    void MarkAllEmployeesWhenNoneChosen();

    ScreenContext context_;
    SessionState fallbackSession_;
    SessionState* session_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    ExportEmployeePicker* picker_ = nullptr;
    ClickLabel* duty_ = nullptr;
    ExportGrid* grid_ = nullptr;
    QWidget* left_ = nullptr;  // the choices pane
};

// The calendar export (form DialogExportC): a CSV file that Google Calendar
// or Outlook imports, one entry per shift, or per person and day off.
class CalendarExportDialog : public ShiftPreviewDialog {
    Q_OBJECT
public:
    CalendarExportDialog(const ScreenContext& context, bool outlook, QWidget* parent = nullptr);

    void CalendarCsvExport();
    bool OutlookTarget() const;
    // The file kind chosen: the calendar CSV or an iCalendar file.
    bool IcsFile() const;
    QComboBox* FileKindBox() const { return fileKind_; }

    void done(int result) override;

protected:
    void Activate() override;

private:
    void OffDutyCalendarCsvExport(int employeeId);
    // Asks the file name (and about replacing one); empty when cancelled.
    QString AskTarget(const QString& proposal);

    QComboBox* fileKind_ = nullptr;  // calendar CSV or iCalendar
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QCheckBox* check1_ = nullptr;  // 休日予定者を出力
    QCheckBox* check2_ = nullptr;  // 氏名を愛称で出力
    QLabel* label4_ = nullptr;
};

// The shift export (form DialogExportB): the period's shifts as HTML, a
// workbook, CSV or tab-separated text (or the people off, for the two text
// forms), saved, mailed or uploaded.
class ShiftExportDialog : public ShiftPreviewDialog {
    Q_OBJECT
public:
    explicit ShiftExportDialog(const ScreenContext& context, QWidget* parent = nullptr);

    bool SaveShiftExport();
    void HandOffExportMail();
    void UploadShiftExport();

    QComboBox* FormatBox() const { return format_; }
    QCheckBox* OffDutyBox() const { return check1_; }
    const ExportSummary& Summary() const { return summary_; }
    TransferLog* Log() const { return log_; }
    QString FileStemName() const;

protected:
    void Activate() override;

private:
    enum class Format { Htm, Html, Workbook, Csv, Tab };
    // Writes the chosen content in `format`; `weekday` tells whether the
    // weekday templates went in, `cancelled` that the user stopped it at
    // the question about characters CP932 cannot hold (nothing written).
    Result<> WriteExport(const QString& path, Format format, bool* weekday, bool* cancelled);
    bool NoRows();

    QComboBox* format_ = nullptr;  // Combo1
    QCheckBox* check1_ = nullptr;  // 休日予定者を出力
    QProgressBar* progress_ = nullptr;
    TransferLog* log_ = nullptr;
    ExportSummary summary_;
};

}  // namespace divez
