#pragma once

// The shift pair view (form frmShiftI, "シフトの組合せ"): two employees'
// shifts over a period, keeping the days on which they work at the same
// time on the business-day axis (and every day with three or more of their
// rows). The list lives in a scratch file of the screen's own, created fresh
// when the screen first shows and removed when it closes; the workplace file
// is only read. The list prints as bars. UI thread only.

#include "core/shifts/shift_pairs.h"
#include "shifts/shift_rows_model.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>
#include <memory>

class QPushButton;
class QTableView;

namespace divez {

class EmployeeNameBox;
class PairScratchDb;
class PeriodPickers;
class PrintCanvas;
class ScreenOpener;
struct CurrentPrinter;
class SystemPrinterCatalog;
struct ScreenContext;

class ShiftPairView : public QDialog {
    Q_OBJECT
public:
    // Where a print goes: a canvas after the print dialog, or null when the
    // user cancelled or no printer could be opened (`error` then says why,
    // empty for a cancel).
    using CanvasSource = std::function<std::unique_ptr<PrintCanvas>(QWidget* parent, QString* error)>;

    explicit ShiftPairView(const ScreenContext& context, QWidget* parent = nullptr);
    ~ShiftPairView() override;

    // ---- Commands ----
    void FillPairScratchDb();
    void SetNames(const QString& first, const QString& second);
    void SetPeriod(const QDate& from, const QDate& to);
    void ShowPairDay();        // Command2
    void PrintPairs();         // Command9
    void SelectLine(int row);
    // Replaces the print dialog (the PDF output of a test, for instance).
    void SetCanvasSource(CanvasSource source) { canvasSource_ = std::move(source); }

    const QList<PairLine>& Lines() const { return lines_; }
    QString ScratchPath() const;
    bool ButtonsEnabled() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Activate();
    std::unique_ptr<PrintCanvas> DialogCanvas(QWidget* parent, QString* error);

    QSqlDatabase db_;
    SessionState ownSession_;
    SessionState* session_;
    EditRights rights_;
    ScreenOpener* opener_;
    CurrentPrinter* printer_;
    SystemPrinterCatalog* printers_;
    CanvasSource canvasSource_;
    bool shown_ = false;
    std::unique_ptr<PairScratchDb> scratch_;
    QList<PairLine> lines_;

    ShiftRowsModel* model_ = nullptr;
    PeriodPickers* period_ = nullptr;
    EmployeeNameBox* name1_ = nullptr;    // dbcName1
    EmployeeNameBox* name2_ = nullptr;    // dbcName2
    QTableView* grid_ = nullptr;          // DataGrid2
    QPushButton* dayButton_ = nullptr;    // Command2
    QPushButton* printButton_ = nullptr;  // Command9
    QPushButton* closeButton_ = nullptr;  // cmdClose
};

}  // namespace divez
