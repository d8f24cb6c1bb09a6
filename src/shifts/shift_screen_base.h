#pragma once

// The base of every shift screen: a grid over one query's シフト表 rows, the
// bar chart beside it, the time spinner above the chart, and the cell
// editing that parses a typed time, recomputes the row's hours and stores
// it. The families (one day, one employee, the weekday templates, the basic
// shifts) say which rows, which columns and what a new row holds.
//
// Every command that writes checks the screen's EditRights first: a screen
// opened without rights shows its rows and never writes, not even the
// blank-row purge. UI thread only; the screen owns its widgets and model,
// and uses (never closes) the connection it was given.

#include "data/content_mark.h"
#include "data/payroll_rules.h"
#include "workplace/session_state.h"
#include "shifts/day_shift_store.h"
#include "chart/layout_profile.h"
#include "shifts/shift_rows_model.h"
#include "shifts/shift_rows_store.h"
#include "shifts/shift_screen_settings.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QScrollBar;
class QTableView;
class QVBoxLayout;

namespace divez {

class NamePickerTyping;
class ShiftChart;

class ShiftScreenBase : public QDialog {
    Q_OBJECT
public:
    ShiftScreenBase(const QSqlDatabase& db, const LayoutProfile& profile, ShiftScreenSettings settings,
                    EditRights rights, QList<ShiftColumn> columns, QWidget* parent = nullptr);
    ~ShiftScreenBase() override;

    const LayoutProfile& profile() const { return profile_; }
    const ShiftScreenSettings& settings() const { return settings_; }
    bool CanEdit() const { return rights_.CanEdit(); }

    ShiftRowsModel* model() const { return model_; }
    QTableView* grid() const { return grid_; }
    ShiftChart* chart() const { return chart_; }          // nullptr when the profile has none
    QScrollBar* timeSpinner() const { return spinner_; }  // nullptr when the profile has none
    // The hour scroll under the chart (FlatScrollBar2); nullptr when the
    // profile's axis does not scroll.
    QScrollBar* axisScroll() const { return axisScroll_; }
    // Its value in whole hours (0 without one). On the fixed 0-24 axis the
    // value counts back: the chart starts at 24 - value.
    int ScrollValue() const;

    // The shared hour scroll position of the settings store: taken when it
    // lies in this screen's range (another screen's value is left alone),
    // stored on closing and before a hand-off to a screen that shares it.
    // Storing fails only when the settings file cannot be written; the
    // next screen then simply opens at its own first hour.
    void RestoreScrollPosition();
    Result<> StoreScrollPosition();

    // Reads the rows a reload shows; the default reads RowQuery() and, when
    // that fails, Reload says so. A family whose rows are not one date's (a
    // period) reads its own and tells its own failure.
    virtual QList<ShiftRow> LoadRows() const;

    // Reads the rows of RowQuery() again; the current row stays on the same
    // shift when it is still there.
    void Reload();

    // The grid's current row, -1 when none.
    int CurrentRow() const;
    // The current row's duty (担当ID); nothing without a current row or duty.
    std::optional<int> CurrentRowDutyId() const;
    void SetCurrentCell(int row, ShiftField field);

    // What typing into a cell does: the row is stored with its recomputed
    // hours, or the edit is refused with a message or a beep and the row
    // keeps its stored values. False when nothing was stored.
    bool EditCell(int row, ShiftField field, const QString& text);
    // Whether EditCell refuses `text` for the row's name (a name of nobody,
    // or of several).
    bool NameRefused(int row, const QString& text) const { return !WhyNameRefused(row, text).isEmpty(); }
    // A name picker of this screen: what is typed into it and not yet left
    // is put on its row before the screen closes, and a refusal keeps the
    // screen open.
    void FollowNameTyping(NamePickerTyping* typing);

    // The sweep run when the screen changes its rows or closes (nothing
    // without rights). Returns false when the database refused it.
    bool PurgeBlankRows();
    // The same on the rows of `query` (a day already left).
    bool PurgeBlankRows(const ShiftRowQuery& query);

protected:
    // ---- What the families fill in ----
    // The rows the grid shows.
    virtual ShiftRowQuery RowQuery() const = 0;
    // A new row's values (date, duty, name); the key is handed out on adding.
    virtual ShiftRow NewRow() const;
    // A name typed into the grid. The default stores the text as the name.
    virtual CellEditOutcome EditName(int row, const QString& text);
    // After the rows were read, and after one row was stored.
    virtual void RowsLoaded() {}
    virtual void RowStored(int /*row*/) {}
    // After the hour scroll moved the axis (the chart is already redrawn).
    virtual void AxisScrolled() {}
    // Runs before every close; false keeps the screen open. The default
    // purges blank rows.
    virtual bool CloseCheck();

    // ---- Helpers for the families ----
    const QSqlDatabase& db() const { return db_; }
    const PayrollRules& rules() const { return rules_; }
    // The session's hour options; on the fixed 0:00-24:00 axis the day
    // starts at midnight, so no start is marked and starts round without
    // the marker rule.
    virtual HourOptions Hours() const;
    // The strip above the grid where the family puts its buttons.
    QHBoxLayout* commandBar() const { return commandBar_; }
    // The column under the grid and chart, for lists and notes.
    QVBoxLayout* footer() const { return footer_; }

