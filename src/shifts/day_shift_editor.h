#pragma once

// The one-day shift editor (form frmCalenSplashX): the shifts of one date
// as up to twenty bars on the base-hour axis, with a one-row grid and its
// pickers laid over the lower part of the chart in edit mode. Other screens
// open it modally with the date set; a read-only opening (EditRights off,
// shown as a disabled "シフトの追加(&E)") can look at other days but never
// writes.

#include "shifts/day_shift_store.h"
#include "shifts/shift_screen_base.h"

#include <QDate>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;
class QWidget;

namespace divez {

class NamePickerTyping;

// Opens the duty chooser modally and gives back the scope the user ended
// with: a chosen duty, or duty 0 (every duty) when none was chosen. The
// opener keeps the choice for the main window's later screens too. The
// preset is the duty shown in the chooser when it opens, if any.
using DayDutyChooser = std::function<DutyScope(QWidget* parent, std::optional<int> presetDutyId)>;

// The date caption of the day views: "5 / 10 (金）" and, on a public holiday,
// the holiday's name after `holidaySeparator`. Red on Sundays and holidays.
struct DayViewCaption {
    QString text;
    bool red = false;
};
DayViewCaption DayViewCaptionFor(const QDate& day, const QString& holidaySeparator);

// "≪　すべての勤務担当　≫　" or "≪　" + name + "　≫".
QString DayViewDutyCaption(const DutyScope& duty);

// The chart's first bar row (VScroll2) that brings bar `bar` into the seven
// rows left visible above the edit frame, after a click on that bar.
int ScrollForClickedBar(int bar, int value);
// The same after the one-row grid scrolled to `row`: a row below the seven
// becomes the lowest of them; one above them moves the chart one row up
// (or brings it to the lowest place from the eighth row on).
int ScrollForGridRow(int row, int value);

// UI thread only; the editor uses (never closes) the connection it is given.
class DayShiftEditor : public ShiftScreenBase {
    Q_OBJECT
public:
    DayShiftEditor(const QSqlDatabase& db, ShiftScreenSettings settings, EditRights rights, const QDate& date,
                   QWidget* parent = nullptr);

    // The employee whose name labels the chart marks (the too-close shifts
    // check sets it); empty for none.
    void SetHighlightName(const QString& name);
    // Without a chooser the duty label does nothing, and an add in per-duty
    // mode over every duty adds nothing.
    void SetDutyChooser(DayDutyChooser chooser);

    QDate ShownDate() const { return day_; }
    const DutyScope& Duty() const { return duty_; }
    bool InEditMode() const { return editMode_; }
    int HighlightRow() const { return highlightRow_; }
    int ChartScroll() const;
    void SetChartScroll(int value);

    // ---- Commands ----
    void ToggleEditMode();                     // cmdMasterCancel
    void LeaveEditMode();                      // a click on Frame1 or "Cosed Grid"
    void EditRowOfBar(int bar);                // a click on a bar or its name
    void ShowPreviousEditorDay();              // Command2
    void ShowNextEditorDay();                  // Command3
    void ShowPickedEditorDay(const QDate& d);  // DTPicker1, changed by the user
    void AddDayShift();                        // Command8
    void DeleteDayShift();                     // Command1
    void AssignEmployeeByName(const QString& text);      // dbcName
    void AssignUnscheduledStaff(const QString& name);    // lstStaff
    void ApplyBasicShiftToCurrent(const QString& name);  // Combo2
    void ChooseDutyScope();                    // lblTantou
    // Rows of the shown day whose times are both "00:00" are deleted (with
    // rights only); a "0" time becomes "00:00".
    void PurgeZeroTimeRows();

    // What the window shows, for openers and tests.
    QStringList UnscheduledStaffNames() const;
    QStringList ScheduleLines() const;
    QString DateCaption() const;
    bool DateCaptionRed() const;
    QString DutyCaption() const;

protected:
    ShiftRowQuery RowQuery() const override;
    ShiftRow NewRow() const override;
    CellEditOutcome EditName(int row, const QString& text) override;
    HourOptions Hours() const override;
    void RowsLoaded() override;

private:
    void BuildForm();
    void Activate();
    void LoadEditorShifts();
    void DrawShiftBars();
    void SetEditFrameShown(bool shown);
    void ShowDayStepped(int days);
    void ShowCellPicker(const QModelIndex& index);
    void OnGridScroll(int firstVisibleRow);
    void MakeCurrent(int row);
    void RefillBasicShiftPicker();

    QDate day_;
    DutyScope duty_;
    DayDutyChooser chooseDuty_;
    QList<StaffName> staff_;
    bool editMode_ = false;
    int highlightRow_ = 0;
    bool pendingAdd_ = false;
    bool movingRows_ = false;  // the window itself moves the grid's rows

    QWidget* form_ = nullptr;
    QLabel* dutyCaption_ = nullptr;     // lblTantou
    QDateEdit* picker_ = nullptr;       // DTPicker1
    QPushButton* addButton_ = nullptr;  // Command8
    QPushButton* modeButton_ = nullptr; // cmdMasterCancel
    QPushButton* deleteButton_ = nullptr;  // Command1
    QLabel* dateCaption_ = nullptr;     // Label3
    QListWidget* staffList_ = nullptr;  // lstStaff
    QScrollBar* rowScroll_ = nullptr;   // VScroll2
    QFrame* editFrame_ = nullptr;       // Frame1
    QComboBox* namePicker_ = nullptr;   // dbcName
    NamePickerTyping* nameTyping_ = nullptr;  // what is typed into it goes on the row when it is left
    QComboBox* basicPicker_ = nullptr;  // Combo2
    QListWidget* scheduleList_ = nullptr;  // List2
    QPushButton* closeButton_ = nullptr;   // cmdClose
};

}  // namespace divez
