#pragma once

#include "core/attendance/attendance_row.h"
#include "core/attendance/work_record.h"
#include "chart/layout_profile.h"
#include "data/content_mark.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTableWidget;
class QTimer;

namespace divez {

class EmployeeNameBox;

class ClickLabel;
struct CurrentPrinter;
class PrintCanvas;
class PrinterCatalog;
class ScreenOpener;
class ShiftChart;
struct SessionState;

// The work-record table "勤務実績表" (frmShiftA1 middle, frmShiftA3 wide,
// frmShiftA2 narrow; the differences are the form's LayoutProfile): a
// period, one employee or all and a threshold give the list of attendance
// that differs from the planned shift, attendance without a shift and shifts
// without attendance, a page at a time beside the bars, and its print-out.
// The screen only reads the workplace file. It borrows the session, the
// opener and the printer for its lifetime; UI thread only.
class WorkRecordTable : public QDialog {
    Q_OBJECT
public:
    WorkRecordTable(const QSqlDatabase& db, SessionState& session, const LayoutProfile& profile,
                    ScreenOpener* opener, QWidget* parent = nullptr);
    ~WorkRecordTable() override;

    void SetPrinter(CurrentPrinter* printer, PrinterCatalog* catalog);
    // Tests stand in for the print dialog and the printer.
    using PrintConfirmer = std::function<bool(QWidget* parent)>;
    // Runs one print job: opens a canvas, lets `draw` fill it, ends it.
    using PrintRunner =
        std::function<bool(const QString& documentName, const std::function<void(PrintCanvas&)>& draw)>;
    void SetPrintConfirmer(PrintConfirmer confirmer) { confirmPrint_ = std::move(confirmer); }
    void SetPrintRunner(PrintRunner runner) { runPrint_ = std::move(runner); }

    const LayoutProfile& Profile() const { return profile_; }
    bool Narrow() const { return profile_.pageSize == kNarrowWorkRecordPageSize; }
    // The entries of the last run and the page shown.
    QList<WorkRecordEntry> Entries() const { return entries_.Entries(); }
    int PageStart() const { return pageStart_; }
    int ListedTotal() const { return int(entries_.size()); }

    // 更新(&U): the first page with the inputs as they stand.
    void Refresh();
    // 次の: the next page of the inputs as they stand; the period is
    // compared again only when they or the file changed since.
    void NextPage();
    // 印刷(&P).
    void RequestPrint();
    // The day view of a listed day (not on the narrow layout).
    void OpenDayStatus();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void BuildControls();
    void LoadFromSession();
    void Activate();
    void RunComparison(bool keepCompared);
    // The inputs as a comparison reads them (an empty name box taken as
    // every employee); `listed` is false when one employee is chosen but
    // none is known, so nothing can be listed.
    WorkRecordQuery QueryOfInputs(bool& listed);
    // Whether entries_ still are the comparison of `query` on the file as
    // it stands.
    bool ComparedHolds(const WorkRecordQuery& query, bool listed, const std::optional<ContentMark>& mark) const;
    void ShowPage(const WorkRecordPage& page);
    void FitCountBox();
    // A long period is compared a few days at a time once its first page
    // is shown; the window goes on meanwhile, without the count and the
    // next button until the whole period is in.
    void StartRun(const WorkRecordQuery& query, const std::optional<ContentMark>& mark);
    void StepRun();
    // The rest of the period at once (a page or the print asked for).
    void FinishRun();
    // The whole period compared: false when another program wrote while
    // it was read a few days at a time, and the run has started over.
    bool EndRun();
    void FailRun(const DbResult& failed);
    void StopRun();
    void ShowPageSoFar();
    void EndProgress();
    void DisableDayLink();
    void FilterEmployees();
    void ShowThresholdCaption();
    void ChooseListedDay(int row, bool openView);
    void PlaceChart();
    std::optional<int> ChosenEmployeeId() const;
    void PrintTable();

    QSqlDatabase db_;
    SessionState& session_;
    LayoutProfile profile_;
    ScreenOpener* opener_;
    CurrentPrinter* printer_ = nullptr;
    PrinterCatalog* catalog_ = nullptr;
    PrintConfirmer confirmPrint_;
    PrintRunner runPrint_;

    QWidget* topBand_ = nullptr;       // Picture2
    QLabel* periodLabel_ = nullptr;    // Label2
    QDateEdit* fromPicker_ = nullptr;  // DTPicker1
    QDateEdit* toPicker_ = nullptr;    // DTPicker2
    QDateEdit* dayPicker_ = nullptr;   // DTPicker3 (hidden)
    EmployeeNameBox* nameBox_ = nullptr; // dbcName
    QLineEdit* employeeIdBox_ = nullptr;  // Text16 (hidden)
    QCheckBox* allEmployees_ = nullptr;   // Check2 (hidden)
    QComboBox* threshold_ = nullptr;   // Combo2
    QLabel* thresholdCaption_ = nullptr;  // label4
    ClickLabel* dayLink_ = nullptr;    // Label9
    QWidget* frame_ = nullptr;         // Picture3
    QTableWidget* grid_ = nullptr;     // MSFlexGrid1
    ShiftChart* chart_ = nullptr;      // Picture1
    QScrollBar* scroll_ = nullptr;     // FlatScrollBar2
    QWidget* legend_ = nullptr;        // Picture5
    QProgressBar* progress_ = nullptr; // ProgressBar1
    QLineEdit* countBox_ = nullptr;    // Text1
    bool readFailed_ = false;          // the last read of the period failed: nothing listed is known
    QRect countPlace_;                 // where the form puts it
    QPushButton* refreshButton_ = nullptr;  // Command1
    QPushButton* nextButton_ = nullptr;     // Command2
    QPushButton* printButton_ = nullptr;    // Command3
    QPushButton* closeButton_ = nullptr;    // cmdClose

    WorkRecordList entries_;
    // What entries_ were compared from: the inputs and the file's mark
    // taken before the read. A period of a year holds a hundred thousand
    // entries; a page of twenty is taken from them while both still hold.
    struct Compared {
        WorkRecordQuery query;
        bool listed = true;
        ContentMark mark;
        bool everyDayAttended = true;
    };
    std::optional<Compared> compared_;
    std::unique_ptr<WorkRecordRun> run_;  // the comparison under way
    std::optional<ContentMark> runMark_;  // the file's mark when it started
    int runSteps_ = 0;
    int runRestarts_ = 0;
    QTimer* runTimer_ = nullptr;
    // The rest of a run is read once the grid has been painted.
    bool gridPainted_ = false;
    bool runAfterPaint_ = false;
    int pageStart_ = 0;
    bool shown_ = false;
};

}  // namespace divez
