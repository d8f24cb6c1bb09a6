#pragma once

#include "core/attendance/attendance_rules.h"
#include "core/attendance/attendance_store.h"
#include "ui/employee_name_box.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <QSqlDatabase>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QModelIndex;
class QPushButton;
class QTableView;
class QTimer;

namespace divez {

class AttendanceRowsModel;
class ClickLabel;
class PrintCanvas;
class PrinterCatalog;
class ScreenOpener;
struct CurrentPrinter;

// The attendance book (frmInput, "出勤簿入力"): the attendance rows of a
// period, of all employees or of one, in a grid that is corrected cell by
// cell; a hand entry of a working day; the panel of the period's rows still
// open after a clock-in; single deletions; the print-outs; and the ways to
// the bulk deletion, the export, the import and the employee card.
//
// Every write checks the editing rights it was opened with: opened without
// them, the book is for viewing and writes nothing. The session (period,
// rounding rules, base hour, payroll rules) belongs to the opener and
// outlives the screen; the book writes the period back only when it opens
// the bulk deletion. Modal, UI thread; the list reads its rows a page at a
// time as it shows them, each page read whole and let go, so the time-card
// program can write the same table while the book is open.
class AttendanceBook final : public QDialog {
    Q_OBJECT
public:
    AttendanceBook(const QSqlDatabase& db, SessionState& session, EditRights rights, ScreenOpener* opener,
                   QWidget* parent = nullptr);
    ~AttendanceBook() override;

    // Whether the print dialog was confirmed ("印刷(&P)"); the default runs the
    // print dialog on the session's printer.
    using PrintConfirmer = std::function<bool(QWidget* parent)>;
    // Opens one print document; null with a reason when none can be opened.
    using PrintJobOpener = std::function<std::unique_ptr<PrintCanvas>(const QString& documentName, QString* error)>;
    void SetPrintConfirmer(PrintConfirmer confirmer) { confirmPrint_ = std::move(confirmer); }
    void SetPrintJobOpener(PrintJobOpener opener) { openPrintJob_ = std::move(opener); }
    // The printer the default print dialog and jobs use.
    void SetPrinter(CurrentPrinter* printer, PrinterCatalog* catalog);

    // Lists again: the screen becoming active again (also after a screen it
    // opened has closed).
    void Activate();
    void RefreshAttendanceList();
    // The open rows of the period; with `openKeys`, those keys' rows (read
    // beside the list's count).
    void RefreshOpenRowPanel(const QList<qint64>* openKeys = nullptr);

    // The commands of the screen.
    void AttendanceEntry();          // cmdSubAdd "入　　力(&I)"
    void DeleteListRow();            // cmdMasterCancel "削除(&K)"
    void DeletePanelRow();           // Command2 "削除(&K)"
    void ClosePanel();               // Command1 "×"
    void UpdatePanel();              // Command3 "更新(&U)"
    void PrintAttendance();          // mnuPrint
    void OpenAttendanceBulkDelete(); // Label15 "出勤簿の削除"
    void OpenAttendanceExport();     // mnuExcel
    void OpenAttendanceImport();     // mnuInport
    void ShowEmployeeCard();         // mnuSyain
    void PickRowDate(const QDate& date);

