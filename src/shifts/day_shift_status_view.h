#pragma once

// The day shift status view (form frmCalenSplashZ): a read-only look at the
// shifts of one date on the day bar chart, with the day's schedule-book
// entries below. The user can step through the days, pick a date and, in
// per-duty mode, choose the duty shown. It never writes to the database.

#include "workplace/session_state.h"
#include "shifts/day_shift_editor.h"
#include "shifts/shift_screen_settings.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QSqlDatabase>

class QDateEdit;
class QLabel;
class QListWidget;
class QScrollBar;

namespace divez {

class ShiftChart;
class ShiftRowsModel;

// UI thread only; the view uses (never closes) the connection it is given.
class DayShiftStatusView : public QDialog {
    Q_OBJECT
public:
    // `colour`, when valid, is the opener's own back colour: the view, its
    // hour caption and its duty label take it (the schedule and reservation
    // books pass theirs; the holiday-request screen passes none).
    DayShiftStatusView(const QSqlDatabase& db, ShiftScreenSettings settings, const QDate& date,
                       const QColor& colour = {}, QWidget* parent = nullptr);
    ~DayShiftStatusView() override;

    // Without a chooser a click on the duty label does nothing.
    void SetDutyChooser(DayDutyChooser chooser);

    QDate ShownDate() const { return day_; }
    const DutyScope& Duty() const { return duty_; }
    ShiftRowsModel* model() const { return model_; }
    ShiftChart* chart() const { return chart_; }
    int ChartScroll() const;
    void SetChartScroll(int value);

    // ---- Commands ----
    void ShowPreviousStatusDay();                // Command2
    void ShowNextStatusDay();                    // Command3
    void ShowPickedStatusDay(const QDate& day);  // DTPicker1
    void ChooseDutyScope();                      // lblTantou

    // What the view shows.
    QString Heading() const;
    bool HeadingRed() const;
    QString DutyCaption() const;
    bool DutyCaptionShown() const;
    QStringList ScheduleLines() const;

private:
    void BuildForm(const QColor& colour);
    void Activate();
    void LoadStatusDay();

    QSqlDatabase db_;
    ShiftScreenSettings settings_;
    QDate day_;
    DutyScope duty_;
    DayDutyChooser chooseDuty_;

    ShiftRowsModel* model_ = nullptr;
    ShiftChart* chart_ = nullptr;        // Picture1
    QScrollBar* rowScroll_ = nullptr;    // VScroll2
    QLabel* dutyCaption_ = nullptr;      // lblTantou
    QDateEdit* picker_ = nullptr;        // DTPicker1
    QLabel* heading_ = nullptr;          // Label3
    QListWidget* scheduleList_ = nullptr;  // List2
};

}  // namespace divez
