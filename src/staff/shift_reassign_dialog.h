#pragma once

#include "workplace/session_state.h"
#include "staff/bulk_shift_changes.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace divez {

class EmployeeNameBox;

struct ShiftReassignRequest;  // staff/employee_ledger.h

inline const QString kEmployeeNamePlaceholder = QStringLiteral("従業員氏名");
inline const QString kUndecidedShiftsText = QStringLiteral("未定のシフト");

// What an opener sets before the dialog is shown, applied in this order, each
// running the dialog's rules as a user's change would.
struct ShiftReassignPresets {
    QDate from, to;                        // DTPicker1, DTPicker2 (kept when invalid)
    std::optional<QString> sourceName;     // dbcOld
    std::optional<QString> sourceKeyText;  // Text1
    bool selectByKey = false;              // Check3 on
    bool sourceUndecided = false;          // Check1 on
    bool targetUndecided = false;          // Check2 on
};

// The presets of the employee ledger's two openings (a retired employee's
// shifts, the shifts a deleted employee left behind).
ShiftReassignPresets PresetsFromLedger(const ShiftReassignRequest& request);

// Asks the user for the duty to work on (the duty chooser); gives the chosen
// scope, or none when nothing changed.
using DutyScopeChooser = std::function<std::optional<DutyScope>(QWidget* parent, const DutyScope& current)>;

// The shift reassignment dialog (frmSplashName): selects the shifts of one
// source (an employee by name, a bare 氏名ID, or the undecided shifts) in a
// period and in the current duty, previews them, and hands them to another
// employee, makes them undecided, or deletes them. Writes 氏名ID and 氏名 of
// シフト表 or deletes its rows, and only with editing rights. Modal, UI
// thread; works on the connection it is given and keeps nothing between two
// openings.
class ShiftReassignDialog : public QDialog {
    Q_OBJECT
public:
    // `duty` and `perDutyMode` are the main window's duty scope and its
    // "勤務担当別" option, read once; the duty chooser may change the scope.
    ShiftReassignDialog(const QSqlDatabase& db, EditRights rights, const ShiftReassignPresets& presets,
                        const DutyScope& duty = {}, bool perDutyMode = false, QWidget* parent = nullptr);
    // The employee ledger's opening: every duty.
    ShiftReassignDialog(const QSqlDatabase& db, EditRights rights, const ShiftReassignRequest& request,
                        QWidget* parent = nullptr);
    ~ShiftReassignDialog() override;

    // The duty chooser behind a click on the duty label; without one the
    // label does nothing.
    void SetDutyChooser(DutyScopeChooser chooser);

    // The action of Command2 (deletes instead while "シフトから削除" is on).
    void ReassignShifts();
    // The action of the hidden Command3.
    void DeleteSourceShifts();

    // What the dialog holds, for its opener and tests.
    DutyScope Duty() const { return duty_; }
    DateRange Period() const;
    bool PreviewOpen() const { return previewOpen_; }
    int PreviewRowCount() const;
    std::optional<BulkEmployeeChoice> ChosenSource() const { return source_; }
    std::optional<BulkEmployeeChoice> ChosenTarget() const { return target_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildUi();
    void Load();
    void ApplyPresets(const ShiftReassignPresets& presets);
    void UpdateDutyLabel();
    void ChooseDuty();

    void OnSourceTextChanged();
    void OnTargetTextChanged();
    void OnKeyTextChanged();
    void OnKeyLeft();
    void OnSourceUndecidedToggled(bool on);
    void OnTargetUndecidedToggled(bool on);
    void OnSelectByKeyToggled(bool on);
    void OnDeleteToggled(bool on);
    void OnFirstDayChanged();
    void OnLastDayChanged();

    void HideResults();
    void ClosePreview() { previewOpen_ = false; }
    void ShowPreview();
    // The source key the actions work on: 0 for the undecided shifts, the
    // typed key in raw-ID mode, else the chosen employee; none when missing.
    std::optional<int> SourceKey() const;
    bool Refuse(const QString& text, QWidget* focus);

    QSqlDatabase db_;
    EditRights rights_;
    DutyScope duty_;
    bool perDutyMode_ = false;
    DutyScopeChooser chooser_;
    bool shownOnce_ = false;

    bool sourceListOpen_ = false;
    std::optional<BulkEmployeeChoice> source_;
    std::optional<BulkEmployeeChoice> target_;
    bool previewOpen_ = false;

    QSqlQueryModel* model_ = nullptr;
    QDateEdit* dtPicker1_ = nullptr;
    QDateEdit* dtPicker2_ = nullptr;
    EmployeeNameBox* dbcOld_ = nullptr;
    QLabel* label6_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QCheckBox* check3_ = nullptr;
    EmployeeNameBox* dbcNew_ = nullptr;
    QCheckBox* check2_ = nullptr;
    QCheckBox* check4_ = nullptr;
    QLabel* lblTantou_ = nullptr;
    QTableView* dataGrid1_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label9_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

}  // namespace divez
