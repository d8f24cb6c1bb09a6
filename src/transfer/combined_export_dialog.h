#pragma once

#include "core/transfer/export_files.h"
#include "ui/screen_table.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace divez {

class ClickLabel;
class ExportEmployeePicker;
class ExportGrid;
class TransferLog;

// The combined export (form DialogExportA, "エクスポート"): the period, one
// employee or all, the duty, and which of the employee ledger, the shifts
// (with the weekday templates on request) and the attendance book to write.
// Its three grids show exactly the rows the files hold. Saves the files
// beside a chosen name, hands them to the data-transfer mail, or uploads
// them to the FTP server. Takes its period from the session and gives it
// back when it closes.
class CombinedExportDialog : public QDialog {
    Q_OBJECT
public:
    CombinedExportDialog(const ScreenContext& context, QWidget* parent = nullptr);

    // The commands of the buttons.
    bool SaveExportFiles();
    bool WriteExportToWorkFolder();
    void HandOffExportMail();
    void UploadCombinedExportByFtp();
    void OpenFtpSettings();
    void ChooseDutyScope();
    void Requery();
    // The screen became the active window again (first showing, or a window
    // it opened closed): the duty label and the three grids are read anew.
    void ActiveAgain();

    const ExportSummary& Summary() const { return summary_; }
    ExportGrid* LedgerGrid() const { return grid1_; }
    ExportGrid* ShiftGrid() const { return grid2_; }
    ExportGrid* AttendanceGrid() const { return grid3_; }
    ExportEmployeePicker* Picker() const { return picker_; }
    TransferLog* Log() const { return log_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum Kind { kLedger = 0, kShifts = 1, kAttendance = 2 };
    void QueryLedger();
    // `afterPause`: once a date being typed rests.
    void QueryShifts(bool afterPause = false);
    void QueryAttendance(bool afterPause = false);
    void LayOutGrids();
    void SetDutyLabel();
    // Writes the chosen kinds under `stem`; fills the written names and the
    // summary. False (after a message) when a file could not be written.
    bool WriteKinds(const QString& stem, bool workFolderForm);
    QStringList KindPaths(const QString& stem) const;
    bool KindChosen(Kind kind) const;
    void PurgeExportWorkFiles();

    ScreenContext context_;
    SessionState fallbackSession_;
    SessionState* session_ = nullptr;

    QDateEdit* from_ = nullptr;  // DTPicker1
    QDateEdit* to_ = nullptr;    // DTPicker2
    ExportEmployeePicker* picker_ = nullptr;
    QCheckBox* check1_ = nullptr;  // 従業員台帳
    QCheckBox* check2_ = nullptr;  // シフト表
    QCheckBox* check3_ = nullptr;  // 出勤簿
    QCheckBox* check4_ = nullptr;  // 曜日別シフト表
    QCheckBox* check5_ = nullptr;  // 退社した従業員を除く
    ExportGrid* grid1_ = nullptr;
    ExportGrid* grid2_ = nullptr;
    ExportGrid* grid3_ = nullptr;
    QLabel* label4_ = nullptr;  // middle heading
    QLabel* label5_ = nullptr;  // "出勤簿"
    ClickLabel* duty_ = nullptr;  // lblTantou
    QPushButton* save_ = nullptr;    // Command10
    QPushButton* mail_ = nullptr;    // Command2
    QPushButton* upload_ = nullptr;  // Command3
    QPushButton* settings_ = nullptr;  // Command4
    TransferLog* log_ = nullptr;
    bool gridsTouched_ = false;

    std::array<QString, 3> writtenNames_;
    std::array<QString, 3> writtenPaths_;
    QString stem_;
    ExportSummary summary_;
};

}  // namespace divez
