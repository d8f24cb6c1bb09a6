#pragma once

#include "data/database.h"
#include "workplace/session_state.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>

#include <functional>
#include <limits>
#include <optional>

class QAction;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace divez {

class ClickLabel;
class EmployeeNameBox;
class LedgerDateTyping;
class LedgerModel;
class UiHost;

// The ledger's resize rules, in twips of the window's outer size. A size
// that would come out negative is not applied (nothing).
struct LedgerLayout {
    int line4Right = 0;
    std::optional<int> grid1Width, grid1Height, grid2Height, tabWidth, frame2Width, label35Width;
    int closeLeft = 0, closeTop = 0;
};
LedgerLayout LedgerLayoutFor(int outerWidthTwips, int outerHeightTwips);

// What the ledger hands to the shift reassignment screen.
struct ShiftReassignRequest {
    QDate from, to;
    QString sourceName;
    std::optional<int> sourceKey;  // the employee's 氏名ID when known
    bool selectByKey = false;
    bool toUnassigned = true;
};

enum class LedgerEditMode { Browse, Adding };

// The employee ledger (frmTekiyo, "従業員台帳"): looks up and keeps the
// employee master 従業員情報. Opened modally; an opener may preset the
// search text. Without editing rights it only shows: no command writes, and
// opening it on an empty selection starts no entry.
// Owns its selection model; works on the connection it is given. UI thread.
class EmployeeLedger : public QDialog {
    Q_OBJECT
public:
    EmployeeLedger(const QSqlDatabase& db, EditRights rights, QWidget* parent = nullptr);
    ~EmployeeLedger() override;

    // Message boxes and child screens go through the host (default: real ones).
    void SetHost(UiHost* host);
    // The main window's period, for retired employees without a leaving date.
    void SetSharedPeriod(const QDate& from, const QDate& to);
    // The shift reassignment screen; without one the command says it is not
    // available yet.
    void SetReassignHandler(std::function<void(const ShiftReassignRequest&)> handler);
    // Address printing of the shown employee ("宛名印刷(&P)"); the menu stays
    // disabled without a handler.
    void SetAddressPrintHandler(std::function<void(std::optional<int> employeeId)> handler);
    // The ledger export ("エクスポート(&O)", "従業員情報のエクスポート　"), given the
    // name box's text and the retired filter; disabled without a handler.
    void SetExportHandler(std::function<void(const QString& nameText, bool excludeRetired)> handler);
    // The import dialog, opened modally on the employee ledger; the shown
    // record is read again when it has closed.
    void SetImportHandler(std::function<void()> handler);

    // The opener's preset of the search box; acts as a search.
    void SetSearchText(const QString& text);
    QString SearchText() const;

    bool CanEdit() const { return rights_.CanEdit(); }
    LedgerEditMode EditMode() const { return mode_; }
    int RowCount() const;
    int ShownRow() const;
    std::optional<int> ShownKey() const;
    void ShowRowAt(int row);

    // Operations behind the buttons.
    void AddEmployee();
    void UpdateEmployee();
    void CancelNewEmployee();
    void DeleteEmployee();
    void DeleteAllEmployees();
    void RetireEmployee();
    void ReassignDeletedShifts();
    void ReassignRetiredShifts();
    void RenumberEmployeeIds();
    void BindEmployeeRecord();
    // Runs the activation rule (on showing, and after a child screen closed).
    void Activate();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Bound {
        QLineEdit* box;
        int column;
    };

    void BuildUi();
    QWidget* BuildFirstTab();
    QWidget* BuildSecondTab();
    void WireRules();
    void ApplyRights();
    void ApplyLayout();
    QLineEdit* Box(const QString& name, int column = -1);

    void SetRetirementControls();
    void OnSearchChanged(const QString& text);
    void ShowChosenEmployee();
    void OnHideRetiredClicked();
    void OnCurrentRowChanged(int current, int previous);
    // Shows the shown row's values in the boxes of the columns given (all
    // by default).
    void BindBoxes(int firstColumn = 0, int lastColumn = std::numeric_limits<int>::max());
    void OnBoxEdited(QLineEdit* box, int column, const QString& text);
    bool CheckBoxInput(QLineEdit* box, int column);
    bool CheckAllInput();
    // The leaving date typed into the retirement prompt's box, taken for
    // the row it was typed for as the bound boxes' checks take theirs; a
    // date it cannot take is refused with its message, the box back at the
    // row's date. False when refused.
    bool TakeLeavingDate();
    // The row's name box was emptied, and the row is stored with a name.
    bool NameEmptied(int row) const;
    void TellNameMissing();
    void PutBackTyping(int key);
    QString NumberMessage(QLineEdit* box, int column) const;
    bool StoreRow(int row);
    void SetButtons(bool hasRows);
    // The selection could not be read (`error`, the storage layer's cause).
    void ShowUnread(const QString& error);
    void DiscardAddition();

    void ApplyPayTypeRule(bool captionsOnly);
    void ApplyDependantsRule();
    void ApplyLabourInsuranceRule();
    void FollowRule(QLineEdit* dependent, QLineEdit* source, bool applies);
    void ApplyAgeRule();
    void ApplyEraRule();
    void ApplyTaxClassFromBox();
    void OnTaxOptionClicked();
    void RefreshRecordDisplay();
    void ShowRetirementPrompt(bool asIfTicked = false);
    void OnRetiredCheckClicked(bool checked);
    void ToggleCalendar(QLineEdit* box);
    // The box whose calendar `watched` is or lies in; null for any other.
    QLineEdit* CalendarBoxOf(QObject* watched) const;
    // Typing that reached a calendar handed on to the calendar's box; false
    // when `event` types nothing.
    bool HandTypingToBox(QLineEdit* box, QEvent* event);
    void OnCalendarDate(const QDate& date);
    void OnLeavingCalendarDate(const QDate& date);
    void OnGridCellEdited(int row, int column);
    void OnGridCellRefused(int row, int column);
    void ToggleRenumberTool();
    void OnRenumberStartChanged(const QString& text);
    bool ClosingCheck();
    void ReassignShifts(const ShiftReassignRequest& request);

