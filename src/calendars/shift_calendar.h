#pragma once

#include "calendars/calendar_cells.h"
#include "calendars/calendar_store.h"
#include "data/content_mark.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QDialog>

#include <optional>

class QAction;
class QCheckBox;
class QDateEdit;
class QFrame;
class QPlainTextEdit;
class QTableWidget;

namespace divez {

class ClickLabel;
class EmployeeNameBox;

// The shift calendar (form frmCalendarA): the shifts of one month as a grid
// of day cells ("今月のシフト勤務予定表") or of one week, two days a row
// ("今週のシフト勤務予定表"), with the undecided-only, people-off,
// schedule-book and reservation options, the employee and duty filters, and
// the hand-offs (day editor, print, mail, hours summary, bulk change).
//
// It only reads the workplace file. GUI thread only; the session and the
// opener outlive it.
class ShiftCalendar : public QDialog {
    Q_OBJECT

public:
    enum class ViewMode { Month = 0, MonthToWeek = 1, Week = 2 };

    ShiftCalendar(const ScreenContext& context, const DayScheduleRequest& request, QWidget* parent = nullptr);

    // Reads ahead, on `db`, the month a calendar opened now with today's
    // date would read first under `session` and the stored options, at
    // most `days` of its days a call (each call goes on from the last):
    // its first opening then takes those rows while the file is unchanged.
    // True once the whole month is read ahead.
    static bool ReadFirstMonthAhead(const QSqlDatabase& db, const SessionState& session, int days);

    // Rebuilds the shown view (month or week).
    void Rebuild();
    void Activate();
    void ToggleView();
    void StepBack();
    void StepForward();
    void ShowMonthOf(const QDate& day);
    void SetEmployeeText(const QString& text);
    void SetOption(const QString& checkBoxName, bool on);
    void ClickCell(int row, int column);
    void OpenDayEditor();
    void HandOffPrint();
    void HandOffMail();
    void HandOffHoursSummary();
    void HandOffBulkChange();
    void ChooseDuty();

    ViewMode Mode() const { return mode_; }
    QDate ShownMonth() const;
    QDate WeekStart() const { return weekStart_; }
    QDate ChosenDate() const { return chosen_; }
    std::optional<int> ChosenEmployee() const { return chosenEmployee_; }
    QString CellText(int row, int column) const;
    int RowCount() const;
    int MinimumRowHeightTwips() const { return rowHeightTwips_; }
    bool GapWarningShown() const;
    QString GapText() const;
    std::pair<QDate, QDate> ShownRange() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void BuildControls();
    void BuildMonth();
    void BuildWeek();
    void RunEmployeeFilter(bool leaving = false);
    // "すべての従業員" in the name box, listing everybody, with no filter run.
    void ShowEveryEmployee();
    void ShowPreferredView();
    void SwitchPreferredView();
    void SwitchTo(const std::optional<QDate>& monthOf);
    void ApplyScrollBars();
    void SizeMonthColumns();
    void StepWeek(int days);
    void ShowDutyCaption();
    CalendarOptions Options() const;
    CalendarShiftFilter ShiftFilter(bool peopleOff) const;
    QList<CalendarCandidate> Candidates() const;
    bool Narrow() const;
    bool MondayFirst() const;
    void UpdateCaption();
    int OpenThrough(const QString& form, const ScreenRequest& request);
    Result<QList<LedgerGap>> LedgerGaps(const QDate& from, const QDate& to);

    ScreenContext context_;
    SessionState fallbackSession_;
    SessionState* session_ = nullptr;
    ViewMode mode_ = ViewMode::Month;
    QDate weekStart_;
    QDate chosen_;
    std::optional<int> chosenEmployee_;
    MonthFrame frame_;
    // The file's mark when it was seen to hold no shift of anyone gone
    // from the ledger; while nobody writes, a step asks no more.
    // The rows of the month read last, kept for their memory: the next
    // month is read into it.
    QList<ShiftCalendarRow> spareRows_;
    int rowHeightTwips_ = 1500;
    bool shown_ = false;
    bool closingAfterMail_ = false;

    ClickLabel* dutyCaption_ = nullptr;  // lblTantou
    QDateEdit* month_ = nullptr;         // DTPicker1
    EmployeeNameBox* employees_ = nullptr;  // dbcName
    QCheckBox* undecided_ = nullptr;     // Check1
    QCheckBox* outlook_ = nullptr;       // Check2 (hidden)
    QCheckBox* schedule_ = nullptr;      // Check3
    QCheckBox* reservations_ = nullptr;  // Check4
    QCheckBox* midnight_ = nullptr;      // Check5 (hidden)
    QCheckBox* peopleOff_ = nullptr;     // Check6
    QAction* nickname_ = nullptr;        // mnuNickName
    QAction* weekPreferred_ = nullptr;   // mnuCheckWeek
    QAction* weekMonday_ = nullptr;      // mnuWeek
    QAction* mail_ = nullptr;            // mnuMail
    QAction* change_ = nullptr;          // mnuChange
    QFrame* warning_ = nullptr;          // Frame1
    QPlainTextEdit* warningText_ = nullptr;  // Text2
    QTableWidget* grid_ = nullptr;       // MSFlexGrid1
};

}  // namespace divez
