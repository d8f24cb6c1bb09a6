#pragma once

#include "data/payroll_rules.h"
#include "ui/employee_name_box.h"
#include "core/timecard/clock_rules.h"
#include "core/timecard/time_card_settings.h"
#include "core/timecard/time_card_store.h"
#include "workplace/file_lock.h"
#include "workplace/rebase.h"
#include "workplace/settings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMainWindow>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;
class QWidget;

namespace divez {

class ContentFollower;
class ServerWorkBeside;
class TimeCardInputGate;

class ClickLabel;

// The time card's one window (form frmTimeCard): staff choose themselves by
// number or name, see today's planned shift and clock in and out; the
// attendance of the day and the day's schedule and reservations are listed
// below. An administrator panel shows the payroll rules in force and three
// options. The window owns its own connection to the workplace file (opened
// at the first activation) and holds the shared lock on it while connected.
// UI thread only.
class TimeCardWindow : public QMainWindow {
    Q_OBJECT
public:
    // Where the window takes the current date and time from.
    using TimeSource = std::function<QDateTime()>;

    explicit TimeCardWindow(TimeSource now = {}, QWidget* parent = nullptr);
    ~TimeCardWindow() override;

    // The start-up sequence: connection, employee list, payroll rules,
    // options, the day's lists. Runs once, at the first activation.
    void StartUp();
    // Opens `path` instead of the stored last file (the main program hands
    // over the file it has open); an empty path changes nothing. Call before
    // the window is first shown.
    void UseWorkplaceFile(const QString& path);

    void ClockIn();
    void ClockOut();
    void ToggleAdminPanel();
    void CloseAdminPanel();
    void ChooseBannerPicture();
    void StartTodaysShiftViewer();
    void RefreshAttendanceGrid();
    void RefreshDayLists();

    // Runs `work` with the connection the window's reads and stamps use
    // (beside the window, on a connection of its own); returns once it has
    // ended. For checks of what the window itself sees of the workplace.
    void RunOnWorkplace(const std::function<void(const QSqlDatabase&)>& work) { WithDatabase(work); }

    // The business date the window works on.
    QDate WorkingDate() const { return workingDate_; }
    // Exactly one employee is chosen.
    bool HasSelection() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void LoadSettings();
    // Opens the workplace on a server the settings name; false (the cause
    // shown and kept for the next stamp) when it could not.
    bool OpenServerWorkplace();
    // The rest of the start once the workplace is open: rules, options, lists.
    void FinishStartUp();
    // "Time Card", with the server workplace's short name when it is one.
    void ShowWorkplaceInTitle();
    void ReloadSharedSettings();
    void FollowFileBaseHour(const RecordedBaseHour& recorded);
    // The start's reads (the file's base hour, the payroll rules and their
    // texts), beside the window on a server; false (told, and tried again
    // at the next press of `stamp`) when the server did not answer. An
    // empty `stamp`: the start.
    bool ReadStartUpData(const QString& stamp);
    // Reads what the start could not before a stamp; true (told) when the
    // server still does not answer.
    bool RefuseWithoutStartUpData(const QString& stamp);
    void ShowDatingOption();
    void FillRuleLines();
    bool SaveOwnSettings();  // false when the settings file took not all of them
    void Tick();

    void LookupEmployeeById(const QString& text);
    // The name box's lookup (`find`: by a part of the name or the whole
    // name), beside the window on a server. A failure is told, once for the
    // keys that were held back while it was waited for.
    Result<QList<NameBoxEmployee>> LookupEmployeesByName(
        DbResult (*find)(const QSqlDatabase&, const QString&, QList<ClockEmployee>*), const QString& text);
    void SelectEmployeeByName();
    void PickNameFromGrid(int row, int column);
    void ShowNameFromItsStart();
    void ShowTodaysShift();
    void SetIdText(const QString& text);
    // The employee a stamp is for: the chosen one, and only while the name
    // box shows that person's full name.
    std::optional<ClockEmployee> StampedEmployee() const;
    void ClearSelectionAfterStamp();
    void RestoreFocus();
    void AppendGridRow(qint64 id);
    // Says why no stamp can go into the file (not open, damaged, read-only)
    // and returns true; false when stamps can be written. `stamp`: 出勤 or 退勤.
    bool RefuseStamp(const QString& stamp);
    // A press given while the window waited for the workplace was given at
    // a moment the window could not take it: stored after the wait it would
    // carry a later time than the one pressed. It was not taken; this says
    // so. The next press is stored with its own time.
    void TellLatePress(const QString& stamp);
    // After a wait of the window (none under way any more): what its input
    // gate kept is handed on, and a stamp press it dropped is told, once the
    // handler that waited has ended.
    void AfterWait();
    void HandOnHeldInput();
    TimeCardInputGate* inputGate_ = nullptr;
    bool openingBeside_ = false;  // the server's workplace is being opened
    // The text after a write that failed: the file's trouble when it has
    // one, else the words to try again.
    QString WriteFailureText(const QString& stamp, const QString& error) const;
    // After a write whose outcome the server left unknown: the day's list
    // is read again as soon as the workplace answers.
    void ReadAgainWhenAnswered(const QString& error);
    // The heading of a failed employee lookup: the stamp's when a press of
    // 出勤 or 退勤 ran it (that press is then taken as told).
    QString LookupFailureHead();
    // For the text of a failure after a wait: the sentence that what was
    // typed or pressed during it was not taken (and it is dropped), when
    // anything was; empty otherwise.
    QString InputDuringWaitText();
    // A press whose refusal the lookup it ran has told already.
    bool PressAlreadyRefused();
    QElapsedTimer stampRefusedAt_;
    // The day's list could not be read: the status line says the rows shown
    // are the last read (and when), until a read works again.
    void ShowListTrouble(bool trouble);
    bool listTroubleShown_ = false;
    QTime listReadAt_;