    QSqlDatabase db_;
    EditRights rights_;
    UiHost* host_;
    std::function<void(const ShiftReassignRequest&)> reassign_;
    std::function<void(std::optional<int>)> addressPrint_;
    std::function<void(const QString&, bool)> export_;
    std::function<void()> import_;
    QDate periodFrom_, periodTo_;

    LedgerModel* model_ = nullptr;
    QList<Bound> bound_;
    QHash<QLineEdit*, int> columnOfBox_;
    // The caption beside each bound box, for the message that names it.
    QHash<QLineEdit*, QLabel*> labelOfBox_;
    // Number and date boxes whose text has changed since the row was shown
    // or the box last checked, with the 氏名ID of the row the text is for.
    // Such a text reaches the row only through the box's check, so a
    // mistyped or half-typed text is never what is stored.
    QHash<QLineEdit*, int> typedFor_;
    // The 氏名ID of the row a leaving date is being typed for in the
    // retirement prompt's box (which is bound to no column).
    std::optional<int> leavingTypedFor_;
    // Boxes a rule has set to 0 from another box's text, with that box.
    QHash<QLineEdit*, QLineEdit*> ruleSetBy_;
    LedgerEditMode mode_ = LedgerEditMode::Browse;
    std::optional<int> pendingKey_;   // the row AddEmployee stored
    // Every row AddEmployee stored while the ledger is open: the rows the
    // closing sweep may remove when they were never named. A nameless row
    // read from the file is someone's (another PC's ledger may be filling
    // it in) and stays.
    QSet<int> addedKeys_;
    std::optional<int> deletedKey_;   // the row DeleteEmployee removed
    bool hideRetired_ = false;
    int gridRefusals_ = 0;  // grid cells refused so far
    // The message of the last read when it failed; unset once a read succeeds.
    std::optional<QString> unread_;
    bool closing_ = false;
    bool binding_ = false;
    bool moving_ = false;
    bool searching_ = false;
    bool activatedOnce_ = false;
    QLineEdit* calendarBox_ = nullptr;
    LedgerDateTyping* dateTyping_ = nullptr;

    // Controls (object names are the form's own).
    QWidget* body_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QAction* mnuArena_ = nullptr;
    QAction* mnuInput_ = nullptr;
    QAction* mnuExp_ = nullptr;
    QFrame* line4_ = nullptr;
    QFrame* frame3_ = nullptr;
    EmployeeNameBox* dbcName_ = nullptr;
    std::optional<int> shownChoice_;  // the box's choice the shown row last followed
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdUpdate_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* command7_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QCheckBox* check5_ = nullptr;
    QLabel* label35_ = nullptr;
    QLabel* readOnlyNote_ = nullptr;
    QTabWidget* tab_ = nullptr;
    QFrame* frame1_ = nullptr;
    QFrame* frame2_ = nullptr;
    QFrame* frame4_ = nullptr;
    QTableView* grid1_ = nullptr;
    QTableView* grid2_ = nullptr;

    QLineEdit* txtID_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QLineEdit* text1_ = nullptr;   // 時間給
    QLineEdit* text3_ = nullptr;   // 給料
    QLineEdit* text8_ = nullptr;   // 税表区分
    QLineEdit* text9_ = nullptr;   // 扶養親族
    QLineEdit* text15_ = nullptr;  // 生年月日
    QLineEdit* text17_ = nullptr;  // フリガナ
    QLineEdit* text18_ = nullptr;  // 労働保険
    QLineEdit* text22_ = nullptr;  // 入社年月日
    QLineEdit* text24_ = nullptr;  // 愛称
    QLineEdit* text30_ = nullptr;  // 退社年月日
    QLineEdit* text31_ = nullptr;  // メールアドレス
    QLineEdit* text34_ = nullptr;  // leaving date of the retirement prompt
    QLineEdit* text35_ = nullptr;  // renumbering start
    QLineEdit* text39_ = nullptr;  // era year
    QLineEdit* text40_ = nullptr;  // 雇用保険料率
    QLabel* label1_ = nullptr;
    QLabel* label20_ = nullptr;
    QLabel* label21_ = nullptr;
    QLabel* label34_ = nullptr;
    QLabel* label37_ = nullptr;
    QLabel* label41_ = nullptr;
    QLabel* label42_ = nullptr;
    QLabel* label44_ = nullptr;
    QLabel* label48_ = nullptr;
    QLabel* label49_ = nullptr;
    ClickLabel* label38_ = nullptr;
    ClickLabel* label39_ = nullptr;
    ClickLabel* label40_ = nullptr;
    ClickLabel* label43_ = nullptr;
    QPushButton* command2_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QCalendarWidget* monthView1_ = nullptr;
    QCalendarWidget* monthView2_ = nullptr;
};

// The messages of the ledger.
namespace ledger_text {
QString DeleteQuestion(const QString& name);
QString OrphanQuestion(const QString& name);
}  // namespace ledger_text

}  // namespace divez
