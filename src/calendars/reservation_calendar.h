#pragma once
// The reservation calendar (frmCalendarC): the reservation book as a month
// of day cells or as one week of fuller day cells. A day opens the entry
// dialog for that day; every return rebuilds the view from the book.

#include "calendars/month_frame.h"
#include "calendars/reservation_calendar_print.h"
#include "calendars/reservation_cells.h"
#include "calendars/reservation_week_print.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QColor>
#include <QDate>
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTableWidget;

namespace divez {

class ReservationCalendar : public QDialog {
    Q_OBJECT
public:
    ReservationCalendar(const ScreenContext& context, const DayScheduleRequest& request, QWidget* parent = nullptr);

    bool InWeekView() const { return weekView_; }
    bool CanEdit() const;
    QDate ChosenDate() const { return chosen_; }
    QDate ShownWeekStart() const { return weekStart_; }
    const QTableWidget* Grid() const { return grid_; }

    // Commands (public so a test can drive them as a user).
    void Rebuild();
    void ShowPrevious();
    void ShowNext();
    void ToggleView();
    void ClickCell(int row, int column);
    // 予約の追加: the entry dialog for the day of the grid's current cell.
    void OpenCurrentEntry();
    void OpenEntry(const QDate& day);
    // The shown month and the shown week as they print, and the print of
    // the view shown through the print dialog.
    Result<ReservationCalendarPage> MonthPage() const;
    Result<ReservationWeekList> WeekList() const;
    void PrintShown();
    void PrintList(QWidget* parent, const QList<ReservationRow>& rows, const QDate& from, const QDate& to);

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMonth();
    void BuildWeek();
    void FitColumns();
    int NameChars() const;
    void StepWeek(int days);
    void StepMonth(int months);
    void UpdateCaption();
    void ApplyColor(const QColor& color);
    void ChooseColor();
    void ShowShiftStatus();
    bool MondayFirst() const;
    std::optional<QDate> DayOfCell(int row, int column) const;

    ScreenContext context_;
    SessionState fallbackSession_;
    SessionState* session_ = nullptr;
    bool weekView_ = false;
    QDate chosen_;
    QDate weekStart_;
    MonthFrame frame_;
    QColor color_;
    int builtNameChars_ = -1;  // the name length of the month shown
    bool rebuilding_ = false;

    QDateEdit* month_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* print_ = nullptr;
    QCheckBox* midnight_ = nullptr;
    QWidget* panel_ = nullptr;  // Picture1: the coloured panel that holds the grid
    QTableWidget* grid_ = nullptr;
};

}  // namespace divez
