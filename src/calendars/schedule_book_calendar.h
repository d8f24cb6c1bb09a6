#pragma once

#include "calendars/schedule_rules.h"
#include "ui/screen_table.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace divez {

// The schedule book (frmCalendarB): the book's entries as a month calendar or
// a week of five rows by two columns, with the entry dialog behind a click on
// a day. Owns nothing but its widgets; reads and writes the settings of the
// book when it opens and closes. UI thread only.
class ScheduleBookCalendar final : public QDialog {
    Q_OBJECT
public:
    // `shownDate` picks the month shown first (the main window's date) and,
    // when `selectDate` is set, also the marked day; otherwise today is marked.
    ScheduleBookCalendar(const ScreenContext& context, const QDate& shownDate, bool selectDate, bool editable,
                         QWidget* parent = nullptr);

    enum class View { Month, Week };
    View CurrentView() const { return view_; }
    QDate ShownMonth() const { return month_; }
    QDate SelectedDate() const { return selected_; }
    QDate FirstDayOfShownWeek() const { return weekFirst_; }
    bool Editable() const { return editable_; }
    QTableWidget* Grid() const { return grid_; }
    QString CellText(int row, int column) const;

    // The commands of the window.
    void Rebuild();
    void StepBack();
    void StepForward();
    void SwitchView();
    void PickMonth(const QDate& date);
    // The day a grid cell stands for (invalid: an empty or a navigation cell).
    QDate DateOfCell(int row, int column) const;
    void ClickCell(int row, int column);
    void OpenEntryDialog(const QDate& day);
    void PrintShown();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    CalendarSource Source(const QDate& from, const QDate& to) const;
    void BuildMonth();
    void BuildWeek();
    void ApplyColour(int bgr);
    void ChooseColour();
    void ResetColour();
    void SizeColumns();
    void StepWeek(int days);
    int GridWidthTwips() const;
    void TellUnread();

    ScreenContext context_;
    bool editable_ = false;
    View view_ = View::Month;
    QDate month_;      // first day of the shown month (DTPicker1)
    QDate selected_;   // marked day (DTPicker3)
    QDate weekFirst_;  // first day of the shown week
    bool showWeekly_ = false;  // Check1
    bool built_ = false;
    // Why the last read of the entries failed; empty after a good one.
    mutable QString readFailure_;
    bool toldReadFailure_ = false;  // the next build's failure was said already
    int colour_ = 15658751;
    ScheduleMonthCells monthCells_;

    QDateEdit* monthPicker_ = nullptr;
    QCheckBox* nextDay_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QPushButton* close_ = nullptr;
    QWidget* panel_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

}  // namespace divez
