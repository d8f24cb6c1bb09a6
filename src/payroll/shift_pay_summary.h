#pragma once

#include "core/payroll/monthly_tax_table.h"
#include "core/payroll/payment_schedule.h"
#include "ui/screen_table.h"

#include <QDialog>
#include <QRect>

#include <functional>

class QAbstractItemModel;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace divez {

class ClickLabel;
class PrintCanvas;

// Where the shift summary's parts stand for an outer size (twips): the
// grids widen and lengthen with the window, the close button and the
// monthly-paid option keep to the right and bottom edges. A size at which a
// grid would get a negative extent keeps that extent as designed.
struct ShiftPaySummaryLayout {
    QRect strip, grandTotal, dutyTotals, names, details, close, salariedOption;
};
ShiftPaySummaryLayout ShiftPaySummaryLayoutFor(int widthTwips, int heightTwips);

// The shift summary (frmShiftF, "シフト勤務集計表"): the planned hours of a
// period per employee and duty from シフト表, priced by the payroll's own
// computation, in four grids (details with a frozen name column, totals per
// duty, the grand total), with the deleted-employee notice, the warning
// about unknown duties, the print of "給料支払予定明細表" and the Excel export.
//
// Every activation (first showing, return from the duty chooser or the print
// dialog) and "更新(&S)" rebuilds the summary. With editing rights the
// rebuild also replaces 給料支払予定 and gives shifts without a duty the
// default duty, as soon as the grids have painted its figures (and at the
// latest before the next rebuild or the screen's closing); without them it
// changes nothing in the file. GUI thread only;
// the session and opener outlive the screen.
class ShiftPaySummary : public QDialog {
    Q_OBJECT

public:
    // The tax table is read from `taxTableFolder` when the screen opens.
    ShiftPaySummary(const ScreenContext& context, const QString& taxTableFolder, QWidget* parent = nullptr);
    ~ShiftPaySummary() override;

    // How a print-out reaches a printer: asks (the print dialog) and draws;
    // false when nothing was printed. Default: the print dialog and a job on
    // the session's printer.
    using PrintRunner = std::function<bool(QWidget& parent, const QString& documentName,
                                           const std::function<void(PrintCanvas&)>& draw)>;
    void SetPrintRunner(PrintRunner runner) { print_ = std::move(runner); }
    // How a written workbook is opened (default: the desktop's application).
    void SetFileOpener(std::function<void(const QString& path)> opener) { fileOpener_ = std::move(opener); }

    // Screen commands.
    void Activate();          // caption, day count, rebuild
    void RebuildSchedule();   // "更新(&S)"
    void ChooseDuty();        // click on the duty caption
    void PrintSchedule();     // "印刷(&P)"
    void ExportToExcel();     // "Ｅｘｃｅｌ(&E)"
    void SetPeriod(const QDate& from, const QDate& to);
    void SetSkipSalaried(bool on);

    // What is shown, for tests.
    QDate From() const;
    QDate To() const;
    QString DayCountText() const;
    QString DutyCaption() const;
    bool DutyCaptionShown() const;
    const QList<PaymentScheduleRow>& ShownDetailRows() const { return shownDetails_; }
    const PayScheduleRun& LastRun() const { return run_; }
    QAbstractItemModel* DetailModel() const;
    QStandardItemModel* DutyTotalsModel() const { return dutyModel_; }
    QStandardItemModel* GrandTotalModel() const { return grandModel_; }
    QTableView* DetailGrid() const { return detailGrid_; }
    QTableView* NameGrid() const { return nameGrid_; }
    QString UnlistedText() const;
    bool UnlistedShown() const;
    bool UnknownDutyWarningShown() const;
    double AllShiftsHourTotal() const { return run_.schedule.undividedHours; }
    double PerDutyHourTotal() const { return run_.schedule.perDutyHours; }
    // Whether the last rebuild's figures are still to be stored.
    bool StorePending() const { return storePending_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void BuildUi();
    void ApplyLayout();
    void BuildUnlistedNotice();
    void UpdateDayCount();
    void ShowDutyCaption();
    void FillGrids();
    void ShowFailure(const QString& error);
    void StorePendingSchedule();
    void FillDetailGrid(const QList<PaymentScheduleRow>& rows, bool allDuties);
    void FillDutyTotals(const QList<PaymentScheduleRow>& rows);
    void FillGrandTotal();
    int DutyId() const;
    PayRunRules Rules() const;

    ScreenContext context_;
    SessionState* session_ = nullptr;
    QString taxTableFolder_;
    MonthlyTaxTable table_;
    DbResult tableLoad_;
    bool tableWarned_ = false;
    QStringList lastNotices_;
    bool activated_ = false;

    PayScheduleRun run_;
    // With editing rights the last rebuild's figures wait to be stored until
    // the grids have painted them (see RebuildSchedule).
    bool storePending_ = false;
    QDate storeFrom_;
    QList<PaymentScheduleRow> shownDetails_;

    PrintRunner print_;
    std::function<void(const QString&)> fileOpener_;

    QFrame* strip_ = nullptr;
    QDateEdit* fromEdit_ = nullptr;
    QDateEdit* toEdit_ = nullptr;
    QLabel* dayCount_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* excelButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    ClickLabel* dutyCaption_ = nullptr;
    QCheckBox* skipSalaried_ = nullptr;
    QLabel* unknownDutyWarning_ = nullptr;
    QTableView* grandGrid_ = nullptr;
    QTableView* dutyGrid_ = nullptr;
    QTableView* nameGrid_ = nullptr;
    QTableView* detailGrid_ = nullptr;
    QFrame* unlistedFrame_ = nullptr;
    QPlainTextEdit* unlistedText_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    class DetailRows;
    DetailRows* detailModel_ = nullptr;
    QStandardItemModel* dutyModel_ = nullptr;
    QStandardItemModel* grandModel_ = nullptr;
};

}  // namespace divez