    void ApplyBreakEntryLayout(bool automatic);
    void ApplyAttendanceViewLayout(bool perEmployee);
    void ApplyGridHeight();
    bool DatedByBusinessDay() const;
    int OuterHeightTwips() const;
    void SetOuterHeightTwips(int twips);
    QDateTime Now() const;

    TimeSource now_;
    SettingsStore shared_;    // application divez: written only when the base hour follows the file
    SettingsStore own_;       // application Stampora
    QString workplaceFile_;  // handed over on the command line; empty: the stored one
    SharedTimeCardSettings settings_;
    PayrollRules rules_;
    RuleTexts ruleTexts_;
    QString connection_;
    bool connected_ = false;
    bool damaged_ = false;  // the file's pages are damaged: read-only, no stamps
    bool readOnly_ = false;  // the file or its folder refuses writes: no stamps
    QString openTrouble_;    // why the file could not be opened (not connected)
    bool openRetryable_ = false;  // held by another program at start: a stamp opens it again
    bool started_ = false;
    bool startReadPending_ = false;  // the server did not answer the start's reads
    WorkplaceFileLock lock_;

    QDate workingDate_;
    bool selectedById_ = true;
    bool settingText_ = false;  // the program is setting the ID box's text
    // The last failed name lookup: its cause, and when it was told (the
    // keys held back during its wait come in right after and would wait
    // for the same server again).
    QString nameLookupFailure_;
    QElapsedTimer nameLookupToldAt_;
    QString bannerPictureFile_;

    QWidget* banner_ = nullptr;
    QLabel* clockLabel_ = nullptr;        // lblDisp
    QPushButton* viewerButton_ = nullptr; // Command5
    QPushButton* loginButton_ = nullptr;  // Command1
    QFrame* inputFrame_ = nullptr;        // Frame1
    QLineEdit* idBox_ = nullptr;          // Text2
    EmployeeNameBox* nameBox_ = nullptr;  // dbcName
    QLabel* shiftLine_ = nullptr;         // Label2
    QPushButton* clockInButton_ = nullptr;   // Command2
    QWidget* breakEntry_ = nullptr;          // Picture4
    QLabel* breakCaption_ = nullptr;         // Label14
    QLineEdit* breakBox_ = nullptr;          // Text15
    QPushButton* clockOutButton_ = nullptr;  // Command3
    QTableView* grid_ = nullptr;             // DataGrid1
    QStandardItemModel* gridModel_ = nullptr;
    QFrame* adminPanel_ = nullptr;           // Frame4
    QCheckBox* perEmployeeBox_ = nullptr;    // Check2
    QCheckBox* datingBox_ = nullptr;         // Check3
    QCheckBox* automaticBreakBox_ = nullptr; // Check1
    QLabel* ruleBaseTime_ = nullptr;         // Label7
    QLabel* ruleUnit_ = nullptr;             // Label13
    QLabel* ruleRounding_ = nullptr;         // Label6
    QLabel* ruleNight_ = nullptr;            // Label17
    QLabel* ruleEarly_ = nullptr;            // Label18
    QLabel* ruleOvertime_ = nullptr;         // Label19
    QLabel* secondClock_ = nullptr;          // Label21
    QLabel* statusLine_ = nullptr;           // Label1
    QFrame* separator_ = nullptr;            // Picture5
    QFrame* listsFrame_ = nullptr;           // Frame6
    QListWidget* scheduleList_ = nullptr;    // List3
    QListWidget* reservationList_ = nullptr; // List2
    QTimer* clockTimer_ = nullptr;           // tmrClock
    // The day's stamps follow what other time cards (a shop's other PC)
    // write meanwhile.
    ContentFollower* follower_ = nullptr;
    // The exchanges with a server run beside the window, so a server that
    // does not answer never stops its clock.
    std::unique_ptr<ServerWorkBeside> beside_;
    // Runs `work` with the workplace's connection (beside the window on a
    // server).
    void WithDatabase(const std::function<void(const QSqlDatabase&)>& work);
    // Says on the status line (and with the busy pointer) that the window
    // waits for the workplace, and puts the line back afterwards.
    void ShowWaitNotice(bool waiting);
    bool waitNoticeShown_ = false;
    QString statusBeforeWait_;
    // Closes the window's connection and the one of the work beside.
    void CloseWorkplaceConnections();
};

}  // namespace divez
