#pragma once

#include "core/printing/print_canvas.h"
#include "shifts/day_shift_store.h"
#include "shifts/shift_screen_base.h"

#include <QDate>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace divez {

class FloatingRowPickers;
class ScreenOpener;
struct SessionState;

// The weekday template screen ("曜日別シフトの登録", forms frmShiftD1z and its
// layouts frmShiftD1x/D2x/D2z/D3x/D3z): the template rows of one weekday
// key date (2000/01/01 Monday … 2000/01/07 Sunday) in the grid beside the
// bar chart, edited exactly as the daily schedule edits a day. The weekday
// chooser and "<" / ">" switch weekdays (sweeping the blank rows of the
// weekday left; choosing the weekday shown, or leaving a typed name in the
// chooser, switches and sweeps nothing); rows are added, deleted one by one or all at once, given
// an employee by name or from the list of staff without a row, and filled
// from a basic shift. "印刷(&P)" prints one weekday or all of them, landscape
// or portrait.
//
// The layout profile decides the axis, the bar rows, the hour scroll (kept
// under FlatScrollBar for the layouts that scroll), the spinner range and
// which optional controls exist (the list of staff without a row, the name
// box, the basic-shift button, Enter as Tab).
//
// Without rights every write is refused, the closing sweep included; the
// screen still switches weekdays and prints. Other screens are opened
// through the opener (the duty chooser, the basic-shift editor); the
// session is read at each activation and written only by the duty chooser.
class WeekdayTemplateScreen : public ShiftScreenBase {
    Q_OBJECT
public:
    // Asked for a print job when the user has chosen what to print: null
    // when the print dialog was cancelled (or no job could be opened, which
    // the source has told the user). The screen lets go of the job when
    // the print-out has ended it.
    using PrintJobSource = std::function<std::shared_ptr<PrintCanvas>(QWidget* parent)>;

    WeekdayTemplateScreen(const QSqlDatabase& db, const LayoutProfile& profile, ShiftScreenSettings settings,
                          EditRights rights, const QDate& keyDate, QWidget* parent = nullptr);

    void SetOpener(ScreenOpener* opener) { opener_ = opener; }
    // The main window's live session (duty scope, per-duty mode, the
    // chooser's outcome, the print font); it must outlive the screen.
    void SetSession(SessionState* session);
    void SetPrintJobSource(PrintJobSource source) { printJob_ = std::move(source); }
    // The PDF file the job source writes to (empty for a paper printer);
    // a print-out written whole to it ends by telling the user where.
    void SetPdfTarget(std::function<QString()> target) { pdfTarget_ = std::move(target); }

    QDate ShownKeyDate() const { return keyDate_; }
    QString WeekdayCaption() const;   // Label5
    bool CaptionIsRed() const;        // Sunday's caption
    const DutyScope& ShownDuty() const { return duty_; }
    bool AddWaiting() const { return addWaiting_; }
    QStringList UnscheduledStaffNames() const;

    // ---- Commands ----
    void ShowChosenWeekday(const QString& name);  // a pick from Combo2's list
    void ShowPreviousWeekday();                   // Command1 "<"
    void ShowNextWeekday();                       // Command2 ">"
    void AddTemplateShift();                      // Command8
    void DeleteTemplateShift();                   // cmdMasterCancel
    void DeleteAllTemplateShifts();               // Command5
    void OpenBasicShiftEditor();                  // Command3
    void PrintTemplates();                        // Command4
    void ChooseDutyScope();                       // a click on lblTantou
    void AssignEmployeeByName(const QString& text);   // dbcName
    void AssignUnscheduledStaff(const QString& name); // lstStaff
    void ApplyBasicShiftToCurrent(const QString& basicShiftName);  // Combo3
    // What the screen does each time it becomes active: reload the weekday
    // in the (possibly new) duty scope, put the stored hour scroll back,
    // refill the basic shifts, relabel, and run a waiting add.
    void ActivateScreen();

    // The texts of the two print questions (the second names the weekday).
    static QString LandscapeQuestion();
    static QString AllWeekdaysQuestion(const QString& weekdayName);
    static QString NotFoundMessage();  // "該当する曜日別シフトが見つかりません。"

protected:
    ShiftRowQuery RowQuery() const override;
    ShiftRow NewRow() const override;
    CellEditOutcome EditName(int row, const QString& text) override;
    void RowsLoaded() override;
    bool KeepsOwnEnter(const QWidget* control) const override;
    bool CloseCheck() override;

private:
    void BuildControls();
    void ReadSession();
    void ShowWeekdayCaption(const QString& text);
    // Puts the shown weekday into the chooser (index and text together)
    // and the caption.
    void ShowWeekdayInChooser();
    void SwitchTo(const QDate& keyDate);
    void SweepShownRows();
    void RefillBasicShiftPicker();
    void ShowDutyCaption();
    bool RunDutyChooser();
    std::optional<int> DutyFilter() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QDate keyDate_;
    ScreenOpener* opener_ = nullptr;
    SessionState* session_ = nullptr;
    PrintJobSource printJob_;
    std::function<QString()> pdfTarget_;
    DutyScope duty_;
    bool perDutyMode_ = false;
    bool addWaiting_ = false;
    QList<StaffName> staff_;

    QComboBox* chooser_ = nullptr;        // Combo2
    QLabel* caption_ = nullptr;           // Label5
    QLabel* dutyCaption_ = nullptr;       // lblTantou
    QPushButton* addButton_ = nullptr;    // Command8
    QPushButton* deleteButton_ = nullptr; // cmdMasterCancel
    QPushButton* deleteAllButton_ = nullptr;  // Command5
    QPushButton* basicButton_ = nullptr;  // Command3
    QPushButton* printButton_ = nullptr;  // Command4
    QComboBox* namePicker_ = nullptr;     // dbcName
    QComboBox* basicPicker_ = nullptr;    // Combo3
    FloatingRowPickers* pickers_ = nullptr;  // the two above, over the current row
    QListWidget* staffList_ = nullptr;    // lstStaff
    QCheckBox* landscapeChoice_ = nullptr;  // Check1, the last print's orientation
};

}  // namespace divez
