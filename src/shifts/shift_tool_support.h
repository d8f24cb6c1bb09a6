#pragma once

// What the shift maintenance tools build their windows from: the period
// pickers that never run backwards, a read-only shift grid with its column
// widths in twips, Enter moving the focus on, the wait cursor, and the duty
// caption. UI thread only.

#include "data/shift_row.h"
#include "shifts/shift_rows_model.h"
#include "workplace/session_state.h"

#include <QApplication>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QPair>

#include <functional>

class QDateEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace divez {

// The first day a period picker accepts.
QDate EarliestPeriodDate();
// A stored period brought into the pickers' range, never running backwards.
QPair<QDate, QDate> PeriodInRange(const QDate& from, const QDate& to);

// Two date pickers (from, to) with the earliest date set. A change by the
// user moves the other picker along when the period would run backwards,
// then `changed` runs once; Set() changes both without running it.
class PeriodPickers : public QObject {
    Q_OBJECT
public:
    PeriodPickers(QWidget* parent, const char* fromName, const char* toName);
    QDateEdit* FromPicker() const { return from_; }
    QDateEdit* ToPicker() const { return to_; }
    QDate From() const;
    QDate To() const;
    void Set(const QDate& from, const QDate& to);
    // The user's change of either date (after the order is kept).
    std::function<void()> changed;

private:
    void FromChanged();
    void ToChanged();

    QDateEdit* from_;
    QDateEdit* to_;
    bool quiet_ = false;
};

// A read-only grid of shift rows: every column of シフト表 under its own
// name, the widths (twips, 0 hides) by field, rows 345 twips high.
QTableView* MakeShiftGrid(QWidget* parent, const char* name, ShiftRowsModel* model);
// The tools' bottom row: the "Close" button (cmdClose) at the right.
QPushButton* AddCloseRow(QVBoxLayout* root, QWidget* owner);
QList<ShiftColumn> ShiftColumnsWithWidths(const QList<QPair<ShiftField, int>>& widthsTwips);
// The shift list the tools show beside their work: date, duty, name, start,
// end, break and worked hours.
QList<ShiftColumn> ToolPreviewColumns();
void ApplyShiftGridLayout(QTableView* grid, const ShiftRowsModel* model);

// Enter in a screen's controls moves the focus to the next control as Tab
// does; a control may name its own next control instead.
class EnterMovesFocus : public QObject {
public:
    explicit EnterMovesFocus(QWidget* screen);
    // Watches a control (and its inner parts) for Enter.
    void Watch(QWidget* control);
    void SetNext(QWidget* from, QWidget* to) { next_.insert(from, to); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* screen_;
    QHash<QWidget*, QWidget*> next_;
};

// The wait cursor while a command runs.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// "≪　すべての勤務担当　≫　" or "≪　" + name + "　≫".
QString ToolDutyCaption(const DutyScope& duty);

// "5 / 3 (金)": month and day without leading zeros and the weekday.
QString RequestDayText(const QDate& date);

}  // namespace divez