    // Adds NewRow() with the next key and makes it current; its index, or
    // nothing (without rights, or when the database refused).
    std::optional<int> AddRow();
    // Deletes one shown row from the database and the grid.
    DbResult DeleteRowAt(int row);
    // Reads one row again after the family wrote it.
    void RefreshRow(int row);
    // Moves the spinner to the current cell's time without writing.
    void SyncTimeSpinner();

    // ---- Commands the day screens share ----
    // The active staff, read again only when the file has changed since the
    // last read, and their names given to the chart. `known` is a mark the
    // caller has just taken (its rows' read); without one the file is asked.
    QList<StaffName> LoadStaffForChart(const std::optional<ContentMark>& known = std::nullopt);
    // The basic-shift picker: every basic shift, none chosen, its caption
    // "基本シフト" shown in place of a choice.
    void FillBasicShiftPicker(QComboBox* picker) const;
    // Puts a basic shift's times on the current row (with rights); a beep
    // when its break does not fit.
    void ApplyBasicShiftToCurrentRow(const QString& basicShiftName);
    // Asks before deleting the current row (the first when none is current)
    // and deletes it. The deleted row's index, or nothing when there were no
    // rights or rows, the user declined, or the database refused (which the
    // user is told).
    std::optional<int> ConfirmAndDeleteCurrentRow();
    // A click on a name in the list of staff without a shift: once the user
    // agrees, `assign` puts the name on the current row and the name leaves
    // the list.
    void AssignListedStaff(QListWidget* list, const QString& name,
                           const std::function<void(const QString&)>& assign);
    // With rights: puts the employee of `staff` whose name `text` matches on
    // the current row (no match clears the name), shows the name written in
    // `namePicker` quietly and makes the name cell current. False when there
    // were no rights or no current row.
    bool AssignMatchedEmployee(const QList<StaffName>& staff, QComboBox* namePicker, const QString& text);
    // The employee a name typed or picked stands for: the one the name box
    // `namePicker` has chosen when its name is `text` (two people of one
    // name are told apart by the pick), else the match of `text` in `staff`.
    std::optional<StaffName> StaffForName(const QList<StaffName>& staff, const QString& text) const;
    // Remembers the name box's choice for the cell edit that follows.
    void TakeNameChoice(QComboBox* namePicker);

    // The name echo box (Text21) in the strip above the grid, on layouts
    // whose profile has one (nullptr otherwise). It holds the name the
    // current row had when it became current, so that a user retyping a
    // name still sees the one being replaced. Every change of the current
    // row fills and hides it; typing into the name cell or emptying the
    // name picker shows it. It only echoes: it never takes the focus.
    QLineEdit* nameEcho() const { return nameEcho_; }
    void ShowNameEcho();
    // Shows the name echo box whenever the user empties `namePicker`.
    void WatchNamePicker(QComboBox* namePicker);

    // Controls whose own Enter handling stays on a screen where Enter acts
    // as Tab (the grid always). The families add their date and name pickers.
    virtual bool KeepsOwnEnter(const QWidget* control) const;

    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The name box's choice while its name is written to the current row.
    std::optional<StaffName> nameChoice_;
    QList<QPointer<NamePickerTyping>> nameTypings_;
    void BuildLayout();
    void ApplyColumnWidths();
    void OnCurrentChanged();
    void OnSpinnerMoved(int value);
    void OnAxisScrolled(int value);
    void ShowOutcome(const CellEditOutcome& outcome);
    // Why a name typed into the name cell is refused: it stands for no
    // active employee or for several. Empty when it may be stored.
    QString WhyNameRefused(int row, const QString& text) const;
    void FillNameEcho();
    void PlaceNameEcho();

    QSqlDatabase db_;
    LayoutProfile profile_;
    ShiftScreenSettings settings_;
    EditRights rights_;
    PayrollRules rules_;

    ShiftRowsModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    ShiftChart* chart_ = nullptr;
    QScrollBar* spinner_ = nullptr;
    QScrollBar* axisScroll_ = nullptr;
    QHBoxLayout* commandBar_ = nullptr;
    QVBoxLayout* footer_ = nullptr;
    QWidget* spinnerRoom_ = nullptr;  // the strip over the grid, level with the spinner
    QLineEdit* nameEcho_ = nullptr;
    bool spinnerSyncing_ = false;
    // The staff as last read, and the file's mark at that read.
    QList<StaffName> chartStaff_;
    std::optional<ContentMark> chartStaffMark_;
    bool chartNamesGiven_ = false;  // the chart holds chartStaff_'s names
    // The staff has been read: the name cell names one of them.
    bool staffRead_ = false;
    // The columns as last set: their widths in twips, the widths in pixels
    // the grid then had (the captions' fit included), its header's font
    // and style.
    QList<int> appliedTargets_;
    QList<int> appliedWidths_;
    // Why the default read of the rows failed; empty after a good one (and
    // for a family that reads its own rows and tells its own failure).
    mutable QString readFailure_;
    QFont appliedFont_;
    const QStyle* appliedStyle_ = nullptr;
};

}  // namespace divez