    // What the screen shows, for its opener and tests.
    AttendanceRowsModel* ListModel() const { return listModel_; }
    AttendanceRowsModel* PanelModel() const { return panelModel_; }
    std::optional<int> ChosenEmployeeId() const;
    bool PanelShown() const;
    // The check of leaving the name box, run now.
    void CheckAttendanceEmployeeName();
    int PendingCorrections() const { return static_cast<int>(pending_.size()); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void PlaceControls();
    void LoadFromSession();
    HourOptions Options() const;
    void FilterAttendanceEmployees();
    void NameBoxLeft(NameBoxOutcome outcome);
    void ShowAllEmployees();
    void FollowChosenEmployee();
    void KeepAttendancePeriod(bool fromChanged);
    void ShowDateCalendar(const QModelIndex& current);
    // The row calendar, made the first time a date cell asks for it.
    QCalendarWidget* RowCalendar();
    // The days of a long period before its last ones are counted a run at
    // a time once the list is painted; the open rows they hold join the
    // panel.
    void CountMoreDays();
    void FollowOpenKeys();
    void FocusEntryBox(AttendanceEntryFocus focus);
    void SetEntryBoxes(const AttendanceEntryBoxes& boxes);
    AttendanceEntryBoxes EntryBoxes() const;
    std::optional<AttendanceRow> CorrectCell(const AttendanceRow& row, AttendanceColumn column, const QString& typed,
                                             QTableView* grid);
    bool WritePendingCorrections();
    void DeleteRow(AttendanceRowsModel* model, QTableView* grid, bool fromPanel);
    // Both put the pages the job produced in `pages`.
    [[nodiscard]] DbResult PrintBooksOfAllEmployees(int& pages);
    [[nodiscard]] DbResult PrintDocument(const QList<AttendanceRow>& rows, bool combined, int& pages);
    // The print job of a print command, through the test's opener if set.
    std::unique_ptr<PrintCanvas> OpenPrintJob(QString* error);
    // One book or the combined list on an open job; a failed one is dropped.
    [[nodiscard]] DbResult DrawDocument(PrintCanvas& canvas, const QList<AttendanceRow>& rows, bool combined);
    void UpdateEntryButton();

    SessionState& session_;
    EditRights rights_;
    ScreenOpener* opener_;
    AttendanceStore store_;
    CurrentPrinter* printer_ = nullptr;
    PrinterCatalog* catalog_ = nullptr;
    PrintConfirmer confirmPrint_;
    PrintJobOpener openPrintJob_;

    bool shown_ = false;
    bool checkingName_ = false;
    qint64 calendarRowId_ = 0;
    // Corrections that could not be written: the grid shows them and they
    // are written again before the list is read anew or the book closes.
    QHash<qint64, AttendanceCorrection> pending_;

    QMenuBar* menuBar_ = nullptr;
    QAction* printAction_ = nullptr;   // mnuPrint
    QAction* exportAction_ = nullptr;  // mnuExcel
    QAction* importAction_ = nullptr;  // mnuInport
    QAction* cardAction_ = nullptr;    // mnuSyain
    QWidget* body_ = nullptr;
    QLabel* band_ = nullptr;             // Picture5
    QDateEdit* fromPicker_ = nullptr;    // DTPicker2
    QDateEdit* toPicker_ = nullptr;      // DTPicker3
    QCheckBox* perEmployee_ = nullptr;   // Check1
    QCheckBox* followBaseHour_ = nullptr;  // Check3
    ClickLabel* bulkDeleteLink_ = nullptr;  // Label15
    QGroupBox* entryFrame_ = nullptr;    // Frame3
    QDateEdit* entryDate_ = nullptr;     // DTPicker1
    EmployeeNameBox* nameBox_ = nullptr; // dbcName
    QLineEdit* employeeIdBox_ = nullptr; // Text16
    QLineEdit* startHour_ = nullptr;     // Text1
    QLineEdit* startMinute_ = nullptr;   // Text13
    QLineEdit* endHour_ = nullptr;       // Text3
    QLineEdit* endMinute_ = nullptr;     // Text14
    QLineEdit* breakBox_ = nullptr;      // Text15
    QPushButton* entryButton_ = nullptr; // cmdSubAdd
    QTableView* list_ = nullptr;         // DataGrid1
    AttendanceRowsModel* listModel_ = nullptr;
    QLabel* captionBand_ = nullptr;      // Picture1
    QLabel* ruleCaption_ = nullptr;      // Label13
    QGroupBox* panel_ = nullptr;         // Frame1
    QTableView* panelGrid_ = nullptr;    // DataGrid2
    AttendanceRowsModel* panelModel_ = nullptr;
    QPushButton* panelClose_ = nullptr;  // Command1
    QPushButton* panelDelete_ = nullptr; // Command2
    QPushButton* panelUpdate_ = nullptr; // Command3
    QPushButton* deleteButton_ = nullptr;  // cmdMasterCancel
    QPushButton* closeButton_ = nullptr;   // cmdClose
    QWidget* calendarFrame_ = nullptr;     // MonthView1
    QCalendarWidget* calendar_ = nullptr;  // inside it, once asked for
    QTimer* countTimer_ = nullptr;
    bool countAfterPaint_ = false;
    qsizetype shownOpenKeys_ = 0;
};

// The question and message texts of the book that other code checks.
QString AttendanceUnregisteredNameMessage();  // "従業員氏名が登録されていません。従業員情報を入力してください。"
// An input method's text longer than an entry box (named by `caption`,
// 「出勤時刻の時」) takes: refused, the box keeps what it held.
QString OverlongEntryMessage(const QString& caption, int limit, const QString& typed);
QString NoAttendanceInPeriodMessage();  // "この期間に該当する出勤簿はありません。"
QString AttendanceDeleteFailedMessage();          // "データ削除中にエラーが発生しました。再度データの取消を行ってください。"
QString AttendancePrintAllQuestion();    // " 該当するすべての従業員の出勤簿を印刷します。よろしいですか？"

}  // namespace divez
