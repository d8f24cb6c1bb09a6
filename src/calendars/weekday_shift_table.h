#pragma once

#include "calendars/weekday_table_cells.h"
#include "calendars/weekday_table_store.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace divez {

class ClickLabel;
class EmployeeNameBox;

// The weekday shift table (form frmCalendarD2, "曜日別シフト勤務表"): the seven
// weekday templates side by side, filtered by duty and employee, with the
// hour totals per weekday and per employee, the warning about template rows
// of employees who left the ledger, the print-out, and the way into the
// template editor of one weekday (the layout that fits the axis and width).
//
// It writes no template row; its totals restage the scratch table
// 給料支払予定. GUI thread only; the session and opener outlive it.
class WeekdayShiftTable : public QDialog {
    Q_OBJECT

public:
    WeekdayShiftTable(const ScreenContext& context, const WeekdayTableRequest& request, QWidget* parent = nullptr);
    ~WeekdayShiftTable() override;

    // Rebuilds the table, both totals lists and the warning (the first show
    // and each return from a screen this one opened, but the employee card).
    void Activate();
    void BuildWeekdayTable();
    void SetEmployeeText(const QString& text);
    void SetUnassignedOnly(bool on);   // Check1
    void SetShowOff(bool on);          // Check2
    void SetMidnightNextDay(bool on);  // Check5
    void SetCurrentColumn(int column);
    // Opens the template editor of the current column's weekday.
    void OpenWeekdayShiftEditor();
    void OpenEmployeeCard();
    void ChooseDuty();
    void PrintTable();

    // What is shown, for tests.
    const WeekdayCells& Cells() const { return cells_; }
    int CurrentColumn() const { return column_; }
    std::optional<int> ChosenEmployee() const { return chosen_; }
    QStringList WeekdayTotalsLines() const;
    QStringList EmployeeTotalsLines() const;
    QString UnlistedText() const;
    bool UnlistedShown() const;
    // The editor form the current width and axis choose, and its weekday.
    QString EditorForm() const;
    int KeyWeekday() const;
    const QList<EmployeeHourTotals>& EmployeeTotals() const { return employeeTotals_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void SizeColumns();
    void BuildControls();
    void PlaceTotals();
    void RunEmployeeFilter();
    void FillTotals();
    void CheckUnlistedEmployees();
    void ShowDutyCaption();
    WeekdayCellOptions Options() const;
    TemplateQuery ShownQuery() const;
    int DutyId() const;
    bool UsesNicknames() const;

    ScreenContext context_;
    SessionState fallbackSession_;
    SessionState* session_ = nullptr;
    bool activated_ = false;
    bool skipNextActivation_ = false;
    int column_ = 0;
    std::optional<int> chosen_;
    bool nicknameSetting_ = true;
    WeekdayCells cells_;
    QList<WeekdayHourTotals> weekdayTotals_;
    QList<EmployeeHourTotals> employeeTotals_;

    EmployeeNameBox* employees_ = nullptr;  // dbcName
    QCheckBox* unassigned_ = nullptr; // Check1
    QCheckBox* showOff_ = nullptr;    // Check2
    QCheckBox* midnight_ = nullptr;   // Check5
    QPushButton* editButton_ = nullptr;   // Command7
    QPushButton* cardButton_ = nullptr;   // Command2
    QPushButton* printButton_ = nullptr;  // Command3
    ClickLabel* dutyCaption_ = nullptr;   // lblTantou
    QFrame* warning_ = nullptr;           // Frame1
    QPlainTextEdit* warningText_ = nullptr;  // Text2
    QTableWidget* table_ = nullptr;       // MSFlexGrid1
    QWidget* tableViewport_ = nullptr;    // watched for the column shares
    QFrame* totals_ = nullptr;            // Frame2
    QTableWidget* perEmployee_ = nullptr; // MSFlexGrid2
    QTableWidget* perWeekday_ = nullptr;  // MSFlexGrid3
};

}  // namespace divez
