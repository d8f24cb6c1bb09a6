#pragma once

// The weekday expansion (form frmShiftX, "シフト勤務予定表　一括登録"): fills a
// period of the dated schedule from the seven weekday templates of the duty
// scope, lists the period's shifts, deletes them all, and hands the period to
// the shift list print and the weekday table. Writes only with rights; the
// period goes back to the session when the window closes. UI thread only.

#include "shifts/shift_rows_model.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace divez {

class ClickLabel;
class EnterMovesFocus;
class PeriodPickers;
class ScreenOpener;
class ScreenRequest;
struct ScreenContext;

class WeekdayShiftExpansion : public QDialog {
    Q_OBJECT
public:
    // The session and the opener outlive the window; without a session the
    // window works on a copy of default values.
    explicit WeekdayShiftExpansion(const ScreenContext& context, QWidget* parent = nullptr);

    // ---- Commands ----
    void ListPeriodShifts();
    void ExpandWeekdayShifts();   // Command8
    void DeletePeriodShifts();    // Command5
    void PrintPeriod();           // Command9
    void OpenWeekdayTable();      // Label4
    void ChooseDutyScope();       // lblTantou
    void SetPeriod(const QDate& from, const QDate& to);

    const ShiftRowsModel& Listed() const { return *model_; }
    QString ResultText() const;   // what the last run or delete did

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Activate();
    int DutyId() const { return session_->Duty.DutyId; }
    // Opens another screen and counts as an activation when it closes.
    int OpenScreen(const QString& form, const ScreenRequest& request);

    QSqlDatabase db_;
    SessionState ownSession_;
    SessionState* session_;
    EditRights rights_;
    ScreenOpener* opener_;
    bool shown_ = false;
    bool restartAfterDutyChoice_ = false;
    bool closing_ = false;

    ShiftRowsModel* model_ = nullptr;
    PeriodPickers* period_ = nullptr;
    EnterMovesFocus* enter_ = nullptr;
    ClickLabel* dutyCaption_ = nullptr;  // lblTantou
    QPushButton* addButton_ = nullptr;     // Command8
    QPushButton* deleteButton_ = nullptr;  // Command5
    QPushButton* printButton_ = nullptr;   // Command9
    ClickLabel* tableLink_ = nullptr;      // Label4
    QProgressBar* progress_ = nullptr;     // ProgressBar1
    QLabel* doneLabel_ = nullptr;          // Label7
    QLabel* countLabel_ = nullptr;         // Label8
    QTableView* grid_ = nullptr;           // DataGrid2
    QPushButton* closeButton_ = nullptr;   // cmdClose
};

}  // namespace divez
